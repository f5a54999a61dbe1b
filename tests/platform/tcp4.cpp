#include "tests/platform/tcp4.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {
PlatformTcp4::CHILD* ChildOf(EFI_TCP4_PROTOCOL* protocol) { return reinterpret_cast<PlatformTcp4::CHILD*>(protocol); }

void Complete(EFI_TCP4_COMPLETION_TOKEN* token, EFI_STATUS status) {
  token->Status = status;
  gBS->SignalEvent(token->Event);
}
}  // namespace

PlatformTcp4::PlatformTcp4() {
  binding_ = {{CreateChild, DestroyChild}, this};
  Platform::Current().Handles().Install(&device_, &EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                        &binding_.Protocol);
}

EFI_STATUS EFIAPI PlatformTcp4::CreateChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* ChildHandle) {
  PlatformTcp4* const self = reinterpret_cast<BINDING*>(This)->Service;
  auto child = std::make_unique<CHILD>();
  child->Protocol = {GetModeData, Configure, AddRoute, Connect, Accept, Transmit, Receive, Close, Cancel, Poll};
  child->Service = self;
  child->State = Tcp4StateClosed;
  const EFI_STATUS status = Platform::Current().Handles().Install(ChildHandle, &EFI_TCP4_PROTOCOL_GUID,
                                                                  EFI_NATIVE_INTERFACE, &child->Protocol);
  if (EFI_ERROR(status)) return status;
  child->Handle = *ChildHandle;
  self->children_.push_back(std::move(child));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE ChildHandle) {
  for (const auto& child : reinterpret_cast<BINDING*>(This)->Service->children_) {
    if (child->Handle == ChildHandle) {
      return Platform::Current().Handles().Uninstall(ChildHandle, &EFI_TCP4_PROTOCOL_GUID, &child->Protocol);
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI PlatformTcp4::GetModeData(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CONNECTION_STATE* State,
                                            EFI_TCP4_CONFIG_DATA*, EFI_IP4_MODE_DATA*, EFI_MANAGED_NETWORK_CONFIG_DATA*,
                                            EFI_SIMPLE_NETWORK_MODE*) {
  if (State) *State = ChildOf(This)->State;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::Configure(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CONFIG_DATA* Config) {
  if (Config && Config->ControlOption) ChildOf(This)->Options = *Config->ControlOption;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::AddRoute(EFI_TCP4_PROTOCOL*, BOOLEAN, EFI_IPv4_ADDRESS*, EFI_IPv4_ADDRESS*,
                                         EFI_IPv4_ADDRESS*) {
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::Connect(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CONNECTION_TOKEN* Token) {
  ChildOf(This)->Connecting = Token;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::Accept(EFI_TCP4_PROTOCOL*, EFI_TCP4_LISTEN_TOKEN*) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI PlatformTcp4::Transmit(EFI_TCP4_PROTOCOL* This, EFI_TCP4_IO_TOKEN* Token) {
  CHILD* const child = ChildOf(This);
  if (child->State != Tcp4StateEstablished) return EFI_CONNECTION_FIN;
  std::string request;
  const EFI_TCP4_TRANSMIT_DATA* tx = Token->Packet.TxData;
  for (UINT32 i = 0; i < tx->FragmentCount; ++i) {
    request.append(static_cast<const char*>(tx->FragmentTable[i].FragmentBuffer), tx->FragmentTable[i].FragmentLength);
  }
  child->Service->requests_.push_back(request);
  if (child->Service->responder_) {
    const REPLY reply = child->Service->responder_(request);
    child->Pending.insert(child->Pending.end(), reply.Segments.begin(), reply.Segments.end());
    child->PeerClosed = reply.CloseAfter;
  }
  Complete(&Token->CompletionToken, EFI_SUCCESS);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::Receive(EFI_TCP4_PROTOCOL* This, EFI_TCP4_IO_TOKEN* Token) {
  CHILD* const child = ChildOf(This);
  if (child->Receive) return EFI_ACCESS_DENIED;
  if (child->Pending.empty() && child->PeerClosed) return EFI_CONNECTION_FIN;
  child->Receive = Token;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::Close(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CLOSE_TOKEN* Token) {
  ChildOf(This)->Closing = Token;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlatformTcp4::Cancel(EFI_TCP4_PROTOCOL* This, EFI_TCP4_COMPLETION_TOKEN* Token) {
  CHILD* const child = ChildOf(This);
  if (child->Receive && &child->Receive->CompletionToken == Token) {
    child->Receive = nullptr;
    Complete(Token, EFI_ABORTED);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// One step of the connection: finish a connect or a close, or fill a waiting receive with the
// next segment (as much as its buffer takes).
EFI_STATUS EFIAPI PlatformTcp4::Poll(EFI_TCP4_PROTOCOL* This) {
  CHILD* const child = ChildOf(This);
  if (child->Connecting) {
    ++child->Service->connects_;
    child->State = Tcp4StateEstablished;
    child->PeerClosed = false;
    Complete(&std::exchange(child->Connecting, nullptr)->CompletionToken, EFI_SUCCESS);
  } else if (child->Closing) {
    child->State = Tcp4StateClosed;
    Complete(&std::exchange(child->Closing, nullptr)->CompletionToken, EFI_SUCCESS);
  } else if (child->Receive && !child->Pending.empty()) {
    std::string& segment = child->Pending.front();
    EFI_TCP4_RECEIVE_DATA* rx = child->Receive->Packet.RxData;
    const UINT32 take = std::min<UINT32>(rx->FragmentTable[0].FragmentLength, static_cast<UINT32>(segment.size()));
    std::memcpy(rx->FragmentTable[0].FragmentBuffer, segment.data(), take);
    rx->FragmentTable[0].FragmentLength = take;
    rx->DataLength = take;
    segment.erase(0, take);
    if (segment.empty()) child->Pending.erase(child->Pending.begin());
    Complete(&std::exchange(child->Receive, nullptr)->CompletionToken, EFI_SUCCESS);
  } else if (child->Receive && child->PeerClosed) {
    Complete(&std::exchange(child->Receive, nullptr)->CompletionToken, EFI_CONNECTION_FIN);
  } else {
    Platform::Current().Events().AdvanceTime(kPollStepNanoseconds);
  }
  return EFI_SUCCESS;
}
