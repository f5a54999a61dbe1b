#include "core/variables/nvar_store.h"

#include <cstring>

namespace {

// The header of a record whose header lies inside the store.
std::optional<NVAR_HEADER> HeaderAt(NVAR_RECORD record, const NVAR_STORE& store) {
  if (record > store.End) return std::nullopt;
  ByteReader in(store.Image.first(store.End).subspan(record));
  const auto header = in.Read<NVAR_HEADER>();
  if (!in.Ok()) return std::nullopt;
  return header;
}

UINT32 NextOf(const NVAR_HEADER& header) { return header.Next[0] | header.Next[1] << 8 | header.Next[2] << 16; }

// A size that the walk can step by.
bool SizeIsUsable(UINT16 size) { return size != 0xFFFF && size > sizeof(NVAR_HEADER); }

Bytes RecordBytes(NVAR_RECORD record, const NVAR_HEADER& header, const NVAR_STORE& store) {
  return store.Image.subspan(record, header.Size);
}

// The trailer's size, or no value when the record claims a trailer that does not fit it.
std::optional<UINTN> TrailerSize(Bytes record, const NVAR_HEADER& header) {
  if (!(header.Attributes & NvarAttribute::ExtendedTrailer)) return 0;
  ByteReader in(record.subspan(record.size() - sizeof(UINT16)));
  const UINTN size = in.Read<UINT16>();
  if (size < sizeof(UINT16) + 1 || size > record.size() - sizeof(NVAR_HEADER)) return std::nullopt;
  return size;
}

bool ChecksumHolds(Bytes record) {
  UINT8 sum = record[offsetof(NVAR_HEADER, Attributes)] + record[offsetof(NVAR_HEADER, Size)] +
              record[offsetof(NVAR_HEADER, Size) + 1];
  for (const UINT8 byte : record.subspan(sizeof(NVAR_HEADER))) sum += byte;
  return sum == 0;
}

bool IsVariable(const NVAR_HEADER& header) {
  return (header.Attributes & NvarAttribute::Valid) && !(header.Attributes & NvarAttribute::DataOnly);
}

UINTN NameOffset(const NVAR_HEADER& header) {
  return (header.Attributes & NvarAttribute::GuidInline) ? kNvarGuidInlineNameOffset : kNvarGuidIndexNameOffset;
}

std::optional<EFI_GUID> RecordGuid(Bytes record, const NVAR_HEADER& header, const NVAR_STORE& store) {
  ByteReader in(record.subspan(sizeof(NVAR_HEADER)));
  if (header.Attributes & NvarAttribute::GuidInline) {
    const auto guid = in.Read<EFI_GUID>();
    return in.Ok() ? std::optional(guid) : std::nullopt;
  }
  const UINTN index = in.Read<UINT8>();
  const UINTN fromEnd = (index + 1) * sizeof(EFI_GUID);
  if (!in.Ok() || fromEnd > store.Image.size()) return std::nullopt;
  return ByteReader(store.Image.subspan(store.Image.size() - fromEnd)).Read<EFI_GUID>();
}

}  // namespace

bool NvarIsValid(NVAR_RECORD record, const NVAR_STORE& store) {
  const auto header = HeaderAt(record, store);
  if (!header || header->Signature != kNvarSignature || header->Attributes == NvarAttribute::Erased) return false;
  if (!SizeIsUsable(header->Size) || header->Size > store.End - record) return false;
  const UINT32 next = NextOf(*header);
  if (next != kNvarNoNext && (next < header->Size || next > store.End - record)) return false;
  const Bytes bytes = RecordBytes(record, *header, store);
  const auto trailer = TrailerSize(bytes, *header);
  if (!trailer) return false;
  const bool checked = (header->Attributes & NvarAttribute::Valid) && *trailer &&
                       (bytes[bytes.size() - *trailer] & kNvarTrailerChecksum);
  return !checked || ChecksumHolds(bytes);
}

std::optional<NVAR_RECORD> NvarNextVariable(const NVAR_STORE& store, NVAR_RECORD record) {
  if (NvarIsValid(record, store)) record += HeaderAt(record, store)->Size;
  while (record < store.End) {
    while (!NvarIsValid(record, store)) {
      const auto header = HeaderAt(record, store);
      if (!header || !SizeIsUsable(header->Size) || header->Size >= store.End - record) return std::nullopt;
      record += header->Size;
    }
    const NVAR_HEADER header = *HeaderAt(record, store);
    if (IsVariable(header)) return record;
    record += header.Size;
  }
  return std::nullopt;
}

std::optional<NVAR_RECORD> NvarFirstVariable(const NVAR_STORE& store) {
  if (NvarIsValid(store.First, store) && IsVariable(*HeaderAt(store.First, store))) return store.First;
  return NvarNextVariable(store, store.First);
}

bool NvarMatch(NVAR_RECORD record, const CHAR16* name, const EFI_GUID& guid, UINTN* nameLength,
               const NVAR_STORE& store) {
  if (!NvarIsValid(record, store)) return false;
  const NVAR_HEADER header = *HeaderAt(record, store);
  const Bytes bytes = RecordBytes(record, header, store);
  const bool ascii = header.Attributes & NvarAttribute::AsciiName;
  ByteReader in(bytes.subspan(std::min<UINTN>(NameOffset(header), bytes.size())));
  for (UINTN i = 0;; ++i) {
    const CHAR16 c = ascii ? in.Read<UINT8>() : in.Read<CHAR16>();
    if (!in.Ok() || c != name[i]) return false;
    if (c == 0) break;
  }
  const auto recordGuid = RecordGuid(bytes, header, store);
  if (!recordGuid || !(*recordGuid == guid)) return false;
  *nameLength = in.Offset();
  return true;
}

std::optional<NVAR_RECORD> NvarFind(const CHAR16* name, const EFI_GUID& guid, UINTN* nameLength,
                                    const NVAR_STORE& store) {
  for (auto record = NvarFirstVariable(store); record; record = NvarNextVariable(store, *record)) {
    if (NvarMatch(*record, name, guid, nameLength, store)) return record;
  }
  return std::nullopt;
}

std::optional<Bytes> NvarGetData(NVAR_RECORD record, UINTN nameLength, const NVAR_STORE& store) {
  if (!NvarIsValid(record, store)) return std::nullopt;
  NVAR_HEADER header = *HeaderAt(record, store);
  const UINTN nameOffset = NameOffset(header);
  // Each link is at least the record's size long, so the walk only moves forward.
  for (UINT32 next = NextOf(header); next != kNvarNoNext && NvarIsValid(record + next, store); next = NextOf(header)) {
    record += next;
    header = *HeaderAt(record, store);
  }
  const Bytes bytes = RecordBytes(record, header, store);
  const UINTN start = (header.Attributes & NvarAttribute::DataOnly) ? sizeof(NVAR_HEADER) : nameOffset + nameLength;
  const UINTN end = bytes.size() - *TrailerSize(bytes, header);
  if (start > end) return std::nullopt;
  return bytes.subspan(start, end - start);
}

EFI_STATUS NvarGetVariable(const CHAR16* name, const EFI_GUID* guid, UINT32* /*attributes*/, UINTN* size, void* data,
                           const NVAR_STORE& store) {
  if (!name || !guid || !size || (!data && *size)) return EFI_INVALID_PARAMETER;
  UINTN nameLength = 0;
  const auto record = NvarFind(name, *guid, &nameLength, store);
  if (!record) return EFI_NOT_FOUND;
  const auto value = NvarGetData(*record, nameLength, store);
  if (!value) return EFI_NOT_FOUND;
  const UINTN capacity = *size;
  *size = value->size();
  if (capacity < value->size()) return EFI_BUFFER_TOO_SMALL;
  if (!value->empty()) std::memcpy(data, value->data(), value->size());
  return EFI_SUCCESS;
}

NVAR_STORE NvarInitStore(Bytes image, UINTN headerOffset) {
  NVAR_STORE store{image, image.size() >= sizeof(EFI_GUID) ? image.size() - sizeof(EFI_GUID) : 0, image.size(),
                   std::min(headerOffset, image.size())};
  const auto first = NvarFirstVariable(store);
  if (first && *first != store.First) {
    store.First = *first;
  } else if (!first && !NvarIsValid(store.First, store)) {
    store.End = store.First;
  }
  return store;
}
