#include "core/forms/question_fields.h"

#include "core/browser/question_fields.h"
#include "core/forms/conditions.h"
#include "core/forms/ifr_bytes.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"

namespace {

// The setup core's own strings of a checkbox's two options.
constexpr EFI_STRING_ID kDisabledString = 0x0006;
constexpr EFI_STRING_ID kEnabledString = 0x0005;
constexpr UINT16 kCheckboxOptions = 2;
constexpr UINT16 kOptionsGrowth = 10;
constexpr UINTN kPromptOffset = sizeof(EFI_IFR_OP_HEADER) + offsetof(EFI_IFR_STATEMENT_HEADER, Prompt);
constexpr UINTN kFlagsOffset = sizeof(EFI_IFR_OP_HEADER) + offsetof(EFI_IFR_QUESTION_HEADER, Flags);
constexpr UINTN kQuestionIdOffset = sizeof(EFI_IFR_OP_HEADER) + offsetof(EFI_IFR_QUESTION_HEADER, QuestionId);

IFR_OPCODE OpcodeAt(const UINT8* opcode) { return IfrOpcodeAt(IfrBytesFrom(opcode), 0); }

// The value of a ONE_OF_OPTION in the width its Type names.
UINT64 OptionValue(const IFR_OPCODE& option) {
  constexpr UINTN kValue = offsetof(EFI_IFR_ONE_OF_OPTION, Value);
  switch (option.Field<UINT8>(offsetof(EFI_IFR_ONE_OF_OPTION, Type))) {
    case EFI_IFR_TYPE_NUM_SIZE_8: return option.Field<UINT8>(kValue);
    case EFI_IFR_TYPE_NUM_SIZE_16: return option.Field<UINT16>(kValue);
    case EFI_IFR_TYPE_NUM_SIZE_32: return option.Field<UINT32>(kValue);
    default: return option.Field<UINT64>(kValue);
  }
}

// The option arrays, grown together.
class OptionArrays {
 public:
  OptionArrays(UINT16** ids, UINT64** values) : ids_(ids), values_(values) {}

  EFI_STATUS Reserve(UINT16 capacity) {
    FreePoolAndClear(ids_);
    FreePoolAndClear(values_);
    *ids_ = static_cast<UINT16*>(PoolAllocZeroed(capacity * sizeof(UINT16)));
    *values_ = static_cast<UINT64*>(PoolAllocZeroed(capacity * sizeof(UINT64)));
    capacity_ = capacity;
    return *ids_ && *values_ ? EFI_SUCCESS : Fail();
  }

  EFI_STATUS Add(EFI_STRING_ID id, UINT64 value) {
    if (count_ == capacity_) {
      const UINT16 grown = static_cast<UINT16>(capacity_ + kOptionsGrowth);
      auto* ids = static_cast<UINT16*>(MemReallocate(*ids_, capacity_ * sizeof(UINT16), grown * sizeof(UINT16)));
      if (!ids) return Fail();
      *ids_ = ids;
      auto* values = static_cast<UINT64*>(MemReallocate(*values_, capacity_ * sizeof(UINT64), grown * sizeof(UINT64)));
      if (!values) return Fail();
      *values_ = values;
      capacity_ = grown;
    }
    (*ids_)[count_] = id;
    (*values_)[count_] = value;
    ++count_;
    return EFI_SUCCESS;
  }

  UINT16 Count() const { return count_; }

 private:
  EFI_STATUS Fail() {
    FreePoolAndClear(ids_);
    FreePoolAndClear(values_);
    count_ = capacity_ = 0;
    return EFI_OUT_OF_RESOURCES;
  }

  UINT16** ids_;
  UINT64** values_;
  UINT16 capacity_ = 0;
  UINT16 count_ = 0;
};

// Walks the one-of's scope: its options, less those that a SUPPRESS_IF opened inside the scope
// suppresses.
EFI_STATUS CollectOneOfOptions(const SETUP_CONTROL* control, OptionArrays& options) {
  const Bytes ifr = IfrBytesFrom(control->Opcode);
  const UINTN end = IfrScopeEnd(ifr, 0);
  UINTN at = IfrOpcodeAt(ifr, 0).Length;
  UINTN depth = 0;
  const UINT8* suppress = nullptr;  // the SUPPRESS_IF whose scope the walk is in
  UINTN suppressDepth = 0;
  while (at < end) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) break;
    if (op.OpCode == EFI_IFR_END_OP) {
      if (depth == 0) break;
      if (suppress && depth == suppressDepth) suppress = nullptr;
      --depth;
    } else if (op.OpCode == EFI_IFR_ONE_OF_OPTION_OP) {
      const bool hidden = suppress && ControlGetConditionAt(control, suppress, op.Data) == CONDITION_SUPPRESSED;
      if (!hidden) {
        const EFI_STATUS status =
            options.Add(op.Field<UINT16>(offsetof(EFI_IFR_ONE_OF_OPTION, Option)), OptionValue(op));
        if (EFI_ERROR(status)) return status;
      }
    }
    if (op.Scope) {
      ++depth;
      if (op.OpCode == EFI_IFR_SUPPRESS_IF_OP && !suppress) {
        suppress = op.Data;
        suppressDepth = depth;
      }
    }
    at += op.Length;
  }
  return EFI_SUCCESS;
}

}  // namespace

UINT16 IfrGetPromptId(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  return op && IfrIsQuestionOpcode(op.OpCode) ? op.Field<UINT16>(kPromptOffset) : 0;
}

UINT16 IfrGetTitleId(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  switch (op.OpCode) {
    case EFI_IFR_FORM_OP: return op.Field<UINT16>(offsetof(EFI_IFR_FORM, FormTitle));
    case EFI_IFR_SUBTITLE_OP: return op.Field<UINT16>(kPromptOffset);
    case EFI_IFR_FORM_SET_OP: return op.Field<UINT16>(offsetof(EFI_IFR_FORM_SET, FormSetTitle));
    default: return 0;
  }
}

UINT64 IfrGetMinimum(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  if (op.OpCode == EFI_IFR_NUMERIC_OP) return IfrNumericField(opcode, kNumericMinimum);
  if (op.OpCode == EFI_IFR_PASSWORD_OP) return op.Field<UINT16>(offsetof(EFI_IFR_PASSWORD, MinSize));
  if (op.OpCode == EFI_IFR_STRING_OP) return op.Field<UINT8>(offsetof(EFI_IFR_STRING, MinSize));
  return 0;
}

UINT64 IfrGetMaximum(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  if (op.OpCode == EFI_IFR_NUMERIC_OP) return IfrNumericField(opcode, kNumericMaximum);
  if (op.OpCode == EFI_IFR_PASSWORD_OP) return op.Field<UINT16>(offsetof(EFI_IFR_PASSWORD, MaxSize));
  if (op.OpCode == EFI_IFR_STRING_OP) return op.Field<UINT8>(offsetof(EFI_IFR_STRING, MaxSize));
  return 0;
}

EFI_STATUS IfrGetOptionList(const SETUP_CONTROL* control, EFI_HII_HANDLE* optionsHandle, UINT16** stringIds,
                            UINT64** values, UINT16* count, BOOLEAN* callback, UINT16* questionId) {
  if (!control || !optionsHandle || !stringIds || !values || !count || !callback || !questionId) {
    return EFI_INVALID_PARAMETER;
  }
  const IFR_OPCODE op = OpcodeAt(control->Opcode);
  // An ordered list's elements are the options of its scope, as a one-of's are.
  if (op.OpCode != EFI_IFR_ONE_OF_OP && op.OpCode != EFI_IFR_CHECKBOX_OP && op.OpCode != EFI_IFR_ORDERED_LIST_OP) {
    return EFI_UNSUPPORTED;
  }
  *count = 0;
  *callback = (op.Field<UINT8>(kFlagsOffset) & EFI_IFR_FLAG_CALLBACK) ? TRUE : FALSE;
  if (*callback) *questionId = op.Field<UINT16>(kQuestionIdOffset);

  OptionArrays options(stringIds, values);
  const bool checkbox = op.OpCode == EFI_IFR_CHECKBOX_OP;
  EFI_STATUS status = options.Reserve(checkbox ? kCheckboxOptions : kOptionsGrowth);
  if (EFI_ERROR(status)) return status;
  if (checkbox) {
    *optionsHandle = gSetupHiiHandle;
    options.Add(kDisabledString, 0);
    options.Add(kEnabledString, 1);
  } else {
    *optionsHandle = reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(control->HiiHandle));
    status = CollectOneOfOptions(control, options);
    if (EFI_ERROR(status)) return status;
  }
  *count = options.Count();
  return EFI_SUCCESS;
}
