#include "textui/controls/question.h"

#include <algorithm>
#include <cstring>

#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/support/wide_string.h"
#include "textui/control_classes.h"
#include "textui/draw.h"
#include "textui/pages/application.h"
#include "textui/text_width.h"

namespace {

constexpr UINTN kBackgroundItems[] = {1, 3, 5, 7, 9, 15};

struct COLOR_OVERRIDE {
  bool Active = false;
  UINT8 Mask[16] = {};
  UINT8 Value[16] = {};
};
COLOR_OVERRIDE gOverride;

}  // namespace

TUI_CONTROL_COLORS TuiControlColors() {
  TUI_CONTROL_COLORS colors{};
  UINT8* c = colors.Item;
  HookGetControlColors(&c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11], &c[12], &c[13],
                       &c[14], &c[15]);
  if (gOverride.Active) {
    for (UINTN i = 1; i < 16; ++i) {
      if (gOverride.Mask[i]) c[i] = gOverride.Value[i];
    }
  }
  return colors;
}

TuiColorOverrideScope::TuiColorOverrideScope(UINT8 background) : previousActive_(gOverride.Active) {
  std::memcpy(previousMask_, gOverride.Mask, sizeof(previousMask_));
  std::memcpy(previousValue_, gOverride.Value, sizeof(previousValue_));
  gOverride.Active = true;
  for (UINTN item : kBackgroundItems) Set(item, background);
}

TuiColorOverrideScope::~TuiColorOverrideScope() {
  gOverride.Active = previousActive_;
  std::memcpy(gOverride.Mask, previousMask_, sizeof(previousMask_));
  std::memcpy(gOverride.Value, previousValue_, sizeof(previousValue_));
}

void TuiColorOverrideScope::Set(UINTN item, UINT8 value) {
  if (item == 0 || item >= 16) return;
  gOverride.Mask[item] = 1;
  gOverride.Value[item] = value;
}

CHAR16* TuiLoadControlString(const TuiControl* control, EFI_STRING_ID id) {
  return id ? HiiLoadString(TuiControlHandle(control), id, nullptr) : nullptr;
}

CHAR16* TuiLoadPromptOrBlank(EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  CHAR16* text = id ? HiiLoadString(handle, id, nullptr) : nullptr;
  return text ? text : WideStrDup(u" ");
}

void TuiDrawCell(UINT16 column, UINT16 row, UINT16 width, UINT16 height, const CHAR16* text, UINT8 attribute) {
  if (!text || width == 0) return;
  if (height < 2) {
    const UINTN fit = TuiFitChars(text, width);
    PoolPtr<CHAR16> cut(static_cast<CHAR16*>(PoolAllocZeroed((fit + 1) * sizeof(CHAR16))));
    if (!cut) return;
    std::memcpy(cut.Get(), text, fit * sizeof(CHAR16));
    TuiDrawText(column, row, cut.Get(), attribute);
    return;
  }
  TuiDrawWrappedText(column, row, width, height, text, attribute);
}

UINT16 TuiWrappedLines(const CHAR16* text, UINTN width) {
  if (!text || width == 0) return 1;
  UINTN lines = 0;
  PoolPtr<CHAR16> wrapped(TuiWrapText(text, width, &lines));
  return static_cast<UINT16>(std::max<UINTN>(lines, 1));
}

UINT16 TuiWidthLess(UINTN width, UINTN less) { return static_cast<UINT16>(width > less ? width - less : 1); }

bool TuiPointerInside(const TuiControl* control, const TuiActionInput* input) {
  if (input->Kind != TUI_INPUT_POINTER) return false;
  const POINTER_EVENT& pointer = input->Data.Pointer;
  return pointer.Row >= control->Row && pointer.Row < UINT32{control->Row} + std::max<UINT16>(control->Height, 1) &&
         pointer.Column >= control->Column && pointer.Column < UINT32{control->Column} + control->Width;
}

ACTION_CODE TuiInputAction(const TuiControl* control, const TuiActionInput* input, bool pointerInsideOnly) {
  if (input->Kind == TUI_INPUT_KEY) {
    KEY_RECORD key = input->Data.Key;
    return HookMapKeyToAction(&key);
  }
  if (input->Kind != TUI_INPUT_POINTER) return ACTION_NONE;
  if (pointerInsideOnly && !TuiPointerInside(control, input)) return ACTION_NONE;
  POINTER_EVENT pointer = input->Data.Pointer;
  return HookMapMouseToAction(&pointer);
}

bool TuiCountDown(UINT8* countdown, UINT8 interval) {
  if (*countdown == 0) return false;
  if (--*countdown) return false;
  *countdown = interval;
  return true;
}

bool TuiCurrentPageIsEditing() {
  TuiPage* page = TuiApplicationCurrentPage();
  return page && TuiPageIsEditing(page);
}

UINT16 TuiPromptId(const TuiControl* control) { return IfrGetPromptId(control->Control.Opcode); }

void TuiReportValue(TuiControl* control, UINT32 offset, UINT32 size, const void* value) {
  auto* record = static_cast<CONTROL_CALLBACK_CONTEXT*>(control->CallbackCookie);
  if (!control->Callback || !record || record->Kind != TUI_CALLBACK_VALUE_STORE) return;
  record->Store.VariableIndex = control->Control.VariableIndex;
  record->Store.Offset = offset;
  record->Store.Size = size;
  record->Store.Value = value;
  control->Callback(control->CallbackContext, control, record);
}
