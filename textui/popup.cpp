#include "textui/popup.h"

#include <algorithm>

#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "textui/draw.h"
#include "textui/screen.h"
#include "textui/text_services.h"
#include "textui/text_width.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINT16 kNarrowMargin = 10;  // a box wider than the screen is this much narrower than it
constexpr UINTN kEllipsisRoom = 7;    // a cut title keeps this many cells less than fit, for " ...  "
constexpr CHAR16 kEllipsis[] = u"...";
constexpr CHAR16 kCarriageReturn = u'\r';
constexpr CHAR16 kLineFeed = u'\n';

TuiPopup* AsPopup(TuiObject* object) { return static_cast<TuiPopup*>(object); }

UINT8 OpcodeOf(const TuiPopup* popup) { return popup->Control.Opcode ? popup->Control.Opcode[0] : 0; }

EFI_STATUS PopupDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  TuiPopup* popup = AsPopup(object);
  FreePoolAndClear(&popup->Title);
  FreePoolAndClear(&popup->Body);
  FreePoolAndClear(&popup->Text1);
  FreePoolAndClear(&popup->Text2);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

// Keeps the box on the screen: no wider than the screen allows, and, with the rows of the framed
// title and body, no taller. The body gives up its lines first, then the box.
void FitToScreen(TuiPopup* popup, TUI_POPUP_FRAME* frame) {
  const UINT16 columns = TuiScreenColumns();
  const UINT16 rows = TuiScreenRows();
  if (popup->Width > columns) popup->Width = columns > kNarrowMargin ? columns - kNarrowMargin : columns;
  // The fill stops short of the bottom row, and the shadow needs the row below the box.
  const UINT16 usable = rows > 1 ? rows - 1 : rows;
  if (frame->Above + popup->Height + frame->Below > usable) {
    const UINT16 rest = usable > frame->Above + popup->Height ? usable - frame->Above - popup->Height : 0;
    frame->Below = std::min(frame->Below, rest);
  }
  if (frame->Above + popup->Height + frame->Below > usable) {
    popup->Height = usable > frame->Above + frame->Below ? usable - frame->Above - frame->Below : 0;
  }
}

// Draws the lines of the body text below the box, two cells in from its border like the box's
// own lines, cut with "..." when wider than that leaves room for.
void DrawBodyLines(TuiPopup* popup, UINT16 firstRow, UINT16 lines) {
  const UINTN room = popup->Width > 4 ? popup->Width - 4u : 0;
  const CHAR16* line = popup->Body;
  for (UINT16 i = 0; i < lines && line && *line; ++i) {
    const CHAR16* end = line;
    while (*end && *end != kCarriageReturn && *end != kLineFeed) ++end;
    PoolPtr<CHAR16> text(static_cast<CHAR16*>(PoolAllocZeroed((end - line + 4) * sizeof(CHAR16))));
    if (!text) return;
    std::copy(line, end, text.Get());
    if (room > 3 && TuiTextWidth(text.Get()) > room)
      WideStrCopyS(text.Get() + TuiFitChars(text.Get(), room - 3), 4, kEllipsis);
    TuiDrawText(static_cast<UINT16>(popup->Column + 2), static_cast<UINT16>(firstRow + i), text.Get(), 0);
    if (!*end) return;
    line = end[0] == kCarriageReturn && end[1] == kLineFeed ? end + 2 : end + 1;
  }
}

void DrawJoint(TuiPopup* popup, UINT16 row) {
  const CHAR16 left[] = {BoxChar::TeeRight, 0};
  const CHAR16 right[] = {BoxChar::TeeLeft, 0};
  TuiDrawText(popup->Column, row, left, 0);
  TuiDrawText(static_cast<UINT16>(popup->Column + popup->Width - 1), row, right, 0);
}

void DrawFramed(TuiPopup* popup, const TUI_POPUP_FRAME& frame, UINT8 attribute) {
  const UINT16 top = static_cast<UINT16>(popup->Row - frame.Above);
  const UINT16 total = static_cast<UINT16>(frame.Above + popup->Height + frame.Below);
  TuiFillRect(popup->Column, top, popup->Width, total, attribute);
  if (frame.Above) TuiDrawBoxBorder(popup->Column, top, popup->Width, 3);
  if (frame.Below) {
    TuiDrawBoxBorder(popup->Column, static_cast<UINT16>(popup->Row + popup->Height - 1), popup->Width,
                     static_cast<UINT16>(frame.Below + 1));
  }
  TuiDrawBoxBorder(popup->Column, top, popup->Width, total);
  // Where an inner area's border meets the outer one, the line joins it.
  if (frame.Above) DrawJoint(popup, static_cast<UINT16>(top + 2));
  if (frame.Below) DrawJoint(popup, static_cast<UINT16>(popup->Row + popup->Height - 1));
  if (frame.Above && popup->Title) TuiPopupDrawLine(popup, popup->Title, static_cast<UINT16>(popup->Row - 1));
  if (frame.Below > 1) DrawBodyLines(popup, static_cast<UINT16>(popup->Row + popup->Height), frame.Below - 1);
}

EFI_STATUS PopupDraw(TuiObject* object) {
  TuiPopup* popup = AsPopup(object);
  TUI_POPUP_FRAME frame = TuiPopupFrame(popup);
  FitToScreen(popup, &frame);
  const UINT16 rows = TuiScreenRows();
  popup->Row = static_cast<UINT16>(std::max<INT32>((rows - popup->Height) / 2, frame.Above));
  if (popup->Row + popup->Height + frame.Below > rows - 1 && rows > popup->Height + frame.Below) {
    popup->Row = static_cast<UINT16>(std::max<INT32>(rows - 1 - popup->Height - frame.Below, frame.Above));
  }
  popup->Column = static_cast<UINT16>((TuiScreenColumns() - popup->Width) / 2);
  const UINT8 attribute = TuiControlAttribute(popup);
  if (popup->FramedTitle) {
    DrawFramed(popup, frame, attribute);
    return EFI_SUCCESS;
  }
  TuiDrawShadowBox(popup->Column, popup->Row, popup->Width, popup->Height, attribute, popup->Border, TRUE);
  if (popup->Title) TuiPopupDrawLine(popup, popup->Title, popup->Row);
  return EFI_SUCCESS;
}

EFI_STATUS PopupGetHeight(TuiControl*, TuiObject*, UINT16*) { return EFI_UNSUPPORTED; }

}  // namespace

TUI_CONTROL_METHODS gTuiPopupMethods = {
    {
        TuiPopupCreate,
        PopupDestroy,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::Initialize>,
        PopupDraw,
        TuiMethodUnsupported,
        TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
    },
    TuiReturnZero,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    PopupGetHeight,
};

EFI_STATUS TuiPopupCreate(TuiObject** object) {
  return TuiCreateAs<TuiPopup>(object, gTuiControlMethods.Create, &gTuiPopupMethods);
}

TUI_POPUP_FRAME TuiPopupFrame(const TuiPopup* popup) {
  if (!popup->FramedTitle) return {};
  const UINTN bodyLines = TuiCountLines(popup->Body);
  return {static_cast<UINT16>(popup->Title ? 2 : 0), static_cast<UINT16>(popup->Body ? bodyLines + 1 : 0)};
}

void TuiPopupDrawLine(TuiPopup* popup, const CHAR16* text, UINT16 row) {
  if (!text) return;
  const UINT8 opcode = OpcodeOf(popup);
  PoolPtr<CHAR16> plain;
  if (ControlType(popup->Control) == CTRL_ONE_OF || opcode == EFI_IFR_STRING_OP || opcode == EFI_IFR_REF_OP) {
    plain.Reset(StripAnsiEscapes(text));
    if (!plain) return;
    text = plain.Get();
  }
  if (opcode == EFI_IFR_PASSWORD_OP || opcode == EFI_IFR_STRING_OP) {
    const UINT16 width = popup->Width > 3 ? popup->Width - 3 : 1;
    const UINTN length = WideStrLen(text);
    const UINT16 lines = static_cast<UINT16>(length / width + (length % width ? 1 : 0));
    TuiDrawWrappedText(static_cast<UINT16>(popup->Column + 2), row, width, lines, text, 0);
    return;
  }
  PoolPtr<CHAR16> cut(WideStrDup(text));
  if (!cut) return;
  if (TuiTextWidth(cut.Get()) > popup->Width) {
    const UINTN fit = TuiFitChars(cut.Get(), popup->Width);
    WideStrCopyS(cut.Get() + (fit > kEllipsisRoom ? fit - kEllipsisRoom : 0), 4, kEllipsis);
  }
  CHAR16 line[kTuiMaxColumns * 2 + 3];
  WideSPrint(line, sizeof(line), u" %s ", cut.Get());
  TuiDrawJustifiedText(0, TuiScreenColumns(), row, TUI_JUSTIFY_CENTER, line, 0);
}
