#include "core/forms/ifr_bytes.h"

#include <cstdint>
#include <vector>

IFR_OPCODE IfrOpcodeAt(Bytes ifr, UINTN offset) {
  if (offset >= ifr.size() || ifr.size() - offset < sizeof(EFI_IFR_OP_HEADER)) return {};
  const UINT8 length = ifr[offset + 1] & kIfrLengthMask;
  if (length < sizeof(EFI_IFR_OP_HEADER) || length > ifr.size() - offset) return {};
  return IFR_OPCODE{ifr.data() + offset, ifr[offset], length, (ifr[offset + 1] & kIfrScopeBit) != 0};
}

UINTN IfrScopeEnd(Bytes ifr, UINTN offset) {
  const IFR_OPCODE first = IfrOpcodeAt(ifr, offset);
  if (!first) return ifr.size();
  UINTN position = offset + first.Length;
  if (!first.Scope) return position;
  for (UINTN depth = 1;;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, position);
    if (!op) return ifr.size();
    if (op.OpCode == EFI_IFR_END_OP && --depth == 0) return position;
    if (op.Scope) ++depth;
    position += op.Length;
  }
}

UINTN IfrSkipOpcode(Bytes ifr, UINTN offset) {
  const IFR_OPCODE op = IfrOpcodeAt(ifr, offset);
  if (!op) return ifr.size();
  if (!op.Scope) return offset + op.Length;
  const UINTN end = IfrScopeEnd(ifr, offset);
  const IFR_OPCODE closing = IfrOpcodeAt(ifr, end);
  return closing ? end + closing.Length : ifr.size();
}

namespace {

struct IFR_BLOCK {
  uintptr_t Start;
  UINTN Size;
};

std::vector<IFR_BLOCK> gIfrBlocks;
UINTN gLastIfrBlock = 0;  // readers tend to stay in one block

bool BlockHolds(const IFR_BLOCK& block, uintptr_t address) {
  return address >= block.Start && address - block.Start < block.Size;
}

}  // namespace

void IfrBlockAdd(const UINT8* start, UINTN size) {
  if (start && size) gIfrBlocks.push_back({reinterpret_cast<uintptr_t>(start), size});
}

void IfrBlockRemove(const UINT8* start) {
  const auto address = reinterpret_cast<uintptr_t>(start);
  for (UINTN i = 0; i < gIfrBlocks.size(); ++i) {
    if (gIfrBlocks[i].Start != address) continue;
    gIfrBlocks[i] = gIfrBlocks.back();
    gIfrBlocks.pop_back();
    gLastIfrBlock = 0;
    return;
  }
}

Bytes IfrBytesFrom(const UINT8* opcode) {
  const auto address = reinterpret_cast<uintptr_t>(opcode);
  if (!opcode) return {};
  if (gLastIfrBlock < gIfrBlocks.size() && BlockHolds(gIfrBlocks[gLastIfrBlock], address)) {
    const IFR_BLOCK& block = gIfrBlocks[gLastIfrBlock];
    return Bytes(opcode, block.Size - (address - block.Start));
  }
  for (UINTN i = 0; i < gIfrBlocks.size(); ++i) {
    if (!BlockHolds(gIfrBlocks[i], address)) continue;
    gLastIfrBlock = i;
    return Bytes(opcode, gIfrBlocks[i].Size - (address - gIfrBlocks[i].Start));
  }
  return {};
}

bool IfrIsQuestionOpcode(UINT8 op) {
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
