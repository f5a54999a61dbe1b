// DNS messages (RFC 1035): the one query the resolver sends, a type A question for a host name,
// and the check of its answer. All multi-byte fields are big-endian on the wire.
#pragma once

#include <span>

#include "runtime/bytes.h"
#include "uefi/base.h"

constexpr UINTN kDnsHeaderSize = 12;
constexpr UINTN kDnsMessageBufferSize = 128;
constexpr UINTN kDnsMaxLabelLength = 31;
// The question name with its length bytes, without the root byte.
constexpr UINTN kDnsMaxNameLength = kDnsMessageBufferSize - kDnsHeaderSize - 1 - 4;
constexpr UINT16 kDnsTypeA = 1;
constexpr UINT16 kDnsClassIn = 1;
constexpr UINT16 kDnsPort = 53;
// GetIPbyName's result for an answer that arrived but does not give the address.
constexpr EFI_STATUS kDnsAnswerRejected = 1;

struct DNS_QUERY {
  UINT8 Bytes[kDnsMessageBufferSize];
  UINTN Length;
  UINTN NameLength;  // the question name's length bytes and characters
};

// Builds the query for HostName (ASCII labels separated by '.'). EFI_INVALID_PARAMETER for a
// name with an empty label, a label over kDnsMaxLabelLength characters or a question that does
// not fit the buffer.
EFI_STATUS DnsBuildQuery(UINT16 TransactionId, const CHAR8* HostName, DNS_QUERY* Query);

// Checks a received datagram against the query it answers and takes the address of its first
// type A, class IN answer of four bytes. EFI_SUCCESS with *Address written, or
// kDnsAnswerRejected (with a debug line saying why) and *Address untouched.
EFI_STATUS DnsCheckAnswer(const DNS_QUERY& Query, Bytes Answer, EFI_IPv4_ADDRESS* Address);
