// A page longer than the main frame, with double-width text in both columns, on both screen
// sizes; the global hot keys and the hot-click areas of each size.
#include <algorithm>

#include "tests/host/core/forms/ifr_builder.h"
#include "tests/host/textui/pages/board_setup.h"
#include "textui/draw.h"

namespace {

UINTN gHotKeyRuns = 0;
void CountHotKey(TuiObject*, TuiObject*, void*) { ++gHotKeyRuns; }

}  // namespace

const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, CountHotKey, 0}, {0x11, 0, 0, CountHotKey, 0}, {0x12, 0, 0, CountHotKey, 0},
    {0x16, 0, 0, CountHotKey, 0}, {0x10, 0, 0, CountHotKey, 0}, {0x14, 0, 0, CountHotKey, 0},
    {0x0C, 0, 0, CountHotKey, 0}, {0x0F, 0, 0, CountHotKey, 0}, {0x0B, 0, 0, CountHotKey, 0},
    {0x17, 0, 0, CountHotKey, 0}, {0x15, 0, 0, CountHotKey, 0},
};

namespace {

constexpr EFI_GUID kSensorsFormSet = {0x5E750000, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr EFI_GUID kSensorsList = {0x5E750001, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr UINT16 kSensorsForm = 0x3001;
constexpr UINT16 kRows = 40;
constexpr UINT16 kTitle = 1;
constexpr UINT16 kFirstPrompt = 0x10;
constexpr UINT16 kFirstValue = 0x80;
constexpr TEST_KEY kF1{ScanCode::F1, 0};
constexpr TEST_KEY kPageDown{ScanCode::PageDown, 0};
constexpr TEST_KEY kEnd{ScanCode::End, 0};
constexpr TEST_KEY kHome{ScanCode::Home, 0};
constexpr UINT32 kPrimaryPointer = 1;
constexpr UINT32 kPointerSelect = 4;

struct SCREEN_SIZE {
  UINT16 Columns;
  UINT16 Rows;
  UINT16 IndicatorColumn;  // just right of the main frame
  UINT16 LastListRow;      // the main frame's last row that controls use
  const char* Dump;
};

class LongPage : public BoardSetup, public ::testing::WithParamInterface<SCREEN_SIZE> {
 protected:
  void SetUp() override {
    beforeBuild = [this] { PublishSensors(); };
    Start(GetParam().Columns, GetParam().Rows);
    ASSERT_TRUE(TuiApplicationSetCurrentPage(PageOfForm(kSensorsForm)));
    app->PageChanged = 1;
  }

  // Forty readings, each a TEXT statement whose prompt and value are partly double-width.
  void PublishSensors() {
    IfrBuilder ifr;
    ifr.FormSet(kSensorsFormSet, kTitle).Form(kSensorsForm, kTitle);
    std::vector<std::pair<UINT16, std::u16string>> strings = {{kTitle, u"センサー"}};
    for (UINT16 i = 0; i < kRows; ++i) {
      const UINT16 prompt = kFirstPrompt + i, value = kFirstValue + i;
      ifr.Raw(EFI_IFR_TEXT_OP, {static_cast<UINT8>(prompt), 0, 0, 0, static_cast<UINT8>(value), 0});
      strings.push_back({prompt, u"温度センサー " + Number(i + 1)});
      strings.push_back({value, u"摂氏 " + Number(30 + i) + u" 度"});
    }
    ifr.End().End();
    std::sort(strings.begin(), strings.end());
    sensors_ = ifr.PackageList(kSensorsList, strings);
    EFI_HANDLE driver = nullptr;
    static UINT8 interface = 0;
    platform.Handles().Install(&driver, &kSensorsList, EFI_NATIVE_INTERFACE, &interface);
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(platform.Hii().NewPackageList(reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(sensors_.data()),
                                            driver, &handle),
              EFI_SUCCESS);
  }
  static std::u16string Number(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
    return text;
  }

  const SCREEN_SIZE& Size() const { return GetParam(); }
  static CHAR16 Cell(UINTN column, UINTN row) { return gTuiScreen->Characters[row * TuiScreenColumns() + column]; }
  // The reading shown on a row of the image: its number, or 0.
  static int ReadingOn(UINTN row) {
    const std::string text = ImageRow(row);
    const size_t at = text.find_first_of("0123456789");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at);
  }

  bool Shows(int reading) const {
    for (UINTN row = 3; row <= Size().LastListRow; ++row) {
      if (ReadingOn(row) == reading) return true;
    }
    return false;
  }

  std::vector<UINT8> sensors_;
};

TEST_P(LongPage, ScrollsWithItsIndicatorAndKeepsDoubleWidthTextInItsColumns) {
  Press({});
  WriteScreen(Size().Dump);
  const UINT16 top = 3;
  EXPECT_EQ(ReadingOn(top), 1);
  EXPECT_EQ(ReadingOn(Size().LastListRow), Size().LastListRow - top + 1) << "a frame of H lines shows H - 1";
  EXPECT_EQ(ReadingOn(Size().LastListRow + 1), 0);
  EXPECT_EQ(Cell(Size().IndicatorColumn, top), BoxChar::UpTriangle);
  EXPECT_EQ(Cell(Size().IndicatorColumn, Size().LastListRow), BoxChar::DownTriangle);
  EXPECT_EQ(Cell(Size().IndicatorColumn, top + 1), BoxChar::FullBlock) << "the thumb starts at the top";

  // The double-width prompt stays inside the prompt column and the value starts at its column.
  const UINTN valueColumn = 1 + gTuiIndent + gTuiLabelColumnWidth;
  EXPECT_EQ(Cell(valueColumn, top), u'摂');
  EXPECT_EQ(Cell(1 + gTuiIndent, top), u'温');

  // Down over readings that take no focus moves the window one reading at a time.
  Press({kDown, kDown});
  EXPECT_EQ(ReadingOn(top), 3);
  const int oldLast = ReadingOn(Size().LastListRow);
  Press({kPageDown});
  EXPECT_GT(ReadingOn(top), 3);
  EXPECT_TRUE(Shows(oldLast + 1)) << "Page Down brings the reading below the window in";
  Press({kEnd});
  EXPECT_EQ(ReadingOn(Size().LastListRow), kRows) << "End shows the last reading at the bottom";
  EXPECT_EQ(Cell(Size().IndicatorColumn, Size().LastListRow - 1), BoxChar::FullBlock) << "the thumb ends at the bottom";
  Press({kHome});
  EXPECT_EQ(ReadingOn(top), 1);
}

TEST_P(LongPage, HotKeysAndTheHotClicksOfTheScreenSizeAct) {
  Press({});
  gHotKeyRuns = 0;
  Press({kF1});
  EXPECT_EQ(gHotKeyRuns, 1u) << "a global hot key, wherever the focus is";

  // The navigation area's first help line, relative row 4.
  const UINT32 navigationTop = Size().Columns == 100 ? 16 : 13;
  const UINT32 navigationColumn = Size().Columns == 100 ? 70 : 60;
  screensBeforeKeys.clear();
  Click(navigationTop + 4, navigationColumn, kPointerSelect, {kEnter});
  EXPECT_FALSE(screensBeforeKeys.empty() || screensBeforeKeys.back().find("General Help") == std::string::npos)
      << "the navigation area's General Help line";

  // A primary click in the main area asks to leave without saving.
  screensBeforeKeys.clear();
  Click(10, 10, kPrimaryPointer, {kEnter});
  EXPECT_EQ(app->Exit, 1);
}

INSTANTIATE_TEST_SUITE_P(BothScreens, LongPage,
                         ::testing::Values(SCREEN_SIZE{100, 31, 65, 27, "long_page_100x31.txt"},
                                           SCREEN_SIZE{80, 24, 52, 21, "long_page_80x24.txt"}));

}  // namespace
