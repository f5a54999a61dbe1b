#include "core/support/wide_string.h"

#include <gtest/gtest.h>

#include <string>

#include "core/support/pool.h"
#include "tests/host/core/support/pool_watch.h"
#include "tests/platform/platform.h"

namespace {

int Sign(INTN value) { return (value > 0) - (value < 0); }

TEST(WideString, Comparisons) {
  const struct {
    const CHAR16* a;
    const CHAR16* b;
    UINTN n;
    int cmp;
    int ncmp;
  } cases[] = {
      {u"abc", u"abc", 3, 0, 0}, {u"abc", u"abd", 2, -1, 0}, {u"abd", u"abc", 3, 1, 1}, {u"ab", u"abc", 5, -1, -1},
      {u"abc", u"ab", 2, 1, 0},  {u"", u"", 4, 0, 0},        {u"x", u"y", 0, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(WideStrCmp(c.a, c.b)), c.cmp);
    EXPECT_EQ(Sign(WideStrnCmp(c.a, c.b, c.n)), c.ncmp);
  }
  EXPECT_EQ(WideStrnCmp(u"abc", u"abz", 3), u'c' - u'z');
}

TEST(WideString, Find) {
  const CHAR16* s = u"abcabd";
  EXPECT_EQ(WideStrFind(s, u"abd"), s + 3);
  EXPECT_EQ(WideStrFind(s, u"bc"), s + 1);
  EXPECT_EQ(WideStrFind(s, u""), s);
  EXPECT_EQ(WideStrFind(s, u"abe"), nullptr);
  EXPECT_EQ(WideStrFind(s, u"abcabdx"), nullptr);
  EXPECT_EQ(WideStrFind(u"", u"a"), nullptr);
}

TEST(WideString, BoundedCopyAndAppend) {
  CHAR16 buffer[6];
  EXPECT_EQ(WideStrCopyS(buffer, 6, u"hello"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"hello");
  EXPECT_EQ(WideStrCopyS(buffer, 4, u"hello"), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::u16string(buffer), u"hel");
  EXPECT_EQ(WideStrCopyS(buffer, 0, u"hello"), EFI_BUFFER_TOO_SMALL);

  EXPECT_EQ(WideStrAppend(buffer, u"lo"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"hello");
}

TEST(WideString, Copies) {
  Platform platform;
  PoolWatch pool;
  {
    PoolPtr<CHAR16> wide(AsciiStrToWideDup("Caf\xe9"));
    EXPECT_EQ(std::u16string(wide.Get()), u"Caf\u00e9");  // bytes widen without sign
    PoolPtr<char> narrow(WideStrToAsciiDup(u"A\u0142B"));
    EXPECT_STREQ(narrow.Get(),
                 "A\x42"
                 "B");  // the low byte of U+0142
    PoolPtr<char> ascii(AsciiStrDup("text"));
    EXPECT_STREQ(ascii.Get(), "text");
    PoolPtr<CHAR16> copy(WideStrDup(u"text"));
    EXPECT_EQ(std::u16string(copy.Get()), u"text");
    EXPECT_EQ(WideStrDup(nullptr), nullptr);
    EXPECT_EQ(AsciiStrDup(nullptr), nullptr);

    pool.FailNextAllocation();
    EXPECT_EQ(WideStrDup(u"text"), nullptr);
  }
  EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(WideString, FreeZeroedWipesThePasswordBeforeFreeing) {
  Platform platform;
  PoolWatch pool;
  CHAR16* password = WideStrDup(u"secret");
  WideStrFreeZeroed(&password);
  EXPECT_EQ(password, nullptr);
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_EQ(pool.LastFreed(), std::vector<UINT8>(14, 0));

  WideStrFreeZeroed(&password);  // a null string is nothing to do
  WideStrFreeZeroed(nullptr);
}

// The colour escape of the text before a wrap, to start the next line with.
std::u16string LastEscape(const CHAR16* text, const CHAR16* before = u"") {
  struct {
    CHAR16 escape[kAnsiEscapeChars];
    CHAR16 guard[4];
  } buffers;
  std::fill(std::begin(buffers.guard), std::end(buffers.guard), u'#');
  WideStrCopyS(buffers.escape, kAnsiEscapeChars, before);
  AnsiCopyLastEscape(text, buffers.escape);
  EXPECT_EQ(std::u16string(buffers.guard, 4), u"####") << "wrote past the 24 bytes";
  return std::u16string(buffers.escape, std::char_traits<char16_t>::length(buffers.escape));
}

TEST(AnsiCopyLastEscape, KeepsTheLastWholeEscapeThatFits) {
  const struct {
    const CHAR16* text;
    const CHAR16* before;
    std::u16string escape;
  } cases[] = {
      {u"\x1b[1;37mlight \x1b[31mred", u"", u"\x1b[31m"},
      {u"no colour here", u"\x1b[0m", u"\x1b[0m"},
      {u"[31m is no escape", u"", u""},
      {u"\x1b[32mgreen \x1b[1;3", u"", u"\x1b[32m"},  // an escape cut off by the end is no colour
      {u"\x1b[01;37;44m", u"", u"\x1b[01;37;44m"},    // 11 characters and the NUL fill the buffer
      // Too long to carry with its terminator: no colour rather than a broken one.
      {u"\x1b[31mred \x1b[001;37;44m", u"", u""},
      {u"\x1b[38;5;196;48;5;21;1mtext", u"\x1b[0m", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(LastEscape(c.text, c.before), c.escape);
}

}  // namespace
