// The image cache: one decode per file name, the placeholder for what cannot be had (tried again
// next time), resource images by id through the platform's protocol in both call forms, and
// pixel buffers that replace the bitmap of their key.
#include "gui/toolkit/image_cache.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "gui/toolkit/image_resource.h"
#include "tests/host/textui/logo/logo_images.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GUID kFileA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kFileB = {0x11111111, 0x2222, 0x3333, {8, 7, 6, 5, 4, 3, 2, 1}};

struct RESOURCE_CALL {
  UINT32 Id;
  UINT32 Group;  // 0 for the plain member
  INT32 Index;
};

std::vector<RESOURCE_CALL> gCalls;
std::vector<UINT8> gResourceImage;

EFI_STATUS EFIAPI GetImage(const EFI_GUID*, UINT32 id, void** data, UINTN* size) {
  gCalls.push_back({id, 0, 0});
  *data = gResourceImage.data();
  *size = gResourceImage.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetIndexedImage(const EFI_GUID*, UINT32 id, UINT32 group, INT32 index, void** data, UINTN* size) {
  gCalls.push_back({id, group, index});
  *data = gResourceImage.data();
  *size = gResourceImage.size();
  return EFI_SUCCESS;
}

IMAGE_RESOURCE_PROTOCOL gImageResource = {{}, nullptr, GetImage, nullptr, GetIndexedImage};

struct Fixture {
  Platform platform;
  EFI_HANDLE volume = platform.FileSystems().Add(u"DATA");

  void Put(std::u16string_view path, const std::vector<UINT8>& bytes) {
    platform.FileSystems().PutFile(volume, path, bytes);
  }
  ~Fixture() { DestroyImageCache(); }
};

}  // namespace

TEST(CImageCache, DecodesANameOnceAndRetriesWhatFailed) {
  Fixture fixture;
  fixture.Put(u"\\invalid.png", ReadLogoImage("mono1.bmp"));  // the content decides, not the name
  fixture.Put(u"\\logo.jpg", ReadLogoImage("yuv444.jpg"));
  CImageCache* cache = GetImageCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(GetImageCache(), cache);
  const SkBitmap* placeholder = cache->Placeholder();
  ASSERT_NE(placeholder, nullptr);

  const SkBitmap* logo = cache->GetByFileName("file://logo.jpg");
  ASSERT_NE(logo, placeholder);
  fixture.Put(u"\\logo.jpg", ReadLogoImage("rgb24.bmp"));
  EXPECT_EQ(cache->GetByFileName("file://logo.jpg"), logo);

  EXPECT_EQ(cache->GetByFileName("file://later.bmp"), placeholder);
  std::vector<UINT8> cut = ReadLogoImage("rgb24.bmp");
  cut.resize(cut.size() - 10);
  fixture.Put(u"\\later.bmp", cut);
  EXPECT_EQ(cache->GetByFileName("file://later.bmp"), placeholder);
  fixture.Put(u"\\later.bmp", ReadLogoImage("rgb24.bmp"));
  const SkBitmap* later = cache->GetByFileName("file://later.bmp");
  ASSERT_NE(later, placeholder);
  EXPECT_EQ(later->width(), 37);

  EXPECT_EQ(cache->GetByFileName(std::string(300, 'a').c_str()), placeholder);
}

TEST(CImageCache, WithoutAPlaceholderFailuresAreNull) {
  Fixture fixture;
  EXPECT_EQ(GetImageCache()->Placeholder(), nullptr);
  EXPECT_EQ(GetImageCache()->GetByFileName("file://missing.png"), nullptr);
  EXPECT_EQ(GetImageCache()->GetByResource(&kFileA, 2560), nullptr);  // no protocol
  EXPECT_EQ(GetImageCache()->GetByResource(&kFileA, 0), nullptr);     // no volume has it
}

TEST(CImageCache, AsksTheResourceProtocolByIdInBothForms) {
  Fixture fixture;
  EFI_HANDLE handle = nullptr;
  fixture.platform.Handles().Install(&handle, &IMAGE_RESOURCE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gImageResource);
  gResourceImage = ReadLogoImage("rgb24.bmp");
  gCalls.clear();
  CImageCache* cache = GetImageCache();

  const SkBitmap* arrow = cache->GetByResource(&kFileA, 2560);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(cache->GetByResource(&kFileB, 2560), arrow);  // the id alone is the key
  EXPECT_NE(cache->GetByResource(&kFileA, 2400), nullptr);
  EXPECT_NE(cache->GetByResource(&kFileA, 2430), nullptr);
  EXPECT_NE(cache->GetByResource(&kFileA, 2385), nullptr);
  EXPECT_NE(cache->GetByResource(&kFileA, 2445), nullptr);

  ASSERT_EQ(gCalls.size(), 5u);
  const RESOURCE_CALL expected[] = {{2560, 0, 0}, {2400, 28, 15}, {2430, 28, 15}, {2385, 28, 0}, {2445, 0, 0}};
  for (size_t i = 0; i < gCalls.size(); ++i) {
    SCOPED_TRACE(expected[i].Id);
    EXPECT_EQ(gCalls[i].Id, expected[i].Id);
    EXPECT_EQ(gCalls[i].Group, expected[i].Group);
    EXPECT_EQ(gCalls[i].Index, expected[i].Index);
  }

  // Data that does not decode is not entered, and is asked for again.
  gResourceImage = {1, 2, 3};
  EXPECT_EQ(cache->GetByResource(&kFileA, 3000), nullptr);
  EXPECT_EQ(cache->GetByResource(&kFileA, 3000), nullptr);
  EXPECT_EQ(gCalls.size(), 7u);
}

TEST(CImageCache, PixelsReplaceTheBitmapOfTheirKeyAndStayWithinIt) {
  Fixture fixture;
  CImageCache* cache = GetImageCache();
  const std::vector<UINT32> red(4, 0xFFFF0000u);
  const SkBitmap* first = cache->GetFromPixels(red.data(), red.size() * 4, 2, 2, kFileA);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first->getAddr32(1, 1), 0xFFFF0000u);

  // More bytes than the bitmap holds: the copy stops at its end.
  const std::vector<UINT32> green(16, 0xFF00FF00u);
  const SkBitmap* second = cache->GetFromPixels(green.data(), green.size() * 4, 2, 1, kFileA);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, first);  // views that show the key keep a live bitmap
  EXPECT_EQ(second->height(), 1);
  EXPECT_EQ(*second->getAddr32(1, 0), 0xFF00FF00u);

  // Fewer bytes: the rest stays clear.
  const SkBitmap* partial = cache->GetFromPixels(green.data(), 4, 2, 1, kFileB);
  EXPECT_EQ(*partial->getAddr32(0, 0), 0xFF00FF00u);
  EXPECT_EQ(*partial->getAddr32(1, 0), 0u);

  EXPECT_EQ(cache->GetFromPixels(nullptr, 16, 2, 2, kFileA), nullptr);
  EXPECT_EQ(cache->GetFromPixels(red.data(), 0, 2, 2, kFileA), nullptr);
}
