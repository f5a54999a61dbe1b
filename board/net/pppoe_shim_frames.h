// The board's IP-over-PPPoE shim, frame by frame. Between the managed network and the network
// card, the IPv4 stack keeps speaking Ethernet: its ARP requests are answered here with the
// access concentrator's address, its IPv4 frames leave as PPP frames of the PPPoE session
// (RFC 2516, PPP protocol 0x0021) and come back unwrapped, and the TCP maximum segment size of
// a SYN is lowered to what fits the session's 1492-byte MTU. Nothing else of the LAN passes in
// either direction while the session is up, apart from PPPoE's own frames.
#pragma once

#include <span>

#include "update/net/ppp/pppoe.h"

namespace PppoeShim {

constexpr UINTN kEthernetHeader = 14;
constexpr UINTN kSessionOverhead = 8;  // PPPoE header and PPP protocol field
constexpr UINT16 kSessionMtu = 1492;
constexpr UINT16 kMaxSegmentSize = kSessionMtu - 20 - 20;  // less the IPv4 and TCP headers

enum class Action : UINT8 {
  Pass,     // unchanged: not the shim's (PPPoE's own frames, or no session)
  Send,     // changed in place: send it to the wire
  Deliver,  // changed in place: hand it up to the stack as if received
  Drop,
};

// A frame that the stack transmits. An ARP request becomes its reply (Deliver); an IPv4 frame
// becomes a PPPoE session frame (Send) when `capacity` holds the 8 more bytes, else Drop.
Action Outbound(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN capacity, UINTN* length);

// A frame from the wire. An IPv4 frame of this session becomes an Ethernet IPv4 frame (Deliver).
Action Inbound(const PPPOE_SESSION_DATA& session, std::span<UINT8> frame, UINTN* length);

// Lowers the MSS option of a TCP SYN in an IPv4 packet to kMaxSegmentSize, keeping the TCP
// checksum right. Returns whether it changed the packet.
bool ClampMss(std::span<UINT8> ipPacket);

}  // namespace PppoeShim
