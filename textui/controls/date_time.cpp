// TuiDate and TuiTime: a DATE or TIME question as its prompt and "[Monday 01/01/2024]" or
// "[12:30:05]". Tab and Shift+Tab choose a field, + and - step it and store at once, and digits
// typed into it are stored when the user leaves the field.
#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/question_fields.h"
#include "core/browser/question_values.h"
#include "core/browser/questions.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/draw.h"
#include "textui/pages/frame.h"
#include "textui/pages/layout.h"
#include "textui/screen.h"
#include "textui/text_services.h"
#include "textui/text_width.h"
#include "uefi/hii/ifr.h"

const EFI_STRING_ID gWeekdayStringIds[8] = {0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0xFFFF};
CHAR16 gTuiTimeTyped[3] = {};
CHAR16 gTuiDateTyped[5] = {};

namespace {

constexpr UINT8 kLastField = 2;
constexpr UINT8 kYearField = 2;
constexpr UINT8 kStorageMask = 0x30;  // DATE and TIME flags: 0 is a variable
constexpr UINTN kDateTimeFlagsOffset = offsetof(EFI_IFR_DATE, Flags);
constexpr UINT16 kYearLimit = 10000;
constexpr UINT8 kLastDayGuess = 31;
constexpr UINT8 kShortestMonthEnd = 29;
const EFI_HII_HANDLE kOwnStrings = reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0});

TuiDateTime* AsField(TuiObject* object) { return static_cast<TuiDateTime*>(object); }
bool IsDate(const TuiDateTime* control) { return control->Methods == &gTuiDateMethods; }
CHAR16* Typed(const TuiDateTime* control) { return IsDate(control) ? gTuiDateTyped : gTuiTimeTyped; }
UINTN TypedCapacity(const TuiDateTime* control) {
  return IsDate(control) ? std::size(gTuiDateTyped) : std::size(gTuiTimeTyped);
}

EFI_TIME ReadValue(const TuiDateTime* control) {
  EFI_TIME time{};
  QuestionGetDateTime(control->Control, &time);
  return time;
}

UINT16 FieldValue(const TuiDateTime* control, const EFI_TIME& time) {
  if (IsDate(control)) return control->Field == 0 ? time.Month : control->Field == 1 ? time.Day : time.Year;
  return control->Field == 0 ? time.Hour : control->Field == 1 ? time.Minute : time.Second;
}

void SetField(const TuiDateTime* control, EFI_TIME* time, UINT16 value) {
  if (IsDate(control)) {
    if (control->Field == 0) time->Month = static_cast<UINT8>(value);
    if (control->Field == 1) time->Day = static_cast<UINT8>(value);
    if (control->Field == 2) time->Year = value;
    return;
  }
  if (control->Field == 0) time->Hour = static_cast<UINT8>(value);
  if (control->Field == 1) time->Minute = static_cast<UINT8>(value);
  if (control->Field == 2) time->Second = static_cast<UINT8>(value);
}

void PrintTyped(const TuiDateTime* control, UINT16 value) {
  const bool year = IsDate(control) && control->Field == kYearField;
  WideSPrint(Typed(control), TypedCapacity(control) * sizeof(CHAR16), year ? u"%04d" : u"%d", UINT32{value});
}

EFI_STATUS Initialize(TuiObject* object, const void* record) {
  const EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  TuiDateTime* control = AsField(object);
  control->Control.HelpId = IfrGetHelpId(control->Control.Opcode);
  control->Field = 0;
  control->Focus = control->Editing = 0;
  control->RefreshCountdown = TuiRefreshTicks(control->Control);
  control->LabelWidth = static_cast<UINT8>(gTuiLabelColumnWidth);
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  control->Foreground = colors.Item[4];
  control->Background = colors.Item[7];
  control->FocusPromptForeground = colors.Item[10];
  control->PromptForeground = colors.Item[11];
  control->HighlightForeground = colors.Item[6];
  control->HighlightBackground = colors.Item[5];
  control->ValueForeground = colors.Item[8];
  if (!IsDate(control) && !control->Time) {
    control->Time = static_cast<EFI_TIME*>(PoolAllocZeroed(sizeof(EFI_TIME)));
    if (!control->Time) return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

EFI_STATUS TimeDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  FreePoolAndClear(&AsField(object)->Time);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

void DrawPrompt(TuiDateTime* control, UINT8 foreground) {
  PoolPtr<CHAR16> prompt(TuiLoadPromptOrBlank(TuiControlHandle(control), IfrGetPromptId(control->Control.Opcode)));
  if (!prompt) return;
  const UINT16 width = TuiWidthLess(control->LabelWidth, control->Column);
  if (control->Height < 2 && WideStrLen(prompt.Get()) > width) prompt.Get()[width] = 0;
  TuiDrawCell(control->Column, control->Row, width, control->Height, prompt.Get(),
              TuiAttribute(foreground, control->Background));
}

// One field of the group: the typed text while editing it, else its value.
void DrawField(TuiDateTime* control, UINT8 field, UINT16 column, UINT16 value, UINT8 templateAttribute) {
  CHAR16 text[kTuiTwoDigitsBytes] = {};
  const bool year = IsDate(control) && field == kYearField;
  if (year) {
    WideSPrint(text, sizeof(text), u"%04d", UINT32{value});
  } else {
    TuiFormatTwoDigits(value, text);
  }
  const bool selected = field == control->Field;
  if (selected && control->Editing) WideStrCopyS(text, std::size(text), Typed(control));
  const UINT8 attribute = selected && control->Focus
                              ? TuiAttribute(control->HighlightForeground, control->HighlightBackground)
                              : templateAttribute;
  TuiDrawText(column, control->Row, text, attribute);
}

struct DRAW_COLORS {
  UINT8 Prompt;
  UINT8 Template;
};

bool Colors(TuiDateTime* control, DRAW_COLORS* colors, bool* grayed) {
  const CONTROL_CONDITION condition = ControlGetCondition(&control->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return false;
  *grayed = condition == CONDITION_GRAYED_OUT;
  UINT8 prompt = control->Focus ? control->FocusPromptForeground : control->PromptForeground;
  UINT8 value = control->ValueForeground;
  if (*grayed) prompt = value = kTuiGrayForeground;
  colors->Prompt = prompt;
  colors->Template = TuiAttribute(value, control->Background);
  return true;
}

EFI_STATUS TimeDraw(TuiObject* object) {
  TuiDateTime* control = AsField(object);
  if (!control->Editing && control->Time) *control->Time = ReadValue(control);
  DRAW_COLORS colors{};
  bool grayed = false;
  if (!Colors(control, &colors, &grayed)) return EFI_UNSUPPORTED;
  DrawPrompt(control, colors.Prompt);
  const UINT16 column = static_cast<UINT16>(control->Column + control->LabelWidth);
  TuiDrawText(column, control->Row, u"[  :  :  ]", colors.Template);
  const EFI_TIME time = control->Time ? *control->Time : EFI_TIME{};
  DrawField(control, 0, static_cast<UINT16>(column + 1), time.Hour, colors.Template);
  DrawField(control, 1, static_cast<UINT16>(column + 4), time.Minute, colors.Template);
  DrawField(control, 2, static_cast<UINT16>(column + 7), time.Second, colors.Template);
  TuiMarkDirtyRows(control->Row, control->Row);
  return grayed ? 3 : EFI_SUCCESS;
}

EFI_STATUS DateDraw(TuiObject* object) {
  TuiDateTime* control = AsField(object);
  const EFI_TIME date = ReadValue(control);
  DRAW_COLORS colors{};
  bool grayed = false;
  if (!Colors(control, &colors, &grayed)) return EFI_UNSUPPORTED;
  DrawPrompt(control, colors.Prompt);
  const UINT8 weekday = ComputeDayOfWeek(date.Year, date.Month, date.Day);
  PoolPtr<CHAR16> name(HiiLoadString(kOwnStrings, gWeekdayStringIds[weekday], nullptr));
  const CHAR16* shown = name ? name.Get() : u" ";
  const UINTN w = TuiTextWidth(shown);
  const UINTN bytes = (WideStrLen(shown) + 16) * sizeof(CHAR16);
  PoolPtr<CHAR16> group(static_cast<CHAR16*>(PoolAllocZeroed(bytes)));
  if (!group) return EFI_OUT_OF_RESOURCES;
  WideSPrint(group.Get(), bytes, u"[%s XX/XX/XXXX]", shown);
  const UINT16 column = static_cast<UINT16>(control->Column + control->LabelWidth);
  TuiDrawText(column, control->Row, group.Get(), colors.Template);
  DrawField(control, 0, static_cast<UINT16>(column + w + 2), date.Month, colors.Template);
  DrawField(control, 1, static_cast<UINT16>(column + w + 5), date.Day, colors.Template);
  DrawField(control, 2, static_cast<UINT16>(column + w + 8), date.Year, colors.Template);
  TuiMarkDirtyRows(control->Row, control->Row);
  return grayed ? 3 : EFI_SUCCESS;
}

bool StoresInVariable(const TuiDateTime* control) {
  const UINT8* opcode = control->Control.Opcode;
  return opcode && opcode[1] > kDateTimeFlagsOffset && (opcode[kDateTimeFlagsOffset] & kStorageMask) == 0;
}

// Stores the typed text of the selected field. Nothing unless an edit is open.
void Commit(TuiDateTime* control) {
  if (!control->Editing) return;
  EFI_TIME value = IsDate(control) || !control->Time ? ReadValue(control) : *control->Time;
  SetField(control, &value, static_cast<UINT16>(TuiTextToNumber(Typed(control), 10)));
  const SETUP_CONTROL record = control->Control;
  QuestionSaveOldValue(&record);
  QuestionSetDateTime(record, value);
  if ((record.Flags & CF_CALLBACK) && StoresInVariable(control)) {
    QuestionInvokeCallback(&record, record.QuestionId, QUESTION_CALLBACK_CHANGED);
  }
  control->Editing = 0;
}

UINT16 Stepped(const TuiDateTime* control, UINT16 value, bool up) {
  if (IsDate(control)) {
    switch (control->Field) {
      case 0: return up ? (value >= 12 ? 1 : value + 1) : (value <= 1 ? 12 : value - 1);
      case 1: return up ? (value >= kLastDayGuess ? 1 : value + 1) : (value <= 1 ? kLastDayGuess : value - 1);
      default: return up ? (value + 1 >= kYearLimit ? 0 : value + 1) : (value == 0 ? kYearLimit - 1 : value - 1);
    }
  }
  const UINT16 last = control->Field == 0 ? 23 : 59;
  return up ? (value >= last ? 0 : value + 1) : (value == 0 ? last : value - 1);
}

// A date the clock refuses after a step is moved to one it takes: up to the first of the month
// or a year back, down to the month's last day or a year on.
void WriteSteppedDate(const TuiDateTime* control, EFI_TIME date, bool up) {
  if (!EFI_ERROR(QuestionSetDateTime(control->Control, date))) return;
  if (up) {
    date.Day = 1;
    if (!EFI_ERROR(QuestionSetDateTime(control->Control, date))) return;
    date.Year = static_cast<UINT16>(date.Year ? date.Year - 1 : 0);
    QuestionSetDateTime(control->Control, date);
    return;
  }
  while (date.Day >= kShortestMonthEnd) {
    --date.Day;
    if (!EFI_ERROR(QuestionSetDateTime(control->Control, date))) return;
  }
  ++date.Year;
  QuestionSetDateTime(control->Control, date);
}

void StepField(TuiDateTime* control, bool up) {
  control->Editing = 1;
  EFI_TIME value = ReadValue(control);
  const UINT16 next = Stepped(control, FieldValue(control, value), up);
  SetField(control, &value, next);
  PrintTyped(control, next);
  if (IsDate(control)) {
    WriteSteppedDate(control, value, up);
  } else {
    QuestionSetDateTime(control->Control, value);
    if (control->Time) *control->Time = value;
  }
  // The typed text shows the value the clock took.
  PrintTyped(control, FieldValue(control, ReadValue(control)));
}

// A digit enters the field from the right: two digits for most fields, four for the year.
void TypeDigit(TuiDateTime* control, CHAR16 digit) {
  if (!control->Editing) {
    control->Editing = 1;
    PrintTyped(control, FieldValue(control, ReadValue(control)));
  }
  CHAR16* typed = Typed(control);
  const UINTN keep = IsDate(control) && control->Field == kYearField ? 4 : 2;
  UINTN length = WideStrLen(typed);
  if (length >= keep) {
    std::memmove(typed, typed + length - (keep - 1), (keep - 1) * sizeof(CHAR16));
    length = keep - 1;
  }
  typed[length] = digit;
  typed[length + 1] = 0;
}

EFI_STATUS Edit(TuiDateTime* control, TuiActionInput* input, bool storeTyped) {
  if (control->Control.Flags & CF_READ_ONLY) return EFI_UNSUPPORTED;
  ACTION_CODE action = ACTION_NONE;
  if (input->Kind == TUI_INPUT_POINTER) {
    if (TuiInputAction(control, input, true) != ACTION_SELECT) {
      if (storeTyped) Commit(control);
      return EFI_UNSUPPORTED;
    }
    action = ACTION_SELECT;
  } else {
    action = TuiInputAction(control, input, false);
  }
  const auto commit = [&] {
    if (storeTyped) Commit(control);
  };
  switch (action) {
    case ACTION_PREVIOUS:
      commit();
      control->Field = control->Field == 0 ? kLastField : static_cast<UINT8>(control->Field - 1);
      return EFI_SUCCESS;
    case ACTION_SELECT:
    case ACTION_NEXT:
      commit();
      control->Field = control->Field >= kLastField ? 0 : static_cast<UINT8>(control->Field + 1);
      return EFI_SUCCESS;
    case ACTION_PLUS:
    case ACTION_MINUS:
      commit();
      StepField(control, action == ACTION_PLUS);
      return EFI_SUCCESS;
    case ACTION_ESCAPE:
      if (!control->Editing) return EFI_UNSUPPORTED;
      control->Editing = 0;
      return EFI_SUCCESS;
    case ACTION_DIGIT: TypeDigit(control, input->Data.Key.UnicodeChar); return TuiDraw(control);
    default: commit(); return EFI_UNSUPPORTED;
  }
}

EFI_STATUS HandleTimer(TuiDateTime* control) {
  if (control->Editing || !TuiRefreshTicks(control->Control) || TuiCurrentPageIsEditing()) return EFI_UNSUPPORTED;
  if (!TuiCountDown(&control->RefreshCountdown, TuiRefreshTicks(control->Control))) return EFI_UNSUPPORTED;
  return QuestionReloadValue(&control->Control);
}

EFI_STATUS HandleAction(TuiObject* object, TuiActionInput* input) {
  TuiDateTime* control = AsField(object);
  if (input->Kind == TUI_INPUT_TIMER) return HandleTimer(control);
  if ((input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) || !control->Focus) return EFI_UNSUPPORTED;
  return Edit(control, input, true);
}

// The replacement of hook 0x22: typed digits of a date are shown, never stored.
EFI_STATUS HandleActionAlt(TuiObject* object, TuiActionInput* input) {
  TuiDateTime* control = AsField(object);
  if (input->Kind == TUI_INPUT_TIMER) return HandleTimer(control);
  if ((input->Kind != TUI_INPUT_KEY && input->Kind != TUI_INPUT_POINTER) || !control->Focus) return EFI_UNSUPPORTED;
  return Edit(control, input, !IsDate(control));
}

EFI_STATUS SetFocus(TuiControl* object, BOOLEAN focus) {
  TuiDateTime* control = static_cast<TuiDateTime*>(object);
  if (focus && ControlGetCondition(&control->Control) != CONDITION_NONE) return EFI_UNSUPPORTED;
  if (focus && control->Focus) return EFI_SUCCESS;
  control->Focus = focus ? 1 : 0;
  if (focus) control->Field = 0;
  return EFI_SUCCESS;
}

EFI_STATUS FieldGetHeight(TuiControl* object, TuiObject* frameObject, UINT16* lines) {
  if (!lines) return EFI_INVALID_PARAMETER;
  const auto* control = static_cast<const TuiDateTime*>(object);
  const auto* frame = static_cast<const TuiFrame*>(frameObject);
  const UINT16 frameColumn = frame ? frame->Layout.Column : static_cast<UINT16>(control->Column - gTuiIndent);
  PoolPtr<CHAR16> prompt(TuiLoadControlString(control, IfrGetPromptId(control->Control.Opcode)));
  *lines = prompt ? TuiWrappedLines(prompt.Get(), TuiWidthLess(control->LabelWidth, frameColumn + gTuiValueGap)) : 1;
  return EFI_SUCCESS;
}

EFI_STATUS DateCreate(TuiObject** object) {
  return TuiCreateAs<TuiDateTime>(object, gTuiControlMethods.Create, &gTuiDateMethods);
}
EFI_STATUS TimeCreate(TuiObject** object) {
  return TuiCreateAs<TuiDateTime>(object, gTuiControlMethods.Create, &gTuiTimeMethods);
}

}  // namespace

TUI_CONTROL_METHODS gTuiDateMethods = {
    {DateCreate, TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::Destroy>, Initialize, DateDraw, HandleAction,
     TuiMethodUnsupported},
    SetFocus,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    FieldGetHeight,
};

TUI_CONTROL_METHODS gTuiTimeMethods = {
    {TimeCreate, TimeDestroy, Initialize, TimeDraw, HandleAction, TuiMethodUnsupported},
    SetFocus,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetDimensions>,
    TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
    FieldGetHeight,
};

UINT8 ComputeDayOfWeek(UINT16 year, UINT8 month, UINT8 day) {
  const bool early = month < 3;
  const UINT32 m = early ? month + 10u : month - 2u;
  const UINT32 y = early ? year - 1u : year;
  const UINT32 century = y / 100, inCentury = y % 100;
  return static_cast<UINT8>((day + (13 * m - 1) / 5 + inCentury + inCentury / 4 + century / 4 + 5 * century) % 7);
}

UINTN TuiInstallAltControlMethods() {
  gTuiDateMethods.Draw = TuiMethodUnsupported;
  gTuiDateMethods.HandleAction = HandleActionAlt;
  gTuiTimeMethods.HandleAction = HandleActionAlt;
  gTuiNumericMethods.Draw = TuiMethodUnsupported;
  gTuiNumericMethods.HandleAction = TuiNumericHandleActionAlt;
  return 0;
}
