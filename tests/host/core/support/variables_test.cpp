#include "core/support/variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/support/pool.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GUID kVendor = {0x5B1E3C2A, 0x7D4F, 0x4E21, {0x9A, 0x10, 0x3C, 0x55, 0x0E, 0x7B, 0x21, 0x64}};
constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
const std::vector<UINT8> kValue = {1, 2, 3, 4, 5};

std::vector<UINT8> BytesAt(const void* buffer, UINTN size) {
  const auto* bytes = static_cast<const UINT8*>(buffer);
  return std::vector<UINT8>(bytes, bytes + size);
}

TEST(ReadVariableAlloc, GivesTheCallerABufferThatFits) {
  Platform platform;
  platform.Variables().Preset(u"Data", kVendor, kAttributes, kValue);
  const UINT64 mark = platform.Memory().Mark();

  const struct {
    UINTN bufferSize;  // 0: no buffer
    bool sameBuffer;
  } cases[] = {{0, false}, {2, false}, {5, true}, {16, true}};
  for (const auto& c : cases) {
    void* buffer = c.bufferSize ? PoolAlloc(c.bufferSize) : nullptr;
    void* const given = buffer;
    UINTN size = c.bufferSize;
    UINT32 attributes = 0;
    ASSERT_EQ(ReadVariableAlloc(u"Data", &kVendor, &attributes, &size, &buffer), EFI_SUCCESS) << c.bufferSize;
    EXPECT_EQ(buffer == given, c.sameBuffer) << c.bufferSize;
    EXPECT_EQ(size, kValue.size());
    EXPECT_EQ(attributes, kAttributes);
    EXPECT_EQ(BytesAt(buffer, size), kValue);
    FreePool(buffer);
  }
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

TEST(ReadVariableAlloc, Failures) {
  Platform platform;
  platform.Variables().Preset(u"Data", kVendor, kAttributes, kValue);
  const UINT64 mark = platform.Memory().Mark();

  void* buffer = nullptr;
  UINTN size = 0;
  EXPECT_EQ(ReadVariableAlloc(u"Absent", &kVendor, nullptr, &size, &buffer), EFI_NOT_FOUND);
  EXPECT_EQ(buffer, nullptr);

  buffer = PoolAlloc(2);
  size = 2;
  platform.Memory().FailNth(1);
  EXPECT_EQ(ReadVariableAlloc(u"Data", &kVendor, nullptr, &size, &buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(buffer, nullptr) << "the small buffer is freed";
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

TEST(VarGetAllocated, TerminatesWhatItReads) {
  Platform platform;
  platform.Variables().Preset(u"Text", kVendor, kAttributes, {'t', 'e', 'x', 't'});
  UINTN size = 0;
  UINT32 attributes = 0;
  PoolPtr<char> text(static_cast<char*>(VarGetAllocated(u"Text", &kVendor, &attributes, &size)));
  ASSERT_TRUE(text);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(attributes, kAttributes);
  EXPECT_STREQ(text.Get(), "text");
  EXPECT_TRUE(platform.Memory().IsLivePool(text.Get()));
}

TEST(VarGetAllocated, NullForAbsentEmptyOrUnreadable) {
  Platform platform;
  platform.Variables().Preset(u"Empty", kVendor, kAttributes, {});
  platform.Variables().Preset(u"Data", kVendor, kAttributes, kValue);
  const UINT64 mark = platform.Memory().Mark();

  UINTN size = 99;
  EXPECT_EQ(VarGetAllocated(u"Absent", &kVendor, nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  size = 99;
  EXPECT_EQ(VarGetAllocated(u"Empty", &kVendor, nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  size = 99;
  platform.Memory().FailNth(1);
  EXPECT_EQ(VarGetAllocated(u"Data", &kVendor, nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

}  // namespace
