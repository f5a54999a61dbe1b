#include "core/browser/question_fields.h"

#include "core/forms/ifr_bytes.h"
#include "core/setup_data/setup_data.h"
#include "runtime/bytes.h"
#include "uefi/hii/ifr.h"

namespace {

// Question header fields, from the opcode's first byte.
constexpr UINTN kQuestionFlagsAt = 13;  // the opcode's own flags after the question header
constexpr UINTN kMaxContainersAt = 13;
constexpr UINTN kOptionTypeAt = 5;
constexpr UINT8 kNumericSizeMask = 0x03;
constexpr UINTN kPromptAt = 2;
constexpr UINTN kHelpAt = 4;
constexpr UINTN kNumericDataAt = 14;  // NUMERIC: minimum, maximum, step in its width

constexpr UINT32 kPasswordRecordIndex = 5;
constexpr UINT32 kDriveSecurityIndex = 6;

// The opcode inside its registered block of IFR; empty when it does not fit there.
IFR_OPCODE OpcodeAt(const UINT8* opcode) { return IfrOpcodeAt(IfrBytesFrom(opcode), 0); }

template <typename T>
T Field(const UINT8* opcode, UINTN offset) {
  return OpcodeAt(opcode).Field<T>(offset);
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

}  // namespace

UINT8 IfrOpcodeLength(const UINT8* opcode) { return OpcodeAt(opcode).Length; }

void IfrGetOptionValueType(const SETUP_CONTROL& control, UINT8* type, UINT8* width) {
  *type = 0;
  *width = 0;
  const Bytes ifr = IfrBytesFrom(ControlOpcode(control));
  const IFR_OPCODE question = IfrOpcodeAt(ifr, 0);
  if (!question || !question.Scope) return;
  const UINTN end = IfrScopeEnd(ifr, 0);
  for (UINTN at = question.Length; at < end; at = IfrSkipOpcode(ifr, at)) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) return;
    if (op.OpCode == EFI_IFR_ONE_OF_OPTION_OP && op.Has(kOptionTypeAt, 1)) {
      *type = op.Data[kOptionTypeAt];
      *width = OptionWidth(*type);
      return;
    }
  }
}

UINT16 QuestionValueWidth(const SETUP_CONTROL& control) {
  const UINT8* opcode = ControlOpcode(control);
  if (OpcodeAt(opcode).OpCode != EFI_IFR_ORDERED_LIST_OP) return IfrGetStorageWidth(opcode);
  UINT8 type = 0;
  UINT8 width = 0;
  IfrGetOptionValueType(control, &type, &width);
  return static_cast<UINT16>(width * Field<UINT8>(opcode, kMaxContainersAt));
}

UINT16 IfrGetHelpId(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  return op.OpCode == EFI_IFR_TEXT_OP || IfrIsQuestionOpcode(op.OpCode) ? op.Field<UINT16>(kHelpAt) : 0;
}

UINT64 IfrGetStep(const UINT8* opcode) {
  return OpcodeAt(opcode).OpCode == EFI_IFR_NUMERIC_OP ? IfrNumericField(opcode, kNumericStep) : 0;
}

bool ControlIsPasswordStore(const SETUP_CONTROL& control) {
  return control.VariableIndex == kPasswordRecordIndex || control.VariableIndex == kDriveSecurityIndex;
}

UINT64 IfrNumericField(const UINT8* opcode, UINTN k) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  if (!op.Has(kQuestionFlagsAt, 1)) return 0;
  const UINTN width = UINTN{1} << (op.Data[kQuestionFlagsAt] & kNumericSizeMask);
  const UINTN at = kNumericDataAt + k * width;
  if (!op.Has(at, width)) return 0;
  UINT64 value = 0;
  for (UINTN i = width; i-- > 0;) value = value << 8 | op.Data[at + i];
  return value;
}
