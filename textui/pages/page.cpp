#include "textui/pages/page.h"

#include <cstring>

#include "core/browser/package_notify.h"
#include "core/browser/pages.h"
#include "core/forms/app_tables.h"
#include "core/forms/conditions.h"
#include "core/forms/ifr_bytes.h"
#include "core/hooks/hooks.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/defaults.h"
#include "textui/controls/question.h"
#include "textui/memo.h"
#include "textui/pages/application.h"
#include "textui/pages/exit_page.h"

namespace {

constexpr EFI_STRING_ID kNoHelpStringId = 0x4B;
constexpr EFI_STRING_ID kNavigationStringId = 0x97;
constexpr UINT8 kStateForeground = 0x01;
constexpr UINT8 kStateBackground = 0x70;
constexpr UINT16 kExitPageNumber = 0;

TuiPage* AsPage(TuiObject* object) { return static_cast<TuiPage*>(object); }

EFI_HII_HANDLE AsHandle(UINT64 value) { return reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(value)); }
const EFI_HII_HANDLE kOwnStrings = AsHandle(kCoreStringsHandle);

EFI_STRING_ID TitleStringId(UINTN entry) { return gTuiTitleStringIds ? gTuiTitleStringIds[entry] : 0; }

// The memo of a text frame and the SUBTITLE opcode that carries its string.
struct FRAME_MEMO {
  TuiMemo* Memo;
  UINT8* Opcode;
};

FRAME_MEMO FrameMemo(TuiFrame* frame) {
  if (!frame || frame->ControlCount == 0) return {nullptr, nullptr};
  TuiControl* control = frame->Controls[0];
  if (control->Methods != &gTuiMemoMethods) return {nullptr, nullptr};
  return {static_cast<TuiMemo*>(control), const_cast<UINT8*>(control->Control.Opcode)};
}

EFI_STATUS PageDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiObjectMethods.Destroy(object, FALSE);
  TuiPage* page = AsPage(object);
  for (UINT32 i = 0; i < page->HotKeyCount; ++i) TuiDestroy(page->HotKeys[i], TRUE);
  FreePoolAndClear(&page->HotKeys);
  page->HotKeyCount = 0;
  for (UINT32 i = 0; page->Frames && i < page->FrameCount; ++i) TuiDestroy(page->Frames[i], TRUE);
  FreePoolAndClear(&page->Frames);
  page->FrameCount = 0;
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS PageInitialize(TuiObject* object, const void* record) {
  const auto* setupPage = static_cast<const SETUP_PAGE*>(record);
  if (!setupPage) return EFI_INVALID_PARAMETER;
  TuiPage* page = AsPage(object);
  page->Page = *setupPage;
  page->Frames = static_cast<TuiFrame**>(PoolAllocZeroed(kTuiFrameCount * sizeof(void*)));
  if (!page->Frames) return EFI_OUT_OF_RESOURCES;
  page->FrameCount = kTuiFrameCount;
  for (UINT32 i = 0; i < kTuiFrameCount; ++i) {
    TuiFrame* frame = nullptr;
    if (EFI_ERROR(TuiNew(gTuiFrameMethods, &frame))) continue;
    frame->PageNumber = setupPage->PageNumber;
    if (EFI_ERROR(TuiInitialize(frame, &gTuiFrameLayouts[i]))) {
      TuiDestroy(frame, TRUE);
      continue;
    }
    page->Frames[i] = frame;
    TuiPageFillFrame(frame, gTuiFrameLayouts[i].FrameType, setupPage);
  }
  return EFI_SUCCESS;
}

// Draws the frames in order; a change of the main frame's focus on the way updates the help
// and starts again, once.
void DrawFrames(TuiPage* page) {
  TuiFrame* main = TuiPageFrame(page, TUI_FRAME_MAIN);
  for (int pass = 0; pass < 2; ++pass) {
    bool focusMoved = false;
    for (UINT32 i = 0; i < page->FrameCount; ++i) {
      TuiFrame* frame = page->Frames[i];
      if (!frame) continue;
      const UINT32 before = frame == main ? frame->Current : 0;
      TuiDraw(frame);
      if (frame == main && frame->Current != before) {
        TuiPageUpdateHelp(page);
        focusMoved = true;
        break;
      }
    }
    if (!focusMoved) return;
  }
}

EFI_STATUS PageDraw(TuiObject* object) {
  TuiPage* page = AsPage(object);
  TuiPageUpdateHelp(page);
  const EFI_HII_HANDLE handle = AsHandle(page->Page.HiiHandle);
  if (page->Page.TextId) {
    TuiPageSetFrameText(page, TUI_FRAME_TITLE, handle, page->Page.TextId);
  } else {
    TuiPageSetFrameText(page, TUI_FRAME_TITLE, kOwnStrings, TitleStringId(kTitleLineEntry));
  }
  if (page->Page.TitleId) {
    TuiPageSetFrameText(page, TUI_FRAME_MENU, handle, page->Page.TitleId);
  } else {
    TuiPageSetFrameText(page, TUI_FRAME_MENU, kOwnStrings, TitleStringId(kVersionLineEntry));
  }
  TuiPageSetFrameText(page, TUI_FRAME_NAVIGATION, kOwnStrings, kNavigationStringId);
  if (gTuiApplication && gTuiApplication->PageChanged) gTuiApplication->ChangeKind = TUI_CHANGE_NONE;

  TuiFrame* main = TuiPageFrame(page, TUI_FRAME_MAIN);
  TuiControl* current = TuiFrameCurrentControl(main);
  if (current && current->Editing) return TuiDraw(main);
  DrawFrames(page);
  return EFI_SUCCESS;
}

// Form sets that drivers changed while setup ran: applied between actions, then the pages are
// built again, since the old ones point into the replaced forms.
bool ApplyPackageChanges(TuiPage* page) {
  if (!gPackageNotifyPending || TuiPageIsEditing(page)) return false;
  gPackageNotifyBusy = true;
  PackageNotifyApply();
  gPackageNotifyBusy = false;
  return true;
}

bool IsEscape(const TuiActionInput* input) {
  if (input->Kind == TUI_INPUT_KEY) {
    KEY_RECORD key = input->Data.Key;
    return HookMapKeyToAction(&key) == ACTION_ESCAPE;
  }
  if (input->Kind == TUI_INPUT_POINTER) {
    POINTER_EVENT pointer = input->Data.Pointer;
    return HookMapMouseToAction(&pointer) == ACTION_ESCAPE;
  }
  return false;
}

EFI_STATUS EscapeFromTopLevel() {
  if (!gTuiApplication) return EFI_NOT_FOUND;
  UINT32 predecessor = 0, entry = 0;
  if (EFI_ERROR(PageHistoryBack(gTuiApplication->CurrentPage, &predecessor, &entry))) {
    return TuiApplicationCurrentPage() ? EFI_NOT_FOUND : EFI_ABORTED;
  }
  TuiApplicationSetCurrentPage(predecessor);
  return EFI_SUCCESS;
}

EFI_STATUS OfferUnconsumed(TuiPage* page, TuiActionInput* input) {
  if (PageIsModal(page->Page.PageNumber)) {
    if (input->Kind == TUI_INPUT_KEY) TuiActionInputClear(input);
    return EFI_UNSUPPORTED;
  }
  for (UINT32 i = 0; i < page->HotKeyCount; ++i) {
    if (!EFI_ERROR(TuiHandleAction(page->HotKeys[i], input))) return EFI_SUCCESS;
  }
  if (!IsEscape(input)) return EFI_UNSUPPORTED;
  if (page->Page.ParentPageNumber == 0) return EscapeFromTopLevel();
  if (page->Page.PageNumber != page->Page.ParentPageNumber) {
    TuiPageGoBack();
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS PageHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiPage* page = AsPage(object);
  const UINT32 pageNumber = page->Page.PageNumber;
  EFI_STATUS status = EFI_UNSUPPORTED;
  static constexpr UINT32 kOfferOrder[] = {TUI_FRAME_MAIN,       TUI_FRAME_TITLE, TUI_FRAME_HELP,
                                           TUI_FRAME_NAVIGATION, TUI_FRAME_MENU,  TUI_FRAME_FOOTER};
  bool consumed = false;
  for (UINT32 type : kOfferOrder) {
    TuiFrame* frame = TuiPageFrame(page, type);
    if (frame && !EFI_ERROR(TuiHandleAction(frame, input))) {
      consumed = true;
      status = EFI_SUCCESS;
      break;
    }
  }
  // The page may have been rebuilt by a driver's callback on the way: look at nothing of it
  // unless it is still the application's.
  if (gTuiApplication && TuiApplicationCurrentPage() != page && !consumed) return status;
  if (!consumed) status = OfferUnconsumed(page, input);
  if (!EFI_ERROR(status) && gTuiApplication) PageHistoryPush(pageNumber, gTuiApplication->CurrentPage);
  if (ApplyPackageChanges(page) && gTuiApplication) TuiApplicationRebuildPages(gTuiApplication);
  return status;
}

EFI_STATUS PageCreate(TuiObject** object) {
  return TuiCreateAs<TuiPage>(object, gTuiObjectMethods.Create, &gTuiPageMethods);
}

EFI_STATUS AddMenuBar(TuiFrame* frame, const SETUP_PAGE* page) {
  TuiColorOverrideScope colors(frame->Layout.Background);
  colors.Set(3, 0x70);
  colors.Set(4, 0x01);
  colors.Set(14, 0x07);
  colors.Set(15, 0x10);
  SETUP_CONTROL record{};
  record.HiiHandle = page->HiiHandle;
  record.Type = CTRL_MENU_BAR;
  record.PageNumber = page->PageNumber;
  record.Flags = CF_DISPLAYABLE;
  // The bar has no statement of its own; a blank SUBTITLE stands in for it.
  static const TUI_SUBTITLE_OPCODE kBarOpcode = TuiSubtitleOpcode(0);
  record.Opcode = kBarOpcode.Bytes;
  return TuiFrameAddControl(frame, &record);
}

}  // namespace

TUI_OBJECT_METHODS gTuiPageMethods = {
    PageCreate, PageDestroy,      PageInitialize,
    PageDraw,   PageHandleAction, TuiInherit<&gTuiObjectMethods, &TUI_OBJECT_METHODS::SetCallback>,
};

EFI_STATUS TuiPageFillFrame(TuiFrame* frame, UINT32 frameType, const SETUP_PAGE* page) {
  EFI_STATUS status = EFI_SUCCESS;
  {
    TuiColorOverrideScope colors(frame->Layout.Background);
    switch (frameType) {
      case TUI_FRAME_MAIN: status = TuiFrameAddPageControls(frame, page); break;
      case TUI_FRAME_TITLE:
      case TUI_FRAME_FOOTER:
      case TUI_FRAME_HELP:
      case TUI_FRAME_NAVIGATION: status = TuiFrameAddTextMemo(frame, frameType); break;
      case TUI_FRAME_MENU: status = AddMenuBar(frame, page); break;
      case 7: break;
      default: return EFI_INVALID_PARAMETER;
    }
  }
  for (UINTN i = 0; i < sizeof(frame->Layout.StateColors); i += 2) {
    frame->Layout.StateColors[i] = kStateForeground;
    frame->Layout.StateColors[i + 1] = kStateBackground;
  }
  return status;
}

EFI_STATUS TuiFrameAddPageControls(TuiFrame* frame, const SETUP_PAGE* page) {
  bool focusPlaced = false;
  for (UINT32 position = 0; position < page->ControlCount; ++position) {
    SETUP_CONTROL* control = nullptr;
    if (EFI_ERROR(PageGetControl(page->PageNumber, position, &control)) || !control) continue;
    if (EFI_ERROR(TuiFrameAddControl(frame, control))) continue;
    if (!focusPlaced && TuiFrameSetCurrent(frame, frame->ControlCount - 1)) focusPlaced = true;
  }
  if (page->PageNumber == kExitPageNumber) return TuiFrameAddExitItems(frame);
  return EFI_SUCCESS;
}

EFI_STATUS TuiFrameAddTextMemo(TuiFrame* frame, UINT32 frameType) {
  static_assert(sizeof(frame->MemoOpcode) == sizeof(TUI_SUBTITLE_OPCODE));
  const EFI_STRING_ID prompt = frameType == TUI_FRAME_FOOTER ? TitleStringId(kVersionLineEntry) : 0;
  const TUI_SUBTITLE_OPCODE opcode = TuiSubtitleOpcode(prompt);
  std::memcpy(frame->MemoOpcode, opcode.Bytes, sizeof(frame->MemoOpcode));
  IfrBlockRemove(frame->MemoOpcode);
  IfrBlockAdd(frame->MemoOpcode, sizeof(frame->MemoOpcode));

  SETUP_CONTROL record{};
  record.HiiHandle = kCoreStringsHandle;
  record.Type = CTRL_SUBTITLE;
  record.Flags = CF_DISPLAYABLE;
  record.Opcode = frame->MemoOpcode;
  EFI_STATUS status = TuiFrameAddControl(frame, &record);
  if (EFI_ERROR(status)) return status;
  TuiMemo* memo = static_cast<TuiMemo*>(frame->Controls[frame->ControlCount - 1]);
  const bool centred = frameType == TUI_FRAME_TITLE || frameType == TUI_FRAME_FOOTER;
  TuiMemoSetJustify(memo, centred ? TUI_JUSTIFY_CENTER : TUI_JUSTIFY_LEFT);
  memo->FrameType = frameType;
  const UINT16 border = frame->Layout.Border ? 1 : 0;
  TuiSetPosition(memo, static_cast<UINT16>(frame->Layout.Column + border),
                 static_cast<UINT16>(frame->Layout.Row + border));
  frame->Places[frame->ControlCount - 1] = {memo->Row, memo->Column};
  UINT16 width = static_cast<UINT16>(frame->Layout.Width - 2 * border);
  if (frameType == TUI_FRAME_HELP && width > 1) --width;
  TuiSetDimensions(memo, width, static_cast<UINT16>(frame->Layout.Height - 2 * border));
  memo->Foreground = frame->Layout.Foreground;
  memo->Background = frame->Layout.Background;
  return EFI_SUCCESS;
}

void TuiPageSetFrameText(TuiPage* page, UINT32 frameType, EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  if (id == 0) return;
  TuiFrame* frame = TuiPageFrame(page, frameType);
  if (!frame || frame->ControlCount == 0) return;
  frame->Controls[0]->Control.HiiHandle = reinterpret_cast<UINT64>(handle);
  const FRAME_MEMO memo = FrameMemo(frame);
  if (!memo.Memo || !memo.Opcode || memo.Opcode[0] != EFI_IFR_SUBTITLE_OP) return;
  std::memcpy(memo.Opcode + 2, &id, sizeof(id));
}

void TuiPageUpdateHelp(TuiPage* page) {
  TuiControl* current = TuiFrameCurrentControl(TuiPageFrame(page, TUI_FRAME_MAIN));
  if (current && current->Control.HelpId) {
    TuiPageSetFrameText(page, TUI_FRAME_HELP, TuiControlHandle(current), current->Control.HelpId);
    return;
  }
  TuiPageSetFrameText(page, TUI_FRAME_HELP, kOwnStrings, kNoHelpStringId);
}

void TuiPageGoBack() {
  TuiPage* page = TuiApplicationCurrentPage();
  if (!page || !gTuiApplication) return;
  const UINT32 from = gTuiApplication->CurrentPage;
  if (page->Page.ParentPageNumber == 0) {
    gTuiApplication->Exit = static_cast<UINT8>(TuiLeaveDiscardingChanges());
  } else if (page->Page.PageNumber != page->Page.ParentPageNumber) {
    const SETUP_PAGE* record = nullptr;
    if (!EFI_ERROR(PageGetRecord(page->Page.PageNumber, &record)) && record && PageCheckInconsistent(record)) return;
    if (TuiFrame* main = TuiPageFrame(page, TUI_FRAME_MAIN)) {
      main->FirstVisible = 0;
      TuiFrameGetVisibleRange(main, TUI_FIND_LAST);
      for (UINT32 i = 0; i < main->ControlCount; ++i) {
        if (TuiFrameSetCurrent(main, i)) break;
      }
    }
    UINT32 predecessor = 0, entry = 0;
    if (EFI_ERROR(PageHistoryBack(from, &predecessor, &entry)) || !TuiApplicationSetCurrentPage(predecessor)) {
      TuiApplicationSetCurrentPage(page->Page.ParentPageNumber);
    }
    gTuiApplication->PageChanged = 1;
    gTuiApplication->ChangeKind = TUI_CHANGE_NAVIGATION;
  }
  PageHistoryPush(from, gTuiApplication->CurrentPage);
}
