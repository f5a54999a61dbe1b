/*
 * Runs the shim around a fake network card and checks both sides of it: what the card is given and
 * what the stack gets back. Wrapping puts the shim behind the card's own protocol structure, so
 * the tests call Transmit, GetStatus and Receive on that same structure. Until a session is
 * published as a protocol the calls go through unchanged; afterwards IPv4 travels in PPPoE and ARP
 * is answered locally. A transmit buffer belongs to the shim or card until GetStatus reports it,
 * so the tests check its address as well.
 */
#include "board/net/pppoe_shim.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "update/net/ppp/pppoe.h"

namespace {

using Frame = std::vector<UINT8>;

// A network card that records what it sends, reports each sent buffer once through GetStatus
// and receives from a queue.
struct FakeCard {
  EFI_SIMPLE_NETWORK_PROTOCOL snp{};
  EFI_SIMPLE_NETWORK_MODE mode{};
  std::vector<Frame> sent;
  std::vector<void*> unreported;
  std::vector<Frame> wire;  // frames waiting to be received
  std::vector<UINTN> headers;
  // The callbacks find the card here, which allows one live card at a time; the latest one
  // constructed wins.
  static FakeCard* self;

  FakeCard() {
    self = this;
    mode.CurrentAddress = {{0x52, 0x54, 0x00, 0x12, 0x34, 0x56}};
    snp.Mode = &mode;
    snp.Transmit = Transmit;
    snp.GetStatus = GetStatus;
    snp.Receive = Receive;
  }
  static EFI_STATUS EFIAPI Transmit(EFI_SIMPLE_NETWORK_PROTOCOL*, UINTN header, UINTN size, void* buffer,
                                    EFI_MAC_ADDRESS*, EFI_MAC_ADDRESS*, UINT16*) {
    // Tells who builds the Ethernet header: 14 means the card was asked to, 0 that the frame came
    // complete.
    self->headers.push_back(header);
    // The bytes are copied at the time of sending, while the address alone is kept for GetStatus
    // to report later.
    self->sent.emplace_back(static_cast<UINT8*>(buffer), static_cast<UINT8*>(buffer) + size);
    self->unreported.push_back(buffer);
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetStatus(EFI_SIMPLE_NETWORK_PROTOCOL*, UINT32*, void** tx) {
    *tx = nullptr;
    // Oldest buffer first, one per call; with none left the result stays null.
    if (!self->unreported.empty()) *tx = self->unreported.front(), self->unreported.erase(self->unreported.begin());
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Receive(EFI_SIMPLE_NETWORK_PROTOCOL*, UINTN*, UINTN* size, void* buffer, EFI_MAC_ADDRESS*,
                                   EFI_MAC_ADDRESS*, UINT16*) {
    if (self->wire.empty()) return EFI_NOT_READY;
    const Frame f = self->wire.front();
    self->wire.erase(self->wire.begin());
    if (*size < f.size()) return EFI_BUFFER_TOO_SMALL;
    std::copy(f.begin(), f.end(), static_cast<UINT8*>(buffer));
    *size = f.size();
    return EFI_SUCCESS;
  }
};
FakeCard* FakeCard::self;

constexpr UINT8 kServer[6] = {0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF};

// An IPv4 packet (a UDP header's worth of payload) to 10.9.0.1.
Frame Ipv4Packet() {
  // The total length of 28 is a 20-byte IPv4 header and an 8-byte UDP header.
  return {0x45, 0, 0, 28, 0, 1, 0, 0, 64, 17, 0, 0, 10, 9, 0, 2, 10, 9, 0, 1, 0, 53, 0, 53, 0, 8, 0, 0};
}

// The session data is a member because Publish installs its address, not a copy, and the shim
// reads it through that address.
struct Shim {
  Platform platform;
  FakeCard card;
  PPPOE_SESSION_DATA session{};
  EFI_HANDLE sessionHandle = nullptr;

  Shim() {
    EXPECT_EQ(PppoeShimWrap(&card.snp), EFI_SUCCESS);
    // Wrapping the same card again must succeed without taking the shim's own functions for the
    // card's.
    EXPECT_EQ(PppoeShimWrap(&card.snp), EFI_SUCCESS);  // once only
  }
  // Comes after the wrapping, so the shim has to look for the session while it runs and not just
  // once at the start. The Ethernet type, version and protocol fields stay zero; the values that
  // the tests expect for them on the wire are therefore supplied by the shim.
  void Publish() {
    session.Connected = 1;
    std::copy(kServer, kServer + 6, session.ServerAddress);
    std::copy(card.mode.CurrentAddress.Addr, card.mode.CurrentAddress.Addr + 6, session.ClientAddress);
    session.SessionId = 0x0700;  // 7 on the wire
    platform.Handles().Install(&sessionHandle, &PPPOE_SESSION_DATA_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &session);
  }
  // The stack sends an IPv4 packet the way the managed network does: the card builds the header.
  EFI_STATUS SendIpv4(std::vector<UINT8>* buffer) {
    *buffer = Frame(14, 0);
    // The packet follows 14 empty bytes, the room in which the header is to be built from the
    // destination and protocol passed to Transmit.
    const Frame packet = Ipv4Packet();
    buffer->insert(buffer->end(), packet.begin(), packet.end());
    EFI_MAC_ADDRESS dest = {{kServer[0], kServer[1], kServer[2], kServer[3], kServer[4], kServer[5]}};
    UINT16 protocol = 0x0800;
    return card.snp.Transmit(&card.snp, 14, buffer->size(), buffer->data(), nullptr, &dest, &protocol);
  }
  // Asks once and returns at most one finished buffer, or null.
  void* Reported() {
    void* tx = nullptr;
    UINT32 interrupts = 0;
    card.snp.GetStatus(&card.snp, &interrupts, &tx);
    return tx;
  }
};

TEST(PppoeShimCard, PassesEverythingWithoutASession) {
  Shim shim;
  std::vector<UINT8> buffer;
  ASSERT_EQ(shim.SendIpv4(&buffer), EFI_SUCCESS);
  ASSERT_EQ(shim.card.sent.size(), 1u);
  EXPECT_EQ(shim.card.headers, std::vector<UINTN>({14})) << "handed to the card as the stack sent it";
  EXPECT_EQ(shim.Reported(), buffer.data());
}

TEST(PppoeShimCard, CarriesTheStacksFramesInTheSession) {
  Shim shim;
  shim.Publish();
  std::vector<UINT8> buffer;
  ASSERT_EQ(shim.SendIpv4(&buffer), EFI_SUCCESS);
  ASSERT_EQ(shim.card.sent.size(), 1u);
  // Zero here, although the stack passed 14: the shim has built the complete frame itself.
  EXPECT_EQ(shim.card.headers, std::vector<UINTN>({0}));
  const Frame& wire = shim.card.sent[0];
  // Session id 7, then the length 30: 28 bytes of IPv4 and 2 of PPP protocol number.
  EXPECT_EQ(Frame(wire.begin() + 12, wire.begin() + 22), Frame({0x88, 0x64, 0x11, 0, 0, 7, 0, 30, 0, 0x21}));
  EXPECT_EQ(Frame(wire.begin() + 22, wire.end()), Ipv4Packet());
  EXPECT_EQ(shim.Reported(), buffer.data()) << "the stack hears of its own buffer, not the shim's copy";

  // The answer comes back unwrapped; plain LAN traffic never reaches the stack.
  Frame plain = buffer;
  // The frame just sent becomes the server's answer once its addresses are turned round.
  Frame answer = wire;
  std::copy(kServer, kServer + 6, answer.begin() + 6);
  std::copy(shim.card.mode.CurrentAddress.Addr, shim.card.mode.CurrentAddress.Addr + 6, answer.begin());
  // The plain frame is queued first, so the single Receive below has to discard it and go on to
  // the answer within the same call.
  shim.card.wire = {plain, answer};
  UINT8 received[1536];
  UINTN size = sizeof(received), header = 0;
  UINT16 protocol = 0;
  EFI_MAC_ADDRESS src{};
  ASSERT_EQ(shim.card.snp.Receive(&shim.card.snp, &header, &size, received, &src, nullptr, &protocol), EFI_SUCCESS);
  EXPECT_EQ(protocol, 0x0800);
  EXPECT_EQ(header, 14u);
  EXPECT_EQ(Frame(src.Addr, src.Addr + 6), Frame(kServer, kServer + 6));
  EXPECT_EQ(Frame(received + 14, received + size), Ipv4Packet());
  size = sizeof(received);
  // The queue is empty and the discarded frame has not been kept for later. The optional outputs
  // may be null.
  EXPECT_EQ(shim.card.snp.Receive(&shim.card.snp, nullptr, &size, received, nullptr, nullptr, nullptr), EFI_NOT_READY);
}

TEST(PppoeShimCard, AnswersArpWithoutTheWire) {
  Shim shim;
  shim.Publish();
  Frame arp = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0x08, 0x06,
               0,    1,    8,    0,    6,    4,    0,    1,    0x52, 0x54, 0x00, 0x12, 0x34, 0x56,
               10,   9,    0,    2,    0,    0,    0,    0,    0,    0,    10,   9,    0,    1};
  // A header size of 0 says that the frame is already complete, so no addresses or protocol are
  // passed.
  ASSERT_EQ(shim.card.snp.Transmit(&shim.card.snp, 0, arp.size(), arp.data(), nullptr, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_TRUE(shim.card.sent.empty());
  // The card never saw this buffer, so the shim must report it as finished itself; otherwise the
  // stack would wait for it in vain.
  EXPECT_EQ(shim.Reported(), arp.data());
  UINT8 received[1536];
  UINTN size = sizeof(received);
  UINT16 protocol = 0;
  // Nothing is queued on the card: the frame received is the reply that the shim kept from the
  // Transmit above.
  ASSERT_EQ(shim.card.snp.Receive(&shim.card.snp, nullptr, &size, received, nullptr, nullptr, &protocol), EFI_SUCCESS);
  EXPECT_EQ(protocol, 0x0806);
  EXPECT_EQ(received[21], 2);  // the reply
  EXPECT_EQ(Frame(received + 22, received + 28), Frame(kServer, kServer + 6));
}

}  // namespace
