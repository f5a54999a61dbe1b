#include "update/net/dns_message.h"

#include <cstring>

#include "runtime/debug.h"

namespace {

constexpr UINT8 kFlagsRecursionDesired = 0x01;    // first flags byte
constexpr UINT8 kFlagsResponse = 0x80;            // first flags byte
constexpr UINT8 kFlagsRecursionAvailable = 0x80;  // second flags byte
constexpr UINT8 kCompressionMask = 0xC0;
// A name has at most 255 bytes, so at most 128 labels; a longer walk is a malformed message.
constexpr UINTN kMaxLabelsPerName = 128;

UINT16 BigEndian16(ByteReader& reader) {
  const Bytes field = reader.ReadBytes(2);
  return field.empty() ? 0 : static_cast<UINT16>(field[0] << 8 | field[1]);
}

void PutBigEndian16(UINT8* at, UINT16 value) {
  at[0] = static_cast<UINT8>(value >> 8);
  at[1] = static_cast<UINT8>(value);
}

// Steps over an owner name: labels up to the root byte, or up to a two-byte pointer.
void SkipName(ByteReader& reader) {
  for (UINTN labels = 0; reader.Ok(); ++labels) {
    const UINT8 length = reader.Read<UINT8>();
    if (length == 0) return;
    if ((length & kCompressionMask) == kCompressionMask) {
      reader.Skip(1);
      return;
    }
    if ((length & kCompressionMask) != 0 || labels == kMaxLabelsPerName) {
      reader.Skip(reader.Remaining() + 1);  // reserved label kinds: malformed
      return;
    }
    reader.Skip(length);
  }
}

EFI_STATUS Reject(const char* reason) {
  DebugPrint(DebugLevel::Error, reason);
  return kDnsAnswerRejected;
}

}  // namespace

EFI_STATUS DnsBuildQuery(UINT16 TransactionId, const CHAR8* HostName, DNS_QUERY* Query) {
  *Query = {};
  UINT8* const bytes = Query->Bytes;
  PutBigEndian16(bytes, TransactionId);
  bytes[2] = kFlagsRecursionDesired;
  PutBigEndian16(bytes + 4, 1);  // one question, no records

  UINTN name = 0;
  const CHAR8* label = HostName;
  while (true) {
    const CHAR8* end = label;
    while (*end && *end != '.') ++end;
    const auto length = static_cast<UINTN>(end - label);
    if (length == 0 || length > kDnsMaxLabelLength || name + 1 + length > kDnsMaxNameLength) {
      return EFI_INVALID_PARAMETER;
    }
    bytes[kDnsHeaderSize + name] = static_cast<UINT8>(length);
    std::memcpy(bytes + kDnsHeaderSize + name + 1, label, length);
    name += 1 + length;
    if (*end == 0) break;
    label = end + 1;
  }
  UINT8* const tail = bytes + kDnsHeaderSize + name + 1;  // after the root byte
  PutBigEndian16(tail, kDnsTypeA);
  PutBigEndian16(tail + 2, kDnsClassIn);
  Query->NameLength = name;
  Query->Length = kDnsHeaderSize + name + 1 + 4;
  return EFI_SUCCESS;
}

EFI_STATUS DnsCheckAnswer(const DNS_QUERY& Query, Bytes Answer, EFI_IPv4_ADDRESS* Address) {
  // Parse the header and the question first.
  ByteReader reader(Answer);
  const Bytes id = reader.ReadBytes(2);
  const UINT8 flags0 = reader.Read<UINT8>();
  const UINT8 flags1 = reader.Read<UINT8>();
  const UINT16 questions = BigEndian16(reader);
  const UINT16 answers = BigEndian16(reader);
  reader.Skip(4);  // authority and additional counts
  if (!reader.Ok()) return Reject("DNS answer too short!\n");
  if (id[0] != Query.Bytes[0] || id[1] != Query.Bytes[1]) return Reject("Transaction ID wrong!\n");
  if (!(flags0 & (kFlagsResponse | kFlagsRecursionDesired)) || !(flags1 & kFlagsRecursionAvailable)) {
    return Reject("Query error: not standard query!\n");
  }
  if (questions != 1) return Reject("question count wrong!\n");
  const Bytes name = reader.ReadBytes(Query.NameLength + 1);
  if (!reader.Ok() || std::memcmp(name.data(), Query.Bytes + kDnsHeaderSize, name.size()) != 0) {
    return Reject("question query wrong!\n");
  }
  const UINT16 type = BigEndian16(reader);
  const UINT16 klass = BigEndian16(reader);
  if (!reader.Ok() || type != kDnsTypeA || klass != kDnsClassIn) return Reject("Not Type A,Class IN!\n");

  // The first record of type A, class IN that holds an IPv4 address; CNAMEs and others are
  // stepped over.
  for (UINT16 i = 0; i < answers; ++i) {
    SkipName(reader);
    const UINT16 recordType = BigEndian16(reader);
    const UINT16 recordClass = BigEndian16(reader);
    reader.Skip(4);  // TTL
    const UINT16 length = BigEndian16(reader);
    const Bytes data = reader.ReadBytes(length);
    if (!reader.Ok()) break;
    DebugPrint(DebugLevel::Info, "AnswerLen = %d\n", length);
    if (recordType == kDnsTypeA && recordClass == kDnsClassIn && length == sizeof(EFI_IPv4_ADDRESS)) {
      std::memcpy(Address->Addr, data.data(), sizeof(Address->Addr));
      DebugPrint(DebugLevel::Info, "RemoteIP = %d.%d.%d.%d\n", data[0], data[1], data[2], data[3]);
      return EFI_SUCCESS;
    }
  }
  return Reject("no IP answer!\n");
}
