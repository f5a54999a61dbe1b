#include "tests/platform/udp4.h"

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {
PlatformUdp4::CHILD* ChildOf(EFI_UDP4_PROTOCOL* protocol) { return reinterpret_cast<PlatformUdp4::CHILD*>(protocol); }
}  // namespace

PlatformUdp4::PlatformUdp4() {
  binding_ = {{CreateChild, DestroyChild}, this};
  Platform::Current().Handles().Install(&device_, &EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                        &binding_.Protocol);
}

PlatformUdp4::~PlatformUdp4() {
  for (const auto& child : children_) {
    if (child->RecycleSignal) gBS->CloseEvent(child->RecycleSignal);
  }
}

EFI_STATUS EFIAPI PlatformUdp4::CreateChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* ChildHandle) {
  PlatformUdp4* const self = reinterpret_cast<BINDING*>(This)->Service;
  auto child = std::make_unique<CHILD>();
  child->Protocol = {GetModeData, Configure, Groups, AddRoute, Transmit, Receive, Cancel, Poll};
  child->Service = self;
  gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnRecycle, child.get(), &child->RecycleSignal);
  const EFI_STATUS status = Platform::Current().Handles().Install(ChildHandle, &EFI_UDP4_PROTOCOL_GUID,
                                                                  EFI_NATIVE_INTERFACE, &child->Protocol);
  if (EFI_ERROR(status)) return status;
  child->Handle = *ChildHandle;
  self->children_.push_back(std::move(child));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformUdp4::DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE ChildHandle) {
  PlatformUdp4* const self = reinterpret_cast<BINDING*>(This)->Service;
  for (const auto& child : self->children_) {
    if (child->Handle == ChildHandle) {
      return Platform::Current().Handles().Uninstall(ChildHandle, &EFI_UDP4_PROTOCOL_GUID, &child->Protocol);
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI PlatformUdp4::GetModeData(EFI_UDP4_PROTOCOL* This, EFI_UDP4_CONFIG_DATA* Config, EFI_IP4_MODE_DATA*,
                                            EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE*) {
  CHILD* const child = ChildOf(This);
  if (!child->Configured) return EFI_NOT_STARTED;
  if (Config) *Config = child->Config;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformUdp4::Configure(EFI_UDP4_PROTOCOL* This, EFI_UDP4_CONFIG_DATA* Config) {
  CHILD* const child = ChildOf(This);
  child->Configured = Config != nullptr;
  if (Config) {
    child->Config = *Config;
    if (child->Config.StationPort == 0) child->Config.StationPort = kStationPort;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformUdp4::Groups(EFI_UDP4_PROTOCOL*, BOOLEAN, EFI_IPv4_ADDRESS*) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI PlatformUdp4::AddRoute(EFI_UDP4_PROTOCOL* This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS* Subnet,
                                         EFI_IPv4_ADDRESS* Mask, EFI_IPv4_ADDRESS* Gateway) {
  if (!ChildOf(This)->Configured) return EFI_NOT_STARTED;
  ChildOf(This)->Service->routes_.push_back({*Subnet, *Mask, *Gateway});
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformUdp4::Transmit(EFI_UDP4_PROTOCOL* This, EFI_UDP4_COMPLETION_TOKEN* Token) {
  CHILD* const child = ChildOf(This);
  if (!child->Configured) return EFI_NOT_STARTED;
  std::vector<UINT8> datagram;
  const EFI_UDP4_TRANSMIT_DATA* tx = Token->Packet.TxData;
  for (UINT32 i = 0; i < tx->FragmentCount; ++i) {
    const auto* bytes = static_cast<const UINT8*>(tx->FragmentTable[i].FragmentBuffer);
    datagram.insert(datagram.end(), bytes, bytes + tx->FragmentTable[i].FragmentLength);
  }
  child->Service->sent_.push_back(datagram);
  if (child->Service->responder_) {
    std::vector<UINT8> reply = child->Service->responder_(datagram);
    if (!reply.empty()) child->Pending.push_back(std::move(reply));
  }
  Token->Status = EFI_SUCCESS;
  gBS->SignalEvent(Token->Event);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformUdp4::Receive(EFI_UDP4_PROTOCOL* This, EFI_UDP4_COMPLETION_TOKEN* Token) {
  CHILD* const child = ChildOf(This);
  if (!child->Configured) return EFI_NOT_STARTED;
  if (child->Receive) return EFI_ACCESS_DENIED;
  child->Receive = Token;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformUdp4::Cancel(EFI_UDP4_PROTOCOL* This, EFI_UDP4_COMPLETION_TOKEN* Token) {
  CHILD* const child = ChildOf(This);
  if (child->Receive != Token) return EFI_NOT_FOUND;
  child->Receive = nullptr;
  ++child->Service->cancels_;
  Token->Status = EFI_ABORTED;
  gBS->SignalEvent(Token->Event);
  return EFI_SUCCESS;
}

// Hands the next canned reply to a waiting receive, or lets time pass.
EFI_STATUS EFIAPI PlatformUdp4::Poll(EFI_UDP4_PROTOCOL* This) {
  CHILD* const child = ChildOf(This);
  if (!child->Receive || child->Pending.empty()) {
    Platform::Current().Events().AdvanceTime(kPollStepNanoseconds);
    return EFI_SUCCESS;
  }
  child->Held = std::move(child->Pending.front());
  child->Pending.erase(child->Pending.begin());
  child->RxData = {};
  child->RxData.RecycleSignal = child->RecycleSignal;
  child->RxData.DataLength = static_cast<UINT32>(child->Held.size());
  child->RxData.FragmentCount = 1;
  child->RxData.FragmentTable[0] = {static_cast<UINT32>(child->Held.size()), child->Held.data()};
  EFI_UDP4_COMPLETION_TOKEN* const token = child->Receive;
  child->Receive = nullptr;
  token->Packet.RxData = &child->RxData;
  token->Status = EFI_SUCCESS;
  gBS->SignalEvent(token->Event);
  return EFI_SUCCESS;
}

void EFIAPI PlatformUdp4::OnRecycle(EFI_EVENT, void* context) { ++static_cast<CHILD*>(context)->Service->recycled_; }
