#include "board/net/pppoe_shim_frames.h"

#include <cstring>

namespace PppoeShim {
namespace {

namespace EtherType {
constexpr UINT16 Ipv4 = 0x0800;
constexpr UINT16 Arp = 0x0806;
constexpr UINT16 PppoeDiscovery = 0x8863;
constexpr UINT16 PppoeSession = 0x8864;
}  // namespace EtherType

constexpr UINT16 kPppIpv4 = 0x0021;
constexpr UINT8 kPppoeVerType = 0x11;
constexpr UINT8 kPppoeSessionCode = 0x00;
constexpr UINTN kMacLength = 6;
constexpr UINTN kTypeOffset = 12;

// ARP for IPv4 over Ethernet (RFC 826).
constexpr UINTN kArpLength = 28;
constexpr UINT16 kArpRequest = 1;
constexpr UINT16 kArpReply = 2;
constexpr UINT8 kArpHeader[] = {0x00, 0x01, 0x08, 0x00, 6, 4};  // Ethernet, IPv4, address lengths

constexpr UINTN kIpv4MinHeader = 20;
constexpr UINT8 kIpProtocolTcp = 6;
constexpr UINTN kTcpMinHeader = 20;
constexpr UINT8 kTcpSyn = 0x02;
constexpr UINT8 kTcpOptionEnd = 0;
constexpr UINT8 kTcpOptionNop = 1;
constexpr UINT8 kTcpOptionMss = 2;

UINT16 Get16(std::span<const UINT8> b, UINTN at) { return static_cast<UINT16>(b[at] << 8 | b[at + 1]); }
void Put16(std::span<UINT8> b, UINTN at, UINT16 v) {
  b[at] = static_cast<UINT8>(v >> 8);
  b[at + 1] = static_cast<UINT8>(v);
}

// The session's number as sent: PPPOE_SESSION_DATA keeps it in network byte order.
UINT16 SessionId(const PPPOE_SESSION_DATA& session) {
  const auto* bytes = reinterpret_cast<const UINT8*>(&session.SessionId);
  return static_cast<UINT16>(bytes[0] << 8 | bytes[1]);
}

// The IPv4 packet's own length, when the bytes hold a whole header and packet.
UINTN Ipv4Length(std::span<const UINT8> packet) {
  if (packet.size() < kIpv4MinHeader || packet[0] >> 4 != 4) return 0;
  const UINTN total = Get16(packet, 2);
  const UINTN header = (packet[0] & 0x0F) * 4u;
  return header >= kIpv4MinHeader && total >= header && total <= packet.size() ? total : 0;
}

Action AnswerArp(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN* length) {
  if (*length < kEthernetHeader + kArpLength) return Action::Drop;
  const std::span<UINT8> arp = frame.subspan(kEthernetHeader, kArpLength);
  if (std::memcmp(arp.data(), kArpHeader, sizeof(kArpHeader)) != 0 || Get16(arp, 6) != kArpRequest) {
    return Action::Drop;
  }
  // Every address is on the other side of the session: the concentrator answers for all.
  UINT8 asker[kMacLength + 4];
  std::memcpy(asker, &arp[8], sizeof(asker));
  Put16(arp, 6, kArpReply);
  std::memcpy(&arp[8], session.ServerAddress, kMacLength);
  std::memmove(&arp[14], &arp[24], 4);  // sender IP = the asked-for address
  std::memcpy(&arp[18], asker, sizeof(asker));
  std::memcpy(&frame[0], asker, kMacLength);
  std::memcpy(&frame[kMacLength], session.ServerAddress, kMacLength);
  *length = kEthernetHeader + kArpLength;
  return Action::Deliver;
}

Action WrapIpv4(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN capacity, UINTN* length) {
  const UINTN ipLength = Ipv4Length(frame.subspan(kEthernetHeader, *length - kEthernetHeader));
  if (ipLength == 0 || ipLength > kSessionMtu) return Action::Drop;
  const UINTN wrapped = kEthernetHeader + kSessionOverhead + ipLength;
  if (wrapped > capacity || wrapped > frame.size()) return Action::Drop;
  std::memmove(&frame[kEthernetHeader + kSessionOverhead], &frame[kEthernetHeader], ipLength);
  ClampMss(frame.subspan(kEthernetHeader + kSessionOverhead, ipLength));
  std::memcpy(&frame[0], session.ServerAddress, kMacLength);
  std::memcpy(&frame[kMacLength], session.ClientAddress, kMacLength);
  Put16(frame, kTypeOffset, EtherType::PppoeSession);
  frame[14] = kPppoeVerType;
  frame[15] = kPppoeSessionCode;
  Put16(frame, 16, SessionId(session));
  Put16(frame, 18, static_cast<UINT16>(ipLength + 2));
  Put16(frame, 20, kPppIpv4);
  *length = wrapped;
  return Action::Send;
}

// The PPP payload of a session frame of this session, or an empty span.
std::span<UINT8> SessionPayload(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN length) {
  if (length < kEthernetHeader + kSessionOverhead || frame[14] != kPppoeVerType || frame[15] != kPppoeSessionCode ||
      Get16(frame, 16) != SessionId(session) ||
      std::memcmp(&frame[kMacLength], session.ServerAddress, kMacLength) != 0) {
    return {};
  }
  const UINTN payload = Get16(frame, 18);
  if (payload < 2 || kEthernetHeader + 6 + payload > length) return {};
  return frame.subspan(kEthernetHeader + 6, payload);
}

}  // namespace

bool ClampMss(std::span<UINT8> ip) {
  const UINTN total = Ipv4Length(ip);
  if (total == 0 || ip[9] != kIpProtocolTcp || (Get16(ip, 6) & 0x1FFF) != 0) return false;  // not a first fragment
  const UINTN ipHeader = (ip[0] & 0x0F) * 4u;
  const std::span<UINT8> tcp = ip.subspan(ipHeader, total - ipHeader);
  if (tcp.size() < kTcpMinHeader || (tcp[13] & kTcpSyn) == 0) return false;
  const UINTN tcpHeader = (tcp[12] >> 4) * 4u;
  if (tcpHeader < kTcpMinHeader || tcpHeader > tcp.size()) return false;
  for (UINTN at = kTcpMinHeader; at < tcpHeader;) {
    const UINT8 kind = tcp[at];
    if (kind == kTcpOptionEnd) break;
    if (kind == kTcpOptionNop) {
      ++at;
      continue;
    }
    if (at + 1 >= tcpHeader || tcp[at + 1] < 2 || at + tcp[at + 1] > tcpHeader) break;
    if (kind == kTcpOptionMss && tcp[at + 1] == 4) {
      const UINT16 mss = Get16(tcp, at + 2);
      if (mss <= kMaxSegmentSize) return false;
      // RFC 1624: HC' = ~(~HC + ~m + m').
      UINT32 sum = static_cast<UINT16>(~Get16(tcp, 16)) + static_cast<UINT16>(~mss) + kMaxSegmentSize;
      sum = (sum & 0xFFFF) + (sum >> 16);
      sum = (sum & 0xFFFF) + (sum >> 16);
      Put16(tcp, 16, static_cast<UINT16>(~sum));
      Put16(tcp, at + 2, kMaxSegmentSize);
      return true;
    }
    at += tcp[at + 1];
  }
  return false;
}

Action Outbound(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN capacity, UINTN* length) {
  if (!session.Connected) return Action::Pass;
  if (*length < kEthernetHeader || *length > frame.size()) return Action::Drop;
  switch (Get16(frame, kTypeOffset)) {
    case EtherType::PppoeDiscovery:
    case EtherType::PppoeSession: return Action::Pass;
    case EtherType::Arp: return AnswerArp(session, frame, length);
    case EtherType::Ipv4: return WrapIpv4(session, frame, capacity, length);
    default: return Action::Drop;  // no plain frame reaches the LAN during the session
  }
}

Action Inbound(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN* length) {
  if (!session.Connected) return Action::Pass;
  if (*length < kEthernetHeader || *length > frame.size()) return Action::Drop;
  const UINT16 type = Get16(frame, kTypeOffset);
  if (type == EtherType::PppoeDiscovery) return Action::Pass;
  if (type != EtherType::PppoeSession) return Action::Drop;
  const std::span<UINT8> payload = SessionPayload(session, frame, *length);
  if (payload.empty() || Get16(payload, 0) != kPppIpv4) return Action::Pass;  // LCP, IPCP and the rest
  const UINTN ipLength = Ipv4Length(payload.subspan(2));
  if (ipLength == 0) return Action::Drop;
  std::memmove(&frame[kEthernetHeader], &payload[2], ipLength);
  ClampMss(frame.subspan(kEthernetHeader, ipLength));
  std::memcpy(&frame[0], session.ClientAddress, kMacLength);
  std::memcpy(&frame[kMacLength], session.ServerAddress, kMacLength);
  Put16(frame, kTypeOffset, EtherType::Ipv4);
  *length = kEthernetHeader + ipLength;
  return Action::Deliver;
}

}  // namespace PppoeShim
