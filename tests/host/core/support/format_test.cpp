#include "core/support/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Format(const CHAR16* format, ...) {
  CHAR16 out[256];
  va_list args;
  va_start(args, format);
  const UINTN length = WideFormatV(out, 256, format, args);
  va_end(args);
  EXPECT_EQ(length, std::char_traits<char16_t>::length(out));
  return out;
}

constexpr EFI_GUID kGuid = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};

TEST(WideFormat, Directives) {
  const struct {
    std::u16string expected;
    std::u16string actual;
  } cases[] = {
      {u"100%", Format(u"100%%")},
      {u"[wide]", Format(u"[%s]", u"wide")},
      {u"[ascii][ascii]", Format(u"[%a][%S]", "ascii", "ascii")},
      {u"[]", Format(u"[%s%a]", static_cast<const CHAR16*>(nullptr), static_cast<const char*>(nullptr))},
      {u"\u00e9!", Format(u"%c!", u'\u00e9')},
      {u"-42 7", Format(u"%d %i", -42, 7)},
      {u"-2147483648", Format(u"%d", INT32{-2147483647 - 1})},
      {u"-9000000000", Format(u"%ld", INT64{-9000000000})},
      {u"ff FF", Format(u"%x %X", 0xFFu, 0xFFu)},
      {u"ffffffff", Format(u"%x", UINT32{0xFFFFFFFF})},
      {u"123456789abcdef0", Format(u"%lx", UINT64{0x123456789ABCDEF0})},
      {u"123456789ABCDEF0", Format(u"%lX", UINT64{0x123456789ABCDEF0})},
      {u"DEADBEEF", Format(u"%p", reinterpret_cast<const void*>(0xDEADBEEF))},
      {u"0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3", Format(u"%g", &kGuid)},
      {u"0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3", Format(u"%G", &kGuid)},
      // Widths pad numbers only; the sign stays in front of zeros.
      {u"[  42][0042][ -42][-042]", Format(u"[%4d][%04d][%4d][%04d]", 42, 42, -42, -42)},
      {u"[   ab][000000ab]", Format(u"[%*x][%08x]", UINTN{5}, 0xABu, 0xABu)},
      {u"[abc]", Format(u"[%8s]", u"abc")},
      // Anything else after "%" is written without it and takes no argument.
      {u"u5 q", Format(u"%u%d %q", 5)},
      {u"end", Format(u"end%")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(WideFormat, StatusDirectivePrintsEfiNames) {
  EXPECT_EQ(Format(u"%r", EFI_NOT_FOUND), u"EFI_NOT_FOUND");
  EXPECT_EQ(Format(u"%r", EFI_SUCCESS), u"EFI_SUCCESS");
  EXPECT_EQ(Format(u"%r", EFI_WARN_BUFFER_TOO_SMALL), u"EFI_WARN_BUFFER_TOO_SMALL");
  // A status without a name keeps its whole value, error bit included.
  EXPECT_EQ(Format(u"%r", EfiError(0x63)), u"Status Code(8000000000000063)");
  EXPECT_EQ(Format(u"%r", EFI_END_OF_FILE), u"Status Code(800000000000001F)");
}

TEST(StatusName, EveryClassOfStatus) {
  const struct {
    EFI_STATUS status;
    const char* name;
  } cases[] = {
      {EFI_SUCCESS, "EFI_SUCCESS"},
      {EFI_LOAD_ERROR, "EFI_LOAD_ERROR"},
      {EFI_END_OF_MEDIA, "EFI_END_OF_MEDIA"},
      {EfiError(29), "EFI_UNDEFINED_29"},
      {EfiError(30), "EFI_UNDEFINED_30"},
      {EfiError(31), nullptr},
      {EfiError(0), nullptr},
      {0xC000000000000001ull, "EFI_DBE_EOF"},
      {0xC000000000000002ull, "EFI_DBE_BOF"},
      {0xC000000000000003ull, nullptr},
      {0xA000000000000000ull, "EFI_INTERRUPT_PENDING"},
      {0xA000000000000002ull, "EFI_NOT_AVAILABLE_YET"},
      {0xA000000000000003ull, nullptr},
      {EFI_WARN_UNKNOWN_GLYPH, "EFI_WARN_UNKNOWN_GLYPH"},
      {EFI_WARN_BUFFER_TOO_SMALL, "EFI_WARN_BUFFER_TOO_SMALL"},
      {EFI_WARN_STALE_DATA, nullptr},
      {0x2000000000000000ull, "EFI_WARN_INTERRUPT_SOURCE_PENDING"},
      {0x2000000000000001ull, "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"},
      {0x2000000000000002ull, nullptr},
      {0x4000000000000001ull, nullptr},
  };
  for (const auto& c : cases) {
    const char* name = StatusName(c.status);
    if (c.name) {
      ASSERT_NE(name, nullptr) << std::hex << c.status;
      EXPECT_STREQ(name, c.name);
    } else {
      EXPECT_EQ(name, nullptr) << std::hex << c.status << " is " << name;
    }
  }
}

TEST(WideFormat, StopsOneCharacterBeforeTheSize) {
  CHAR16 out[8];
  std::fill(std::begin(out), std::end(out), u'#');
  EXPECT_EQ(WideFormat(out, 1, u"abc"), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], u'#');

  EXPECT_EQ(WideFormat(out, 4, u"%d", 123456), 3u);
  EXPECT_EQ(std::u16string(out), u"123");
  EXPECT_EQ(out[4], u'#');

  // Size 0 is unbounded.
  CHAR16 wide[64];
  EXPECT_EQ(WideFormat(wide, 0, u"%s-%s", u"0123456789", u"0123456789"), 21u);
  EXPECT_EQ(std::u16string(wide), u"0123456789-0123456789");
}

TEST(WideSPrint, KeepsOutputAndTerminatorInsideTheBufferBytes) {
  // A guard unit on each side of a 6-character buffer.
  CHAR16 memory[8];
  CHAR16* buffer = memory + 1;
  const struct {
    UINTN byteSize;
    UINTN written;
    std::u16string text;
  } cases[] = {
      {12, 5, u"abcde"},
      {11, 4, u"abcd"},  // an odd byte count: only whole characters count
      {3, 0, u""},
      {2, 0, u""},
  };
  for (const auto& c : cases) {
    std::fill(std::begin(memory), std::end(memory), u'#');
    EXPECT_EQ(WideSPrint(buffer, c.byteSize, u"%s", u"abcdefghij"), c.written) << c.byteSize;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.byteSize;
    EXPECT_EQ(memory[0], u'#');
    EXPECT_EQ(memory[1 + c.byteSize / sizeof(CHAR16)], u'#') << c.byteSize;
  }
}

TEST(WideSPrint, BufferWithoutRoomForTheTerminatorIsLeftAlone) {
  // Half a character would be 0 characters, which the formatter reads as unbounded.
  CHAR16 buffer[2] = {u'#', u'#'};
  EXPECT_EQ(WideSPrint(buffer, 1, u"too long"), 0u);
  EXPECT_EQ(WideSPrint(buffer, 0, u"too long"), 0u);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(buffer[1], u'#');
}

}  // namespace
