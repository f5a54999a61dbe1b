#include "boot/platform_hooks/edid_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/platform.h"

namespace {

// An EDID block whose first detailed timing is width x height.
std::vector<UINT8> Edid(UINT32 width, UINT32 height, bool preferred = true) {
  std::vector<UINT8> edid(128, 0);
  edid[24] = preferred ? 0x02 : 0;
  edid[54 + 2] = static_cast<UINT8>(width);
  edid[54 + 4] = static_cast<UINT8>((width >> 8) << 4);
  edid[54 + 5] = static_cast<UINT8>(height);
  edid[54 + 7] = static_cast<UINT8>((height >> 8) << 4);
  return edid;
}

TEST(EdidMode, ReadsThePreferredTimingOfACompleteBlock) {
  Platform platform;
  const auto size = EdidPreferredSize(Edid(2560, 1440));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->Width, 2560u);
  EXPECT_EQ(size->Height, 1440u);
  EXPECT_FALSE(EdidPreferredSize(Edid(2560, 1440, false)));
  const auto edid = Edid(2560, 1440);
  EXPECT_FALSE(EdidPreferredSize(std::span<const UINT8>(edid).first(127)));  // a short block
}

TEST(EdidMode, PrefersTheExactSizeThenTheSameAspectThen1024x768) {
  Platform platform;
  const DISPLAY_SIZE all[] = {{1024, 768}, {1920, 1080}, {2560, 1440}};
  const DISPLAY_SIZE noExact[] = {{1024, 768}, {1920, 1080}};
  const DISPLAY_SIZE neither[] = {{800, 600}, {1024, 768}, {1280, 1024}};
  const DISPLAY_SIZE nothing[] = {{800, 600}};
  const DISPLAY_SIZE q2k = {2560, 1440};
  EXPECT_EQ(ChooseDisplayMode(all, q2k), 2u);
  EXPECT_EQ(ChooseDisplayMode(noExact, q2k), 1u);
  EXPECT_EQ(ChooseDisplayMode(neither, q2k), 1u);
  EXPECT_EQ(ChooseDisplayMode(all, std::nullopt), 0u);
  EXPECT_FALSE(ChooseDisplayMode(nothing, q2k));
}

}  // namespace
