// A TCP4 service binding for tests: one device handle whose children connect at once and answer
// each request with the segments a responder gives. Each poll without news moves the virtual
// clock on, as a real network would while nothing arrives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uefi/protocol/service_binding.h"
#include "uefi/protocol/tcp4.h"

class PlatformTcp4 {
 public:
  // The segments that answer one request. A server that closes after them ends the queue with
  // a close; one that stalls simply sends nothing more.
  struct REPLY {
    std::vector<std::string> Segments;
    bool CloseAfter = false;
  };
  using Responder = std::function<REPLY(const std::string& request)>;
  static constexpr UINT64 kPollStepNanoseconds = 50000000;  // 50 ms

  struct CHILD {
    EFI_TCP4_PROTOCOL Protocol;  // first: the protocol pointer is the child's
    PlatformTcp4* Service;
    EFI_HANDLE Handle;
    EFI_TCP4_CONNECTION_STATE State;
    EFI_TCP4_OPTION Options;  // as configured
    EFI_TCP4_CONNECTION_TOKEN* Connecting;
    EFI_TCP4_CLOSE_TOKEN* Closing;
    EFI_TCP4_IO_TOKEN* Receive;
    std::vector<std::string> Pending;
    bool PeerClosed;
  };

  PlatformTcp4();  // installs the device on the current platform
  PlatformTcp4(const PlatformTcp4&) = delete;
  PlatformTcp4& operator=(const PlatformTcp4&) = delete;

  EFI_HANDLE Device() const { return device_; }
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  const std::vector<std::string>& Requests() const { return requests_; }
  const std::vector<std::unique_ptr<CHILD>>& Children() const { return children_; }
  UINTN Connects() const { return connects_; }
  // The server drops an idle connection, as a keep-alive timeout does.
  void CloseIdle() {
    for (const auto& child : children_) child->State = Tcp4StateCloseWait;
  }

 private:
  struct BINDING {
    EFI_SERVICE_BINDING_PROTOCOL Protocol;
    PlatformTcp4* Service;
  };
  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* ChildHandle);
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE ChildHandle);
  static EFI_STATUS EFIAPI GetModeData(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CONNECTION_STATE* State, EFI_TCP4_CONFIG_DATA*,
                                       EFI_IP4_MODE_DATA*, EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE*);
  static EFI_STATUS EFIAPI Configure(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CONFIG_DATA* Config);
  static EFI_STATUS EFIAPI AddRoute(EFI_TCP4_PROTOCOL*, BOOLEAN, EFI_IPv4_ADDRESS*, EFI_IPv4_ADDRESS*,
                                    EFI_IPv4_ADDRESS*);
  static EFI_STATUS EFIAPI Connect(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CONNECTION_TOKEN* Token);
  static EFI_STATUS EFIAPI Accept(EFI_TCP4_PROTOCOL*, EFI_TCP4_LISTEN_TOKEN*);
  static EFI_STATUS EFIAPI Transmit(EFI_TCP4_PROTOCOL* This, EFI_TCP4_IO_TOKEN* Token);
  static EFI_STATUS EFIAPI Receive(EFI_TCP4_PROTOCOL* This, EFI_TCP4_IO_TOKEN* Token);
  static EFI_STATUS EFIAPI Close(EFI_TCP4_PROTOCOL* This, EFI_TCP4_CLOSE_TOKEN* Token);
  static EFI_STATUS EFIAPI Cancel(EFI_TCP4_PROTOCOL* This, EFI_TCP4_COMPLETION_TOKEN* Token);
  static EFI_STATUS EFIAPI Poll(EFI_TCP4_PROTOCOL* This);

  EFI_HANDLE device_ = nullptr;
  BINDING binding_;
  Responder responder_;
  std::vector<std::string> requests_;
  std::vector<std::unique_ptr<CHILD>> children_;
  UINTN connects_ = 0;
};
