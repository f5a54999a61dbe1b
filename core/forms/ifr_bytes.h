// Reading IFR, the opcodes of forms packages that other drivers publish. Every walk over IFR
// goes through these readers: an opcode whose length is below its own header, an opcode that
// runs past its package and a field beyond an opcode's own length all read as "nothing here",
// so no walk can loop in place or leave the bytes it was given.
#pragma once

#include <cstring>

#include "runtime/bytes.h"
#include "uefi/hii/ifr.h"

// One opcode inside a span of IFR.
struct IFR_OPCODE {
  const UINT8* Data = nullptr;  // first byte; null when there is no opcode
  UINT8 OpCode = 0;
  UINT8 Length = 0;  // at least the 2 header bytes
  bool Scope = false;

  explicit operator bool() const { return Data != nullptr; }

  // A little-endian field at offset; 0 when it does not lie wholly inside the opcode.
  template <typename T>
  T Field(UINTN offset) const {
    T value{};
    if (Data && offset + sizeof(T) <= Length) std::memcpy(&value, Data + offset, sizeof(T));
    return value;
  }
  bool Has(UINTN offset, UINTN size) const { return Data && offset + size <= Length; }
};

// The opcode at offset, or an empty one when none fits there.
IFR_OPCODE IfrOpcodeAt(Bytes ifr, UINTN offset);

// For an opcode at offset that opens a scope: the offset of the END that closes it. For one that
// opens none: the offset just past it. ifr.size() when the scope is not closed inside ifr.
UINTN IfrScopeEnd(Bytes ifr, UINTN offset);

// The offset past the opcode at offset and, when it opens one, its whole scope with the END.
UINTN IfrSkipOpcode(Bytes ifr, UINTN offset);

// Opcodes are kept as plain pointers (in the control records and elsewhere). Each pointer lies in
// one registered block of IFR: a form set's forms package or a block the setup core built. A reader
// that starts from such a pointer takes the rest of its block as its bounds.
void IfrBlockAdd(const UINT8* start, UINTN size);
void IfrBlockRemove(const UINT8* start);
// The bytes from opcode to the end of the block that holds it; empty when no block does.
Bytes IfrBytesFrom(const UINT8* opcode);

// The opcodes that open a question: a question header follows their statement header.
bool IfrIsQuestionOpcode(UINT8 op);
