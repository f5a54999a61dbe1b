// Any PPP packet of the session, met in any LCP and IPCP state: packets and options are read
// only inside their frame, answers stay inside their bound, and nothing sent carries the
// password in the clear except the PAP request (and a reject that echoes a packet of the peer's
// which held it, as RFC 1661 has a Protocol-Reject or Code-Reject do).
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "update/net/ppp/pppoe_link.h"

namespace {

constexpr UINT8 kClient[6] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr UINT8 kServer[6] = {0x02, 0xAC, 0x00, 0x00, 0x00, 0x01};
constexpr char kPassword[] = "Zq8#secretPW";
constexpr UINTN kPasswordLength = sizeof(kPassword) - 1;
bool gPeerSentPassword;

bool HoldsPassword(const UINT8* bytes, UINTN size) {
  for (UINTN i = 0; i + kPasswordLength <= size; i++) {
    if (std::memcmp(bytes + i, kPassword, kPasswordLength) == 0) return true;
  }
  return false;
}

EFI_STATUS Check(void*, Bytes frame) {
  if (frame.size() < 26 || frame.size() > Pppoe::kMaxFrame) std::abort();
  const bool pap = frame[20] == 0xC0 && frame[21] == 0x23;
  if (!pap && !gPeerSentPassword && HoldsPassword(frame.data(), frame.size())) std::abort();
  return EFI_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static PPPOE_LINK link;
  PppoeLinkInit(&link, kClient, "user", kPassword, Check, nullptr);
  std::memcpy(link.ServerMac, kServer, 6);
  link.SessionId = 1;
  link.PPPOEState = Pppoe::kSession;
  PppStartLink(&link);
  // The first bytes pick the states and the authentication the packets meet.
  link.Lcp.State = data[0] % 10;
  link.LcpOpened = link.Lcp.State == Ppp::kOpened;
  link.Ipcp.State = data[1] % 10;
  link.ChosenAuth = data[2] % 3;
  link.AuthDone = (data[2] & 4) != 0;

  // The rest is a run of packets, each preceded by its length byte, in session frames.
  size_t at = 3;
  while (at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    std::vector<UINT8> frame(kServer, kServer + 6);
    frame.insert(frame.begin(), kClient, kClient + 6);
    const UINT8 header[8] = {0x88, 0x64, 0x11, 0x00, 0x00, 0x01, UINT8(take >> 8), UINT8(take)};
    frame.insert(frame.end(), header, header + 8);
    frame.insert(frame.end(), data + at, data + at + take);
    gPeerSentPassword = HoldsPassword(frame.data(), frame.size());
    PppoeLinkReceive(&link, {frame.data(), frame.size()});
    gPeerSentPassword = false;
    PppoeLinkTick(&link);
    at += take;
  }
  return 0;
}
