#include "textui/message_box.h"

#include <algorithm>

#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/post_status.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "textui/action_input.h"
#include "textui/draw.h"
#include "textui/text_width.h"

namespace {

// The button texts: the driver's own strings with these fixed ids.
constexpr EFI_STRING_ID kOkString = 0x0038;
constexpr EFI_STRING_ID kCancelString = 0x0039;
constexpr EFI_STRING_ID kYesString = 0x003A;
constexpr EFI_STRING_ID kNoString = 0x003B;

constexpr UINT8 kSelectedButton = 0x0F;
constexpr UINT16 kMaxBoxWidth = 45;
constexpr UINTN kButtonCells = 10;
constexpr UINT16 kBoxMargin = 4;     // cells beside the message
constexpr UINT16 kMessageRows = 4;   // rows of the box around the message
constexpr UINT16 kButtonRows = 2;    // separator and buttons
constexpr UINT16 kFooterMargin = 8;  // cells beside a footer that sets the width
constexpr UINT8 kProgressForeground = 0x03;
constexpr UINT64 kFullPercent = 100;
constexpr CHAR16 kEllipsis[] = u"...";

TuiMessageBox* AsBox(TuiObject* object) { return static_cast<TuiMessageBox*>(object); }
UINT8 Buttons(const TuiMessageBox* box) { return box->BoxType & kTuiBoxButtonsMask; }

UINT8 SchemeAttribute(UINT8 scheme) {
  switch (scheme) {
    case 1: return 0x71;
    case 3: return 0x2F;
    case 4:
    case 5: return 0x4F;
    case 6:
    case 7: return 0x7F;
    default: return 0x1F;
  }
}

const MESSAGE_BOX_TEXT* TextOf(const TuiMessageBox* box) {
  return reinterpret_cast<const MESSAGE_BOX_TEXT*>(box->Control.Opcode);
}

EFI_STATUS BoxDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiPopupMethods.Destroy(object, FALSE);
  TuiMessageBox* box = AsBox(object);
  TuiDestroy(box->Memo, TRUE);
  box->Memo = nullptr;
  IfrBlockRemove(box->MemoOpcode.Bytes);
  FreePoolAndClear(&box->Title);
  // The graphical front end's screen is put back; in other states the box stays until redrawn.
  if (gPostStatus == POST_STATUS_FRONT_END_RUNNING && box->SavedScreen) {
    TuiRestoreScreen(box->SavedScreen);
  } else {
    FreePool(box->SavedScreen);
  }
  box->SavedScreen = nullptr;
  FreePoolAndClear(&box->Footer);
  FreePoolAndClear(&box->ButtonIds);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

// The memo shows the message, as the synthetic SUBTITLE of the box's record.
EFI_STATUS BuildMemo(TuiMessageBox* box, const MESSAGE_BOX_TEXT* text) {
  IfrBlockRemove(box->MemoOpcode.Bytes);
  box->MemoOpcode = TuiSubtitleOpcode(text->MessageId);
  // The memo reads its opcode like any other IFR: from a block that is known to hold it.
  IfrBlockAdd(box->MemoOpcode.Bytes, sizeof(box->MemoOpcode.Bytes));
  SETUP_CONTROL record{};
  record.HiiHandle = reinterpret_cast<UINTN>(text->HiiHandle);
  record.Flags = CF_DISPLAYABLE;
  record.Opcode = box->MemoOpcode.Bytes;
  EFI_STATUS status = TuiInitialize(box->Memo, &record);
  if (EFI_ERROR(status)) return status;
  box->Memo->Width = static_cast<UINT16>(box->Width - 2);
  UINT16 lines = 0;
  TuiGetControlHeight(box->Memo, nullptr, &lines);
  box->Height = static_cast<UINT16>(lines + kMessageRows);
  TuiSetAttributes(box->Memo, box->Foreground, box->Background);
  status = TuiSetDimensions(box->Memo, static_cast<UINT16>(box->Width - 2), static_cast<UINT16>(box->Height - 3));
  if (EFI_ERROR(status)) return status;
  return TuiMemoSetJustify(box->Memo, TUI_JUSTIFY_CENTER);
}

EFI_STATUS BoxInitialize(TuiObject* object, const void* record) {
  EFI_STATUS status = gTuiPopupMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiMessageBox* box = AsBox(object);
  const MESSAGE_BOX_TEXT* text = TextOf(box);
  const UINT8 attribute = SchemeAttribute(box->ColorScheme);
  box->Foreground = attribute & 0x0F;
  box->Background = attribute & 0xF0;
  box->Border = 1;
  box->CallbackContext = nullptr;

  FreePoolAndClear(&box->Title);
  if (text->TitleId != 0) {
    box->Title = HiiLoadString(text->HiiHandle, text->TitleId, nullptr);
    if (!box->Title) box->Title = WideStrDup(u" ");
  }
  UINTN width = std::max<UINTN>(HiiStringMaxLineWidth(text->HiiHandle, text->MessageId), TuiTextWidth(box->Title));
  width += kBoxMargin;
  const UINTN footer = TuiTextWidth(box->Footer);
  if (Buttons(box) == TUI_BOX_NO_BUTTONS && footer > width) width = footer + kFooterMargin;
  box->Width = static_cast<UINT16>(std::min<UINTN>(width, kMaxBoxWidth));

  if (gPostStatus == POST_STATUS_FRONT_END_RUNNING && !box->SavedScreen) box->SavedScreen = TuiSaveScreen();
  if (gPostStatus == POST_STATUS_BOOTING) {
    GopClearScreen();
    TuiClearScreen(kTuiBlankAttribute);
  }
  return BuildMemo(box, text);
}

// A button text (a string of the box's package list) cut to its cells, or null.
PoolPtr<CHAR16> ButtonText(EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  return PoolPtr<CHAR16>(HiiLoadString(handle, id, nullptr));
}

void DrawPairOfButtons(TuiMessageBox* box, UINT16 row, EFI_STRING_ID first, EFI_STRING_ID second) {
  const EFI_STRING_ID ids[] = {first, second};
  const UINT16 third = box->Width / 3;
  const UINT16 columns[] = {static_cast<UINT16>(box->Column + third - 2),
                            static_cast<UINT16>(box->Column + third * 2 - 2)};
  for (UINT8 i = 0; i < 2; ++i) {
    PoolPtr<CHAR16> text = ButtonText(kOwnStrings, ids[i]);
    if (!text) continue;
    box->ButtonWidths[i] = static_cast<UINT8>(TuiMessageBoxFitButton(text.Get()));
    TuiDrawText(columns[i], row, text.Get(), box->Choice == i ? kSelectedButton : TuiControlAttribute(box));
  }
}

// Each of the caller's buttons in a slot of its own, centred in it.
void DrawCallerButtons(TuiMessageBox* box, UINT16 row) {
  if (box->ButtonCount == 0 || !box->ButtonIds) return;
  const UINT16 slot = box->Width / box->ButtonCount;
  for (UINT16 i = 0; i < box->ButtonCount; ++i) {
    PoolPtr<CHAR16> text = ButtonText(TextOf(box)->HiiHandle, box->ButtonIds[i]);
    if (!text) continue;
    text.Get()[TuiFitChars(text.Get(), slot)] = 0;
    const UINTN width = TuiTextWidth(text.Get());
    const UINT16 column = static_cast<UINT16>(box->Column + slot * i + (slot - width) / 2);
    TuiDrawText(column, row, text.Get(), box->Choice == i ? kSelectedButton : TuiControlAttribute(box));
  }
}

// The bar's length: the longest that one of 100, 99 or 98 percent steps evenly over.
UINT16 ProgressBarLength(UINT16 room) {
  UINT16 length = room;
  while (length > 0 && length < 100 && 100 % length && 99 % length && 98 % length) --length;
  return length;
}

void DrawCentred(TuiMessageBox* box, UINT16 row, const CHAR16* text) {
  TuiDrawJustifiedText(box->Column, static_cast<UINT16>(box->Column + box->Width), row, TUI_JUSTIFY_CENTER, text, 0);
}

void DrawProgress(TuiMessageBox* box, UINT16 barRow, UINT16 separatorRow) {
  const UINT64 percent = std::min(box->Percent, kFullPercent);
  const UINT16 length = ProgressBarLength(box->Width > 2 ? box->Width - 2 : 0);
  const UINT8 attribute = static_cast<UINT8>(box->Background | kProgressForeground);
  const CHAR16 block[] = {BoxChar::FullBlock, 0};
  const UINT16 end = static_cast<UINT16>(box->Column + (box->Width > 2 ? box->Width - 2 : 0));
  UINT16 column = static_cast<UINT16>(box->Column + 1);
  if (length) {
    const UINT64 step = std::max<UINT64>(100 / length, 1);
    for (UINT64 k = 0; k < percent && column < end; ++k) {
      if (k % step == 0) TuiDrawText(column++, barRow, block, attribute);
    }
  }
  if (percent == kFullPercent) {
    while (column < end) TuiDrawText(column++, barRow, block, attribute);
  }
  CHAR16 text[8];
  WideSPrint(text, sizeof(text), u"%ld%%", percent);
  DrawCentred(box, separatorRow, text);
  if (box->Footer) DrawCentred(box, static_cast<UINT16>(box->Row + box->Height - 1), box->Footer);
}

EFI_STATUS BoxDraw(TuiObject* object) {
  TuiMessageBox* box = AsBox(object);
  gTuiPopupMethods.Draw(object);
  TuiMessageBoxDrawButtons(box);

  const UINT16 buttonRows = Buttons(box) != TUI_BOX_NO_BUTTONS ? kButtonRows : 0;
  const UINT16 room = box->Height > 3 + buttonRows ? box->Height - 3 - buttonRows : 0;
  TuiSetDimensions(box->Memo, box->Memo->Width, std::min(box->Memo->Height, room));
  TuiSetPosition(box->Memo, static_cast<UINT16>(box->Column + 1), static_cast<UINT16>(box->Row + 2));
  TuiMemoSetJustify(box->Memo, static_cast<UINT8>(box->BoxType >> kTuiBoxJustifyShift));
  TuiDraw(box->Memo);

  if (Buttons(box) == TUI_BOX_NO_BUTTONS && box->Footer) {
    PoolPtr<CHAR16> footer(WideStrDup(box->Footer));
    if (footer && box->Width > 5 && TuiTextWidth(footer.Get()) > box->Width - 2u) {
      WideStrCopyS(footer.Get() + TuiFitChars(footer.Get(), box->Width - 5u), 4, kEllipsis);
    }
    CHAR16 line[kTuiMaxColumns * 2 + 3];
    WideSPrint(line, sizeof(line), u" %s ", footer.Get());
    TuiDrawJustifiedText(0, TuiScreenColumns(), static_cast<UINT16>(box->Row + box->Height - 1), TUI_JUSTIFY_CENTER,
                         line, 0);
  }
  TuiMarkDirtyRows(box->Row, static_cast<UINT16>(box->Row + box->Height));
  TuiFlushScreen();
  return EFI_SUCCESS;
}

// Tells the box's owner which button was chosen, through the result record given as cookie.
void ReportChoice(TuiMessageBox* box) {
  auto* record = static_cast<CONTROL_CALLBACK_CONTEXT*>(box->CallbackCookie);
  if (record && record->Kind == TUI_CALLBACK_BUTTON_CHOSEN) record->Button.Choice = box->Choice;
  if (box->Callback) box->Callback(box->CallbackContext, box, box->CallbackCookie);
}

EFI_STATUS BoxHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiMessageBox* box = AsBox(object);
  const KEY_RECORD* key = TuiPendingKey(input);
  if (!key) return EFI_UNSUPPORTED;
  const UINT8 buttons = Buttons(box);
  switch (HookMapKeyToAction(key)) {
    case ACTION_LEFT:
      if (buttons == TUI_BOX_CALLER_BUTTONS) {
        if (box->Choice > 0) --box->Choice;
      } else if (buttons != TUI_BOX_OK && box->Choice == 1) {
        box->Choice = 0;
      }
      TuiDraw(box);
      break;
    case ACTION_RIGHT:
      if (buttons == TUI_BOX_CALLER_BUTTONS) {
        if (box->Choice + 1 < box->ButtonCount) ++box->Choice;
      } else if (buttons != TUI_BOX_OK && box->Choice == 0) {
        box->Choice = 1;
      }
      TuiDraw(box);
      break;
    case ACTION_SELECT:
      if (buttons != TUI_BOX_NO_BUTTONS && box->Callback) ReportChoice(box);
      break;
    case ACTION_ESCAPE:
      box->Choice = 1;
      ReportChoice(box);
      TuiActionInputClear(input);
      break;
    default: break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS BoxSetType(TuiMessageBox* box, UINT8 type) {
  box->BoxType = type;
  if (type & kTuiBoxButtonsMask) box->Height = static_cast<UINT16>(box->Height + kButtonRows);
  return EFI_SUCCESS;
}

EFI_STATUS BoxCreate(TuiObject** object) {
  const bool allocated = object && !*object;
  EFI_STATUS status = TuiCreateAs<TuiMessageBox>(object, gTuiPopupMethods.Create, &gTuiMessageBoxMethods);
  if (EFI_ERROR(status)) return status;
  TuiMessageBox* box = AsBox(*object);
  status = TuiNew(gTuiMemoMethods, &box->Memo);
  if (EFI_ERROR(status) && allocated) FreePoolAndClear(object);
  return status;
}

}  // namespace

TUI_MESSAGE_BOX_METHODS gTuiMessageBoxMethods = {
    {
        {
            BoxCreate,
            BoxDestroy,
            BoxInitialize,
            BoxDraw,
            BoxHandleAction,
            TuiInherit<&gTuiPopupMethods, &TUI_OBJECT_METHODS::SetCallback>,
        },
        TuiSetFocusFlag,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetPosition>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetDimensions>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::SetAttributes>,
        TuiInherit<&gTuiPopupMethods, &TUI_CONTROL_METHODS::GetControlHeight>,
    },
    BoxSetType,
};

void TuiMessageBoxDrawButtons(TuiMessageBox* box) {
  const UINT8 buttons = Buttons(box);
  if (buttons == TUI_BOX_NO_BUTTONS || box->Height < 3) return;
  const UINT16 buttonRow = static_cast<UINT16>(box->Row + box->Height - 2);
  const UINT16 separatorRow = static_cast<UINT16>(box->Row + box->Height - 3);
  TuiDrawHorizontalLine(box->Column, separatorRow, box->Width, BoxChar::TeeRight, BoxChar::TeeLeft, 0);
  switch (buttons) {
    case TUI_BOX_OK_CANCEL: DrawPairOfButtons(box, buttonRow, kOkString, kCancelString); break;
    case TUI_BOX_YES_NO: DrawPairOfButtons(box, buttonRow, kYesString, kNoString); break;
    case TUI_BOX_CALLER_BUTTONS: DrawCallerButtons(box, buttonRow); break;
    case TUI_BOX_PROGRESS: DrawProgress(box, buttonRow, separatorRow); break;
    default: {
      PoolPtr<CHAR16> ok = ButtonText(kOwnStrings, kOkString);
      TuiDrawText(static_cast<UINT16>(box->Column + box->Width / 2), buttonRow, ok.Get(), kSelectedButton);
      break;
    }
  }
  TuiMarkDirtyRows(separatorRow, static_cast<UINT16>(box->Row + box->Height));
}

UINTN TuiMessageBoxFitButton(CHAR16* text) {
  if (!text) return 0;
  if (TuiTextWidth(text) > kButtonCells) text[TuiFitChars(text, kButtonCells)] = 0;
  return TuiTextWidth(text);
}

SETUP_CONTROL TuiMessageBoxRecord(const MESSAGE_BOX_TEXT* text) {
  SETUP_CONTROL record{};
  record.HiiHandle = ~UINT64{0};
  record.Flags = CF_DISPLAYABLE;
  record.Opcode = reinterpret_cast<const UINT8*>(text);
  return record;
}

void TuiMessageBoxDone(TuiObject*, TuiObject* box, void* record) {
  const auto* result = static_cast<const CONTROL_CALLBACK_CONTEXT*>(record);
  if (result && result->Kind == TUI_CALLBACK_BUTTON_CHOSEN) AsBox(box)->Choice = result->Button.Choice;
}

UINT8 TuiMessageBoxRunModal(TuiMessageBox* box) {
  TuiActionInputScope scope;
  TuiActionInput* input = scope.Get();
  if (!input) return kTuiNoChoice;
  CONTROL_CALLBACK_CONTEXT result{TUI_CALLBACK_BUTTON_CHOSEN, kButtonRecordSize, {}};
  result.Button.Choice = kTuiNoChoice;
  TuiSetCallback(box, nullptr, TuiMessageBoxDone, &result);
  while (result.Button.Choice == kTuiNoChoice) {
    TuiActionInputClear(input);
    TuiDraw(box);
    if (EFI_ERROR(TuiActionInputPoll(input))) continue;
    TuiHandleAction(box, input);
    TuiFlushScreen();
  }
  return result.Button.Choice;
}

UINT8 TuiShowMessageBox(const MESSAGE_BOX_TEXT* text, UINT8 boxType) {
  if (!text) return kTuiNoChoice;
  TuiMessageBox* box = nullptr;
  if (EFI_ERROR(TuiNew(gTuiMessageBoxMethods, &box))) return kTuiNoChoice;
  const SETUP_CONTROL record = TuiMessageBoxRecord(text);
  UINT8 choice = kTuiNoChoice;
  if (!EFI_ERROR(TuiInitialize(box, &record))) {
    TuiMessageBoxSetType(box, boxType);
    choice = TuiMessageBoxRunModal(box);
  }
  TuiDestroy(box, TRUE);
  return choice;
}
