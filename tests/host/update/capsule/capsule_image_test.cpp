#include "update/capsule/capsule_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "build_settings.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/pi/guided_section_extraction.h"
#include "uefi/protocol/decompress.h"

namespace {

using Image = std::vector<UINT8>;

constexpr EFI_GUID kDriver = {0x1C6F4AB2, 0x5D0E, 0x4E8A, {0x9B, 0x21, 0x70, 0x3A, 0x44, 0x10, 0x8E, 0x01}};
constexpr EFI_GUID kOther = {0x7A0D5E39, 0x12C4, 0x4F6B, {0x83, 0x5E, 0x0B, 0x9F, 0x61, 0x2D, 0xC7, 0x02}};
constexpr EFI_GUID kForeign = {0x3F2B8C11, 0x6A7D, 0x4B90, {0xA4, 0x1C, 0x55, 0xE0, 0x3B, 0x7F, 0x29, 0x03}};
constexpr EFI_GUID kListed = BuildSettings::kCapsuleExtractionGuids[0];
const Image kPe32Body = {'M', 'Z', 0x90, 0x00, 'd', 'r', 'v'};

void Put24(UINT8* at, UINT32 value) {
  at[0] = static_cast<UINT8>(value);
  at[1] = static_cast<UINT8>(value >> 8);
  at[2] = static_cast<UINT8>(value >> 16);
}

template <typename T>
void Append(Image& to, const T& value) {
  const auto* bytes = reinterpret_cast<const UINT8*>(&value);
  to.insert(to.end(), bytes, bytes + sizeof(T));
}

void Align(Image& image, UINTN alignment, UINT8 fill = 0) {
  while (image.size() % alignment != 0) image.push_back(fill);
}

Image Section(UINT8 type, const Image& body, bool extended = false) {
  Image section(extended ? 8 : 4, 0);
  section[3] = type;
  const UINT32 size = static_cast<UINT32>(section.size() + body.size());
  if (extended) {
    Put24(section.data(), 0xFFFFFF);
    std::memcpy(&section[4], &size, 4);
  } else {
    Put24(section.data(), size);
  }
  section.insert(section.end(), body.begin(), body.end());
  return section;
}

Image Sections(std::initializer_list<Image> sections) {
  Image run;
  for (const Image& section : sections) {
    Align(run, 4);
    run.insert(run.end(), section.begin(), section.end());
  }
  return run;
}

Image Guided(const EFI_GUID& definition, const Image& inner) {
  Image body;
  Append(body, definition);
  Append(body, static_cast<UINT16>(sizeof(EFI_GUID_DEFINED_SECTION)));
  Append(body, EFI_GUIDED_SECTION_PROCESSING_REQUIRED);
  body.insert(body.end(), inner.begin(), inner.end());
  return Section(EFI_SECTION_GUID_DEFINED, body);
}

Image Compressed(UINT8 compressionType, const Image& data) {
  Image body;
  Append(body, static_cast<UINT32>(data.size()));
  body.push_back(compressionType);
  body.insert(body.end(), data.begin(), data.end());
  return Section(EFI_SECTION_COMPRESSION, body);
}

Image File(const EFI_GUID& name, UINT8 type, const Image& sections) {
  Image file;
  Append(file, name);
  file.insert(file.end(), {0, 0, type, 0, 0, 0, 0, 0xF8});
  Put24(&file[20], static_cast<UINT32>(24 + sections.size()));
  file.insert(file.end(), sections.begin(), sections.end());
  return file;
}

// A volume of erase polarity 1, padded to whole 4 KiB blocks; with extHeaderSize, an extended
// header of that size right after the block map.
Image Volume(std::initializer_list<Image> files, UINT32 extHeaderSize = 0) {
  Image volume(0x48, 0);
  std::memcpy(&volume[0x10], &EFI_FIRMWARE_FILE_SYSTEM2_GUID, sizeof(EFI_GUID));
  std::memcpy(&volume[0x28], "_FVH", 4);
  const UINT16 headerLength = 0x48;
  std::memcpy(&volume[0x30], &headerLength, 2);
  if (extHeaderSize != 0) {
    const UINT16 extOffset = headerLength;
    std::memcpy(&volume[0x34], &extOffset, 2);
    Image ext(extHeaderSize, 0);
    std::memcpy(&ext[16], &extHeaderSize, 4);
    volume.insert(volume.end(), ext.begin(), ext.end());
  }
  for (const Image& file : files) {
    Align(volume, 8, 0xFF);
    volume.insert(volume.end(), file.begin(), file.end());
  }
  Align(volume, 4096, 0xFF);
  const UINT64 length = volume.size();
  std::memcpy(&volume[0x20], &length, 8);
  return volume;
}

Image DriverVolume() {
  return Volume({File(kDriver, EFI_FV_FILETYPE_DRIVER, Sections({Section(EFI_SECTION_PE32, kPe32Body)}))});
}

// The section's body when found; empty otherwise.
Image FindPe32(const Image& image, EFI_STATUS* status = nullptr) {
  const void* section = nullptr;
  UINTN size = 0;
  const EFI_STATUS found = CapsuleFindSection(image.data(), image.size(), &kDriver, EFI_SECTION_PE32, &section, &size);
  if (status != nullptr) *status = found;
  if (found != EFI_SUCCESS) return {};
  const auto* bytes = static_cast<const UINT8*>(section);
  EXPECT_EQ(bytes[3], EFI_SECTION_PE32);
  const bool extended = bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF;
  return Image(bytes + (extended ? 8 : 4), bytes + size);
}

// The platform's extraction for the listed GUID: the bytes after the section's header, as they
// are, with an authentication status that a test may set.
struct TEST_EXTRACTION {
  EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL Protocol;
  UINT32 Authentication;
  UINTN ReportedSize;  // 0: the real size
  int Calls;
};
TEST_EXTRACTION gExtraction;

EFI_STATUS EFIAPI Extract(EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL*, const void* input, void** output, UINTN* size,
                          UINT32* authentication) {
  ++gExtraction.Calls;
  const auto* section = static_cast<const UINT8*>(input);
  const UINT32 total = section[0] | (section[1] << 8) | (section[2] << 16);
  UINT16 dataOffset = 0;
  std::memcpy(&dataOffset, section + 20, 2);
  *size = total - dataOffset;
  EXPECT_EQ(gBS->AllocatePool(EfiBootServicesData, *size + 1, output), EFI_SUCCESS);
  std::memcpy(*output, section + dataOffset, *size);
  if (gExtraction.ReportedSize != 0) *size = gExtraction.ReportedSize;
  *authentication = gExtraction.Authentication;
  return EFI_SUCCESS;
}

void InstallExtraction(Platform& platform, const EFI_GUID& guid) {
  gExtraction = {{Extract}, 0, 0, 0};
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(platform.Handles().Install(&handle, &guid, EFI_NATIVE_INTERFACE, &gExtraction.Protocol), EFI_SUCCESS);
}

// The platform's standard decompressor, here a byte-wise complement so that a walk that skips
// it or takes the wrong bytes is seen.
EFI_STATUS EFIAPI GetInfo(EFI_DECOMPRESS_PROTOCOL*, const void*, UINT32 sourceSize, UINT32* destinationSize,
                          UINT32* scratchSize) {
  *destinationSize = sourceSize;
  *scratchSize = 64;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Decompress(EFI_DECOMPRESS_PROTOCOL*, const void* source, UINT32 sourceSize, void* destination,
                             UINT32 destinationSize, void*, UINT32) {
  if (destinationSize < sourceSize) return EFI_BUFFER_TOO_SMALL;
  for (UINT32 i = 0; i < sourceSize; ++i) static_cast<UINT8*>(destination)[i] = ~static_cast<const UINT8*>(source)[i];
  return EFI_SUCCESS;
}
EFI_DECOMPRESS_PROTOCOL gDecompress = {GetInfo, Decompress};

void InstallDecompress(Platform& platform) {
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(platform.Handles().Install(&handle, &EFI_DECOMPRESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gDecompress),
            EFI_SUCCESS);
}

Image Complement(Image bytes) {
  for (UINT8& byte : bytes) byte = static_cast<UINT8>(~byte);
  return bytes;
}

// An image of firmware volumes whose first volume starts at `offset`.
Image At(UINTN offset, const Image& volume) {
  Image image(offset, 0xFF);
  image.insert(image.end(), volume.begin(), volume.end());
  return image;
}

}  // namespace

TEST(CapsuleImage, FindsTheDriverOnlyInVolumesOnBlockBoundaries) {
  Platform platform;
  EXPECT_EQ(FindPe32(DriverVolume()), kPe32Body);
  EXPECT_EQ(FindPe32(At(2 * 4096, DriverVolume())), kPe32Body);
  // A second volume after a first one without the file.
  Image two = Volume({File(kOther, EFI_FV_FILETYPE_DRIVER, Sections({Section(EFI_SECTION_PE32, {1})}))});
  const Image driver = DriverVolume();
  two.insert(two.end(), driver.begin(), driver.end());
  EXPECT_EQ(FindPe32(two), kPe32Body);

  EFI_STATUS status = EFI_SUCCESS;
  EXPECT_TRUE(FindPe32(At(0x800, DriverVolume()), &status).empty());
  EXPECT_EQ(status, EFI_NOT_FOUND);
}

TEST(CapsuleImage, ReadsExtendedHeadersLargeSectionsAndRefusesRawFiles) {
  Platform platform;
  // The first file follows a 28-byte extended header, rounded up to 8.
  EXPECT_EQ(
      FindPe32(Volume({File(kDriver, EFI_FV_FILETYPE_DRIVER, Sections({Section(EFI_SECTION_PE32, kPe32Body)}))}, 28)),
      kPe32Body);
  EXPECT_EQ(FindPe32(Volume(
                {File(kDriver, EFI_FV_FILETYPE_DRIVER,
                      Sections({Section(EFI_SECTION_RAW, {1, 2, 3}), Section(EFI_SECTION_PE32, kPe32Body, true)}))})),
            kPe32Body);

  EFI_STATUS status = EFI_SUCCESS;
  EXPECT_TRUE(
      FindPe32(Volume({File(kDriver, EFI_FV_FILETYPE_RAW, Sections({Section(EFI_SECTION_PE32, kPe32Body)}))}), &status)
          .empty());
  EXPECT_EQ(status, EFI_NOT_FOUND);
  const EFI_FFS_FILE_HEADER* file = nullptr;
  const Image image = DriverVolume();
  ASSERT_EQ(CapsuleFindFfsFile(image.data(), image.size(), &kDriver, &file), EFI_SUCCESS);
  EXPECT_EQ(reinterpret_cast<const UINT8*>(file), image.data() + 0x48);
}

TEST(CapsuleImage, DescendsIntoNestedVolumesThroughListedExtractionOnly) {
  Platform platform;
  const Image inner = DriverVolume();
  const Image plain = Volume({File(kOther, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
                                   Sections({Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, inner)}))});
  EXPECT_EQ(FindPe32(plain), kPe32Body);

  // The nested volume inside a GUID-defined section, as a compressed volume of a real image.
  InstallExtraction(platform, kListed);
  const Image wrapped =
      Volume({File(kOther, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
                   Sections({Guided(kListed, Sections({Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, inner)}))}))});
  EXPECT_EQ(FindPe32(wrapped), kPe32Body);
  EXPECT_EQ(gExtraction.Calls, 1);

  // A GUID that the build does not list is passed over, even when a protocol answers to it.
  InstallExtraction(platform, kForeign);
  const Image foreign =
      Volume({File(kOther, EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE,
                   Sections({Guided(kForeign, Sections({Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, inner)}))}))});
  EFI_STATUS status = EFI_SUCCESS;
  EXPECT_TRUE(FindPe32(foreign, &status).empty());
  EXPECT_EQ(status, EFI_NOT_FOUND);
  EXPECT_EQ(gExtraction.Calls, 0);
}

TEST(CapsuleImage, FailedAuthenticationAndOversizedOutputFailTheSearch) {
  Platform platform;
  InstallExtraction(platform, kListed);
  const Image image = Volume({File(kDriver, EFI_FV_FILETYPE_DRIVER,
                                   Sections({Guided(kListed, Sections({Section(EFI_SECTION_PE32, kPe32Body)}))}))});
  EXPECT_EQ(FindPe32(image), kPe32Body);

  gExtraction.Authentication = EFI_AUTH_STATUS_IMAGE_SIGNED | EFI_AUTH_STATUS_TEST_FAILED;
  EFI_STATUS status = EFI_SUCCESS;
  EXPECT_TRUE(FindPe32(image, &status).empty());
  EXPECT_EQ(status, EFI_SECURITY_VIOLATION);

  gExtraction.Authentication = 0;
  gExtraction.ReportedSize = kCapsuleMaxExpansion + 1;
  EXPECT_TRUE(FindPe32(image, &status).empty());
  EXPECT_NE(status, EFI_SUCCESS);
}

TEST(CapsuleImage, ExpandsCompressionSections) {
  Platform platform;
  const Image pe32 = Sections({Section(EFI_SECTION_PE32, kPe32Body)});
  const auto find = [](const Image& sections, EFI_STATUS* status) {
    return FindPe32(Volume({File(kDriver, EFI_FV_FILETYPE_DRIVER, sections)}), status);
  };
  EFI_STATUS status = EFI_SUCCESS;
  // Without the platform's decompressor nothing is expanded, whatever the type.
  EXPECT_TRUE(find(Sections({Compressed(EFI_NOT_COMPRESSED, pe32)}), &status).empty());

  InstallDecompress(platform);
  EXPECT_EQ(find(Sections({Compressed(EFI_NOT_COMPRESSED, pe32)}), &status), kPe32Body);
  EXPECT_EQ(
      find(Sections({Section(EFI_SECTION_RAW, {9}), Compressed(EFI_STANDARD_COMPRESSION, Complement(pe32))}), &status),
      kPe32Body);

  // LZMA data shorter than its 13-byte header and a byte of stream.
  const Image section = Compressed(2, Image(13, 0));
  const void* found = nullptr;
  UINTN size = 0;
  EXPECT_EQ(CapsuleDecompressSection(section.data(), section.size(), EFI_SECTION_PE32, &found, &size),
            EFI_INVALID_PARAMETER);
}

TEST(CapsuleImage, MalformedSizesEndTheWalkInsideTheBuffer) {
  Platform platform;
  InstallDecompress(platform);
  const Image good = DriverVolume();
  const UINTN file = 0x48;
  const UINTN section = file + 24;
  struct CASE {
    const char* What;
    UINTN Offset;
    std::vector<UINT8> Bytes;
  } cases[] = {
      {"volume longer than the image", 0x20, {0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0}},
      {"volume shorter than its header", 0x20, {0x20, 0, 0, 0, 0, 0, 0, 0}},
      {"header length below the header", 0x30, {0x10, 0x00}},
      {"extended header outside the volume", 0x34, {0xF0, 0x0F}},
      {"file of size 0", file + 20, {0, 0, 0}},
      {"file past the volume", file + 20, {0x00, 0x20, 0x00}},
      {"large file sized by its sections", file + 19, {0x01}},
      {"section of size 0", section, {0, 0, 0}},
      {"section past its file", section, {0x40, 0, 0}},
      {"extended section past its file", section, {0xFF, 0xFF, 0xFF}},
  };
  for (const CASE& c : cases) {
    Image image = good;
    std::copy(c.Bytes.begin(), c.Bytes.end(), image.begin() + c.Offset);
    // Only the bytes of the image: a read past them is an ASan failure.
    Image exact(image.begin(), image.end());
    EFI_STATUS status = EFI_SUCCESS;
    EXPECT_TRUE(FindPe32(exact, &status).empty()) << c.What;
    EXPECT_NE(status, EFI_SUCCESS) << c.What;
  }
  // Truncated anywhere, the image gives no section.
  for (UINTN length : {UINTN{0}, UINTN{40}, UINTN{0x48}, section + 2, good.size() - 1}) {
    const Image cut(good.begin(), good.begin() + length);
    EXPECT_TRUE(FindPe32(cut).empty()) << length;
  }
}

TEST(CapsuleImage, NestingIsCapped) {
  Platform platform;
  InstallDecompress(platform);
  Image sections = Sections({Section(EFI_SECTION_PE32, kPe32Body)});
  for (UINT32 level = 0; level < kCapsuleMaxDepth + 2; ++level) sections = Compressed(EFI_NOT_COMPRESSED, sections);
  EFI_STATUS status = EFI_SUCCESS;
  EXPECT_TRUE(FindPe32(Volume({File(kDriver, EFI_FV_FILETYPE_DRIVER, sections)}), &status).empty());
  EXPECT_NE(status, EFI_SUCCESS);

  sections = Sections({Section(EFI_SECTION_PE32, kPe32Body)});
  for (UINT32 level = 0; level < kCapsuleMaxDepth; ++level) sections = Compressed(EFI_NOT_COMPRESSED, sections);
  EXPECT_EQ(FindPe32(Volume({File(kDriver, EFI_FV_FILETYPE_DRIVER, sections)})), kPe32Body);
}
