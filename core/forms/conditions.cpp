#include "core/forms/conditions.h"

#include <vector>

#include "core/forms/app_tables.h"
#include "core/forms/expressions/expressions.h"
#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/post/boot_flow.h"
#include "core/post/post_display.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"

namespace {

constexpr EFI_STRING_ID kInconsistencyErrorTitle = 0x4C;  // "Inconsistency error"
constexpr EFI_STRING_ID kSubmitErrorTitle = 0x4D;         // "Submit error"
constexpr EFI_STRING_ID kNoString = 0xFFFF;
constexpr UINT32 kErrorBoxType = 1;

// Access levels of controls and of the user.
constexpr UINT8 kLevelGrayedForUser = 2;
constexpr UINT8 kLevelHiddenFromUser = 3;
constexpr UINT32 kUserAccess = 1;

CONTROL_CONDITION KindOf(UINT8 op) {
  switch (op) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_DISABLE_IF_OP: return CONDITION_SUPPRESSED;
    case EFI_IFR_GRAY_OUT_IF_OP: return CONDITION_GRAYED_OUT;
    case EFI_IFR_INCONSISTENT_IF_OP: return CONDITION_INCONSISTENT;
    case EFI_IFR_NO_SUBMIT_IF_OP: return CONDITION_NO_SUBMIT;
    default: return CONDITION_NONE;
  }
}

// READ stores its expression's value as the question's value; WRITE and a DEFAULT's VALUE are
// evaluated for what they do on the way.
void RunValueExpressions(const SETUP_CONTROL* control) {
  const Bytes ifr = IfrBytesFrom(control->Opcode);
  const IFR_OPCODE question = IfrOpcodeAt(ifr, 0);
  if (!question.Scope) return;
  const UINTN end = IfrScopeEnd(ifr, 0);
  for (UINTN at = question.Length; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) return;
    EXPR_VALUE value = EXPR_VALUE::None();
    if (op.OpCode == EFI_IFR_READ_OP) {
      ExprEvaluateValue(op.Data, control, &value);
      if (value.Type != EFI_IFR_TYPE_UNDEFINED) ExprSetQuestionValue(control->QuestionId, control->PageNumber, value);
    } else if (op.OpCode == EFI_IFR_WRITE_OP) {
      ExprEvaluateValue(op.Data, control, &value);
    } else if (op.OpCode == EFI_IFR_DEFAULT_OP) {
      const IFR_OPCODE next = IfrOpcodeAt(ifr, at + op.Length);
      if (next && next.OpCode == EFI_IFR_VALUE_OP) ExprEvaluateValue(next.Data, control, &value);
    }
    at += op.Length;
  }
}

struct EVALUATION {
  bool Holds;
  UINTN Consumed;
};

// The condition at cursor, for the control's form set, page and question.
EVALUATION EvaluateAt(const SETUP_CONTROL* control, const UINT8* cursor) {
  if (KindOf(IfrOpcodeAt(IfrBytesFrom(cursor), 0).OpCode) == CONDITION_NONE) return {false, 0};
  SETUP_CONTROL copy = *control;
  copy.ConditionStart = cursor;
  EXPR_VALUE value = EXPR_VALUE::None();
  UINTN consumed = 0;
  if (EFI_ERROR(ExprEvaluate(&copy, &value, &consumed))) return {false, IfrConditionScopeLength(cursor)};
  return {value.Type == EFI_IFR_TYPE_BOOLEAN && value.Boolean(), consumed};
}

struct OPEN_SCOPE {
  CONTROL_CONDITION Value;  // its kind when its condition held, else none
};

// Walks from the condition start to the control's own opcode, keeping the scopes opened on the
// way, and folds them from the innermost out. Statements inside a SUBTITLE belong to the form,
// so a SUBTITLE's scope is entered; the walk ends at the form's END at the latest.
CONTROL_CONDITION WalkChain(const SETUP_CONTROL* control) {
  const Bytes ifr = IfrBytesFrom(control->ConditionStart);
  EVALUATION last = EvaluateAt(control, control->ConditionStart);
  const CONTROL_CONDITION first = KindOf(IfrOpcodeAt(ifr, 0).OpCode);
  if (last.Holds && first != CONDITION_GRAYED_OUT) return first;

  std::vector<OPEN_SCOPE> open;
  std::vector<UINT8> openOpcodes;
  for (UINTN at = 0; at < ifr.size();) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) break;
    const CONTROL_CONDITION kind = KindOf(op.OpCode);
    bool endWalk = op.Data == control->Opcode;
    UINTN advance = 0;
    if (kind != CONDITION_NONE) {
      advance = last.Consumed;
      endWalk = endWalk || kind == CONDITION_INCONSISTENT || kind == CONDITION_NO_SUBMIT;
    } else if (op.OpCode == EFI_IFR_END_OP) {
      const bool closesForm =
          !openOpcodes.empty() && (openOpcodes.back() == EFI_IFR_FORM_OP || openOpcodes.back() == EFI_IFR_FORM_MAP_OP);
      if (open.empty() || closesForm) break;  // past the scope the chain began in, or the form's end
      open.pop_back();
      openOpcodes.pop_back();
      advance = op.Length;
    } else if (op.OpCode == EFI_IFR_FORM_OP || op.OpCode == EFI_IFR_FORM_MAP_OP || op.OpCode == EFI_IFR_SUBTITLE_OP) {
      advance = op.Length;
    } else {
      advance = op.Scope ? IfrScopeEnd(ifr, at) - at : op.Length;
    }
    if (op.Scope) {
      open.push_back({last.Holds ? kind : CONDITION_NONE});
      openOpcodes.push_back(op.OpCode);
    }
    if (endWalk || advance == 0) break;
    at += advance;
    last = EvaluateAt(control, ifr.data() + at);
  }

  CONTROL_CONDITION result = CONDITION_NONE;
  for (UINTN i = open.size(); i-- > 0;) {
    const CONTROL_CONDITION value = open[i].Value;
    switch (result) {
      case CONDITION_NONE: result = value; break;
      case CONDITION_GRAYED_OUT:
        if (value != CONDITION_NONE) result = value;
        break;
      case CONDITION_INCONSISTENT:
      case CONDITION_NO_SUBMIT: result = value; break;
      default: break;
    }
  }
  return result;
}

CONTROL_CONDITION ApplyAccessLevel(UINT8 level, CONTROL_CONDITION result) {
  if (level == 0) return result;
  if (gAccessLevel != kUserAccess) return CONDITION_NONE;
  if (level == kLevelGrayedForUser) return CONDITION_GRAYED_OUT;
  if (level == kLevelHiddenFromUser) return CONDITION_SUPPRESSED;
  return CONDITION_NONE;
}

const SETUP_CONTROL* ControlOf(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset;
  if (!PageControlOffset(page, position, &offset) || offset + sizeof(SETUP_CONTROL) > gControlAreaSize) return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}

// The error box of a check that held: the check's own Error string under the given title.
bool ShowCheckError(const SETUP_CONTROL* check, EFI_STRING_ID title) {
  void* protocol = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &protocol))) return false;
  auto* display = static_cast<POST_DISPLAY_PROTOCOL*>(protocol);
  const IFR_OPCODE op = IfrOpcodeAt(IfrBytesFrom(check->ConditionStart), 0);
  const auto errorId = op.Field<EFI_STRING_ID>(offsetof(EFI_IFR_INCONSISTENT_IF, Error));
  PoolPtr<CHAR16> titleText(HiiLoadString(kOwnStrings, title, nullptr));
  PoolPtr<CHAR16> message(errorId == kNoString
                              ? nullptr
                              : HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(check->HiiHandle), errorId, nullptr));
  display->PostShowMessageBox(titleText ? titleText.Get() : u"", message ? message.Get() : u"", kErrorBoxType, nullptr);
  return true;
}

bool PageShowsFailedCheck(const SETUP_PAGE* page, UINT16 type, CONTROL_CONDITION failed, EFI_STRING_ID title) {
  for (UINTN k = 0; k < page->ControlCount; ++k) {
    const SETUP_CONTROL* control = ControlOf(page, k);
    if (!control || ControlType(*control) != type || ControlGetCondition(control) != failed) continue;
    if (ShowCheckError(control, title)) return true;
  }
  return false;
}

}  // namespace

CONTROL_CONDITION ControlGetCondition(const SETUP_CONTROL* control) {
  const UINT8 level = ControlAccessLevel(*control);
  if (control->Flags & CF_VALUE_EXPRESSIONS) RunValueExpressions(control);
  const CONTROL_CONDITION result = control->ConditionStart ? WalkChain(control) : CONDITION_NONE;
  return ApplyAccessLevel(level, result);
}

CONTROL_CONDITION ControlGetConditionAt(const SETUP_CONTROL* control, const UINT8* conditionStart,
                                        const UINT8* opcode) {
  SETUP_CONTROL temporary{};
  temporary.HiiHandle = control->HiiHandle;
  temporary.PageNumber = control->PageNumber;
  temporary.QuestionId = control->QuestionId;
  temporary.ConditionStart = conditionStart;
  temporary.Opcode = opcode;
  return ControlGetCondition(&temporary);
}

BOOLEAN PageCheckInconsistent(const SETUP_PAGE* page) {
  return page && PageShowsFailedCheck(page, CTRL_INCONSISTENT_IF, CONDITION_INCONSISTENT, kInconsistencyErrorTitle);
}

BOOLEAN FormsCheckNoSubmit() {
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) {
    const auto* page = static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, i));
    if (page && PageShowsFailedCheck(page, CTRL_NO_SUBMIT_IF, CONDITION_NO_SUBMIT, kSubmitErrorTitle)) return TRUE;
  }
  return FALSE;
}
