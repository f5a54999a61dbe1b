#include "core/browser/special_controls.h"

#include <cstring>
#include <vector>

#include "core/forms/app_tables.h"
#include "core/forms/expressions/expressions.h"
#include "core/forms/ifr_bytes.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINTN kEqQuestionIdAt = 2;
constexpr UINTN kEqValueAt = 4;
constexpr UINTN kEqListFirstValueAt = 6;

// The copies made for option lists, so that a second copy of a control or the end of the
// application data frees the first.
struct CLONE {
  UINT8* Block;
  UINTN Size;
};
std::vector<CLONE> gClones;

bool IsSuppressOrGrayOut(UINT8 op) { return op == EFI_IFR_SUPPRESS_IF_OP || op == EFI_IFR_GRAY_OUT_IF_OP; }
bool IsEqualityTest(UINT8 op) { return op == EFI_IFR_EQ_ID_VAL_OP || op == EFI_IFR_EQ_ID_VAL_LIST_OP; }

const SETUP_CONTROL* ControlOfPage(const SETUP_PAGE* page, UINTN position) {
  UINT32 offset = 0;
  if (!PageControlOffset(page, position, &offset) || !gControlArea) return nullptr;
  if (offset > gControlAreaSize || gControlAreaSize - offset < sizeof(SETUP_CONTROL)) return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}

bool FindQuestionOnPage(const SETUP_PAGE* page, UINT16 questionId, UINT32* variableIndex) {
  for (UINTN k = 0; page && k < page->ControlCount; ++k) {
    const SETUP_CONTROL* control = ControlOfPage(page, k);
    if (control && control->Opcode && control->QuestionId == questionId) {
      *variableIndex = control->VariableIndex;
      return true;
    }
  }
  return false;
}

UINT32 QuestionVariableIndex(const SETUP_CONTROL& control, UINT16 questionId) {
  UINT32 index = 0;
  if (FindQuestionOnPage(SetupPageAt(control.PageNumber), questionId, &index)) return index;
  const UINT32 pages = OffsetListCount(gPageList);
  for (UINT32 number = 0; number < pages; ++number) {
    const SETUP_PAGE* page = SetupPageAt(number);
    if (!page || number == control.PageNumber || page->HiiHandle != control.HiiHandle) continue;
    if (FindQuestionOnPage(page, questionId, &index)) return index;
  }
  return 0;
}

// The first EQ_ID_VAL or EQ_ID_VAL_LIST inside the first SUPPRESS_IF or GRAY_OUT_IF from start;
// empty when that scope closes first.
IFR_OPCODE FirstEqualityTest(const UINT8* start) {
  const Bytes ifr = IfrBytesFrom(start);
  UINTN at = 0;
  IFR_OPCODE op = IfrOpcodeAt(ifr, at);
  while (op && !IsSuppressOrGrayOut(op.OpCode)) op = IfrOpcodeAt(ifr, at += op.Length);
  if (!op || !op.Scope) return {};
  UINTN depth = 1;
  for (op = IfrOpcodeAt(ifr, at += op.Length); op; op = IfrOpcodeAt(ifr, at += op.Length)) {
    if (IsEqualityTest(op.OpCode)) return op;
    if (op.OpCode == EFI_IFR_END_OP && --depth == 0) return {};
    if (op.Scope) ++depth;
  }
  return {};
}

const SETUP_VARIABLE* SpecialRecordFor(UINT32 variableIndex) {
  const SETUP_VARIABLE* variable = SetupVariableAt(variableIndex);
  if (!variable) return nullptr;
  const UINT32 count = OffsetListCount(gSpecialVariableList);
  for (UINT32 i = 0; i < count; ++i) {
    const auto* special = static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gSpecialVariableList, i));
    if (special && special->Guid == variable->Guid) return special;
  }
  return nullptr;
}

void FreeClone(std::vector<CLONE>::iterator clone) {
  IfrBlockRemove(clone->Block);
  FreePool(clone->Block);
  gClones.erase(clone);
}

std::vector<CLONE>::iterator CloneHolding(const UINT8* opcode) {
  for (auto clone = gClones.begin(); clone != gClones.end(); ++clone) {
    if (opcode >= clone->Block && opcode < clone->Block + clone->Size) return clone;
  }
  return gClones.end();
}

}  // namespace

UINT32 ControlGetConditionVarIndex(const SETUP_CONTROL* control) {
  if (!control || !control->ConditionStart) return 0;
  const Bytes ifr = IfrBytesFrom(control->ConditionStart);
  IFR_OPCODE op = IfrOpcodeAt(ifr, 0);
  if (!op || !IsSuppressOrGrayOut(op.OpCode)) return 0;
  UINTN at = op.Length;
  op = IfrOpcodeAt(ifr, at);
  if (op && op.OpCode == EFI_IFR_NOT_OP) op = IfrOpcodeAt(ifr, at += op.Length);
  if (!op || !IsEqualityTest(op.OpCode) || !op.Has(kEqQuestionIdAt, sizeof(UINT16))) return 0;
  return QuestionVariableIndex(*control, op.Field<UINT16>(kEqQuestionIdAt));
}

const UINT8* ControlFindSpecialVariable(const SETUP_CONTROL* control, UINT32* variableIndex,
                                        const SETUP_VARIABLE** special) {
  if (special) *special = nullptr;
  if (!control || !control->ConditionStart) return nullptr;
  SETUP_CONTROL probe = *control;
  // Each condition in turn, from the outermost in, as long as it lies before the control.
  while (probe.ConditionStart && (!control->Opcode || probe.ConditionStart < control->Opcode)) {
    const IFR_OPCODE test = FirstEqualityTest(probe.ConditionStart);
    if (!test) return nullptr;
    const UINT32 index = ControlGetConditionVarIndex(&probe);
    if (const SETUP_VARIABLE* record = SpecialRecordFor(index)) {
      if (variableIndex) *variableIndex = index;
      if (special) *special = record;
      return test.Data;
    }
    const UINTN length = IfrConditionScopeLength(probe.ConditionStart);
    const Bytes rest = IfrBytesFrom(probe.ConditionStart);
    const IFR_OPCODE next = length ? IfrOpcodeAt(rest, length) : IFR_OPCODE{};
    if (!next || IfrConditionScopeLength(next.Data) == 0) return nullptr;
    probe.ConditionStart = next.Data;
  }
  return nullptr;
}

UINT16 ControlGetSpecialValue(const SETUP_CONTROL* control, const SETUP_VARIABLE** special) {
  UINT32 index = 0;
  const UINT8* test = ControlFindSpecialVariable(control, &index, special);
  if (!test) return kNotSpecialValue;
  const IFR_OPCODE op = IfrOpcodeAt(IfrBytesFrom(test), 0);
  return op.OpCode == EFI_IFR_EQ_ID_VAL_OP ? op.Field<UINT16>(kEqValueAt) : op.Field<UINT16>(kEqListFirstValueAt);
}

UINT8* ControlCloneIfrForOptions(UINTN extraOptions, SETUP_CONTROL* control) {
  if (!control || !control->Opcode) return nullptr;
  const IFR_OPCODE question = IfrOpcodeAt(IfrBytesFrom(control->Opcode), 0);
  if (!question) return nullptr;
  const UINT8* start =
      control->ConditionStart && control->ConditionStart < control->Opcode ? control->ConditionStart : control->Opcode;
  const UINTN before = static_cast<UINTN>(control->Opcode - start);
  if (IfrBytesFrom(start).size() < before + question.Length) return nullptr;
  if (extraOptions > (~UINTN{0} - kClonedTailRoom - before - question.Length) / kClonedOptionRoom) return nullptr;
  const UINTN size = extraOptions * kClonedOptionRoom + before + question.Length + kClonedTailRoom;
  auto* block = static_cast<UINT8*>(PoolAllocZeroed(size));
  if (!block) return nullptr;
  std::memcpy(block, start, before + question.Length);

  const auto earlier = CloneHolding(control->Opcode);
  if (earlier != gClones.end()) FreeClone(earlier);
  gClones.push_back({block, size});
  IfrBlockAdd(block, size);
  if (control->ConditionStart && control->ConditionStart < control->Opcode) control->ConditionStart = block;
  control->Opcode = block + before;
  return block + before;
}

UINTN ControlClonedRoom(const SETUP_CONTROL& control) {
  const auto clone = CloneHolding(control.Opcode);
  return clone == gClones.end() ? 0 : static_cast<UINTN>(clone->Block + clone->Size - control.Opcode);
}

void ControlClonesFree() {
  while (!gClones.empty()) FreeClone(gClones.end() - 1);
}
