#include "textui/pages/layout.h"

#include "textui/screen.h"

namespace {

constexpr UINT8 kBlueBand = 0x10;
constexpr UINT8 kGrayPanel = 0x70;
constexpr UINT8 kWhite = 0x0F;
constexpr UINT8 kLightGray = 0x07;
constexpr UINT8 kBlue = 0x01;

constexpr TUI_FRAME_LAYOUT Frame(TUI_FRAME_TYPE type, UINT8 width, UINT8 height, UINT8 column, UINT8 row,
                                 UINT8 foreground, UINT8 background) {
  return {type, 1, 0, 0, width, height, row, column, foreground, background, {}};
}

constexpr TUI_FRAME_LAYOUT kLargeLayout[kTuiFrameCount] = {
    Frame(TUI_FRAME_TITLE, 100, 1, 0, 0, kWhite, kBlueBand),
    Frame(TUI_FRAME_MENU, 100, 1, 0, 1, kLightGray, kBlueBand),
    Frame(TUI_FRAME_MAIN, 64, 26, 1, 3, kBlue, kGrayPanel),
    Frame(TUI_FRAME_HELP, 32, 11, 67, 3, kBlue, kGrayPanel),
    Frame(TUI_FRAME_NAVIGATION, 32, 13, 67, 16, kBlue, kGrayPanel),
    Frame(TUI_FRAME_FOOTER, 100, 1, 0, 30, kLightGray, kBlueBand),
};

constexpr TUI_FRAME_LAYOUT kSmallLayout[kTuiFrameCount] = {
    Frame(TUI_FRAME_TITLE, 80, 1, 0, 0, kWhite, kBlueBand),
    Frame(TUI_FRAME_MENU, 80, 1, 0, 1, kLightGray, kBlueBand),
    Frame(TUI_FRAME_MAIN, 51, 20, 1, 3, kBlue, kGrayPanel),
    Frame(TUI_FRAME_HELP, 25, 9, 54, 3, kBlue, kGrayPanel),
    Frame(TUI_FRAME_NAVIGATION, 25, 9, 54, 13, kBlue, kGrayPanel),
    Frame(TUI_FRAME_FOOTER, 80, 1, 0, 23, kLightGray, kBlueBand),
};

constexpr UINT16 kLargeColumns = 100;
constexpr UINT16 kLargeLabelColumn = 37;
constexpr UINT16 kSmallLabelColumn = 24;

}  // namespace

UINT16 gTuiIndent = 2;
UINT16 gTuiLabelColumnWidth = kSmallLabelColumn;
UINT16 gTuiValueGap = 2;
const TUI_FRAME_LAYOUT* gTuiFrameLayouts = kSmallLayout;

void TuiSelectLayoutConstants() {
  const bool large = gTuiScreenColumns == kLargeColumns;
  gTuiIndent = 2;
  gTuiValueGap = 2;
  gTuiLabelColumnWidth = large ? kLargeLabelColumn : kSmallLabelColumn;
  gTuiFrameLayouts = large ? kLargeLayout : kSmallLayout;
}

EFI_STATUS TuiApplyScreenLayout() {
  const EFI_STATUS status = TuiSetConsoleMode();
  TuiSelectLayoutConstants();
  return status;
}
