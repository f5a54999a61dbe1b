// The raising rules of the hook table, on a table of this test's own.
#include "core/hooks/hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "build_settings.h"

namespace {

std::string gCalls;

UINTN First() {
  gCalls += "first ";
  return 0x100;  // only the low byte counts for the POST password
}
UINTN Second() {
  gCalls += "second ";
  return 0x02;
}
UINTN Default() {
  gCalls += "default ";
  return 0;
}
UINTN PointerDefault(void*) { return 77; }
UINTN PointerSeven(void*) { return 7; }

ACTION_CODE ChangesItsCopy(KEY_RECORD* key) {
  key->ScanCode = 0x55;
  return ACTION_UP;
}
ACTION_CODE ReportsTheScanCode(KEY_RECORD* key) { return static_cast<ACTION_CODE>(key->ScanCode); }

constexpr HOOK_FUNCTION kInOrder[] = {First, Second};
constexpr HOOK_FUNCTION kPointer[] = {PointerSeven, ReturnZero};
constexpr HOOK_FUNCTION kKeys[] = {ChangesItsCopy, ReportsTheScanCode};

constexpr HOOK_TABLE_ENTRY kRows[] = {
    {HOOK_POST_PASSWORD, HookEntry<HOOK_POST_PASSWORD>, kInOrder},
    {HOOK_SETUP_ENTER, HookEntry<HOOK_SETUP_ENTER>, kInOrder},
    {HOOK_KEY_TO_ACTION, ReturnZero, kKeys},
    {HOOK_RESERVED_10, HookEntryWithPointer<HOOK_RESERVED_10>, kPointer},
    {HOOK_RESERVED_11, HookEntryWithPointer<HOOK_RESERVED_11>, {}},
    {HOOK_RESERVED_27, HookEntry<HOOK_RESERVED_27>, {}},
};

}  // namespace

const HOOK_TABLE gHookTable = kRows;

TEST(Hooks, HandlersRunInTableOrderAndTheDefaultOnlyForAnAbsentId) {
  HookInvoke(HOOK_SETUP_ENTER, Default);
  EXPECT_EQ(gCalls, "first second ");

  gCalls.clear();
  HookInvoke(HOOK_RESERVED_27, Default);  // present, with no handlers
  EXPECT_EQ(gCalls, "");

  gCalls.clear();
  HookInvoke(HOOK_BOOT_PROCEED, Default);  // absent
  EXPECT_EQ(gCalls, "default ");

  ASSERT_TRUE(HookFindRange(HOOK_RESERVED_27).has_value());
  EXPECT_TRUE(HookFindRange(HOOK_RESERVED_27)->empty());
  EXPECT_FALSE(HookFindRange(HOOK_BOOT_PROCEED).has_value());
}

TEST(Hooks, PointerHooksAnswerTheLastHandlerZeroWhenEmptyAndTheDefaultWhenAbsent) {
  EXPECT_EQ(HookInvokeWithPointer(HOOK_RESERVED_10, PointerDefault, nullptr), 0u);  // ReturnZero ran last
  EXPECT_EQ(HookInvokeWithPointer(HOOK_RESERVED_11, PointerDefault, nullptr), 0u);
  EXPECT_EQ(HookInvokeWithPointer(HOOK_RESERVED_12, PointerDefault, nullptr), 77u);
}

TEST(Hooks, EveryKeyHandlerGetsAFreshCopyOfTheKey) {
  KEY_RECORD key{};
  key.ScanCode = 0x11;
  EXPECT_EQ(HookMapKeyToAction(&key), static_cast<ACTION_CODE>(0x11));
  EXPECT_EQ(key.ScanCode, 0x11);
}

TEST(Hooks, ThePostPasswordEntryOrsTheLowBytesOfTheResults) {
  EXPECT_EQ(HookPostPassword(), 0x02);
  EXPECT_EQ(gCalls, "first second ");
}

namespace {

std::u16string Encoded(std::u16string text, UINTN byteLength) {
  text.resize(byteLength / 2, 0);
  PasswordEncode(text.data(), byteLength);
  return text;
}

}  // namespace

TEST(PasswordEncode, FoldsCaseThenMixesEachCharacterWithItsPosition) {
  constexpr UINT16 m = BuildSettings::kPasswordMultiplier;
  const std::u16string encoded = Encoded(u"ab", 6);
  EXPECT_EQ(encoded[0], static_cast<CHAR16>(u'A' ^ static_cast<UINT16>(1 * m)));
  EXPECT_EQ(encoded[1], static_cast<CHAR16>(u'B' ^ static_cast<UINT16>(2 * m)));
  EXPECT_EQ(encoded[2], static_cast<CHAR16>(0 ^ static_cast<UINT16>(3 * m)));  // the field's zeros too
  EXPECT_EQ(Encoded(u"abc", 40), Encoded(u"ABC", 40));
  EXPECT_NE(Encoded(u"abc", 40), Encoded(u"abd", 40));
}

TEST(PasswordEncode, ChangesNothingForLengthZeroAndLeavesAnOddLastByte) {
  CHAR16 text[] = u"abc";
  PasswordEncode(text, 0);
  EXPECT_EQ(std::u16string(text), u"abc");
  UINT8 bytes[5] = {'a', 0, 'b', 0, 0x5A};
  PasswordEncode(bytes, sizeof(bytes));
  EXPECT_EQ(bytes[4], 0x5A);
  EXPECT_NE(bytes[0], 'a');
}
