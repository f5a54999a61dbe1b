// ZIP archives and storage device paths for the download tests: a local header with a raw
// DEFLATE member, and a second header that must never be read.
#pragma once

#include <zlib.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "uefi/base.h"
#include "uefi/device_path.h"

namespace zip_fixture {

using Bytes8 = std::vector<UINT8>;

inline Bytes8 SampleImage(UINTN size) {
  Bytes8 image(size);
  UINT32 state = 0x2545F491;
  for (UINTN i = 0; i < size; ++i) {
    // Runs of repeats between noise, as in a firmware image, so that both Huffman kinds occur.
    state = state * 1103515245 + 12345;
    image[i] = (i / 512) % 3 == 0 ? static_cast<UINT8>(i / 512) : static_cast<UINT8>(state >> 16);
  }
  return image;
}

inline Bytes8 RawDeflate(const Bytes8& data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes8 out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct MEMBER {
  std::string Name = "IMAGE.CAP";
  Bytes8 Image = SampleImage(200000);
  UINT16 Method = 8;
  UINT16 Flags = 0;
  std::string Extra = "xtra";
};

template <typename T>
inline void Append(Bytes8& to, T value) {
  const auto* bytes = reinterpret_cast<const UINT8*>(&value);
  to.insert(to.end(), bytes, bytes + sizeof(T));
}

// A local header, the member's data, and a second member that must not be read.
inline Bytes8 Zip(const MEMBER& member) {
  const Bytes8 data = member.Method == 0 ? member.Image : RawDeflate(member.Image);
  Bytes8 zip;
  Append<UINT32>(zip, 0x04034B50);
  Append<UINT16>(zip, 20);
  Append<UINT16>(zip, member.Flags);
  Append<UINT16>(zip, member.Method);
  Append<UINT32>(zip, 0);
  Append<UINT32>(zip, static_cast<UINT32>(crc32(0, member.Image.data(), static_cast<uInt>(member.Image.size()))));
  Append<UINT32>(zip, static_cast<UINT32>(data.size()));
  Append<UINT32>(zip, static_cast<UINT32>(member.Image.size()));
  Append<UINT16>(zip, static_cast<UINT16>(member.Name.size()));
  Append<UINT16>(zip, static_cast<UINT16>(member.Extra.size()));
  zip.insert(zip.end(), member.Name.begin(), member.Name.end());
  zip.insert(zip.end(), member.Extra.begin(), member.Extra.end());
  zip.insert(zip.end(), data.begin(), data.end());
  Append<UINT32>(zip, 0x04034B50);
  return zip;
}

constexpr UINTN kCrcOffset = 14;
constexpr UINTN kCompressedSizeOffset = 18;
constexpr UINTN kUncompressedSizeOffset = 22;
constexpr UINTN kNameLengthOffset = 26;

inline void Put32(Bytes8& zip, UINTN offset, UINT32 value) { std::memcpy(&zip[offset], &value, 4); }
inline UINT32 Get32(const Bytes8& zip, UINTN offset) {
  UINT32 value = 0;
  std::memcpy(&value, &zip[offset], 4);
  return value;
}

// Device paths of storage: a sequence of (type, subtype, length) nodes and the end node.
inline Bytes8 Path(std::initializer_list<std::array<UINT8, 3>> nodes) {
  Bytes8 path;
  for (const auto& node : nodes) {
    path.insert(path.end(), {node[0], node[1], node[2], 0});
    path.resize(path.size() + node[2] - 4, 0);
  }
  path.insert(path.end(), {DevicePathType::End, EndSubType::Entire, 4, 0});
  return path;
}
constexpr std::array<UINT8, 3> kAcpi = {DevicePathType::Acpi, 0x01, 12};
constexpr std::array<UINT8, 3> kPci = {DevicePathType::Hardware, HardwareSubType::Pci, 6};
constexpr std::array<UINT8, 3> kUsb = {DevicePathType::Messaging, MessagingSubType::Usb, 6};
constexpr std::array<UINT8, 3> kSata = {DevicePathType::Messaging, MessagingSubType::Sata, 10};

}  // namespace zip_fixture
