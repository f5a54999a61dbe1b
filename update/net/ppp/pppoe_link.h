// The PPPoE link (RFC 2516) and the PPP that runs over it (RFC 1661 LCP, RFC 1334 PAP,
// RFC 1994 CHAP with MD5, RFC 1332 IPCP with the DNS options of RFC 1877). The link is driven
// by whole Ethernet frames in and out and by a half-second tick, so it does no I/O itself: the
// managed-network service above it hands it received frames and transmits what it sends.
//
// Every received frame is parsed whole before any of it is acted on; a frame, packet, option or
// tag that does not fit where it sits is dropped. The waits of the caller end on latches that
// the handlers set once (PhaseDone, ResultCode), so a state that passes between two looks is not
// missed, and every phase ends within a bounded number of ticks.
#pragma once

#include <span>

#include "uefi/base.h"

using Bytes = std::span<const UINT8>;

namespace Pppoe {
constexpr UINT16 kEtherDiscovery = 0x8863;
constexpr UINT16 kEtherSession = 0x8864;
constexpr UINT8 kVerType = 0x11;
constexpr UINTN kMacSize = 6;
constexpr UINTN kHeaderSize = 20;  // Ethernet header and PPPoE header
constexpr UINTN kMaxTagBytes = 1484;
constexpr UINTN kMaxFrame = kHeaderSize + kMaxTagBytes + 10;

enum Code : UINT8 { kSessionData = 0x00, kPado = 0x07, kPadi = 0x09, kPadr = 0x19, kPads = 0x65, kPadt = 0xA7 };
enum Tag : UINT16 {
  kEndOfList = 0x0000,
  kServiceName = 0x0101,
  kAcName = 0x0102,
  kHostUniq = 0x0103,
  kAcCookie = 0x0104,
  kServiceNameError = 0x0201,
  kAcSystemError = 0x0202,
  kGenericError = 0x0203,
};

enum State : UINT16 { kIdle = 0, kPadiSent = 1, kPadrSent = 2, kSession = 3, kTerminated = 4 };
enum Result : UINT16 {
  kNone = 0,
  kDiscoveryFailed = 1,
  kLcpFailed = 2,
  kPapFailed = 3,
  kChapFailed = 4,
  kIpcpFailed = 5
};
}  // namespace Pppoe

namespace Ppp {
constexpr UINT16 kIpv4 = 0x0021;
constexpr UINT16 kIpcp = 0x8021;
constexpr UINT16 kLcp = 0xC021;
constexpr UINT16 kPap = 0xC023;
constexpr UINT16 kChap = 0xC223;
constexpr UINT8 kChapMd5 = 5;

enum Code : UINT8 {
  kConfigureRequest = 1,
  kConfigureAck = 2,
  kConfigureNak = 3,
  kConfigureReject = 4,
  kTerminateRequest = 5,
  kTerminateAck = 6,
  kCodeReject = 7,
  kProtocolReject = 8,
  kEchoRequest = 9,
  kEchoReply = 10,
  kDiscardRequest = 11,
};

// RFC 1661 automaton states, used for LCP and IPCP alike.
enum State : UINT8 {
  kInitial = 0,
  kStarting = 1,
  kClosed = 2,
  kStopped = 3,
  kClosing = 4,
  kStopping = 5,
  kReqSent = 6,
  kAckRcvd = 7,
  kAckSent = 8,
  kOpened = 9,
};

enum Auth : UINT8 { kAuthNone = 0, kAuthChap = 1, kAuthPap = 2 };

constexpr UINTN kMaxLoginLength = 32;
constexpr UINT16 kMru = 1492;
// Answers to a peer's request (Nak and Reject lists) are bounded by this buffer; a request that
// would need more is dropped.
constexpr UINTN kAnswerCapacity = 256;
// Restart: an unanswered request goes out again every two ticks (one second), at most this many
// times in all, and a phase fails when its ticks run out.
constexpr UINT8 kMaxRequests = 10;
constexpr UINT8 kRestartTicks = 2;
constexpr UINT16 kPhaseTicks = 30;
}  // namespace Ppp

// Sends one whole Ethernet frame; the link keeps no reference to it.
using PPPOE_TRANSMIT = EFI_STATUS (*)(void* Context, Bytes Frame);

struct PPP_CONTROL {
  volatile UINT8 State;  // Ppp::State
  UINT8 RequestsSent;    // Configure-Requests of this phase
  UINT8 TicksSinceRequest;
  UINT8 LastRequestId;
};

struct PPPOE_LINK {
  // Set up by PppoeLinkInit.
  PPPOE_TRANSMIT Transmit;
  void* TransmitContext;
  UINT8 ClientMac[Pppoe::kMacSize];
  CHAR8 Login_Name[Ppp::kMaxLoginLength + 1];
  CHAR8 Login_Password[Ppp::kMaxLoginLength + 1];  // wiped by PppoeLinkWipe
  UINT8 LoginNameLength, LoginPasswordLength;
  CHAR8 ServiceName[8];
  UINT8 ServiceNameLength;

  // Discovery.
  volatile UINT16 PPPOEState;
  volatile UINT16 ResultCode;  // latched: the first failure stays
  UINT32 PPPOEHostUniq;
  UINT32 RetryCount;
  UINT8 ServerMac[Pppoe::kMacSize];
  UINT16 SessionId;  // host order
  UINT8 ACName[64];
  UINT8 ACNameLength;  // 0: none recorded
  UINT8 ACCookie[64];
  UINT8 ACCookieLength;
  UINT32 SessionFrameCount;

  // PPP.
  UINT8 Identifier;  // incremented before each request this side originates
  UINT8 ChosenAuth;  // Ppp::Auth, from the peer's LCP request
  PPP_CONTROL Lcp;
  UINT32 MagicNumber;
  UINT16 PeerMru;
  BOOLEAN MruRequested;
  PPP_CONTROL Ipcp;
  BOOLEAN RequestPrimaryDns, RequestSecondaryDns;
  EFI_IPv4_ADDRESS LocalAddress, PrimaryDns, SecondaryDns, PeerAddress;
  volatile UINT8 PapState;   // 1 request sent, 3 refused
  volatile UINT8 ChapState;  // 4 failed
  UINT8 AuthRequestsSent;
  UINT8 AuthRequestId;  // of the latest PAP request
  UINT8 AuthTicksSinceRequest;
  UINT16 PhaseTicks;  // ticks since the current PPP phase began

  // Latches for the caller's waits.
  volatile BOOLEAN LcpOpened;
  volatile BOOLEAN AuthDone;
  volatile BOOLEAN IpcpOpened;
  EFI_IPv4_ADDRESS AssignedAddress, AssignedDns;  // kept from the moment IPCP first opened
};

// Fills the link for a new discovery. Names longer than Ppp::kMaxLoginLength are refused.
EFI_STATUS PppoeLinkInit(PPPOE_LINK* Link, const UINT8 (&ClientMac)[Pppoe::kMacSize], const CHAR8* Name,
                         const CHAR8* Password, PPPOE_TRANSMIT Transmit, void* TransmitContext);
// Wipes every copy of the password the link holds.
void PppoeLinkWipe(PPPOE_LINK* Link);

// Discovery: sends the first PADI.
void PppoeStartDiscovery(PPPOE_LINK* Link);
// One received frame; EtherType decides between the discovery and the session path.
void PppoeLinkReceive(PPPOE_LINK* Link, Bytes Frame);
// The half-second tick: discovery resends, PPP restarts and the phase bounds.
void PppoeLinkTick(PPPOE_LINK* Link);
// Ends the session (a PADT when in it) and returns to idle.
void PPPOETerminate(PPPOE_LINK* Link);

// PPP over the session: sends the first LCP Configure-Request. The rest follows from the peer's
// packets; the caller waits for IpcpOpened or a ResultCode.
EFI_STATUS PppStartLink(PPPOE_LINK* Link);

// Used by the PPP part to send one control packet in a session frame.
EFI_STATUS PppSendPacket(PPPOE_LINK* Link, UINT16 Protocol, UINT8 Code, UINT8 Identifier, Bytes Data);
// The PPP packet of an accepted session frame (from the protocol field on).
void PppDemultiplex(PPPOE_LINK* Link, Bytes Payload);
void PppTick(PPPOE_LINK* Link);
