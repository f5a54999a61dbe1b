#include "core/variables/password_copy.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/hooks/hooks.h"
#include "core/support/pool.h"
#include "tests/platform/platform.h"

namespace {

TEST(EncodePasswordCopy, EncodesACopyAndLeavesAnEmptyTextItself) {
  Platform platform;
  const CHAR16 empty[4] = {};
  EXPECT_EQ(EncodePasswordCopy(empty, sizeof(empty)), empty);

  const CHAR16 typed[] = u"abc1";
  CHAR16* copy = EncodePasswordCopy(typed, sizeof(typed));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, typed);
  CHAR16 expected[] = u"abc1";
  PasswordEncode(expected, sizeof(expected));
  EXPECT_EQ(std::memcmp(copy, expected, sizeof(expected)), 0);
  EXPECT_EQ(std::u16string(typed), u"abc1");
  FreePool(copy);

  platform.Memory().FailNth(1);
  EXPECT_EQ(EncodePasswordCopy(typed, sizeof(typed)), nullptr);
}

}  // namespace
