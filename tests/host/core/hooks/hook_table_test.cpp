// The driver's own hook table: every hook in order, and the handlers that ship today.
#include <gtest/gtest.h>

#include "boot/post/post_hooks.h"
#include "core/hooks/hooks.h"

TEST(HookTable, HoldsEveryHookIdInOrder) {
  ASSERT_EQ(gHookTable.size(), kHookIdCount);
  for (UINT32 i = 0; i < kHookIdCount; ++i) EXPECT_EQ(gHookTable[i].Id, kFirstHookId + i);
  EXPECT_TRUE(HookTableIsWellFormed(gHookTable));
}

TEST(HookTable, EncodesPasswordsAndMapsKeysThroughItsDefaults) {
  CHAR16 viaHook[3] = {u'x', u'y', 0};
  CHAR16 direct[3] = {u'x', u'y', 0};
  HookInvokeWithArgs(HOOK_ENCODE_PASSWORD, nullptr, viaHook, sizeof(viaHook));
  PasswordEncode(direct, sizeof(direct));
  EXPECT_EQ(std::u16string(viaHook, 3), std::u16string(direct, 3));

  KEY_RECORD enter{};
  enter.UnicodeChar = u'\r';
  EXPECT_EQ(HookMapKeyToAction(&enter), ACTION_SELECT);
  POINTER_EVENT drag{0, 0, 6};
  EXPECT_EQ(HookMapMouseToAction(&drag), ACTION_POINTER_DRAG);
  UINT8 first = 0, last = 0;
  EXPECT_EQ(HookGetControlColors(&first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, &last),
            EFI_SUCCESS);
  EXPECT_EQ(first, 0x70);
  EXPECT_EQ(last, 0x10);
}

TEST(HookTable, HooksWithoutHandlersRunNothingNotEvenTheirDefault) {
  // A row with an empty list runs nothing, not even the default.
  HookInvoke(
      HOOK_RESERVED_27, +[]() -> UINTN {
        ADD_FAILURE() << "the default of a hook that has a row ran";
        return 0;
      });
  ASSERT_TRUE(HookFindRange(HOOK_RESERVED_27).has_value());
  EXPECT_TRUE(HookFindRange(HOOK_RESERVED_27)->empty());
  EXPECT_EQ(HookFindRange(HOOK_BOOT_PROCEED)->size(), 1u);  // DoNothing
}
