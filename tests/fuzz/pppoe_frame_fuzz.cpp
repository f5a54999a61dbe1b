// Any frame from the wire, in any discovery state: the header and the tags are read only inside
// the frame, and a frame the link takes moves it only forward.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "update/net/ppp/pppoe_link.h"

namespace {

constexpr UINT8 kClient[6] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};

EFI_STATUS Drop(void*, Bytes frame) {
  if (frame.size() < 20 || frame.size() > Pppoe::kMaxFrame) std::abort();
  return EFI_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<UINT8> frame(data + 1, data + size);
  static PPPOE_LINK link;
  PppoeLinkInit(&link, kClient, "user", "secret", Drop, nullptr);
  PppoeStartDiscovery(&link);
  // The first byte picks the state the frame meets; the Host-Uniq the fuzzer may echo is 1.
  if (data[0] & 1) {
    link.PPPOEState = Pppoe::kPadrSent;
    link.ACNameLength = 2;
  }
  const UINT16 before = link.PPPOEState;
  PppoeLinkReceive(&link, {frame.data(), frame.size()});
  if (link.PPPOEState != before && link.PPPOEState != before + 1 && link.PPPOEState != Pppoe::kIdle) std::abort();
  return 0;
}
