#include "core/browser/questions.h"

#include "core/forms/ifr_bytes.h"
#include "core/forms/records.h"
#include "core/setup_data/setup_data.h"

UINTN gCurrentPageIndex = 0;

namespace {

IFR_OPCODE OpcodeAt(const UINT8* opcode) { return IfrOpcodeAt(IfrBytesFrom(opcode), 0); }

// A checkbox whose scope holds a GUID opcode with this GUID is shown as the alternative checkbox.
constexpr EFI_GUID kAltCheckboxGuid = {0x7FDE1BF0, 0xD936, 0x4E50, {0xAE, 0xF6, 0x56, 0xA1, 0x6D, 0x46, 0x1C, 0xB6}};

UINT64 CurrentPageHandle() {
  const auto* page = static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, gCurrentPageIndex));
  return page ? page->HiiHandle : kNoFormSetHandle;
}

}  // namespace

UINT16 IfrGetStorageWidth(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  switch (op.OpCode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      // Too short for its size flags: no width to read at all.
      if (!op.Has(offsetof(EFI_IFR_NUMERIC, Flags), 1)) return 0;
      return IfrNumericWidth(op.Field<UINT8>(offsetof(EFI_IFR_NUMERIC, Flags)));
    case EFI_IFR_CHECKBOX_OP: return 1;
    case EFI_IFR_PASSWORD_OP: return static_cast<UINT16>(op.Field<UINT16>(offsetof(EFI_IFR_PASSWORD, MaxSize)) * 2);
    case EFI_IFR_STRING_OP: return static_cast<UINT16>(op.Field<UINT8>(offsetof(EFI_IFR_STRING, MaxSize)) * 2);
    case EFI_IFR_DATE_OP: return sizeof(EFI_HII_DATE);
    case EFI_IFR_TIME_OP: return sizeof(EFI_HII_TIME);
    default: return 0;
  }
}

UINT16 IfrGetVarOffset(const UINT8* opcode) {
  const IFR_OPCODE op = OpcodeAt(opcode);
  if (!op || !IfrIsQuestionOpcode(op.OpCode)) return 0;
  const auto varStoreId = op.Field<UINT16>(2 + offsetof(EFI_IFR_QUESTION_HEADER, VarStoreId));
  const UINT64 handle = CurrentPageHandle();
  for (UINTN i = 0; i < OffsetListCount(gVariableList); ++i) {
    const auto* variable = static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gVariableList, i));
    if ((variable->StoreFlags & StoreFlag::NameValue) && variable->HiiHandle == handle &&
        variable->VarStoreId == varStoreId) {
      return 0;
    }
  }
  return op.Field<UINT16>(2 + offsetof(EFI_IFR_QUESTION_HEADER, VarStoreInfo));
}

UINT16 IfrGetSuppressIfValue(const UINT8* start, const UINT8* opcode) {
  constexpr UINT16 kNoValue = 0xFFFF;
  const Bytes ifr = IfrBytesFrom(start);
  const IFR_OPCODE first = IfrOpcodeAt(ifr, 0);
  if (!first || first.OpCode != EFI_IFR_SUPPRESS_IF_OP) return kNoValue;
  // Both walks stay inside the first SUPPRESS_IF's scope: depth counts the scopes open in it.
  UINTN depth = 0;
  UINTN lastSuppress = 0;
  UINTN depthAtLast = 0;
  UINTN at = 0;
  for (IFR_OPCODE op = first; op && op.Data != opcode; op = IfrOpcodeAt(ifr, at)) {
    if (op.OpCode == EFI_IFR_END_OP && (depth == 0 || --depth == 0)) return kNoValue;
    if (op.OpCode == EFI_IFR_SUPPRESS_IF_OP) {
      lastSuppress = at;
      depthAtLast = depth;
    }
    if (op.Scope) ++depth;
    at += op.Length;
  }
  depth = depthAtLast;
  for (at = lastSuppress;;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) return kNoValue;
    if (op.OpCode == EFI_IFR_EQ_ID_VAL_OP) return op.Field<UINT16>(offsetof(EFI_IFR_EQ_ID_VAL, Value));
    if (op.OpCode == EFI_IFR_END_OP && (depth == 0 || --depth == 0)) return kNoValue;
    if (op.Scope) ++depth;
    at += op.Length;
  }
}

SETUP_CONTROL_TYPE IfrCheckboxControlType(const UINT8* opcode) {
  const Bytes ifr = IfrBytesFrom(opcode);
  const IFR_OPCODE checkbox = IfrOpcodeAt(ifr, 0);
  if (!checkbox.Scope) return CTRL_CHECKBOX;
  const UINTN end = IfrScopeEnd(ifr, 0);
  for (UINTN at = checkbox.Length; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) break;
    if (op.OpCode == EFI_IFR_GUID_OP && op.Has(0, sizeof(EFI_IFR_GUID)) &&
        op.Field<EFI_GUID>(offsetof(EFI_IFR_GUID, Guid)) == kAltCheckboxGuid) {
      return CTRL_CHECKBOX_ALT;
    }
    at += op.Length;
  }
  return CTRL_CHECKBOX;
}

UINT16 ControlGetValueWidth(const SETUP_CONTROL* control) {
  switch (ControlType(*control)) {
    case CTRL_TEXT: return 2;
    case CTRL_DATE: return sizeof(EFI_HII_DATE);
    case CTRL_TIME: return sizeof(EFI_HII_TIME);
    case CTRL_ONE_OF:
    case CTRL_CHECKBOX:
    case CTRL_NUMERIC:
    case CTRL_PASSWORD:
    case CTRL_STRING: return IfrGetStorageWidth(control->Opcode);
    case CTRL_ORDERED_LIST:
      return OpcodeAt(control->Opcode).Field<UINT8>(offsetof(EFI_IFR_ORDERED_LIST, MaxContainers));
    default: return 0;
  }
}
