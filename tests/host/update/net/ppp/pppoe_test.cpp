// The PPPoE protocol over a managed network whose far end is a scripted access concentrator:
// the first LCP Configure-Request is lost on the way, as it is against common peers.
#include "update/net/ppp/pppoe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

using Frame = std::vector<UINT8>;

constexpr UINT8 kClient[6] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr UINT8 kServer[6] = {0x02, 0xAC, 0x00, 0x00, 0x00, 0x01};
constexpr UINT16 kSessionId = 0x0042;

UINT16 Get16(const Frame& f, size_t at) { return static_cast<UINT16>(f[at] << 8 | f[at + 1]); }
void Put16(Frame& f, UINT16 v) {
  f.push_back(UINT8(v >> 8));
  f.push_back(UINT8(v));
}

Frame Header(UINT16 etherType, UINT8 code, UINT16 session, const Frame& payload) {
  Frame f(kClient, kClient + 6);
  f.insert(f.end(), kServer, kServer + 6);
  Put16(f, etherType);
  f.push_back(0x11);
  f.push_back(code);
  Put16(f, session);
  Put16(f, UINT16(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

Frame Tag(UINT16 type, const Frame& value) {
  Frame t;
  Put16(t, type);
  Put16(t, UINT16(value.size()));
  t.insert(t.end(), value.begin(), value.end());
  return t;
}

Frame Packet(UINT16 protocol, UINT8 code, UINT8 id, const Frame& data) {
  Frame p;
  Put16(p, protocol);
  p.push_back(code);
  p.push_back(id);
  Put16(p, UINT16(4 + data.size()));
  p.insert(p.end(), data.begin(), data.end());
  return Header(Pppoe::kEtherSession, 0, kSessionId, p);
}

// The device and the concentrator behind it.
struct Peer {
  EFI_MANAGED_NETWORK_PROTOCOL Mnp;
  EFI_SERVICE_BINDING_PROTOCOL MnpSb, Ip4Sb;
  EFI_IP4_PROTOCOL Ip4{};
  EFI_HANDLE Device = nullptr;
  std::string Password = "right";
  bool GiveDns = true;
  bool LostFirstLcp = false;
  int IpcpRequests = 0;
  std::vector<Frame> Sent;
  std::deque<Frame> Pending;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN* Receive = nullptr;
  EFI_MANAGED_NETWORK_RECEIVE_DATA Rx{};
  Frame Delivered;
};
Peer* gPeer;

Frame HostUniqOf(const Frame& f) {
  for (size_t at = 20; at + 4 <= f.size();) {
    const UINT16 type = Get16(f, at), length = Get16(f, at + 2);
    if (type == Pppoe::kHostUniq) return Frame(f.begin() + at + 4, f.begin() + at + 4 + length);
    at += 4 + length;
  }
  return {};
}

Frame Address(UINT8 type, UINT8 last) { return {type, 6, 10, 0, 0, last}; }

// What the concentrator answers to each frame this side sends.
void Answer(const Frame& f) {
  const Frame bios = {'B', 'I', 'O', 'S'};
  if (Get16(f, 12) == Pppoe::kEtherDiscovery) {
    Frame tags = Tag(Pppoe::kServiceName, bios);
    const Frame uniq = Tag(Pppoe::kHostUniq, HostUniqOf(f));
    tags.insert(tags.end(), uniq.begin(), uniq.end());
    if (f[15] == Pppoe::kPadi) {
      const Frame ac = Tag(Pppoe::kAcName, {'a', 'c'});
      tags.insert(tags.end(), ac.begin(), ac.end());
      gPeer->Pending.push_back(Header(Pppoe::kEtherDiscovery, Pppoe::kPado, 0, tags));
    } else if (f[15] == Pppoe::kPadr) {
      gPeer->Pending.push_back(Header(Pppoe::kEtherDiscovery, Pppoe::kPads, kSessionId, tags));
    }
    return;
  }
  const UINT16 protocol = Get16(f, 20);
  const UINT8 code = f[22], id = f[23];
  const Frame data(f.begin() + 26, f.end());
  if (protocol == Ppp::kLcp && code == Ppp::kConfigureRequest) {
    if (!gPeer->LostFirstLcp) {
      gPeer->LostFirstLcp = true;
      gPeer->Pending.push_back(Packet(Ppp::kLcp, Ppp::kConfigureRequest, 1, {3, 4, 0xC0, 0x23}));
      return;
    }
    gPeer->Pending.push_back(Packet(Ppp::kLcp, Ppp::kConfigureAck, id, data));
  } else if (protocol == Ppp::kPap) {
    const std::string password(data.begin() + 2 + data[0], data.end());
    gPeer->Pending.push_back(Packet(Ppp::kPap, password == gPeer->Password ? 2 : 3, id, {}));
  } else if (protocol == Ppp::kIpcp && code == Ppp::kConfigureRequest) {
    if (gPeer->IpcpRequests++ == 0) gPeer->Pending.push_back(Packet(Ppp::kIpcp, 1, 1, Address(3, 1)));
    if (data.size() == 18 && !gPeer->GiveDns) {
      gPeer->Pending.push_back(Packet(Ppp::kIpcp, Ppp::kConfigureReject, id, Frame(data.begin() + 6, data.end())));
    } else if (data[5] == 0) {
      Frame nak = Address(3, 7);
      for (const Frame& dns : {Address(129, 53), Address(131, 54)}) {
        if (data.size() > 6) nak.insert(nak.end(), dns.begin(), dns.end());
      }
      gPeer->Pending.push_back(
          Packet(Ppp::kIpcp, Ppp::kConfigureNak, id, Frame(nak.begin(), nak.begin() + data.size())));
    } else {
      gPeer->Pending.push_back(Packet(Ppp::kIpcp, Ppp::kConfigureAck, id, data));
    }
  }
}

EFI_STATUS EFIAPI GetModeData(EFI_MANAGED_NETWORK_PROTOCOL*, EFI_MANAGED_NETWORK_CONFIG_DATA*,
                              EFI_SIMPLE_NETWORK_MODE* mode) {
  *mode = {};
  mode->MediaHeaderSize = 14;
  std::memcpy(mode->CurrentAddress.Addr, kClient, 6);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Configure(EFI_MANAGED_NETWORK_PROTOCOL*, EFI_MANAGED_NETWORK_CONFIG_DATA*) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI Transmit(EFI_MANAGED_NETWORK_PROTOCOL*, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
  const auto& fragment = token->Packet.TxData->FragmentTable[0];
  const auto* bytes = static_cast<const UINT8*>(fragment.FragmentBuffer);
  const Frame frame(bytes, bytes + fragment.FragmentLength);
  gPeer->Sent.push_back(frame);
  token->Status = EFI_SUCCESS;
  gBS->SignalEvent(token->Event);
  Answer(frame);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Receive(EFI_MANAGED_NETWORK_PROTOCOL*, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
  gPeer->Receive = token;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Cancel(EFI_MANAGED_NETWORK_PROTOCOL*, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token) {
  if (gPeer->Receive != token) return EFI_NOT_FOUND;
  gPeer->Receive = nullptr;
  token->Status = EFI_ABORTED;
  gBS->SignalEvent(token->Event);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Poll(EFI_MANAGED_NETWORK_PROTOCOL*) {
  if (!gPeer->Receive || gPeer->Pending.empty()) return EFI_NOT_READY;
  gPeer->Delivered = gPeer->Pending.front();
  gPeer->Pending.pop_front();
  EFI_MANAGED_NETWORK_RECEIVE_DATA& rx = gPeer->Rx;
  rx = {};
  rx.HeaderLength = 14;
  rx.DataLength = UINT32(gPeer->Delivered.size() - 14);
  rx.PacketLength = UINT32(gPeer->Delivered.size());
  rx.ProtocolType = Get16(gPeer->Delivered, 12);
  rx.MediaHeader = gPeer->Delivered.data();
  rx.PacketData = gPeer->Delivered.data() + 14;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token = std::exchange(gPeer->Receive, nullptr);
  token->Status = EFI_SUCCESS;
  token->Packet.RxData = &rx;
  gBS->SignalEvent(token->Event);
  return EFI_SUCCESS;
}

template <const EFI_GUID& kProtocol>
EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL*, EFI_HANDLE* child) {
  void* interface = &kProtocol == &EFI_MANAGED_NETWORK_PROTOCOL_GUID ? static_cast<void*>(&gPeer->Mnp) : &gPeer->Ip4;
  return gBS->InstallProtocolInterface(child, const_cast<EFI_GUID*>(&kProtocol), EFI_NATIVE_INTERFACE, interface);
}
template <const EFI_GUID& kProtocol>
EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL*, EFI_HANDLE child) {
  void* interface = &kProtocol == &EFI_MANAGED_NETWORK_PROTOCOL_GUID ? static_cast<void*>(&gPeer->Mnp) : &gPeer->Ip4;
  return gBS->UninstallProtocolInterface(child, const_cast<EFI_GUID*>(&kProtocol), interface);
}

class PppoeTest : public testing::Test {
 protected:
  void SetUp() override {
    gPeer = &peer_;
    peer_.Mnp = {GetModeData, Configure, nullptr, nullptr, Transmit, Receive, Cancel, Poll};
    peer_.MnpSb = {CreateChild<EFI_MANAGED_NETWORK_PROTOCOL_GUID>, DestroyChild<EFI_MANAGED_NETWORK_PROTOCOL_GUID>};
    peer_.Ip4Sb = {CreateChild<EFI_IP4_PROTOCOL_GUID>, DestroyChild<EFI_IP4_PROTOCOL_GUID>};
    ASSERT_EQ(gBS->InstallMultipleProtocolInterfaces(&peer_.Device, &EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID,
                                                     &peer_.MnpSb, &EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID, &peer_.Ip4Sb,
                                                     nullptr),
              EFI_SUCCESS);
    gNetPppoeProtocol.ImageHandle = platform_.ImageHandle();
  }

  EFI_STATUS Connect(const char* password, EFI_IPv4_ADDRESS* ip, EFI_IPv4_ADDRESS* dns) {
    NET_PPPOE_PROTOCOL* pppoe = &gNetPppoeProtocol;
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    EXPECT_EQ(pppoe->DeviceHandle(pppoe, &count, &handles), EFI_SUCCESS);
    EXPECT_EQ(count, 1u);
    gBS->FreePool(handles);
    config_ = {};
    std::strcpy(config_.Login_Name, "user");
    std::strcpy(config_.Login_Password, password);
    EXPECT_EQ(pppoe->PPPOEInit(pppoe, peer_.Device, &service_, &config_), EFI_SUCCESS);
    EXPECT_EQ(pppoe->Discovery(pppoe, service_), EFI_SUCCESS);
    return pppoe->Session(pppoe, service_, ip, dns);
  }

  PPPOE_SESSION_DATA* SessionData() {
    return static_cast<PPPOE_SESSION_DATA*>(
        platform_.Handles().Interface(platform_.ImageHandle(), PPPOE_SESSION_DATA_PROTOCOL_GUID));
  }

  Platform platform_;
  Peer peer_;
  PPPOE_CONFIG config_;
  PPPOE_SERVICE* service_ = nullptr;
};

TEST_F(PppoeTest, PapSessionGivesTheAddressPublishesItAndStopsWithPadt) {
  EFI_IPv4_ADDRESS ip{}, dns{};
  ASSERT_EQ(Connect("right", &ip, &dns), EFI_SUCCESS);
  EXPECT_EQ(ip.Addr[3], 7);
  EXPECT_EQ(dns.Addr[3], 53);
  const PPPOE_SESSION_DATA* data = SessionData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Connected, 1);
  EXPECT_EQ(0, std::memcmp(data->ServerAddress, kServer, 6));
  const UINT8 sessionBytes[2] = {0x00, 0x42};
  EXPECT_EQ(0, std::memcmp(&data->SessionId, sessionBytes, 2));
  EXPECT_EQ(data->EtherType, 0x8864);

  const UINTN eventsBefore = platform_.Events().OpenEventCount();
  EXPECT_EQ(gNetPppoeProtocol.Stop(&gNetPppoeProtocol, service_), EFI_SUCCESS);
  EXPECT_EQ(data->Connected, 0);
  EXPECT_EQ(peer_.Sent.back()[15], Pppoe::kPadt);
  EXPECT_LT(platform_.Events().OpenEventCount(), eventsBefore);
  EXPECT_FALSE(platform_.DebugLog().Contains("right"));
}

TEST_F(PppoeTest, RefusedPasswordAndMissingDnsServer) {
  EFI_IPv4_ADDRESS ip{}, dns{};
  peer_.Password = "other";
  EXPECT_EQ(Connect("wrong", &ip, &dns), EFI_INVALID_PARAMETER);
  EXPECT_EQ(SessionData(), nullptr);
  EXPECT_EQ(gNetPppoeProtocol.Stop(&gNetPppoeProtocol, service_), EFI_SUCCESS);
  EXPECT_FALSE(platform_.DebugLog().Contains("wrong"));

  // A retry with the right password, on a peer that gives no DNS server.
  peer_ = Peer{peer_.Mnp, peer_.MnpSb, peer_.Ip4Sb, {}, peer_.Device};
  peer_.GiveDns = false;
  ASSERT_EQ(Connect("right", &ip, &dns), EFI_SUCCESS);
  EXPECT_EQ(ip.Addr[3], 7);
  EXPECT_EQ(dns.Addr[0], 0);
  EXPECT_EQ(gNetPppoeProtocol.Stop(&gNetPppoeProtocol, service_), EFI_SUCCESS);
}

}  // namespace
