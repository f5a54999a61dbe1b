// A DNS answer is any datagram that reaches the resolver's port: whatever its bytes, the check
// reads only inside them and writes the address only when it accepts the answer.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>

#include "update/net/dns_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DNS_QUERY query;
  if (DnsBuildQuery(0x4D2A, "update.vemo.test", &query) != EFI_SUCCESS) std::abort();
  // The header and question are usually wrong in a random input; let the first bytes replace the
  // answer's own ones only where the input asks, so the record walk is reached.
  UINT8 answer[1500];
  const size_t length = size < sizeof(answer) ? size : sizeof(answer);
  std::memcpy(answer, data, length);
  if (length > query.Length && (data[0] & 1)) {
    std::memcpy(answer, query.Bytes, query.Length);
    answer[2] = 0x81;
    answer[3] = 0x80;
  }
  const EFI_IPv4_ADDRESS untouched = {{0xA5, 0xA5, 0xA5, 0xA5}};
  EFI_IPv4_ADDRESS address = untouched;
  const EFI_STATUS status = DnsCheckAnswer(query, Bytes(answer, length), &address);
  if (status != EFI_SUCCESS && status != kDnsAnswerRejected) std::abort();
  if (status != EFI_SUCCESS && std::memcmp(&address, &untouched, sizeof(address)) != 0) std::abort();
  return 0;
}
