// What the text-mode tests share: a platform with a 100 x 31 console and fresh screen images, the
// image and the console read back as text, and a log of what was written to the console.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/efi_globals.h"
// The controls ask the forms for their conditions, which link services of the setup core that
// are not built yet; their stand-ins go with the forms tests.
#include "core/variables/var_cache.h"
#include "tests/platform/platform.h"
#include "textui/screen.h"

// A cell's character as one ASCII character: the box-drawing glyphs as + - |, blocks as # and .,
// the scroll arrows as ^ and v, other non-ASCII characters as ?.
inline char CellAscii(CHAR16 c) {
  switch (c) {
    case 0x250C:
    case 0x2510:
    case 0x2514:
    case 0x2518:
    case 0x251C:
    case 0x2524: return '+';
    case 0x2500: return '-';
    case 0x2502: return '|';
    case 0x2588: return '#';
    case 0x2591: return '.';
    case 0x25B2: return '^';
    case 0x25BC: return 'v';
    default: return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
}

// Row of the image, as ASCII (CellAscii).
inline std::string ImageRow(UINTN row, UINTN first = 0, UINTN count = kTuiMaxColumns) {
  std::string text;
  const UINTN columns = TuiScreenColumns();
  for (UINTN column = first; column < first + count && column < columns; ++column) {
    text += CellAscii(gTuiScreen->Characters[row * columns + column]);
  }
  return text;
}

inline UINT8 ImageAttribute(UINTN column, UINTN row) {
  return gTuiScreen->Attributes[row * TuiScreenColumns() + column];
}

inline std::string ConsoleRow(Platform& platform, UINTN row, UINTN first = 0, UINTN count = kTuiMaxColumns) {
  std::string text;
  const std::u16string cells = platform.TextOut().Row(row);
  for (UINTN column = first; column < first + count && column < cells.size(); ++column) {
    text += CellAscii(cells[column]);
  }
  return text;
}

// The whole console, one line per row, for looking at a screen.
inline std::string ConsoleDump(Platform& platform) {
  std::string text;
  for (UINTN row = 0; row < platform.TextOut().Rows(); ++row) text += ConsoleRow(platform, row) + "\n";
  return text;
}

// Records the text each OutputString call writes, and the cursor moves and attribute changes.
class ConsoleLog {
 public:
  ConsoleLog() {
    instance_ = this;
    out_ = gST->ConOut;
    output_ = out_->OutputString;
    cursor_ = out_->SetCursorPosition;
    attribute_ = out_->SetAttribute;
    out_->OutputString = Output;
    out_->SetCursorPosition = Cursor;
    out_->SetAttribute = Attribute;
  }
  ~ConsoleLog() {
    out_->OutputString = output_;
    out_->SetCursorPosition = cursor_;
    out_->SetAttribute = attribute_;
  }
  void Clear() {
    writes.clear();
    cursorMoves = attributeChanges = 0;
  }

  std::vector<std::u16string> writes;
  UINTN cursorMoves = 0;
  UINTN attributeChanges = 0;

 private:
  static EFI_STATUS EFIAPI Output(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const CHAR16* text) {
    instance_->writes.emplace_back(text);
    return instance_->output_(self, text);
  }
  static EFI_STATUS EFIAPI Cursor(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN column, UINTN row) {
    ++instance_->cursorMoves;
    return instance_->cursor_(self, column, row);
  }
  static EFI_STATUS EFIAPI Attribute(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, UINTN attribute) {
    ++instance_->attributeChanges;
    return instance_->attribute_(self, attribute);
  }

  static inline ConsoleLog* instance_ = nullptr;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out_;
  decltype(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::OutputString) output_;
  decltype(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::SetCursorPosition) cursor_;
  decltype(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::SetAttribute) attribute_;
};

// Frees that the test watches: every block freed while it lives is searched for a text.
class FreeWatch {
 public:
  explicit FreeWatch(Platform& platform, std::u16string secret) : platform_(platform), secret_(std::move(secret)) {
    instance_ = this;
    original_ = gBS->FreePool;
    gBS->FreePool = Free;
  }
  ~FreeWatch() { gBS->FreePool = original_; }
  UINTN Frees() const { return frees_; }
  UINTN FreesHoldingTheSecret() const { return leaks_; }

 private:
  static EFI_STATUS EFIAPI Free(void* buffer) {
    FreeWatch& self = *instance_;
    ++self.frees_;
    for (const PLATFORM_MEMORY_BLOCK& block : self.platform_.Memory().LiveBlocks()) {
      if (block.Address != buffer) continue;
      const auto* begin = static_cast<const CHAR16*>(buffer);
      const auto* end = begin + block.Size / sizeof(CHAR16);
      if (std::search(begin, end, self.secret_.begin(), self.secret_.end()) != end) ++self.leaks_;
    }
    return self.original_(buffer);
  }

  static inline FreeWatch* instance_ = nullptr;
  Platform& platform_;
  std::u16string secret_;
  decltype(EFI_BOOT_SERVICES::FreePool) original_;
  UINTN frees_ = 0;
  UINTN leaks_ = 0;
};

// A platform whose console is in its 100 x 31 mode, with fresh screen images of that layout.
class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTuiScreenColumns = kTuiMaxColumns;
    gTuiScreenRows = kTuiMaxRows;
    ASSERT_EQ(TuiAllocateScreenBuffers(), EFI_SUCCESS);
    ASSERT_EQ(TuiSetConsoleMode(), EFI_SUCCESS);
    ASSERT_EQ(platform.TextOut().Columns(), 100u);
  }
  void TearDown() override { TuiFreeScreenBuffers(); }

  Platform platform;
};
