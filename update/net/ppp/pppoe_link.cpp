#include "update/net/ppp/pppoe_link.h"

#include <cstring>

#include "core/support/secret.h"
#include "runtime/bytes.h"
#include "runtime/debug.h"

namespace {

constexpr UINT8 kBroadcast[Pppoe::kMacSize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr UINT32 kMaxDiscoveryResends = 5;
constexpr UINTN kHostUniqSize = 4;

UINT16 Be16(Bytes bytes) { return static_cast<UINT16>(bytes[0] << 8 | bytes[1]); }

// A frame being built: bytes appended in network order into a fixed buffer; a write that does
// not fit fails the builder for good.
class FrameWriter {
 public:
  void Put8(UINT8 value) { Put({&value, 1}); }
  void Put16(UINT16 value) {
    const UINT8 bytes[2] = {static_cast<UINT8>(value >> 8), static_cast<UINT8>(value)};
    Put(bytes);
  }
  void Put(Bytes bytes) {
    if (!ok_ || bytes.size() > sizeof(frame_) - size_) {
      ok_ = false;
      return;
    }
    if (!bytes.empty()) std::memcpy(frame_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void Patch16(UINTN offset, UINT16 value) {
    frame_[offset] = static_cast<UINT8>(value >> 8);
    frame_[offset + 1] = static_cast<UINT8>(value);
  }
  bool Ok() const { return ok_; }
  UINTN Size() const { return size_; }
  Bytes Frame() const { return {frame_, size_}; }
  ~FrameWriter() { MemWipe(frame_, size_); }  // a frame may carry the password

 private:
  UINT8 frame_[Pppoe::kMaxFrame];
  UINTN size_ = 0;
  bool ok_ = true;
};

// The fixed header of a received frame, read but not yet trusted.
struct PPPOE_HEADER {
  Bytes Destination, Source;
  UINT16 EtherType;
  UINT8 VerType, Code;
  UINT16 SessionId;
  Bytes Payload;  // exactly LENGTH bytes
};

bool PppoeCheckHeader(Bytes frame, PPPOE_HEADER* header) {
  ByteReader reader(frame);
  header->Destination = reader.ReadBytes(Pppoe::kMacSize);
  header->Source = reader.ReadBytes(Pppoe::kMacSize);
  const Bytes etherType = reader.ReadBytes(2);
  header->VerType = reader.Read<UINT8>();
  header->Code = reader.Read<UINT8>();
  const Bytes sessionId = reader.ReadBytes(2);
  const Bytes length = reader.ReadBytes(2);
  if (!reader.Ok()) return false;
  header->EtherType = Be16(etherType);
  header->SessionId = Be16(sessionId);
  if (header->VerType != Pppoe::kVerType) {
    DebugPrint(DebugLevel::Info, "Wrong Type: 0x%x\n", header->VerType);
    return false;
  }
  header->Payload = reader.ReadBytes(Be16(length));
  if (!reader.Ok()) {
    DebugPrint(DebugLevel::Info, "Wrong Length: %d\n", Be16(length));
    return false;
  }
  return true;
}

// The tags of a discovery frame that this side looks at; the first of a kind counts for the
// service name, the last for the others.
struct PPPOE_TAGS {
  bool HaveServiceName, ServiceMatches, HaveHostUniq, HaveAcName, HaveAcCookie;
  UINT32 HostUniq;
  Bytes ServiceName, AcName, AcCookie;
  const char* Error;
};

bool PppoeWalkTags(const PPPOE_LINK* link, Bytes payload, PPPOE_TAGS* tags) {
  *tags = {};
  ByteReader reader(payload);
  while (reader.Remaining() > 0) {
    const Bytes typeBytes = reader.ReadBytes(2);
    const Bytes lengthBytes = reader.ReadBytes(2);
    if (!reader.Ok()) break;
    const UINT16 type = Be16(typeBytes);
    const Bytes value = reader.ReadBytes(Be16(lengthBytes));
    if (!reader.Ok()) break;
    if (type == Pppoe::kEndOfList) {
      if (!value.empty()) break;
      return true;
    }
    switch (type) {
      case Pppoe::kServiceName:
        if (!tags->HaveServiceName || !tags->ServiceMatches) {
          tags->ServiceMatches = value.size() == link->ServiceNameLength &&
                                 std::memcmp(value.data(), link->ServiceName, value.size()) == 0;
        }
        tags->HaveServiceName = true;
        tags->ServiceName = value;
        break;
      case Pppoe::kAcName:
        tags->HaveAcName = true;
        tags->AcName = value;
        break;
      case Pppoe::kAcCookie:
        tags->HaveAcCookie = true;
        tags->AcCookie = value;
        break;
      case Pppoe::kHostUniq:
        if (value.size() != kHostUniqSize) {
          DebugPrint(DebugLevel::Info, "Host-Uniq tag has wrong length: %d\n", static_cast<UINT32>(value.size()));
          return false;
        }
        tags->HaveHostUniq = true;
        std::memcpy(&tags->HostUniq, value.data(), kHostUniqSize);
        break;
      case Pppoe::kServiceNameError: tags->Error = "Service-Name-Error"; break;
      case Pppoe::kAcSystemError: tags->Error = "AC-System-Error"; break;
      case Pppoe::kGenericError: tags->Error = "Generic-Error"; break;
      default: break;
    }
  }
  if (reader.Ok() && reader.Remaining() == 0) return true;
  DebugPrint(DebugLevel::Info, "Tags is Invalid\n");
  return false;
}

void LogFrame(const char* direction, Bytes frame) {
  PPPOE_HEADER header{};
  if (frame.size() < Pppoe::kHeaderSize) return;
  ByteReader reader(frame);
  reader.Skip(2 * Pppoe::kMacSize);
  const Bytes etherType = reader.ReadBytes(2);
  header.VerType = reader.Read<UINT8>();
  header.Code = reader.Read<UINT8>();
  const Bytes sessionId = reader.ReadBytes(2);
  const Bytes length = reader.ReadBytes(2);
  DebugPrint(DebugLevel::Info, "%a: Protocol Type=%x, VersionType=%x, code=%02x, Session ID=%04x, Length=%04x\n",
             direction, Be16(etherType), header.VerType, header.Code, Be16(sessionId), Be16(length));
  // Authentication packets carry the name and the password or its digest: their bytes stay out
  // of the log. Of any other frame only the bytes present are shown.
  const Bytes rest = reader.Rest();
  if (Be16(etherType) == Pppoe::kEtherSession && rest.size() >= 2) {
    const UINT16 protocol = Be16(rest);
    if (protocol == Ppp::kPap || protocol == Ppp::kChap) return;
  }
  char line[3 * 30 + 1];
  UINTN used = 0;
  for (UINTN i = 0; i < rest.size() && i < 30; i++)
    used += DebugFormat(line + used, sizeof(line) - used, " %02x", rest[i]);
  line[used] = 0;
  DebugPrint(DebugLevel::Info, "data(first 30 bytes)=%a\n", line);
}

void SendFrame(PPPOE_LINK* link, const FrameWriter& frame) {
  if (!frame.Ok()) return;
  LogFrame("PPPOE_Send_Frame", frame.Frame());
  const EFI_STATUS status = link->Transmit(link->TransmitContext, frame.Frame());
  if (EFI_ERROR(status)) DebugPrint(DebugLevel::Error, "Mnp Transmit Fail\n");
}

void PutHeader(FrameWriter& frame, const UINT8* destination, const UINT8* source, UINT16 etherType, UINT8 code,
               UINT16 sessionId) {
  frame.Put({destination, Pppoe::kMacSize});
  frame.Put({source, Pppoe::kMacSize});
  frame.Put16(etherType);
  frame.Put8(Pppoe::kVerType);
  frame.Put8(code);
  frame.Put16(sessionId);
  frame.Put16(0);  // LENGTH, patched when the payload is complete
}

void PppoeAddTag(FrameWriter& frame, UINT16 type, Bytes value) {
  if (frame.Size() - Pppoe::kHeaderSize + 4 + value.size() > Pppoe::kMaxTagBytes) return;
  frame.Put16(type);
  frame.Put16(static_cast<UINT16>(value.size()));
  frame.Put(value);
}

void FinishFrame(FrameWriter& frame) { frame.Patch16(18, static_cast<UINT16>(frame.Size() - Pppoe::kHeaderSize)); }

void SendDiscovery(PPPOE_LINK* link, UINT8 code) {
  DebugPrint(DebugLevel::Info, code == Pppoe::kPadi ? "PPPOE PADI\n" : "PPPOE PADR\n");
  link->PPPOEHostUniq++;
  FrameWriter frame;
  PutHeader(frame, code == Pppoe::kPadi ? kBroadcast : link->ServerMac, link->ClientMac, Pppoe::kEtherDiscovery, code,
            0);
  const Bytes serviceName{reinterpret_cast<const UINT8*>(link->ServiceName), link->ServiceNameLength};
  if (code == Pppoe::kPadi || link->ServiceNameLength != 0) PppoeAddTag(frame, Pppoe::kServiceName, serviceName);
  UINT8 hostUniq[kHostUniqSize];
  std::memcpy(hostUniq, &link->PPPOEHostUniq, kHostUniqSize);  // little-endian, as the peer echoes it back
  PppoeAddTag(frame, Pppoe::kHostUniq, hostUniq);
  if (code == Pppoe::kPadr && link->ACCookieLength != 0) {
    PppoeAddTag(frame, Pppoe::kAcCookie, {link->ACCookie, link->ACCookieLength});
  }
  FinishFrame(frame);
  SendFrame(link, frame);
}

void SendPadt(PPPOE_LINK* link) {
  DebugPrint(DebugLevel::Info, "PPPOE PADT\n");
  FrameWriter frame;
  PutHeader(frame, link->ServerMac, link->ClientMac, Pppoe::kEtherDiscovery, Pppoe::kPadt, link->SessionId);
  SendFrame(link, frame);
}

void Fail(PPPOE_LINK* link, UINT16 result) {
  if (link->ResultCode == Pppoe::kNone) link->ResultCode = result;
}

// Records an AC-Name or AC-Cookie from the first accepted PADO, or checks a later one against it.
bool MatchOrRecord(Bytes value, UINT8* record, UINT8* recordLength, UINTN capacity) {
  if (*recordLength != 0) return value.size() == *recordLength && std::memcmp(value.data(), record, value.size()) == 0;
  if (value.size() > capacity) return false;
  if (!value.empty()) std::memcpy(record, value.data(), value.size());
  *recordLength = static_cast<UINT8>(value.size());
  return true;
}

void ReceivePado(PPPOE_LINK* link, const PPPOE_HEADER& header, const PPPOE_TAGS& tags) {
  DebugPrint(DebugLevel::Info, "PPPOE Receive PADO\n");
  if (!tags.HaveHostUniq) return (void)DebugPrint(DebugLevel::Info, "HaveHostUniq = 0\n");
  if (!tags.HaveAcName) return (void)DebugPrint(DebugLevel::Info, "ACName == NULL\n");
  if (tags.Error) return (void)DebugPrint(DebugLevel::Info, "ERROR Type\n");
  if (tags.HostUniq != link->PPPOEHostUniq) {
    return (void)DebugPrint(DebugLevel::Info, "HostUniq = %x PPPOEService->PPPOEHostUniq = %x\n", tags.HostUniq,
                            link->PPPOEHostUniq);
  }
  if (!tags.ServiceMatches) return (void)DebugPrint(DebugLevel::Info, "CheckPassFlag = %x\n", 0);
  // Both checks first, then both records, so that a refused PADO leaves no half record.
  const UINT8 nameLength = link->ACNameLength, cookieLength = link->ACCookieLength;
  if (!MatchOrRecord(tags.AcName, link->ACName, &link->ACNameLength, sizeof(link->ACName))) {
    return (void)DebugPrint(DebugLevel::Info, "AC Name different with earlier record\n");
  }
  if (tags.HaveAcCookie &&
      !MatchOrRecord(tags.AcCookie, link->ACCookie, &link->ACCookieLength, sizeof(link->ACCookie))) {
    link->ACNameLength = nameLength;
    link->ACCookieLength = cookieLength;
    return (void)DebugPrint(DebugLevel::Info, "AC Cookie different with earlier record\n");
  }
  std::memcpy(link->ServerMac, header.Source.data(), Pppoe::kMacSize);
  link->PPPOEState = Pppoe::kPadrSent;
  link->RetryCount = 0;
  SendDiscovery(link, Pppoe::kPadr);
}

void ReceivePads(PPPOE_LINK* link, const PPPOE_HEADER& header, const PPPOE_TAGS& tags) {
  DebugPrint(DebugLevel::Info, "PPPOE Receive PADS\n");
  if (!tags.HaveHostUniq || !tags.HaveServiceName) return;
  if (tags.HostUniq != link->PPPOEHostUniq) {
    return (void)DebugPrint(DebugLevel::Info, "wrong Host-Uniq: 0x%x\n", tags.HostUniq);
  }
  if (tags.Error) return (void)DebugPrint(DebugLevel::Info, "ErrorType: %a\n", tags.Error);
  if (std::memcmp(header.Source.data(), link->ServerMac, Pppoe::kMacSize) != 0) return;
  if (header.SessionId == 0) return;
  if (link->ServiceNameLength != 0 &&
      (tags.ServiceName.size() != link->ServiceNameLength ||
       std::memcmp(tags.ServiceName.data(), link->ServiceName, link->ServiceNameLength) != 0)) {
    link->SessionId = header.SessionId;
    link->PPPOEState = Pppoe::kSession;  // so that the terminate below sends its PADT
    Fail(link, Pppoe::kDiscoveryFailed);
    PPPOETerminate(link);
    return;
  }
  link->SessionId = header.SessionId;
  link->PPPOEState = Pppoe::kSession;
  link->Lcp.State = Ppp::kReqSent;
}

void ReceiveDiscovery(PPPOE_LINK* link, const PPPOE_HEADER& header) {
  DebugPrint(DebugLevel::Info, "Receive Discovery Session\n");
  PPPOE_TAGS tags;
  const bool broadcast = std::memcmp(header.Destination.data(), kBroadcast, Pppoe::kMacSize) == 0;
  switch (header.Code) {
    case Pppoe::kPado:
      if (!PppoeWalkTags(link, header.Payload, &tags)) return;
      if (header.SessionId != 0) return (void)DebugPrint(DebugLevel::Info, "PADO with nonzero session id\n");
      if (broadcast) return (void)DebugPrint(DebugLevel::Info, "PADO Destion is broadcast address\n");
      if (link->PPPOEState != Pppoe::kPadiSent)
        return (void)DebugPrint(DebugLevel::Info, "State Error: %d\n", link->PPPOEState);
      ReceivePado(link, header, tags);
      break;
    case Pppoe::kPads:
      if (!PppoeWalkTags(link, header.Payload, &tags)) return;
      if (broadcast) return (void)DebugPrint(DebugLevel::Info, "PADS Destion is broadcast address\n");
      if (link->PPPOEState != Pppoe::kPadrSent)
        return (void)DebugPrint(DebugLevel::Info, "State Error: %d\n", link->PPPOEState);
      ReceivePads(link, header, tags);
      break;
    case Pppoe::kPadt:
      if (broadcast) return (void)DebugPrint(DebugLevel::Info, "PADT Destion is broadcast address\n");
      if (header.SessionId == 0) return (void)DebugPrint(DebugLevel::Info, "PADT with 0 session id\n");
      if (link->PPPOEState != Pppoe::kSession)
        return (void)DebugPrint(DebugLevel::Info, "State Error: %d\n", link->PPPOEState);
      DebugPrint(DebugLevel::Info, "PPPOEReceivePADT\n");
      if (header.SessionId == link->SessionId &&
          std::memcmp(header.Source.data(), link->ServerMac, Pppoe::kMacSize) == 0) {
        link->PPPOEState = Pppoe::kTerminated;
        Fail(link, Pppoe::kDiscoveryFailed);
      }
      break;
    default: DebugPrint(DebugLevel::Info, "PPPOE Debug Message: unkown packet code 0x%x\n", header.Code); break;
  }
}

void ReceiveSession(PPPOE_LINK* link, const PPPOE_HEADER& header) {
  if (header.Code != Pppoe::kSessionData)
    return (void)DebugPrint(DebugLevel::Info, "Session stage packet with non-0 code\n");
  if (link->PPPOEState != Pppoe::kSession) return;
  if (header.SessionId != link->SessionId) return (void)DebugPrint(DebugLevel::Info, "Session id is no match\n");
  if (std::memcmp(header.Source.data(), link->ServerMac, Pppoe::kMacSize) != 0) {
    return (void)DebugPrint(DebugLevel::Info, "Packet not from expected server\n");
  }
  if (std::memcmp(header.Destination.data(), link->ClientMac, Pppoe::kMacSize) != 0) {
    return (void)DebugPrint(DebugLevel::Info, "Packet is not directly for us\n");
  }
  link->SessionFrameCount++;
  PppDemultiplex(link, header.Payload);
}

}  // namespace

EFI_STATUS PppoeLinkInit(PPPOE_LINK* Link, const UINT8 (&ClientMac)[Pppoe::kMacSize], const CHAR8* Name,
                         const CHAR8* Password, PPPOE_TRANSMIT Transmit, void* TransmitContext) {
  const UINTN nameLength = std::strlen(Name), passwordLength = std::strlen(Password);
  if (nameLength > Ppp::kMaxLoginLength || passwordLength > Ppp::kMaxLoginLength) return EFI_INVALID_PARAMETER;
  MemWipe(Link, sizeof(*Link));
  Link->Transmit = Transmit;
  Link->TransmitContext = TransmitContext;
  std::memcpy(Link->ClientMac, ClientMac, Pppoe::kMacSize);
  std::memcpy(Link->Login_Name, Name, nameLength);
  std::memcpy(Link->Login_Password, Password, passwordLength);
  Link->LoginNameLength = static_cast<UINT8>(nameLength);
  Link->LoginPasswordLength = static_cast<UINT8>(passwordLength);
  std::memcpy(Link->ServiceName, "BIOS", 4);
  Link->ServiceNameLength = 4;
  Link->MruRequested = TRUE;
  Link->RequestPrimaryDns = TRUE;
  Link->RequestSecondaryDns = TRUE;
  DebugPrint(DebugLevel::Info, "ConfigPtr->Login_Name = %a\n", Link->Login_Name);
  return EFI_SUCCESS;
}

void PppoeLinkWipe(PPPOE_LINK* Link) {
  MemWipe(Link->Login_Password, sizeof(Link->Login_Password));
  Link->LoginPasswordLength = 0;
}

void PppoeStartDiscovery(PPPOE_LINK* Link) {
  DebugPrint(DebugLevel::Info, "PPPOE Discovery Phase\n");
  Link->PPPOEState = Pppoe::kPadiSent;
  Link->RetryCount = 0;
  SendDiscovery(Link, Pppoe::kPadi);
}

void PppoeLinkReceive(PPPOE_LINK* Link, Bytes Frame) {
  PPPOE_HEADER header;
  if (!PppoeCheckHeader(Frame, &header)) return (void)DebugPrint(DebugLevel::Info, "Packet is Invalid\n");
  LogFrame("Receive_PPPOE_Frame", Frame.first(Pppoe::kHeaderSize + header.Payload.size()));
  if (header.EtherType == Pppoe::kEtherDiscovery) {
    ReceiveDiscovery(Link, header);
  } else if (header.EtherType == Pppoe::kEtherSession) {
    ReceiveSession(Link, header);
  }
}

void PppoeLinkTick(PPPOE_LINK* Link) {
  switch (Link->PPPOEState) {
    case Pppoe::kPadiSent:
    case Pppoe::kPadrSent: {
      const bool padi = Link->PPPOEState == Pppoe::kPadiSent;
      if (Link->RetryCount < kMaxDiscoveryResends) {
        Link->RetryCount++;
        SendDiscovery(Link, padi ? Pppoe::kPadi : Pppoe::kPadr);
      } else {
        DebugPrint(DebugLevel::Info, padi ? "PPPOE Debug Message:PADI retries exceeded\n"
                                          : "PPPOE Debug Message:PADR retries exceeded\n");
        Fail(Link, Pppoe::kDiscoveryFailed);
        PPPOETerminate(Link);
      }
      break;
    }
    case Pppoe::kSession: PppTick(Link); break;
    default: break;
  }
}

void PPPOETerminate(PPPOE_LINK* Link) {
  DebugPrint(DebugLevel::Info, "PPPOETerminate\n");
  if (Link->PPPOEState == Pppoe::kIdle) return (void)DebugPrint(DebugLevel::Info, "PPPOE Current State is IDLE\n");
  if (Link->PPPOEState == Pppoe::kSession) SendPadt(Link);
  Link->PPPOEState = Pppoe::kIdle;
  Link->ACNameLength = 0;
  Link->ACCookieLength = 0;
  DebugPrint(DebugLevel::Info, "PPPOEState set to IDLE\n");
}

EFI_STATUS PppSendPacket(PPPOE_LINK* Link, UINT16 Protocol, UINT8 Code, UINT8 Identifier, Bytes Data) {
  FrameWriter frame;
  PutHeader(frame, Link->ServerMac, Link->ClientMac, Pppoe::kEtherSession, Pppoe::kSessionData, Link->SessionId);
  frame.Put16(Protocol);
  frame.Put8(Code);
  frame.Put8(Identifier);
  frame.Put16(static_cast<UINT16>(4 + Data.size()));
  frame.Put(Data);
  if (!frame.Ok()) return EFI_BUFFER_TOO_SMALL;
  FinishFrame(frame);
  LogFrame("PPPOE_Send_Frame", frame.Frame());
  return Link->Transmit(Link->TransmitContext, frame.Frame());
}
