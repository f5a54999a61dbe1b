#include "textui/memo.h"

#include <algorithm>
#include <cstring>

#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/support/wide_string.h"
#include "textui/action_input.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/screen.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINT8 kGrayedForeground = 0x08;
constexpr CHAR16 kLineFeed = u'\n';

TuiMemo* AsMemo(TuiObject* object) { return static_cast<TuiMemo*>(object); }

EFI_HII_HANDLE HandleOf(const TuiControl* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(control->Control.HiiHandle));
}

CHAR16* LoadText(const TuiMemo* memo) {
  return HiiLoadString(HandleOf(memo), IfrGetTitleId(memo->Control.Opcode), nullptr);
}

UINT8 RefreshTicks(const SETUP_CONTROL& control) {
  return static_cast<UINT8>((control.Flags & CF_REFRESH_TICKS) >> kRefreshTicksShift);
}

// The memo scrolls only in the help frame, and only when its text is longer than it is high.
bool Scrolls(const TuiMemo* memo, UINTN lines) { return memo->FrameType == TUI_FRAME_HELP && lines > memo->Height; }

EFI_STATUS MemoDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  FreePoolAndClear(&AsMemo(object)->BlankLine);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

EFI_STATUS MemoInitialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiMemo* memo = AsMemo(object);
  UINT8 background = memo->Background;
  HookGetControlColors(&background, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
  memo->Background = background;
  memo->Foreground = 0;
  memo->Justify = TUI_JUSTIFY_LEFT;
  memo->FirstLine = 0;
  memo->RefreshCountdown = RefreshTicks(memo->Control);
  return EFI_SUCCESS;
}

// Draws the lines of the wrapped text from the first line on, never more than the memo is high.
void DrawLines(TuiMemo* memo, CHAR16* wrapped, UINT8 attribute) {
  CHAR16* line = wrapped;
  UINT16 skipped = 0, drawn = 0;
  while (*line && drawn < memo->Height) {
    CHAR16* end = line;
    while (*end && *end != kLineFeed) ++end;
    const bool last = !*end;
    *end = 0;
    if (skipped < memo->FirstLine) {
      ++skipped;
    } else {
      TuiDrawJustifiedText(memo->Column, static_cast<UINT16>(memo->Column + memo->Width),
                           static_cast<UINT16>(memo->Row + drawn), static_cast<TUI_JUSTIFY>(memo->Justify), line,
                           attribute);
      ++drawn;
    }
    if (last) break;
    line = end + 1;
  }
  memo->LinesDrawn = drawn;
}

EFI_STATUS MemoDraw(TuiObject* object) {
  TuiMemo* memo = AsMemo(object);
  const CONTROL_CONDITION condition = ControlGetCondition(&memo->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_SUCCESS;
  const UINT8 foreground = condition == CONDITION_GRAYED_OUT ? kGrayedForeground : memo->Foreground;
  const UINT8 attribute = static_cast<UINT8>(foreground | memo->Background);

  PoolPtr<CHAR16> text(LoadText(memo));
  if (!text || !*text.Get()) return EFI_OUT_OF_RESOURCES;
  for (UINT16 row = 0; row < memo->Height && memo->BlankLine; ++row) {
    TuiDrawText(memo->Column, static_cast<UINT16>(memo->Row + row), memo->BlankLine, attribute);
  }
  UINTN lines = 0;
  PoolPtr<CHAR16> wrapped(TuiWrapText(text.Get(), memo->Width, &lines));
  if (!wrapped) return EFI_OUT_OF_RESOURCES;
  const bool scrolls = Scrolls(memo, lines);
  memo->FirstLine = scrolls ? std::min<UINT16>(memo->FirstLine, static_cast<UINT16>(lines - memo->Height)) : 0;
  DrawLines(memo, wrapped.Get(), attribute);

  if (memo->FrameType == TUI_FRAME_HELP && !scrolls) {
    const CHAR16 blank[] = {u' ', 0};
    for (UINT16 row = 0; row < memo->Height; ++row) {
      TuiDrawText(static_cast<UINT16>(memo->Column + memo->Width), static_cast<UINT16>(memo->Row + row), blank,
                  attribute);
    }
  }
  if (memo->Height) TuiMarkDirtyRows(memo->Row, static_cast<UINT16>(memo->Row + memo->Height - 1));
  if (scrolls) TuiFlushScreen();
  return EFI_SUCCESS;
}

EFI_STATUS MemoHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiMemo* memo = AsMemo(object);
  if (input->Kind == TUI_INPUT_TIMER) {
    // At the end of the countdown the owner redraws the memo.
    if (!memo->RefreshCountdown || --memo->RefreshCountdown) return EFI_UNSUPPORTED;
    memo->RefreshCountdown = RefreshTicks(memo->Control);
    return EFI_SUCCESS;
  }
  const KEY_RECORD* key = TuiPendingKey(input);
  if (!key || memo->FrameType != TUI_FRAME_HELP) return EFI_UNSUPPORTED;
  const ACTION_CODE action = HookMapKeyToAction(key);
  if (action == ACTION_KEY_K && memo->FirstLine > 0) {
    --memo->FirstLine;
    TuiDraw(memo);
  } else if (action == ACTION_KEY_M) {
    ++memo->FirstLine;  // Draw clamps it to the last window
    TuiDraw(memo);
  }
  // Keys are also offered further.
  return EFI_UNSUPPORTED;
}

EFI_STATUS MemoSetDimensions(TuiControl* control, UINT16 width, UINT16 height) {
  TuiMemo* memo = static_cast<TuiMemo*>(control);
  memo->Width = width;
  memo->Height = height;
  FreePoolAndClear(&memo->BlankLine);
  memo->BlankLine = static_cast<CHAR16*>(PoolAllocZeroed((width + 1u) * sizeof(CHAR16)));
  if (!memo->BlankLine) return EFI_OUT_OF_RESOURCES;
  for (UINT16 i = 0; i < width; ++i) memo->BlankLine[i] = u' ';
  return EFI_SUCCESS;
}

// The lines of the text wrapped to the memo's width. A memo among the controls of a page's list
// first takes the width of the list's controls.
EFI_STATUS MemoGetHeight(TuiControl* control, TuiObject* frameObject, UINT16* lines) {
  TuiMemo* memo = static_cast<TuiMemo*>(control);
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  if (frame && frame->Layout.FrameType == TUI_FRAME_MAIN && frame->Layout.Width > gTuiIndent + 2) {
    memo->Width = static_cast<UINT16>(frame->Layout.Width - gTuiIndent - 2);
  }
  PoolPtr<CHAR16> text(LoadText(memo));
  UINTN count = 0;
  PoolPtr<CHAR16> wrapped(text ? TuiWrapText(text.Get(), memo->Width, &count) : nullptr);
  if (lines) *lines = static_cast<UINT16>(count);
  return EFI_SUCCESS;
}

EFI_STATUS MemoSetJustify(TuiMemo* memo, UINT8 justify) {
  if (justify > TUI_JUSTIFY_RIGHT) return EFI_INVALID_PARAMETER;
  memo->Justify = justify;
  return EFI_SUCCESS;
}

EFI_STATUS MemoCreate(TuiObject** object) {
  return TuiCreateAs<TuiMemo>(object, gTuiControlMethods.Create, &gTuiMemoMethods);
}

}  // namespace

TUI_MEMO_METHODS gTuiMemoMethods = {
    {
        {
            MemoCreate,
            MemoDestroy,
            MemoInitialize,
            MemoDraw,
            MemoHandleAction,
            TuiMethodUnsupported,
        },
        TuiMethodUnsupported,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
        MemoSetDimensions,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
        MemoGetHeight,
    },
    MemoSetJustify,
};

TUI_SUBTITLE_OPCODE TuiSubtitleOpcode(EFI_STRING_ID prompt) {
  TUI_SUBTITLE_OPCODE opcode{};
  opcode.Bytes[0] = EFI_IFR_SUBTITLE_OP;
  opcode.Bytes[1] = sizeof(opcode.Bytes);
  std::memcpy(&opcode.Bytes[2], &prompt, sizeof(prompt));
  return opcode;
}
