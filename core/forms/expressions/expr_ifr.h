// Opcodes of a forms package as the expression engine reads them: every opcode and every field
// is checked against the bytes that hold it, so that a form set with broken lengths fails its
// own expressions and nothing else.
#pragma once

#include "runtime/bytes.h"
#include "uefi/hii/ifr.h"

// One whole opcode inside its package.
struct IFR_OP {
  UINT8 OpCode;
  UINT8 Length;  // of the whole opcode, header included; at least the header's
  bool Scope;
  Bytes Body;  // the Length bytes of the opcode

  // The field at offset (from the opcode's first byte); false when the opcode is too short.
  template <typename T>
  bool Field(UINTN offset, T* value) const {
    ByteReader in = ByteReader(Body).At(offset);
    *value = in.Read<T>();
    return in.Ok();
  }
};

// The opcode at position of bytes; false when no whole opcode starts there (too few bytes
// for a header, a length shorter than the header, or one that runs past the end).
inline bool IfrOpAt(Bytes bytes, UINTN position, IFR_OP* op) {
  ByteReader in = ByteReader(bytes).At(position);
  const auto header = in.Read<EFI_IFR_OP_HEADER>();
  const UINT8 length = IfrOpLength(header);
  if (!in.Ok() || length < sizeof(EFI_IFR_OP_HEADER)) return false;
  const Bytes body = ByteReader(bytes).At(position).ReadBytes(length);
  if (body.empty()) return false;
  *op = IFR_OP{header.OpCode, length, IfrOpScope(header), body};
  return true;
}

// The position just past the END that closes the scope opened by the opcode at position (or
// just past that opcode when it opens none); false when the bytes end first.
inline bool IfrSkipScope(Bytes bytes, UINTN position, UINTN* end) {
  UINTN depth = 0;
  do {
    IFR_OP op;
    if (!IfrOpAt(bytes, position, &op)) return false;
    position += op.Length;
    if (op.Scope) ++depth;
    if (op.OpCode == EFI_IFR_END_OP && depth > 0) --depth;
  } while (depth > 0);
  *end = position;
  return true;
}
