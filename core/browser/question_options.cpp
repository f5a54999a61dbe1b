#include "core/browser/question_options.h"

#include "core/forms/conditions.h"
#include "core/forms/ifr_bytes.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"

namespace {

constexpr EFI_STRING_ID kEnabledString = 5;
constexpr EFI_STRING_ID kDisabledString = 6;
constexpr UINTN kCheckboxOptions = 2;
constexpr UINTN kOptionsGrowth = 10;
constexpr UINTN kQuestionFlagsAt = 12;
constexpr UINT8 kQuestionCallbackFlag = 0x04;
constexpr UINTN kQuestionIdAt = 6;
constexpr UINTN kOptionStringAt = 2;
constexpr UINTN kOptionTypeAt = 5;
constexpr UINTN kOptionValueAt = 6;

struct OPTION_ARRAYS {
  UINT16* Ids = nullptr;
  UINT64* Values = nullptr;
  UINTN Count = 0;
  UINTN Capacity = 0;

  bool Grow(UINTN capacity) {
    auto* ids = static_cast<UINT16*>(MemReallocate(Ids, Capacity * sizeof(UINT16), capacity * sizeof(UINT16)));
    if (!ids) return false;
    Ids = ids;
    auto* values = static_cast<UINT64*>(MemReallocate(Values, Capacity * sizeof(UINT64), capacity * sizeof(UINT64)));
    if (!values) return false;
    Values = values;
    Capacity = capacity;
    return true;
  }
  bool Add(UINT16 id, UINT64 value) {
    if (Count == Capacity && !Grow(Capacity + kOptionsGrowth)) return false;
    Ids[Count] = id;
    Values[Count] = value;
    ++Count;
    return true;
  }
  void Free() {
    FreePoolAndClear(&Ids);
    FreePoolAndClear(&Values);
    Count = Capacity = 0;
  }
};

UINT64 OptionValue(const IFR_OPCODE& option) {
  switch (option.Field<UINT8>(kOptionTypeAt)) {
    case EFI_IFR_TYPE_NUM_SIZE_8: return option.Field<UINT8>(kOptionValueAt);
    case EFI_IFR_TYPE_NUM_SIZE_16: return option.Field<UINT16>(kOptionValueAt);
    case EFI_IFR_TYPE_NUM_SIZE_32: return option.Field<UINT32>(kOptionValueAt);
    case EFI_IFR_TYPE_NUM_SIZE_64: return option.Field<UINT64>(kOptionValueAt);
    default: return 0;
  }
}

// The one-of's options, in order. Only the first SUPPRESS_IF opened directly in its scope is
// asked, and only for the options inside it.
bool CollectOneOfOptions(const SETUP_CONTROL& control, Bytes ifr, OPTION_ARRAYS* options) {
  const IFR_OPCODE question = IfrOpcodeAt(ifr, 0);
  const UINTN end = IfrScopeEnd(ifr, 0);
  UINTN depth = 0;
  const UINT8* suppressIf = nullptr;
  UINTN suppressDepth = 0;
  bool suppressUsed = false;
  for (UINTN at = question.Length; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) break;
    at += op.Length;
    if (op.OpCode == EFI_IFR_END_OP) {
      if (depth == 0) break;
      if (suppressIf && depth == suppressDepth) suppressIf = nullptr;
      --depth;
      continue;
    }
    if (op.OpCode == EFI_IFR_ONE_OF_OPTION_OP) {
      const bool suppressed =
          suppressIf && ControlGetConditionAt(&control, suppressIf, op.Data) == CONDITION_SUPPRESSED;
      if (!suppressed && !options->Add(op.Field<UINT16>(kOptionStringAt), OptionValue(op))) return false;
    }
    // An option's own scope holds no options.
    if (!op.Scope || op.OpCode == EFI_IFR_ONE_OF_OPTION_OP) continue;
    ++depth;
    if (op.OpCode == EFI_IFR_SUPPRESS_IF_OP && depth == 1 && !suppressUsed) {
      suppressIf = op.Data;
      suppressDepth = depth;
      suppressUsed = true;
    }
  }
  return true;
}

}  // namespace

EFI_STATUS IfrGetOptionList(const SETUP_CONTROL* control, EFI_HII_HANDLE* optionsHandle, UINT16** stringIds,
                            UINT64** values, UINTN* count, bool* callback, UINT16* questionId) {
  *count = 0;
  *callback = false;
  const Bytes ifr = control ? IfrBytesFrom(control->Opcode) : Bytes{};
  const IFR_OPCODE question = IfrOpcodeAt(ifr, 0);
  if (question.OpCode != EFI_IFR_CHECKBOX_OP && question.OpCode != EFI_IFR_ONE_OF_OP) return EFI_UNSUPPORTED;
  if (question.Field<UINT8>(kQuestionFlagsAt) & kQuestionCallbackFlag) {
    *callback = true;
    *questionId = question.Field<UINT16>(kQuestionIdAt);
  }
  FreePoolAndClear(stringIds);
  FreePoolAndClear(values);

  OPTION_ARRAYS options;
  const bool checkbox = question.OpCode == EFI_IFR_CHECKBOX_OP;
  bool ok = options.Grow(checkbox ? kCheckboxOptions : kOptionsGrowth);
  if (ok && checkbox) {
    *optionsHandle = gSetupHiiHandle;
    ok = options.Add(kDisabledString, 0) && options.Add(kEnabledString, 1);
  } else if (ok) {
    *optionsHandle = reinterpret_cast<EFI_HII_HANDLE>(control->HiiHandle);
    ok = CollectOneOfOptions(*control, ifr, &options);
  }
  if (!ok) {
    options.Free();
    return EFI_OUT_OF_RESOURCES;
  }
  *stringIds = options.Ids;
  *values = options.Values;
  *count = options.Count;
  return EFI_SUCCESS;
}
