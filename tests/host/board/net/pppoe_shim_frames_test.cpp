/*
 * Exercises the frame rewriting between the network stack's plain Ethernet and a PPPoE session,
 * without a card. Outbound and Inbound edit a frame in place, update its length and return an
 * action that says whether it is passed, sent, delivered or dropped. The helpers build a TCP SYN
 * with a correct checksum and verify checksums on their own, so the tests don't rely on the
 * arithmetic under test. Frames for the inbound direction are made by wrapping one with Outbound
 * and swapping its addresses.
 */
#include "board/net/pppoe_shim_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Frame = std::vector<UINT8>;
using PppoeShim::Action;

constexpr UINT8 kClient[6] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr UINT8 kServer[6] = {0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF};

PPPOE_SESSION_DATA Session(bool connected = true) {
  PPPOE_SESSION_DATA s{};
  s.Connected = connected;
  std::copy(kClient, kClient + 6, s.ClientAddress);
  std::copy(kServer, kServer + 6, s.ServerAddress);
  // The 16-bit fields are kept in wire order on a little-endian machine: 0x6488 lies in memory as
  // 88 64, and the protocol 0x2100 below as 00 21.
  s.EtherType = 0x6488;
  s.VerType = 0x11;
  s.SessionId = 0x3412;  // 0x1234 on the wire
  s.Protocol = 0x2100;
  return s;
}

// One's complement sum over big-endian 16-bit words, not yet inverted. The starting value lets
// several ranges be chained, as the pseudo header is with the segment.
UINT16 Sum(const UINT8* bytes, UINTN length, UINT32 sum = 0) {
  for (UINTN i = 0; i + 1 < length; i += 2) sum += bytes[i] << 8 | bytes[i + 1];
  // An odd last byte counts as the high half of a word whose low half is zero.
  if (length % 2) sum += bytes[length - 1] << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  // The loop above has folded the carries back in, for example 0x1FFFE to 0xFFFE + 1 = 0xFFFF, so
  // the cast loses nothing.
  return static_cast<UINT16>(sum);
}

// The TCP checksum over the pseudo header, as a receiver checks it: 0xFFFF when right.
UINT16 TcpCheck(const UINT8* ip) {
  // The lengths come from the IP header and not from the frame, which keeps Ethernet padding out
  // of the sum: total 44, header 5 * 4 = 20, TCP 24.
  const UINTN total = ip[2] << 8 | ip[3], header = (ip[0] & 15) * 4u, tcp = total - header;
  // The pseudo header is the two addresses from offset 12, the protocol number 6 and the TCP
  // length.
  const UINT32 pseudo = Sum(ip + 12, 8) + 6 + tcp;
  return Sum(ip + header, tcp, pseudo);
}

// An Ethernet frame from the stack with a TCP SYN to 10.9.0.1 carrying MSS `mss`.
Frame TcpSyn(UINT16 mss) {
  // The source address goes in first and the broadcast destination is then inserted before it.
  Frame f(kClient, kClient + 6);
  f.insert(f.begin(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  f.insert(f.end(), {0x08, 0x00});
  const Frame ip = {0x45, 0, 0, 44, 0, 1, 0x40, 0, 64, 6, 0, 0, 10, 9, 0, 2, 10, 9, 0, 1};
  // The 0x60 byte gives a header of 6 words, 24 bytes: the usual 20 and the 4-byte MSS option at
  // the end, kind 2 and length 4.
  Frame tcp = {0xC0,
               0x00,
               0,
               80,
               0,
               0,
               0,
               1,
               0,
               0,
               0,
               0,
               0x60,
               0x02,
               0xFF,
               0xFF,
               0,
               0,
               0,
               0,
               2,
               4,
               static_cast<UINT8>(mss >> 8),
               static_cast<UINT8>(mss)};
  f.insert(f.end(), ip.begin(), ip.end());
  f.insert(f.end(), tcp.begin(), tcp.end());
  // The checksum field is still zero while it is summed; storing the complement makes the
  // receiver's sum come out as 0xFFFF.
  const UINT16 check = static_cast<UINT16>(~TcpCheck(&f[14]));
  f[14 + 20 + 16] = static_cast<UINT8>(check >> 8);
  f[14 + 20 + 17] = static_cast<UINT8>(check);
  // The frame has 14 + 44 = 58 bytes, so two bytes of padding are added.
  f.resize(60, 0);  // Ethernet padding, which must not enter the session
  return f;
}

TEST(PppoeShim, ArpIsAnsweredWithTheConcentratorsAddress) {
  Frame f = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0x08, 0x06, 0, 1, 8, 0,  6, 4, 0,
             1,    0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 10,   9,    0,    2,    0,    0,    0,    0, 0, 0, 10, 9, 0, 1};
  UINTN length = f.size();
  // Deliver sends the rewritten frame back up to the stack, so the request itself never goes out.
  ASSERT_EQ(PppoeShim::Outbound(Session(), f, f.size(), &length), Action::Deliver);
  EXPECT_EQ(Frame(f.begin(), f.begin() + 12),
            Frame({0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(f[21], 2);  // a reply
  EXPECT_EQ(Frame(f.begin() + 22, f.begin() + 28), Frame(kServer, kServer + 6));
  EXPECT_EQ(Frame(f.begin() + 28, f.begin() + 32), Frame({10, 9, 0, 1}));  // for the asked address
  EXPECT_EQ(Frame(f.begin() + 32, f.begin() + 42), Frame({0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 10, 9, 0, 2}));
}

TEST(PppoeShim, Ipv4TravelsInTheSessionWithTheSegmentSizeClamped) {
  const Frame original = TcpSyn(1460);
  Frame f = original;
  // Leaves room for the 8 bytes the session header adds; the space is given to Outbound separately
  // from the frame length.
  f.resize(100);
  UINTN length = original.size();
  ASSERT_EQ(PppoeShim::Outbound(Session(), f, f.size(), &length), Action::Send);
  ASSERT_EQ(length, 14u + 8 + 44);  // the padding is gone
  EXPECT_EQ(Frame(f.begin(), f.begin() + 6), Frame(kServer, kServer + 6));
  // After the session id comes the PPPoE length, 46: the 44 bytes of the IP packet and the 2 of
  // the PPP protocol number 0x0021.
  EXPECT_EQ(Frame(f.begin() + 12, f.begin() + 22), Frame({0x88, 0x64, 0x11, 0x00, 0x12, 0x34, 0, 46, 0x00, 0x21}));
  const UINT8* ip = &f[22];
  // The IP packet now starts at 14 + 8 = 22. The MSS value follows its 20-byte header, the 20
  // fixed TCP bytes and the option's kind and length.
  EXPECT_EQ(ip[20 + 22] << 8 | ip[20 + 23], PppoeShim::kMaxSegmentSize);
  EXPECT_EQ(TcpCheck(ip), 0xFFFF) << "the checksum follows the new size";

  // The server's answer comes back as Ethernet IPv4 to the stack.
  std::swap_ranges(f.begin(), f.begin() + 6, f.begin() + 6);
  ASSERT_EQ(PppoeShim::Inbound(Session(), f, &length), Action::Deliver);
  EXPECT_EQ(length, 14u + 44);
  EXPECT_EQ(Frame(f.begin(), f.begin() + 6), Frame(kClient, kClient + 6));
  EXPECT_EQ(f[12] << 8 | f[13], 0x0800);
  EXPECT_EQ(TcpCheck(&f[14]), 0xFFFF);

  // A size that fits already is left alone.
  Frame small = TcpSyn(1400);
  // The span leaves out the Ethernet header and the padding; false means that nothing was changed.
  EXPECT_FALSE(PppoeShim::ClampMss(std::span<UINT8>(small).subspan(14, 44)));
}

// Nothing plain crosses while the session is up; PPPoE's own frames pass; malformed ones drop.
TEST(PppoeShim, OnlyTheSessionCrosses) {
  // Makes the base for the inbound cases: a frame wrapped by Outbound, with its addresses swapped
  // to come from the server and its spare room cut off.
  Frame wrapped = TcpSyn(1400);
  wrapped.resize(100);
  UINTN wrappedLength = 60;
  PppoeShim::Outbound(Session(), wrapped, wrapped.size(), &wrappedLength);
  std::swap_ranges(wrapped.begin(), wrapped.begin() + 6, wrapped.begin() + 6);
  wrapped.resize(wrappedLength);
  // Takes the frame by value, so each case patches its own copy.
  auto with = [](Frame f, UINTN at, std::initializer_list<UINT8> bytes) {
    std::copy(bytes.begin(), bytes.end(), f.begin() + at);
    return f;
  };
  // The patch offsets depend on the frame: 12 is the Ethernet type in both, but 16 is the IPv4
  // length in a plain frame and the session id in a wrapped one, where 18 is the PPPoE length and
  // 20 the PPP protocol. A length of 0x05DC is 1500, far more than the frame holds. A length of
  // 0x10 leaves 14 bytes after the protocol number, less than an IPv4 header.
  const struct {
    const char* name;
    bool outbound;
    Frame frame;
    PPPOE_SESSION_DATA session;
    Action expected;
  } cases[] = {
      {"plain IPv4 out, no session yet", true, TcpSyn(1460), Session(false), Action::Pass},
      {"IPv6 out", true, with(TcpSyn(1460), 12, {0x86, 0xDD}), Session(), Action::Drop},
      {"discovery out", true, with(TcpSyn(1460), 12, {0x88, 0x63}), Session(), Action::Pass},
      {"IPv4 length beyond the frame", true, with(TcpSyn(1460), 16, {0x05, 0xDC}), Session(), Action::Drop},
      {"runt", true, Frame(10, 0), Session(), Action::Drop},
      {"plain IPv4 in", false, TcpSyn(1460), Session(), Action::Drop},
      {"PADT in", false, with(wrapped, 12, {0x88, 0x63}), Session(), Action::Pass},
      {"LCP in", false, with(wrapped, 20, {0xC0, 0x21}), Session(), Action::Pass},
      {"another session", false, with(wrapped, 16, {0x99, 0x99}), Session(), Action::Pass},
      {"PPPoE length beyond the frame", false, with(wrapped, 18, {0x05, 0xDC}), Session(), Action::Pass},
      {"IPv4 cut short in the session", false, with(wrapped, 18, {0x00, 0x10}), Session(), Action::Drop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f = c.frame;
    UINTN length = f.size();
    const Action action =
        c.outbound ? PppoeShim::Outbound(c.session, f, f.size(), &length) : PppoeShim::Inbound(c.session, f, &length);
    EXPECT_EQ(action, c.expected);
  }
  // A frame whose buffer has no room for the session header is dropped, not overrun.
  Frame full = TcpSyn(1460);
  UINTN length = full.size();
  // The wrapped frame needs 14 + 8 + 44 = 66 bytes and the stated room is 65, one too few.
  EXPECT_EQ(PppoeShim::Outbound(Session(), full, 14 + 44 + 7, &length), Action::Drop);
}

}  // namespace
