// The text element drawn for real: automatic sizes, placement, escape colours, the caret, the
// shadow, and text of four scripts wrapping and coloured. With VEMO_TEXT_PNG_DIR set, the
// rendered scripts are also written there as PNG files, to be looked at.
#include "gui/toolkit/text_element.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host/gui/toolkit/text_fixture.h"
#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

constexpr UINT32 kRed = 0xFFFF0037;    // escape code 31
constexpr UINT32 kGreen = 0xFF178918;  // escape code 32
constexpr UINT32 kWhite = 0xFFFFFFFF;

struct TextScene {
  Platform platform;
  BuiltinFontTable fonts;
  CViewElement* screen = MakeScreen();

  CTextElement* Make(INT32 width, INT32 height) {
    auto* element = new CTextElement(screen);
    element->Release();
    element->GetView()->SetWidth(width);
    element->GetView()->SetHeight(height);
    return element;
  }
  ~TextScene() { screen->Release(); }
};

// The bounds of the ink on a canvas: left, top, right, bottom (exclusive); all -1 for none.
struct Ink {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
};
Ink InkOf(TestCanvas& canvas) {
  Ink ink;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.Pixel(x, y) == 0) continue;
      if (ink.Left < 0 || x < ink.Left) ink.Left = x;
      if (ink.Top < 0) ink.Top = y;
      if (x + 1 > ink.Right) ink.Right = x + 1;
      ink.Bottom = y + 1;
    }
  }
  return ink;
}

void SavePng(TestCanvas& canvas, const std::string& name) {
  const char* directory = std::getenv("VEMO_TEXT_PNG_DIR");
  if (directory == nullptr) return;
  const std::string path = std::string(directory) + "/" + name + ".png";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.Width(), canvas.Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    SkPixmap map;
    canvas.Surface()->peekPixels(&map);
    // Written on black, as the front end's dark ground shows it.
    std::vector<UINT32> row(static_cast<size_t>(canvas.Width()));
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) row[static_cast<size_t>(x)] = *map.addr32(x, y) | 0xFF000000u;
      png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    }
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(TextElement, AutomaticSizesFollowTheText) {
  TextScene scene;
  const CHAR16 text[] = u"Boot order";
  CTextElement* element = scene.Make(400, 10);
  element->GetView()->SetAutoHeight(true);
  element->SetText(text, 10);
  EXPECT_EQ(element->GetView()->GetHeight(), 26);  // 18 x 1.0 + 4, and 4 of room
  element->GetView()->SetAutoSizePadding(true);
  element->SetText(text, 10);
  EXPECT_EQ(element->GetView()->GetHeight(), 34);  // and twice the margin

  // Two lines in a narrow view; a one-line mode stays one line high however long the text.
  CTextElement* narrow = scene.Make(60, 10);
  narrow->GetView()->SetAutoHeight(true);
  narrow->SetText(u"alpha beta", 10);
  EXPECT_EQ(narrow->GetView()->GetHeight(), 2 * 22 + 4);
  narrow->MultiLine = 0;
  narrow->SetText(u"alpha beta gamma", 16);
  EXPECT_EQ(narrow->GetView()->GetHeight(), 26);

  CTextElement* wide = scene.Make(10, 10);
  wide->GetView()->SetAutoWidth(true);
  wide->InsetX = 3;
  wide->SetText(u"\x1b[0;31;0mDisk", 13);
  EXPECT_EQ(wide->GetView()->GetWidth(), 6 + TextLayoutMeasure(u"Disk", 4, scene.fonts.Paint()));
}

TEST(TextElement, AnEmptyTextDrawsOnlyTheCaretAtTheBoxStart) {
  TextScene scene;
  CTextElement* element = scene.Make(200, 40);
  element->InsetX = 10;
  element->XShift = 5;
  element->InsetY = 2;
  element->CaretVisible = 1;
  element->GetView()->SetForegroundColor(kWhite);
  element->SetText(nullptr, 0);
  TestCanvas canvas(200, 40);
  element->Paint(canvas.Canvas());
  const Ink ink = InkOf(canvas);
  ASSERT_GE(ink.Left, 0);
  EXPECT_GE(ink.Left, 14);
  EXPECT_LE(ink.Right, 17);  // one line at x = 15
  EXPECT_GE(ink.Bottom - ink.Top, 16);
  EXPECT_LE(ink.Bottom - ink.Top, 18);
}

TEST(TextElement, EscapesColourTheWordsAfterThemAndTheCaretCountsShownText) {
  TextScene scene;
  CTextElement* element = scene.Make(400, 60);
  element->FontSize = 40;
  element->VerticalPlacement = 0;
  element->GetView()->SetForegroundColor(kWhite);
  const std::u16string text = u"Plain \x1b[0;31;0mRed\x1b[0;32;0mGreen";
  element->SetText(text.data(), static_cast<UINT32>(text.size()));
  TestCanvas canvas(400, 60);
  element->Paint(canvas.Canvas());
  const SkPaint paint = scene.fonts.Paint(40);
  const int plain = TextLayoutMeasure(u"Plain ", 6, paint);
  const int red = TextLayoutMeasure(u"Plain Red", 9, paint);
  EXPECT_GT(canvas.Count(kWhite, 0, 0, plain, 60), 20);
  EXPECT_EQ(canvas.Count(kRed, 0, 0, plain - 2, 60), 0);
  EXPECT_GT(canvas.Count(kRed, plain, 0, red, 60), 20);
  EXPECT_GT(canvas.Count(kGreen, red, 0, 400, 60), 20);
  EXPECT_EQ(canvas.Count(kRed, red + 2, 0, 400, 60), 0);

  // The caret after "Red" stands where "Plain Red" ends: escapes take no room and no index.
  element->CaretVisible = 1;
  element->CaretIndex = 9;
  TestCanvas withCaret(400, 60);
  element->Paint(withCaret.Canvas());
  int caretColumn = -1;
  for (int x = red - 3; x <= red + 3; ++x) {
    int column = 0;
    for (int y = 0; y < 60; ++y) column += withCaret.Pixel(x, y) != canvas.Pixel(x, y);
    if (column >= 12) caretColumn = x;
  }
  EXPECT_NEAR(caretColumn, red, 1);
}

TEST(TextElement, PlacementMovesTheTextInItsView) {
  TextScene scene;
  struct Case {
    INT32 Horizontal;
    INT32 Vertical;
    int ExpectLeft;  // -1: not checked
    int ExpectRight;
    bool Bottom;  // the ink ends near the view's bottom
  } cases[] = {
      {0, 0, 5, -1, false},
      {2, 0, -1, 300, false},
      {1, 2, -1, -1, true},
      {0, 1, 5, -1, true},  // the default placement ends the block at the box's bottom
  };
  const std::u16string text = u"Right";
  const int width = TextLayoutMeasure(text.data(), text.size(), scene.fonts.Paint());
  for (const Case& c : cases) {
    CTextElement* element = scene.Make(300, 100);
    element->InsetX = 5;
    element->HorizontalPlacement = c.Horizontal;
    element->VerticalPlacement = c.Vertical;
    element->GetView()->SetForegroundColor(kWhite);
    element->SetText(text.data(), static_cast<UINT32>(text.size()));
    TestCanvas canvas(300, 100);
    element->Paint(canvas.Canvas());
    const Ink ink = InkOf(canvas);
    const std::string label = std::to_string(c.Horizontal) + "," + std::to_string(c.Vertical);
    EXPECT_EQ(element->Layout.LineCount, 0) << label;  // moving the box never wraps the text
    if (c.ExpectLeft >= 0) {
      EXPECT_NEAR(ink.Left, c.ExpectLeft, 2) << label;
    }
    if (c.ExpectRight >= 0) {
      EXPECT_NEAR(ink.Right, c.ExpectRight, 2) << label;
    }
    if (c.Horizontal == 1) {
      EXPECT_NEAR((ink.Left + ink.Right) / 2, 150, 2) << label;
    }
    if (c.Bottom) {
      EXPECT_GT(ink.Top, 60) << label;
    } else {
      EXPECT_LT(ink.Bottom, 30) << label;
    }
    EXPECT_GT(ink.Right - ink.Left, width - 4) << label;
  }
}

TEST(TextElement, PaddedTextCastsABlurredShadowInItsOwnColour) {
  TextScene scene;
  CTextElement* element = scene.Make(300, 60);
  element->FontSize = 30;
  element->VerticalPlacement = 0;
  element->ShadowColour = 0xFF0000FF;
  element->GetView()->SetAutoSizePadding(true);
  element->GetView()->SetForegroundColor(kWhite);
  const std::u16string text = u"\x1b[0;31;0mShadow";
  element->SetText(text.data(), static_cast<UINT32>(text.size()));
  TestCanvas canvas(300, 60);
  element->Paint(canvas.Canvas());
  SavePng(canvas, "text_shadow");
  int bluish = 0;
  int reddish = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 300; ++x) {
      const UINT32 p = canvas.Pixel(x, y);
      const UINT32 r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      bluish += b > 0 && r == 0 && g == 0;
      reddish += p == kRed;
    }
  }
  EXPECT_GT(bluish, 50);   // the shadow shows around and below the text, in blue only
  EXPECT_GT(reddish, 20);  // the text itself keeps its escape colour
}

TEST(TextElement, FourScriptsWrapAndTakeTheirColours) {
  TextScene scene;
  struct Script {
    const char* Name;
    std::u16string Text;
  } scripts[] = {
      {"latin",
       u"System \x1b[0;31;0minformation,\x1b[0;45;0m date, time and language. Processor, storage, USB and onboard "
       u"devices."},
      {"cyrillic",
       u"Сведения о \x1b[0;31;0mсистеме,\x1b[0;45;0m дата, время и язык. Процессор, накопители, USB и встроенные "
       u"устройства."},
      {"chinese", u"系统信息、\x1b[0;31;0m日期、\x1b[0;45;0m时间和语言。处理器、存储、USB 和板载设备。主板的设置。"},
      {"japanese",
       u"システム情報、\x1b[0;31;0m日付、\x1b[0;45;"
       u"0m時刻、言語です。プロセッサー、ストレージ、USB、オンボードデバイスです。"},
  };
  for (const Script& script : scripts) {
    CTextElement* element = scene.Make(220, 120);
    element->VerticalPlacement = 0;
    element->InsetX = 4;
    element->GetView()->SetForegroundColor(kWhite);
    element->SetText(script.Text.data(), static_cast<UINT32>(script.Text.size()));
    TestCanvas canvas(220, 120);
    element->Paint(canvas.Canvas());
    SavePng(canvas, std::string("text_") + script.Name);
    EXPECT_GE(element->Layout.LineCount, 2) << script.Name;  // wrapped
    // No character is drawn as the missing-glyph box.
    EXPECT_TRUE(element->TextPaint.containsText(element->Layout.DisplayedText,
                                                element->Layout.DisplayedLength * sizeof(CHAR16)))
        << script.Name;
    // Every line's glyphs are there: the fonts have no gaps for these scripts.
    for (UINT16 line = 0; line <= element->Layout.LineCount; ++line) {
      const int baseline = static_cast<int>(element->Layout.LineBaselines[line]);
      EXPECT_GT(canvas.Inked(0, baseline - 14, 220, baseline + 2), 5) << script.Name << " line " << line;
    }
    EXPECT_GT(canvas.Count(kRed), 10) << script.Name;
    EXPECT_GT(canvas.Count(kWhite), 10) << script.Name;
  }
}

TEST(TooltipBox, KeepsItsOwnCopyAndFitsAroundTheText) {
  TextScene scene;
  auto* box = new CTooltipBox(scene.screen);
  box->Release();
  CViewElement* view = box->GetView();
  EXPECT_FALSE(view->GetVisible());
  const UINT64 mark = scene.platform.Memory().Mark();
  {
    std::u16string caller = u"Saves the settings and restarts the computer.";
    box->SetText(caller.c_str());
    caller.assign(caller.size(), u'x');  // the caller's text may change or go away
  }
  box->SetText(u"Restarts without saving.");
  EXPECT_EQ(std::u16string(box->TooltipText), u"Restarts without saving.");
  CViewElement* text = box->TextElement->GetView();
  EXPECT_EQ(view->GetWidth(), text->GetWidth() + 6);
  EXPECT_EQ(view->GetHeight(), text->GetHeight() + 6);
  EXPECT_EQ(text->GetHeight(), 12 + 4 + 4);  // one line of the 12-pixel tooltip font
  // Only the latest copy is held.
  EXPECT_EQ(scene.platform.Memory().LiveBlocks(mark).size(), 2u);  // the copy and the layout's
  EXPECT_EQ(box->TextElement->Text, box->TooltipText);
}

}  // namespace
