/*
 * Checks the stack of callback contexts: a call with a handle makes that context current, a call
 * with a null handle returns to the one below. The current context is global, so each test pops
 * all it pushed.
 */
#include "core/browser/browser_context.h"

#include <gtest/gtest.h>

namespace {

// Handles are plain numbers here, which the tests only compare.
EFI_HII_HANDLE Handle(UINTN n) { return reinterpret_cast<EFI_HII_HANDLE>(n); }

TEST(BrowserContextSwitch, PopsBackToTheContextBelow) {
  BrowserContextSwitch(Handle(1), 10);
  BrowserContextSwitch(Handle(2), 20);
  EXPECT_EQ(gCallbackHiiHandle, Handle(2));
  EXPECT_EQ(gCallbackVarIndex, 20u);
  BrowserContextSwitch(nullptr, 0);
  EXPECT_EQ(gCallbackHiiHandle, Handle(1));
  EXPECT_EQ(gCallbackVarIndex, 10u);
  BrowserContextSwitch(nullptr, 0);
  EXPECT_EQ(gCallbackHiiHandle, nullptr);
  EXPECT_EQ(gCallbackVarIndex, 0u);
  BrowserContextSwitch(nullptr, 0);  // popping an empty stack changes nothing
  EXPECT_EQ(gCallbackHiiHandle, nullptr);
}

TEST(BrowserContextSwitch, NestingBeyondTheStackStaysBalanced) {
  const UINTN depth = kCallbackContextDepth + 3;
  for (UINTN n = 1; n <= depth; ++n) {
    BrowserContextSwitch(Handle(n), static_cast<UINT32>(n));
    EXPECT_EQ(gCallbackHiiHandle, Handle(n)) << "each push is current";
  }
  // Stops one pop short, leaving the first context current; those in between are not checked.
  for (UINTN n = depth; n > 1; --n) BrowserContextSwitch(nullptr, 0);
  EXPECT_EQ(gCallbackHiiHandle, Handle(1)) << "the pops that match the pushes reach the first context";
  BrowserContextSwitch(nullptr, 0);
  EXPECT_EQ(gCallbackHiiHandle, nullptr);
}

}  // namespace
