// The board serves the front end's artwork from the image file of its volume: every id of the
// artwork manifest decodes at the size it was drawn for, animation frames come through the
// indexed member, and a session releases what it read.
#include "board/images/image_resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "SkBitmap.h"
#include "board/images/image_pack.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/image_resource.h"
#include "resources/image_ids.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

// Names a file that the image volume does not hold, for the requests that must be refused.
constexpr EFI_GUID kOtherFile = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};
constexpr UINT8 kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Returns the whole volume as bytes. A file that can't be opened records a failure and gives an
// empty vector; ASSERT can't be used in a function that returns a value.
std::vector<UINT8> ImageVolume() {
  FILE* file = fopen(VEMO_IMAGE_VOLUME, "rb");
  EXPECT_NE(file, nullptr) << VEMO_IMAGE_VOLUME;
  std::vector<UINT8> bytes;
  if (!file) return bytes;
  UINT8 chunk[4096];
  // The last read is usually shorter than the chunk, so only the n bytes just read are appended.
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

// The platform is the first member, so it is built before the services are installed on it and
// destroyed after the destructor body has released what they hold.
struct Fixture {
  Platform platform;
  IMAGE_RESOURCE_PROTOCOL* protocol = nullptr;

  Fixture() {
    EFI_HANDLE volume = nullptr;
    EXPECT_EQ(platform.Volumes().Add(ImageVolume(), &volume), EFI_SUCCESS);
    EXPECT_EQ(InstallImageResource(), EFI_SUCCESS);
    EXPECT_EQ(gBS->LocateProtocol(&IMAGE_RESOURCE_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&protocol)),
              EFI_SUCCESS);
  }
  // The board keeps what it read until a session ends; end it while the platform still lives.
  ~Fixture() {
    // The cache is reached through a global function, not owned by the fixture, so pictures left
    // in it would carry over into the next test.
    DestroyImageCache();
    // The status is ignored on purpose: a test may have ended the session already, and then this
    // returns EFI_NOT_STARTED.
    if (protocol) protocol->EndSession(&FRONT_END_IMAGE_FILE);
  }

  // Hands back a view of the service's own memory, not a copy, so the image must not be used after
  // the session ends. When a request fails without writing its outputs, the view is empty.
  EFI_STATUS Get(const EFI_GUID& file, UINT32 id, Bytes* image = nullptr) {
    void* data = nullptr;
    UINTN size = 0;
    const EFI_STATUS status = protocol->GetImage(&file, id, &data, &size);
    if (image) *image = Bytes(static_cast<const UINT8*>(data), size);
    return status;
  }
};

// The size is tested first, which keeps memcmp inside the image; a bare signature with nothing
// after it does not count as a picture.
bool IsPng(Bytes image) {
  return image.size() > sizeof(kPngSignature) && std::memcmp(image.data(), kPngSignature, sizeof(kPngSignature)) == 0;
}

}  // namespace

TEST(ImageResource, EveryImageOfTheArtworkDecodesAtItsDrawnSize) {
  Fixture fixture;
  ASSERT_EQ(fixture.protocol->BeginSession(&FRONT_END_IMAGE_FILE), EFI_SUCCESS);
  for (const IMAGE_RESOURCE_INFO& info : kImageResources) {
    // Adds the image id to the message of any check that fails in this round.
    SCOPED_TRACE(info.Id);
    Bytes image;
    // The bands of animation frames are asked for through the indexed member, as the cache does.
    const bool indexed =
        info.Id >= kIndexedImageBand1First && info.Id < kIndexedImageBand2First + kIndexedImageBandLength;
    if (!indexed) {
      ASSERT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, info.Id, &image), EFI_SUCCESS);
      EXPECT_TRUE(IsPng(image));
    }
    // Ids of both kinds go through the cache here, so the animation frames are decoded and
    // measured as well, although the direct request above skips them.
    const SkBitmap* bitmap = GetImageCache()->GetByResource(&FRONT_END_IMAGE_FILE, info.Id);
    ASSERT_NE(bitmap, nullptr);
    // The placeholder is a real bitmap, so the null check alone would let a picture that failed to
    // load go through.
    ASSERT_NE(bitmap, GetImageCache()->Placeholder());
    EXPECT_EQ(bitmap->width(), info.Width);
    EXPECT_EQ(bitmap->height(), info.Height);
  }
  EXPECT_EQ(fixture.protocol->EndSession(&FRONT_END_IMAGE_FILE), EFI_SUCCESS);
}

TEST(ImageResource, AnimationFramesAreNamedByTheirPlaceInTheGroup) {
  Fixture fixture;
  // Each index is the distance of the id from the first id of its group or band, as in
  // IMG_TRACE_LOWER + 27 with index 27. The refused rows keep that relation, so it is the place
  // itself that is refused and not a mismatch.
  struct Case {
    UINT32 id;
    INT32 index;
    EFI_STATUS expected;
  } const cases[] = {
      {IMG_TRACE_LOWER, 0, EFI_SUCCESS},
      {IMG_TRACE_LOWER + 27, 27, EFI_SUCCESS},
      {IMG_TRACE_UPPER + 15, 15, EFI_SUCCESS},
      {IMG_TRACE_LOWER - 1, -1, EFI_INVALID_PARAMETER},   // before the band: no place
      {IMG_TRACE_LOWER + 28, 28, EFI_INVALID_PARAMETER},  // past the group of 28
      {kIndexedImageBand2First + 29, 29, EFI_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    void* data = nullptr;
    UINTN size = 0;
    EXPECT_EQ(
        fixture.protocol->GetIndexedImage(&FRONT_END_IMAGE_FILE, c.id, kImageResourceGroup, c.index, &data, &size),
        c.expected);
    if (c.expected == EFI_SUCCESS) {  // the very picture that the plain member serves for that id
      Bytes plain;
      ASSERT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, c.id, &plain), EFI_SUCCESS);
      // Equal addresses, not just equal bytes: both members hand out the same memory instead of
      // separate copies.
      EXPECT_EQ(data, plain.data());
      EXPECT_EQ(size, plain.size());
    }
  }
  // Frames of one animation are different pictures.
  Bytes first;
  Bytes second;
  ASSERT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, IMG_FAN_FAST, &first), EFI_SUCCESS);
  ASSERT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, IMG_FAN_FAST - 1, &second), EFI_SUCCESS);
  // The sizes are compared first, so memcmp runs only for equal lengths and never reads past the
  // shorter picture.
  EXPECT_FALSE(first.size() == second.size() && std::memcmp(first.data(), second.data(), first.size()) == 0);
}

TEST(ImageResource, RefusesWhatItDoesNotHaveAndReadsAgainAfterASession) {
  Fixture fixture;
  // Id 1 is a well-formed id with no picture, hence not found, while id 0 in the next check is not
  // an id at all.
  EXPECT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, 1), EFI_NOT_FOUND);
  EXPECT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, 0), EFI_INVALID_PARAMETER);
  // Cut to 16 bits this would become IMG_POINTER and wrongly succeed, so the range has to be
  // checked before the id is narrowed.
  EXPECT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, 0x10000 + IMG_POINTER), EFI_INVALID_PARAMETER);  // ids are 16 bits
  EXPECT_EQ(fixture.Get(kOtherFile, IMG_POINTER), EFI_NOT_FOUND);
  EXPECT_EQ(fixture.protocol->BeginSession(&kOtherFile), EFI_NOT_FOUND);
  // The failed BeginSession above must not have left a session behind for this file.
  EXPECT_EQ(fixture.protocol->EndSession(&kOtherFile), EFI_NOT_STARTED);
  void* data = nullptr;
  EXPECT_EQ(fixture.protocol->GetImage(&FRONT_END_IMAGE_FILE, IMG_POINTER, &data, nullptr), EFI_INVALID_PARAMETER);

  // The end of a session releases the file, which the requests above had read; the next
  // request reads it again.
  ASSERT_EQ(fixture.protocol->EndSession(&FRONT_END_IMAGE_FILE), EFI_SUCCESS);
  // Taken after the session has ended, so the mark leaves out earlier allocations and the checks
  // below see only what the new session allocates.
  const UINT64 mark = fixture.platform.Memory().Mark();
  ASSERT_EQ(fixture.protocol->BeginSession(&FRONT_END_IMAGE_FILE), EFI_SUCCESS);
  // Beginning a session already allocates, before any image is asked for. Without this check the
  // empty result below would prove nothing.
  EXPECT_FALSE(fixture.platform.Memory().LiveBlocks(mark).empty());
  ASSERT_EQ(fixture.protocol->EndSession(&FRONT_END_IMAGE_FILE), EFI_SUCCESS);
  // Comparing with an empty description makes a failure print the blocks that are still held.
  EXPECT_EQ(fixture.platform.Memory().DescribeLive(mark), "");
  EXPECT_EQ(fixture.protocol->EndSession(&FRONT_END_IMAGE_FILE), EFI_NOT_STARTED);
  Bytes image;
  // No session is open here: a plain request is enough to have the file read again.
  EXPECT_EQ(fixture.Get(FRONT_END_IMAGE_FILE, IMG_POINTER, &image), EFI_SUCCESS);
  EXPECT_TRUE(IsPng(image));
}

namespace {

// Builds a pack from a header, the entries and dataSize bytes of filler. The entries are copied as
// given, without any check, which is what lets the cases below describe broken packs.
std::vector<UINT8> Pack(UINT32 signature, std::initializer_list<IMAGE_PACK_ENTRY> entries, UINTN dataSize) {
  std::vector<UINT8> bytes(sizeof(IMAGE_PACK_HEADER) + entries.size() * sizeof(IMAGE_PACK_ENTRY) + dataSize, 0x5A);
  // The header's count comes from the list, so it agrees with the entries until a case cuts the
  // bytes short.
  const IMAGE_PACK_HEADER header = {signature, kImagePackVersion, static_cast<UINT16>(entries.size())};
  std::memcpy(bytes.data(), &header, sizeof(header));
  UINTN at = sizeof(header);
  for (const IMAGE_PACK_ENTRY& entry : entries) {
    std::memcpy(bytes.data() + at, &entry, sizeof(entry));
    at += sizeof(entry);
  }
  return bytes;
}

}  // namespace

TEST(ImagePack, RefusesAPackWhoseEntriesLieOrPointOutside) {
  // Offset of the first image byte in a pack with two entries; entry offsets count from the start
  // of the pack.
  constexpr UINT32 kData = sizeof(IMAGE_PACK_HEADER) + 2 * sizeof(IMAGE_PACK_ENTRY);
  // Two images of 4 bytes fill the 8 data bytes exactly, so the second one ends right at the end
  // of the pack, which must still be accepted.
  const std::vector<UINT8> good = Pack(kImagePackSignature, {{7, 0, kData, 4}, {9, 0, kData + 4, 4}}, 8);
  const auto pack = ImagePack::Parse(good);
  ASSERT_TRUE(pack);
  // The result points into the caller's bytes, so those must outlive the parsed pack.
  EXPECT_EQ(pack->Find(9).data(), good.data() + kData + 4);
  EXPECT_EQ(pack->Find(9).size(), 4u);
  EXPECT_TRUE(pack->Find(8).empty());

  // Each case departs from the good pack in one respect. The image past the end has 5 bytes where
  // 4 are left. In the wrapping case 0xFFFFFFF0 + 0x20 comes to 0x10 in 32 bits, which would look
  // like an end inside the pack if the sum were not guarded.
  struct Case {
    const char* what;
    std::vector<UINT8> bytes;
  } const cases[] = {
      {"signature", Pack(0x12345678, {{7, 0, kData, 4}, {9, 0, kData + 4, 4}}, 8)},
      {"image past the end", Pack(kImagePackSignature, {{7, 0, kData, 4}, {9, 0, kData + 4, 5}}, 8)},
      {"offset and size wrap", Pack(kImagePackSignature, {{7, 0, kData, 4}, {9, 0, 0xFFFFFFF0u, 0x20}}, 8)},
      {"ids not rising", Pack(kImagePackSignature, {{9, 0, kData, 4}, {7, 0, kData + 4, 4}}, 8)},
      {"same id twice", Pack(kImagePackSignature, {{7, 0, kData, 4}, {7, 0, kData + 4, 4}}, 8)},
      {"empty image", Pack(kImagePackSignature, {{7, 0, kData, 0}, {9, 0, kData + 4, 4}}, 8)},
      {"entries cut short", std::vector<UINT8>(good.begin(), good.begin() + kData - 1)},
      {"header cut short", std::vector<UINT8>(good.begin(), good.begin() + 6)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ImagePack::Parse(c.bytes)) << c.what;
}
