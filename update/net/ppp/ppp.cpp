// PPP over the PPPoE session: LCP negotiation, PAP or CHAP with MD5 toward the peer, and IPCP
// for the address and the DNS servers. This side is always the one authenticated.
#include <cstring>

#include "core/support/md5.h"
#include "core/support/secret.h"
#include "runtime/bytes.h"
#include "runtime/debug.h"
#include "runtime/hardware.h"
#include "update/net/ppp/pppoe_link.h"

namespace {

namespace LcpOption {
constexpr UINT8 kMru = 1, kAccm = 2, kAuthProtocol = 3, kMagicNumber = 5, kPfc = 7, kAcfc = 8, kFcsAlternatives = 9;
}
namespace IpcpOption {
constexpr UINT8 kIpAddress = 3, kPrimaryDns = 129, kSecondaryDns = 131;
constexpr UINT8 kAddressOptionLength = 6;
}  // namespace IpcpOption
namespace PapCode {
constexpr UINT8 kRequest = 1, kAck = 2, kNak = 3;
}
namespace ChapCode {
constexpr UINT8 kChallenge = 1, kResponse = 2, kSuccess = 3, kFailure = 4;
}
constexpr UINTN kPacketHeader = 4;  // Code, Identifier, Length

// The first failure of a link is the one reported.
void Fail(PPPOE_LINK* link, UINT16 result) {
  if (link->ResultCode == Pppoe::kNone) link->ResultCode = result;
}

UINT16 Be16(Bytes bytes) { return static_cast<UINT16>(bytes[0] << 8 | bytes[1]); }
UINT32 Be32(Bytes bytes) {
  return static_cast<UINT32>(bytes[0]) << 24 | static_cast<UINT32>(bytes[1]) << 16 |
         static_cast<UINT32>(bytes[2]) << 8 | bytes[3];
}

// A control packet (LCP, IPCP, PAP or CHAP form) that fits its frame: Data is exactly its
// Length less the header; padding after it is ignored.
struct PPP_PACKET {
  UINT16 Protocol;
  UINT8 Code, Identifier;
  Bytes Packet;  // from Code to the end of the data
  Bytes Data;
};

bool ParsePacket(Bytes payload, PPP_PACKET* packet) {
  ByteReader reader(payload);
  const Bytes protocol = reader.ReadBytes(2);
  const Bytes body = reader.Rest();
  packet->Code = reader.Read<UINT8>();
  packet->Identifier = reader.Read<UINT8>();
  const Bytes length = reader.ReadBytes(2);
  if (!reader.Ok()) return false;
  packet->Protocol = Be16(protocol);
  const UINT16 packetLength = Be16(length);
  if (packetLength < kPacketHeader) return false;
  packet->Data = reader.ReadBytes(packetLength - kPacketHeader);
  packet->Packet = body.first(reader.Ok() ? packetLength : 0);
  return reader.Ok();
}

struct PPP_OPTION {
  UINT8 Type;
  Bytes Whole;  // type, length and value
  Bytes Value;
};

// Walks the options of a Configure packet; false when one does not fit (the packet is then
// dropped whole, before anything of it was acted on).
template <typename Visit>
bool ForEachOption(Bytes data, Visit visit) {
  ByteReader check(data);
  while (check.Remaining() > 0) {
    check.Skip(1);
    const UINT8 length = check.Read<UINT8>();
    if (!check.Ok() || length < 2) return false;
    check.Skip(length - 2);
  }
  if (!check.Ok()) return false;
  ByteReader reader(data);
  while (reader.Remaining() > 0) {
    const Bytes head = data.subspan(reader.Offset());
    const UINT8 type = reader.Read<UINT8>();
    const UINT8 length = reader.Read<UINT8>();
    const Bytes value = reader.ReadBytes(length - 2);
    visit(PPP_OPTION{type, head.first(length), value});
  }
  return true;
}

// The Nak or Reject list of an answer; an answer that would not fit is never sent.
class AnswerList {
 public:
  void Add(Bytes option) {
    if (option.size() > sizeof(bytes_) - size_) {
      overflow_ = true;
      return;
    }
    std::memcpy(bytes_ + size_, option.data(), option.size());
    size_ += option.size();
  }
  bool Empty() const { return size_ == 0; }
  bool Overflow() const { return overflow_; }
  Bytes List() const { return {bytes_, size_}; }

 private:
  UINT8 bytes_[Ppp::kAnswerCapacity];
  UINTN size_ = 0;
  bool overflow_ = false;
};

// A magic number that is never 0 and differs from the last one drawn, even when two draws fall
// on the same clock value.
UINT32 DrawMagic(UINT32 previous) {
  static UINT32 sequence;
  UINT32 value;
  do {
    const UINT64 seed = TimeStampCounter() ^ (static_cast<UINT64>(++sequence) * 0x9E3779B97F4A7C15ull);
    value = static_cast<UINT32>(seed ^ (seed >> 29) ^ (seed >> 47));
  } while (value == 0 || value == previous);
  return value;
}

void PutAddressOption(UINT8* options, UINTN* used, UINT8 type, const EFI_IPv4_ADDRESS& address) {
  options[(*used)++] = type;
  options[(*used)++] = IpcpOption::kAddressOptionLength;
  std::memcpy(options + *used, address.Addr, 4);
  *used += 4;
}

void StartRequest(PPP_CONTROL* control, UINT8 identifier) {
  control->LastRequestId = identifier;
  control->RequestsSent++;
  control->TicksSinceRequest = 0;
}

// --- LCP

EFI_STATUS LcpSendConfigReq(PPPOE_LINK* link) {
  DebugPrint(DebugLevel::Info, "LCP Send Config Req\n");
  UINT8 options[10];
  UINTN used = 0;
  if (link->MruRequested) {
    const UINT8 mru[4] = {LcpOption::kMru, 4, Ppp::kMru >> 8, Ppp::kMru & 0xFF};
    std::memcpy(options + used, mru, sizeof(mru));
    used += sizeof(mru);
  }
  if (link->MagicNumber != 0) {
    const UINT32 magic = link->MagicNumber;
    const UINT8 option[6] = {LcpOption::kMagicNumber,         6,
                             static_cast<UINT8>(magic >> 24), static_cast<UINT8>(magic >> 16),
                             static_cast<UINT8>(magic >> 8),  static_cast<UINT8>(magic)};
    std::memcpy(options + used, option, sizeof(option));
    used += sizeof(option);
  }
  const UINT8 identifier = ++link->Identifier;
  StartRequest(&link->Lcp, identifier);
  return PppSendPacket(link, Ppp::kLcp, Ppp::kConfigureRequest, identifier, {options, used});
}

EFI_STATUS SendAnswer(PPPOE_LINK* link, UINT16 protocol, UINT8 code, const PPP_PACKET& packet, Bytes data) {
  return PppSendPacket(link, protocol, code, packet.Identifier, data);
}

// Answers the peer's Configure-Request; true when it was acknowledged.
bool LcpConfigureReqCheck(PPPOE_LINK* link, const PPP_PACKET& packet) {
  DebugPrint(DebugLevel::Info, "LCP_Configure_Req_Check\n");
  AnswerList nak, reject;
  UINT8 auth = Ppp::kAuthNone;
  UINT16 peerMru = link->PeerMru;
  const bool wellFormed = ForEachOption(packet.Data, [&](const PPP_OPTION& option) {
    switch (option.Type) {
      case LcpOption::kMru:
        if (option.Value.size() == 2)
          peerMru = Be16(option.Value);
        else
          reject.Add(option.Whole);
        break;
      case LcpOption::kAuthProtocol: {
        const UINT16 protocol = option.Value.size() >= 2 ? Be16(option.Value) : 0;
        if (protocol == Ppp::kChap && option.Value.size() == 3 && option.Value[2] == Ppp::kChapMd5) {
          DebugPrint(DebugLevel::Info, "PPP_CHAP_PROTOCOL\n");
          auth = Ppp::kAuthChap;
        } else if (protocol == Ppp::kChap) {
          // Only MD5 can be answered; propose it instead of the algorithm asked for.
          static constexpr UINT8 kChapMd5Option[] = {LcpOption::kAuthProtocol, 5, Ppp::kChap >> 8, Ppp::kChap & 0xFF,
                                                     Ppp::kChapMd5};
          nak.Add(kChapMd5Option);
        } else if (protocol == Ppp::kPap && option.Value.size() == 2) {
          DebugPrint(DebugLevel::Info, "PPP_PAP_PROTOCOL\n");
          auth = Ppp::kAuthPap;
        } else {
          static constexpr UINT8 kPapOption[] = {LcpOption::kAuthProtocol, 4, Ppp::kPap >> 8, Ppp::kPap & 0xFF};
          nak.Add(kPapOption);
        }
        break;
      }
      case LcpOption::kMagicNumber:
        if (option.Value.size() != 4) {
          reject.Add(option.Whole);
        } else if (Be32(option.Value) == link->MagicNumber) {
          const UINT32 fresh = DrawMagic(link->MagicNumber);
          const UINT8 answer[6] = {LcpOption::kMagicNumber,         6,
                                   static_cast<UINT8>(fresh >> 24), static_cast<UINT8>(fresh >> 16),
                                   static_cast<UINT8>(fresh >> 8),  static_cast<UINT8>(fresh)};
          nak.Add(answer);
        }
        break;
      case LcpOption::kAccm:
      case LcpOption::kPfc:
      case LcpOption::kAcfc:
      case LcpOption::kFcsAlternatives: break;
      default: reject.Add(option.Whole); break;
    }
  });
  if (!wellFormed || nak.Overflow() || reject.Overflow()) return false;
  if (!nak.Empty()) {
    DebugPrint(DebugLevel::Info, "LCP Send NACK Message\n");
    SendAnswer(link, Ppp::kLcp, Ppp::kConfigureNak, packet, nak.List());
    return false;
  }
  if (!reject.Empty()) {
    SendAnswer(link, Ppp::kLcp, Ppp::kConfigureReject, packet, reject.List());
    return false;
  }
  DebugPrint(DebugLevel::Info, "LCP Send ACK Message\n");
  if (EFI_ERROR(SendAnswer(link, Ppp::kLcp, Ppp::kConfigureAck, packet, packet.Data))) return false;
  link->ChosenAuth = auth;
  link->PeerMru = peerMru;
  return true;
}

// The peer's Nak or Reject of this side's request: adjust what is asked for.
bool LcpAdjustRequest(PPPOE_LINK* link, const PPP_PACKET& packet) {
  bool magicAnswered = false, mruAnswered = false;
  const bool wellFormed = ForEachOption(packet.Data, [&](const PPP_OPTION& option) {
    if (option.Type == LcpOption::kMagicNumber) magicAnswered = true;
    if (option.Type == LcpOption::kMru) mruAnswered = true;
  });
  if (!wellFormed) return false;
  if (packet.Code == Ppp::kConfigureReject) {
    if (magicAnswered) link->MagicNumber = 0;
    if (mruAnswered) link->MruRequested = FALSE;
  } else if (magicAnswered) {
    link->MagicNumber = DrawMagic(link->MagicNumber);
  }
  return true;
}

void SendCodeReject(PPPOE_LINK* link, UINT16 protocol, const PPP_PACKET& packet) {
  PppSendPacket(link, protocol, Ppp::kCodeReject, ++link->Identifier, packet.Packet);
}

void IpcpBegin(PPPOE_LINK* link);
void PapSendAuthentication(PPPOE_LINK* link);

void LcpOpened(PPPOE_LINK* link) {
  link->Lcp.State = Ppp::kOpened;
  if (link->LcpOpened) return;
  DebugPrint(DebugLevel::Info, "Set LCPCurrentState to OPEND\n");
  link->LcpOpened = TRUE;
  link->PhaseTicks = 0;
  link->AuthRequestsSent = 0;
  link->AuthTicksSinceRequest = 0;
  switch (link->ChosenAuth) {
    case Ppp::kAuthPap: PapSendAuthentication(link); break;
    case Ppp::kAuthChap: break;  // the peer starts with a Challenge
    default:
      link->AuthDone = TRUE;
      IpcpBegin(link);
      break;
  }
}

void LcpInterpret(PPPOE_LINK* link, const PPP_PACKET& packet) {
  PPP_CONTROL& lcp = link->Lcp;
  DebugPrint(DebugLevel::Info, "LCPCurrentState = %x\n", lcp.State);
  const UINT8 state = lcp.State;
  const bool negotiating = state >= Ppp::kReqSent;
  if (state < Ppp::kClosing) return;
  const bool answersOurs = packet.Identifier == lcp.LastRequestId;
  switch (packet.Code) {
    case Ppp::kConfigureRequest: {
      if (!negotiating) return;
      if (state == Ppp::kOpened) LcpSendConfigReq(link);  // the peer starts again: so does this side
      const bool acked = LcpConfigureReqCheck(link, packet);
      if (state == Ppp::kReqSent && acked)
        lcp.State = Ppp::kAckSent;
      else if (state == Ppp::kAckRcvd && acked)
        LcpOpened(link);
      else if (state == Ppp::kAckSent && !acked)
        lcp.State = Ppp::kReqSent;
      else if (state == Ppp::kOpened)
        lcp.State = acked ? Ppp::kAckSent : Ppp::kReqSent;
      break;
    }
    case Ppp::kConfigureAck:
      // An Ack of anything but the latest request, or once open, is stale.
      if (!negotiating || !answersOurs || state == Ppp::kOpened) return;
      if (state == Ppp::kReqSent)
        lcp.State = Ppp::kAckRcvd;
      else if (state == Ppp::kAckSent)
        LcpOpened(link);
      else if (!EFI_ERROR(LcpSendConfigReq(link)))
        lcp.State = Ppp::kReqSent;
      break;
    case Ppp::kConfigureNak:
    case Ppp::kConfigureReject:
      if (!negotiating || !answersOurs || state == Ppp::kOpened) return;
      if (!LcpAdjustRequest(link, packet)) return;
      if (!EFI_ERROR(LcpSendConfigReq(link)) && state == Ppp::kAckRcvd) lcp.State = Ppp::kReqSent;
      break;
    case Ppp::kTerminateRequest:
      SendAnswer(link, Ppp::kLcp, Ppp::kTerminateAck, packet, packet.Data);
      if (state == Ppp::kAckRcvd || state == Ppp::kAckSent)
        lcp.State = Ppp::kReqSent;
      else if (state == Ppp::kOpened)
        lcp.State = Ppp::kStopping;
      else if (state == Ppp::kStopping)
        lcp.State = Ppp::kStarting;
      break;
    case Ppp::kTerminateAck:
      if (state == Ppp::kAckRcvd)
        lcp.State = Ppp::kReqSent;
      else if (state == Ppp::kClosing)
        lcp.State = Ppp::kClosed;
      else if (state == Ppp::kStopping)
        lcp.State = Ppp::kStopped;
      break;
    case Ppp::kCodeReject:
      if (state == Ppp::kOpened) {
        PppSendPacket(link, Ppp::kLcp, Ppp::kTerminateRequest, ++link->Identifier, {});
        lcp.State = Ppp::kStopping;
      } else {
        lcp.State = state == Ppp::kClosing ? Ppp::kClosed : Ppp::kStopped;
      }
      break;
    case Ppp::kEchoRequest:
      if (negotiating && packet.Data.size() >= 4) {
        UINT8 reply[Ppp::kAnswerCapacity];
        const UINTN size = packet.Data.size() < sizeof(reply) ? packet.Data.size() : sizeof(reply);
        std::memcpy(reply, packet.Data.data(), size);
        const UINT32 magic = link->MagicNumber;
        const UINT8 own[4] = {static_cast<UINT8>(magic >> 24), static_cast<UINT8>(magic >> 16),
                              static_cast<UINT8>(magic >> 8), static_cast<UINT8>(magic)};
        std::memcpy(reply, own, 4);
        DebugPrint(DebugLevel::Info, "LCP Send Echo Reply\n");
        SendAnswer(link, Ppp::kLcp, Ppp::kEchoReply, packet, {reply, size});
      }
      break;
    case Ppp::kEchoReply:
    case Ppp::kDiscardRequest:
    case Ppp::kProtocolReject: break;
    default: SendCodeReject(link, Ppp::kLcp, packet); break;
  }
}

// --- PAP and CHAP

void AuthInterpretPap(PPPOE_LINK* link, const PPP_PACKET& packet) {
  DebugPrint(DebugLevel::Info, "PPP_PAP_Interpret\n");
  if (!link->LcpOpened || link->ChosenAuth != Ppp::kAuthPap || link->AuthDone) return;
  if (packet.Identifier != link->AuthRequestId) return;  // an answer to an older request
  if (packet.Code == PapCode::kAck) {
    DebugPrint(DebugLevel::Info, "Authentication Success\n");
    link->AuthDone = TRUE;
    IpcpBegin(link);
  } else if (packet.Code == PapCode::kNak) {
    link->PapState = 3;
    Fail(link, Pppoe::kPapFailed);
  }
}

void ChapSendResponse(PPPOE_LINK* link, const PPP_PACKET& packet) {
  ByteReader reader(packet.Data);
  const UINT8 valueSize = reader.Read<UINT8>();
  const Bytes value = reader.ReadBytes(valueSize);
  if (!reader.Ok() || valueSize == 0) return;
  DebugPrint(DebugLevel::Info, "CHAP secret length %d, challenge %d, digest input %d\n", link->LoginPasswordLength,
             valueSize, 1 + link->LoginPasswordLength + valueSize);
  UINT8 response[1 + kMd5DigestSize + Ppp::kMaxLoginLength];
  {
    Md5 md5;
    md5.Update({&packet.Identifier, 1});
    md5.Update({reinterpret_cast<const UINT8*>(link->Login_Password), link->LoginPasswordLength});
    md5.Update(value);
    UINT8 digest[kMd5DigestSize];
    md5.Final(digest);
    response[0] = kMd5DigestSize;
    std::memcpy(response + 1, digest, kMd5DigestSize);
    MemWipe(digest, sizeof(digest));
  }
  std::memcpy(response + 1 + kMd5DigestSize, link->Login_Name, link->LoginNameLength);
  PppSendPacket(link, Ppp::kChap, ChapCode::kResponse, packet.Identifier,
                {response, 1 + kMd5DigestSize + link->LoginNameLength});
  MemWipe(response, sizeof(response));
}

void AuthInterpretChap(PPPOE_LINK* link, const PPP_PACKET& packet) {
  DebugPrint(DebugLevel::Info, "PPP_CHAP_Interpret\n");
  if (!link->LcpOpened || link->ChosenAuth != Ppp::kAuthChap || link->AuthDone) return;
  switch (packet.Code) {
    case ChapCode::kChallenge: ChapSendResponse(link, packet); break;
    case ChapCode::kSuccess:
      link->AuthDone = TRUE;
      IpcpBegin(link);
      break;
    case ChapCode::kFailure:
      link->ChapState = 4;
      Fail(link, Pppoe::kChapFailed);
      break;
    default: break;
  }
}

// --- IPCP

EFI_STATUS IpcpSendConfigReq(PPPOE_LINK* link) {
  DebugPrint(DebugLevel::Info, "NCP_IP_Send_Config_Req\n");
  UINT8 options[3 * IpcpOption::kAddressOptionLength];
  UINTN used = 0;
  PutAddressOption(options, &used, IpcpOption::kIpAddress, link->LocalAddress);
  if (link->RequestPrimaryDns) PutAddressOption(options, &used, IpcpOption::kPrimaryDns, link->PrimaryDns);
  if (link->RequestSecondaryDns) PutAddressOption(options, &used, IpcpOption::kSecondaryDns, link->SecondaryDns);
  const UINT8 identifier = ++link->Identifier;
  StartRequest(&link->Ipcp, identifier);
  return PppSendPacket(link, Ppp::kIpcp, Ppp::kConfigureRequest, identifier, {options, used});
}

void IpcpBegin(PPPOE_LINK* link) {
  if (link->Ipcp.State != Ppp::kInitial) return;
  DebugPrint(DebugLevel::Info, "IPCP CurrentState set to REQ_SENT\n");
  link->PhaseTicks = 0;
  link->Ipcp.State = Ppp::kReqSent;
  IpcpSendConfigReq(link);
}

void IpcpOpened(PPPOE_LINK* link) {
  link->Ipcp.State = Ppp::kOpened;
  if (link->IpcpOpened) return;
  DebugPrint(DebugLevel::Info, "IPCP Current State = OPENED\n");
  link->AssignedAddress = link->LocalAddress;
  link->AssignedDns = link->PrimaryDns;
  link->IpcpOpened = TRUE;
}

bool IsZero(Bytes address) { return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0; }

bool IpcpConfigureReqCheck(PPPOE_LINK* link, const PPP_PACKET& packet) {
  DebugPrint(DebugLevel::Info, "NCP_Configure_Req_Check\n");
  AnswerList reject;
  EFI_IPv4_ADDRESS peer = link->PeerAddress;
  const bool wellFormed = ForEachOption(packet.Data, [&](const PPP_OPTION& option) {
    const bool address = option.Value.size() == 4;
    switch (option.Type) {
      case IpcpOption::kIpAddress:
        if (address)
          std::memcpy(peer.Addr, option.Value.data(), 4);  // the peer's own address
        else
          reject.Add(option.Whole);
        break;
      case IpcpOption::kPrimaryDns:
      case IpcpOption::kSecondaryDns:
        if (!address || IsZero(option.Value)) reject.Add(option.Whole);
        break;
      default: reject.Add(option.Whole); break;
    }
  });
  if (!wellFormed || reject.Overflow()) return false;
  if (!reject.Empty()) {
    SendAnswer(link, Ppp::kIpcp, Ppp::kConfigureReject, packet, reject.List());
    return false;
  }
  if (EFI_ERROR(SendAnswer(link, Ppp::kIpcp, Ppp::kConfigureAck, packet, packet.Data))) return false;
  link->PeerAddress = peer;
  return true;
}

// The peer's Nak (values to use) or Reject (options to drop) of this side's request; false
// when the packet is malformed or the address itself was refused.
bool IpcpAdjustRequest(PPPOE_LINK* link, const PPP_PACKET& packet, bool* addressRejected) {
  EFI_IPv4_ADDRESS local = link->LocalAddress, primary = link->PrimaryDns, secondary = link->SecondaryDns;
  BOOLEAN askPrimary = link->RequestPrimaryDns, askSecondary = link->RequestSecondaryDns;
  bool ipRejected = false;
  const bool reject = packet.Code == Ppp::kConfigureReject;
  const bool wellFormed = ForEachOption(packet.Data, [&](const PPP_OPTION& option) {
    EFI_IPv4_ADDRESS* target = nullptr;
    BOOLEAN* ask = nullptr;
    switch (option.Type) {
      case IpcpOption::kIpAddress: target = &local; break;
      case IpcpOption::kPrimaryDns: target = &primary, ask = &askPrimary; break;
      case IpcpOption::kSecondaryDns: target = &secondary, ask = &askSecondary; break;
      default: return;
    }
    if (reject) {
      if (ask)
        *ask = FALSE;
      else
        ipRejected = true;
    } else if (option.Value.size() == 4) {
      std::memcpy(target->Addr, option.Value.data(), 4);
    }
  });
  if (!wellFormed) return false;
  link->LocalAddress = local;
  link->PrimaryDns = primary;
  link->SecondaryDns = secondary;
  link->RequestPrimaryDns = askPrimary;
  link->RequestSecondaryDns = askSecondary;
  *addressRejected = ipRejected;
  return true;
}

void IpcpInterpret(PPPOE_LINK* link, const PPP_PACKET& packet) {
  DebugPrint(DebugLevel::Info, "PPP NCP IP Interpret\n");
  PPP_CONTROL& ipcp = link->Ipcp;
  const UINT8 state = ipcp.State;
  if (state < Ppp::kStopping || link->Lcp.State != Ppp::kOpened) return;
  const bool answersOurs = packet.Identifier == ipcp.LastRequestId;
  switch (packet.Code) {
    case Ppp::kConfigureRequest: {
      if (state == Ppp::kStopping) return;
      const bool acked = IpcpConfigureReqCheck(link, packet);
      // Once open the address is kept: a resent request is answered again and nothing else.
      if (state == Ppp::kReqSent && acked)
        ipcp.State = Ppp::kAckSent;
      else if (state == Ppp::kAckRcvd && acked)
        IpcpOpened(link);
      else if (state == Ppp::kAckSent && !acked)
        ipcp.State = Ppp::kReqSent;
      break;
    }
    case Ppp::kConfigureAck:
      if (!answersOurs || state == Ppp::kOpened || state == Ppp::kStopping) return;
      if (state == Ppp::kReqSent)
        ipcp.State = Ppp::kAckRcvd;
      else if (state == Ppp::kAckSent)
        IpcpOpened(link);
      else if (!EFI_ERROR(IpcpSendConfigReq(link)))
        ipcp.State = Ppp::kReqSent;
      break;
    case Ppp::kConfigureNak:
    case Ppp::kConfigureReject: {
      if (!answersOurs || state == Ppp::kOpened || state == Ppp::kStopping) return;
      bool addressRejected = false;
      if (!IpcpAdjustRequest(link, packet, &addressRejected)) return;
      if (addressRejected) {
        DebugPrint(DebugLevel::Info, "[NCP_IP_Configure_Reject_Check] NCP_IP_ADDRESS\n");
        ipcp.State = Ppp::kStopped;
        link->Lcp.State = Ppp::kStopped;
        Fail(link, Pppoe::kIpcpFailed);
        return;
      }
      if (!EFI_ERROR(IpcpSendConfigReq(link)) && state == Ppp::kAckRcvd) ipcp.State = Ppp::kReqSent;
      break;
    }
    case Ppp::kTerminateRequest:
      SendAnswer(link, Ppp::kIpcp, Ppp::kTerminateAck, packet, packet.Data);
      if (state == Ppp::kAckRcvd || state == Ppp::kAckSent)
        ipcp.State = Ppp::kReqSent;
      else if (state == Ppp::kOpened)
        ipcp.State = Ppp::kStopping;
      else if (state == Ppp::kStopping)
        ipcp.State = Ppp::kStarting;
      break;
    case Ppp::kTerminateAck:
      if (state == Ppp::kAckRcvd)
        ipcp.State = Ppp::kReqSent;
      else if (state == Ppp::kStopping)
        ipcp.State = Ppp::kStopped;
      break;
    case Ppp::kCodeReject: break;
    default: SendCodeReject(link, Ppp::kIpcp, packet); break;
  }
}

// An unanswered Configure-Request goes out again every restart period; a control whose
// requests run out fails its phase.
void Restart(PPPOE_LINK* link, PPP_CONTROL* control, EFI_STATUS (*send)(PPPOE_LINK*), UINT16 failure) {
  const UINT8 state = control->State;
  if (state != Ppp::kReqSent && state != Ppp::kAckRcvd && state != Ppp::kAckSent) return;
  if (++control->TicksSinceRequest < Ppp::kRestartTicks) return;
  if (control->RequestsSent >= Ppp::kMaxRequests) {
    Fail(link, failure);
    return;
  }
  if (!EFI_ERROR(send(link)) && state == Ppp::kAckRcvd) control->State = Ppp::kReqSent;
}

bool Finished(UINT8 state) { return state == Ppp::kStarting || state == Ppp::kClosed || state == Ppp::kStopped; }

void PapSendAuthentication(PPPOE_LINK* link) {
  DebugPrint(DebugLevel::Info, "PAP Send Authentication\n");
  UINT8 request[2 + 2 * Ppp::kMaxLoginLength];
  UINTN used = 0;
  request[used++] = link->LoginNameLength;
  std::memcpy(request + used, link->Login_Name, link->LoginNameLength);
  used += link->LoginNameLength;
  request[used++] = link->LoginPasswordLength;
  std::memcpy(request + used, link->Login_Password, link->LoginPasswordLength);
  used += link->LoginPasswordLength;
  link->PapState = 1;
  link->AuthRequestsSent++;
  link->AuthTicksSinceRequest = 0;
  link->AuthRequestId = ++link->Identifier;
  PppSendPacket(link, Ppp::kPap, PapCode::kRequest, link->AuthRequestId, {request, used});
  MemWipe(request, sizeof(request));
}

}  // namespace

EFI_STATUS PppStartLink(PPPOE_LINK* Link) {
  if (Link->PPPOEState != Pppoe::kSession) return EFI_NOT_READY;
  DebugPrint(DebugLevel::Info, "!!PPP LCP Configure Request!!\n");
  Link->MagicNumber = DrawMagic(Link->MagicNumber);
  Link->PhaseTicks = 0;
  Link->Lcp.State = Ppp::kReqSent;
  return LcpSendConfigReq(Link);
}

void PppDemultiplex(PPPOE_LINK* Link, Bytes Payload) {
  PPP_PACKET packet;
  if (!Payload.empty() && Payload[0] == 0x21) return;  // a compressed IPv4 protocol field: the IP stack's
  if (!ParsePacket(Payload, &packet)) return;
  switch (packet.Protocol) {
    case Ppp::kIpv4: break;
    case Ppp::kLcp: LcpInterpret(Link, packet); break;
    case Ppp::kPap: AuthInterpretPap(Link, packet); break;
    case Ppp::kChap: AuthInterpretChap(Link, packet); break;
    case Ppp::kIpcp: IpcpInterpret(Link, packet); break;
    default:
      if (Link->Lcp.State == Ppp::kOpened) {
        // The rejected protocol and the packet as it came, within the answer bound.
        UINT8 data[Ppp::kAnswerCapacity];
        const UINTN size = Payload.size() < sizeof(data) ? Payload.size() : sizeof(data);
        std::memcpy(data, Payload.data(), size);
        PppSendPacket(Link, Ppp::kLcp, Ppp::kProtocolReject, ++Link->Identifier, {data, size});
      }
      break;
  }
}

void PppTick(PPPOE_LINK* Link) {
  if (Finished(Link->Lcp.State)) Fail(Link, Pppoe::kLcpFailed);
  if (Finished(Link->Ipcp.State)) Fail(Link, Pppoe::kIpcpFailed);
  if (Link->IpcpOpened || Link->Lcp.State == Ppp::kInitial) return;

  const UINT16 phaseFailure = !Link->LcpOpened                                       ? Pppoe::kLcpFailed
                              : !Link->AuthDone && Link->ChosenAuth == Ppp::kAuthPap ? Pppoe::kPapFailed
                              : !Link->AuthDone                                      ? Pppoe::kChapFailed
                                                                                     : Pppoe::kIpcpFailed;
  if (++Link->PhaseTicks > Ppp::kPhaseTicks && Link->ResultCode == Pppoe::kNone) Link->ResultCode = phaseFailure;

  if (!Link->LcpOpened) {
    Restart(Link, &Link->Lcp, LcpSendConfigReq, Pppoe::kLcpFailed);
  } else if (!Link->AuthDone && Link->ChosenAuth == Ppp::kAuthPap && Link->PapState == 1) {
    if (++Link->AuthTicksSinceRequest < Ppp::kRestartTicks) return;
    if (Link->AuthRequestsSent >= Ppp::kMaxRequests) {
      Fail(Link, Pppoe::kPapFailed);
      return;
    }
    PapSendAuthentication(Link);
  } else if (Link->AuthDone) {
    Restart(Link, &Link->Ipcp, IpcpSendConfigReq, Pppoe::kIpcpFailed);
  }
}
