#include "core/browser/question_fields.h"

#include "core/setup_data/setup_data.h"
#include "runtime/bytes.h"
#include "uefi/hii/ifr.h"

UINTN gCurrentPageIndex = 0;

namespace {

constexpr UINT8 kLengthMask = 0x7F;
constexpr UINT8 kScopeBit = 0x80;
constexpr UINTN kOpcodeHeaderSize = 2;

// Question header fields, from the opcode's first byte.
constexpr UINTN kVarStoreIdAt = 8;
constexpr UINTN kVarStoreInfoAt = 10;
constexpr UINTN kQuestionFlagsAt = 13;  // the opcode's own flags after the question header
constexpr UINTN kMaxSizeAt = 15;        // PASSWORD: MinSize at 13, MaxSize at 15
constexpr UINTN kStringMaxSizeAt = 14;  // STRING: MinSize at 13, MaxSize at 14
constexpr UINTN kMaxContainersAt = 13;
constexpr UINTN kOptionTypeAt = 5;
constexpr UINT8 kNumericSizeMask = 0x03;
constexpr UINT8 kDateWidth = 4;
constexpr UINT8 kTimeWidth = 3;
constexpr UINTN kPromptAt = 2;
constexpr UINTN kHelpAt = 4;
constexpr UINTN kFormTitleAt = 4;
constexpr UINTN kFormSetTitleAt = 18;
constexpr UINTN kSizesAt = 13;        // PASSWORD: UINT16 MinSize, MaxSize; STRING: UINT8 MinSize, MaxSize
constexpr UINTN kNumericDataAt = 14;  // NUMERIC: minimum, maximum, step in its width
constexpr UINT16 kTextWidth = 2;

// Control types whose value width the control layer answers.
constexpr UINT16 kControlTypeText = 3;
constexpr UINT16 kControlTypeDate = 4;
constexpr UINT16 kControlTypeTime = 5;
constexpr UINT16 kControlTypeOneOf = 6;
constexpr UINT16 kControlTypeCheckbox = 10;
constexpr UINT16 kControlTypeNumeric = 11;
constexpr UINT16 kControlTypePassword = 13;
constexpr UINT16 kControlTypeOrderedList = 15;
constexpr UINT16 kControlTypeString = 19;

constexpr UINT32 kPasswordRecordIndex = 5;
constexpr UINT32 kDriveSecurityIndex = 6;

// The opcode's bytes, as long as its header says.
Bytes OpcodeBytes(const UINT8* opcode) { return opcode ? Bytes(opcode, IfrOpcodeLength(opcode)) : Bytes{}; }

template <typename T>
T Field(const UINT8* opcode, UINTN offset) {
  return ByteReader(OpcodeBytes(opcode)).At(offset).Read<T>();
}

bool IsQuestion(UINT8 op) {
  switch (op) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP: return true;
    default: return false;
  }
}

UINT8 OptionWidth(UINT8 type) {
  switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_8: return 1;
    case EFI_IFR_TYPE_NUM_SIZE_16: return 2;
    case EFI_IFR_TYPE_NUM_SIZE_32: return 4;
    case EFI_IFR_TYPE_NUM_SIZE_64: return 8;
    default: return 0;
  }
}

// The NUMERIC field k (0 minimum, 1 maximum, 2 step) in the width of its size flags.
UINT64 NumericField(const UINT8* opcode, UINTN k) {
  if (IfrOpcodeLength(opcode) <= kQuestionFlagsAt) return 0;
  const UINTN width = UINTN{1} << (opcode[kQuestionFlagsAt] & kNumericSizeMask);
  const Bytes field = ByteReader(OpcodeBytes(opcode)).At(kNumericDataAt + k * width).ReadBytes(width);
  UINT64 value = 0;
  for (UINTN i = field.size(); i-- > 0;) value = value << 8 | field[i];
  return value;
}

// Minimum (k 0) or maximum (k 1) of a NUMERIC, PASSWORD or STRING.
UINT64 Bound(const UINT8* opcode, UINTN k) {
  if (!opcode) return 0;
  switch (opcode[0]) {
    case EFI_IFR_NUMERIC_OP: return NumericField(opcode, k);
    case EFI_IFR_PASSWORD_OP: return Field<UINT16>(opcode, kSizesAt + k * sizeof(UINT16));
    case EFI_IFR_STRING_OP: return Field<UINT8>(opcode, kSizesAt + k);
    default: return 0;
  }
}

UINT64 CurrentPageHandle() {
  const SETUP_PAGE* page = SetupPageAt(static_cast<UINT32>(gCurrentPageIndex));
  return page ? page->HiiHandle : 0;
}

}  // namespace

UINT8 IfrOpcodeLength(const UINT8* opcode) { return opcode ? opcode[1] & kLengthMask : 0; }

UINT16 IfrGetStorageWidth(const UINT8* opcode) {
  if (!opcode || IfrOpcodeLength(opcode) < kOpcodeHeaderSize) return 0;
  switch (opcode[0]) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      if (IfrOpcodeLength(opcode) <= kQuestionFlagsAt) return 0;
      return static_cast<UINT16>(1u << (opcode[kQuestionFlagsAt] & kNumericSizeMask));
    case EFI_IFR_CHECKBOX_OP: return 1;
    case EFI_IFR_PASSWORD_OP: return static_cast<UINT16>(Field<UINT16>(opcode, kMaxSizeAt) * sizeof(CHAR16));
    case EFI_IFR_STRING_OP: return static_cast<UINT16>(Field<UINT8>(opcode, kStringMaxSizeAt) * sizeof(CHAR16));
    case EFI_IFR_DATE_OP: return kDateWidth;
    case EFI_IFR_TIME_OP: return kTimeWidth;
    default: return 0;
  }
}

UINT16 IfrGetVarOffset(const UINT8* opcode) {
  if (!opcode || !IsQuestion(opcode[0])) return 0;
  const UINT16 varStoreId = Field<UINT16>(opcode, kVarStoreIdAt);
  const UINT16 varStoreInfo = Field<UINT16>(opcode, kVarStoreInfoAt);
  const UINT64 pageHandle = CurrentPageHandle();
  const UINT32 count = OffsetListCount(gVariableList);
  for (UINT32 i = 0; i < count; ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (record && (record->StoreFlags & StoreFlag::NameValue) && record->HiiHandle == pageHandle &&
        record->VarStoreId == varStoreId) {
      return 0;
    }
  }
  return varStoreInfo;
}

void IfrGetOptionValueType(const SETUP_CONTROL& control, UINT8* type, UINT8* width) {
  *type = 0;
  *width = 0;
  const UINT8* opcode = ControlOpcode(control);
  if (!opcode || !(opcode[1] & kScopeBit)) return;
  UINTN depth = 0;
  for (const UINT8* at = opcode + IfrOpcodeLength(opcode);; at += IfrOpcodeLength(at)) {
    if (IfrOpcodeLength(at) < kOpcodeHeaderSize) return;
    if (at[0] == EFI_IFR_END_OP) {
      if (depth == 0) return;
      --depth;
      continue;
    }
    if (depth == 0 && at[0] == EFI_IFR_ONE_OF_OPTION_OP && IfrOpcodeLength(at) > kOptionTypeAt) {
      *type = at[kOptionTypeAt];
      *width = OptionWidth(*type);
      return;
    }
    if (at[1] & kScopeBit) ++depth;
  }
}

UINT16 QuestionValueWidth(const SETUP_CONTROL& control) {
  const UINT8* opcode = ControlOpcode(control);
  if (!opcode || opcode[0] != EFI_IFR_ORDERED_LIST_OP) return IfrGetStorageWidth(opcode);
  UINT8 type = 0;
  UINT8 width = 0;
  IfrGetOptionValueType(control, &type, &width);
  return static_cast<UINT16>(width * Field<UINT8>(opcode, kMaxContainersAt));
}

UINT16 IfrGetHelpId(const UINT8* opcode) {
  if (!opcode || (opcode[0] != EFI_IFR_TEXT_OP && (!IsQuestion(opcode[0])))) return 0;
  return Field<UINT16>(opcode, kHelpAt);
}

UINT16 IfrGetPromptId(const UINT8* opcode) {
  return opcode && IsQuestion(opcode[0]) ? Field<UINT16>(opcode, kPromptAt) : 0;
}

UINT16 IfrGetTitleId(const UINT8* opcode) {
  if (!opcode) return 0;
  switch (opcode[0]) {
    case EFI_IFR_FORM_OP: return Field<UINT16>(opcode, kFormTitleAt);
    case EFI_IFR_SUBTITLE_OP: return Field<UINT16>(opcode, kPromptAt);
    case EFI_IFR_FORM_SET_OP: return Field<UINT16>(opcode, kFormSetTitleAt);
    default: return 0;
  }
}

UINT64 IfrGetMinimum(const UINT8* opcode) { return Bound(opcode, 0); }
UINT64 IfrGetMaximum(const UINT8* opcode) { return Bound(opcode, 1); }
UINT64 IfrGetStep(const UINT8* opcode) {
  return opcode && opcode[0] == EFI_IFR_NUMERIC_OP ? NumericField(opcode, 2) : 0;
}

UINT16 ControlGetValueWidth(const SETUP_CONTROL& control) {
  const UINT8* opcode = ControlOpcode(control);
  switch (control.Type) {
    case kControlTypeText: return kTextWidth;
    case kControlTypeDate: return kDateWidth;
    case kControlTypeTime: return kTimeWidth;
    case kControlTypeOneOf:
    case kControlTypeCheckbox:
    case kControlTypeNumeric:
    case kControlTypePassword:
    case kControlTypeString: return IfrGetStorageWidth(opcode);
    case kControlTypeOrderedList:
      return opcode && opcode[0] == EFI_IFR_ORDERED_LIST_OP ? Field<UINT8>(opcode, kMaxContainersAt) : 0;
    default: return 0;
  }
}

bool ControlIsPasswordStore(const SETUP_CONTROL& control) {
  return control.VariableIndex == kPasswordRecordIndex || control.VariableIndex == kDriveSecurityIndex;
}
