// TuiPage: one setup page on the text screen, divided into six frames (title, menu bar, main
// list, help, navigation help, footer) filled by their type. Escape returns to the form the user
// came from (the page history); between actions the page applies the form sets that drivers
// published or removed while setup runs.
#pragma once

#include "textui/hot_keys.h"
#include "textui/pages/frame.h"

struct TuiPage : TuiObject {
  SETUP_PAGE Page;  // copy of the page record's header
  UINT32 Reserved;
  UINT32 FrameCount;  // kTuiFrameCount
  TuiFrame** Frames;  // in the order of gTuiFrameLayouts
  UINT32 HotKeyCount;
  TuiHotKey** HotKeys;  // offered after the frames; nothing fills the list
};

extern TUI_OBJECT_METHODS gTuiPageMethods;

// Fills a frame by its type: the page's controls, a text memo, or the menu bar.
EFI_STATUS TuiPageFillFrame(TuiFrame* frame, UINT32 frameType, const SETUP_PAGE* page);
EFI_STATUS TuiFrameAddPageControls(TuiFrame* frame, const SETUP_PAGE* page);
EFI_STATUS TuiFrameAddTextMemo(TuiFrame* frame, UINT32 frameType);
// Shows a string in the memo of a frame.
void TuiPageSetFrameText(TuiPage* page, UINT32 frameType, EFI_HII_HANDLE handle, EFI_STRING_ID id);
// The help of the main frame's focused control, or the general help line.
void TuiPageUpdateHelp(TuiPage* page);
// Some frame's focused control has an edit open.
BOOLEAN TuiPageIsEditing(const TuiPage* page);
TuiFrame* TuiPageFrame(const TuiPage* page, UINT32 frameType);
// The control of the application's current page's main frame with that handle, type and
// QuestionId; null when none (a callback may have rebuilt the page).
TuiControl* TuiFindControl(UINT64 hiiHandle, UINT16 controlType, UINT16 questionId);
// What Escape does on a page: leave setup from the top, or go back to the form before.
void TuiPageGoBack();

// The page history: forms in the order the user reached them.
EFI_STATUS PageHistoryPush(UINT32 from, UINT32 to);
// The page of the form before the page's form; EFI_NOT_FOUND when it has none.
EFI_STATUS PageHistoryBack(UINT32 pageIndex, UINT32* pageNumber, UINT32* entryIndex);
void PageHistoryClear();
