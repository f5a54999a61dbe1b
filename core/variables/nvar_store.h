// Reading variables out of an NVAR store image in memory: the record format in which the
// platform keeps its default settings ("StdDefaults", "MfgDefaults"). Read only; the image is
// outside bytes, so every record is checked against the store before any field of it is used.
#pragma once

#include <optional>

#include "runtime/bytes.h"
#include "uefi/base.h"

constexpr UINT32 kNvarSignature = 0x5241564E;  // "NVAR"
constexpr UINT32 kNvarNoNext = 0xFFFFFF;

#pragma pack(push, 1)
struct NVAR_HEADER {
  UINT32 Signature;
  UINT16 Size;    // header included
  UINT8 Next[3];  // distance to the record with this variable's newer data; kNvarNoNext: none
  UINT8 Attributes;
};
#pragma pack(pop)
static_assert(sizeof(NVAR_HEADER) == 10);
static_assert(offsetof(NVAR_HEADER, Next) == 6);
static_assert(offsetof(NVAR_HEADER, Attributes) == 9);

namespace NvarAttribute {
constexpr UINT8 Valid = 0x80;
constexpr UINT8 ExtendedTrailer = 0x10;
constexpr UINT8 DataOnly = 0x08;
constexpr UINT8 GuidInline = 0x04;
constexpr UINT8 AsciiName = 0x02;
constexpr UINT8 Erased = 0xFF;
}  // namespace NvarAttribute

constexpr UINT8 kNvarTrailerChecksum = 0x01;  // in the trailer's first byte
constexpr UINTN kNvarGuidIndexNameOffset = sizeof(NVAR_HEADER) + 1;
constexpr UINTN kNvarGuidInlineNameOffset = sizeof(NVAR_HEADER) + sizeof(EFI_GUID);

// A record is named by its offset in the image.
using NVAR_RECORD = UINTN;

struct NVAR_STORE {
  Bytes Image;
  UINTN GuidArea;  // offset of GUID index 0, the image's last 16 bytes
  UINTN End;       // records lie below this offset
  NVAR_RECORD First;
};

// A descriptor of image whose records begin at headerOffset. When that record is not a
// variable, the first variable after it begins the store; when there is none and the record
// is not valid either, the store is empty.
NVAR_STORE NvarInitStore(Bytes image, UINTN headerOffset);

// The value of (name, guid): EFI_BUFFER_TOO_SMALL with the size needed when *size is short;
// EFI_NOT_FOUND when the store has no such variable. attributes is not reported.
EFI_STATUS NvarGetVariable(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size, void* data,
                           const NVAR_STORE& store);

bool NvarIsValid(NVAR_RECORD record, const NVAR_STORE& store);
// Variables are the valid records flagged valid that are not data only.
std::optional<NVAR_RECORD> NvarFirstVariable(const NVAR_STORE& store);
std::optional<NVAR_RECORD> NvarNextVariable(const NVAR_STORE& store, NVAR_RECORD record);
// An ASCII name matches the same characters in UTF-16. *nameLength: the record's name bytes,
// terminator included.
bool NvarMatch(NVAR_RECORD record, const CHAR16* name, const EFI_GUID& guid, UINTN* nameLength,
               const NVAR_STORE& store);
std::optional<NVAR_RECORD> NvarFind(const CHAR16* name, const EFI_GUID& guid, UINTN* nameLength,
                                    const NVAR_STORE& store);
// The current data of a variable: that of the last valid record of its chain; no value when the
// data's bounds do not fit that record.
std::optional<Bytes> NvarGetData(NVAR_RECORD record, UINTN nameLength, const NVAR_STORE& store);
