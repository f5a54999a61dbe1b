// A UDP4 service binding for tests: one device handle whose children send into a log and
// receive from a table of canned replies. Each poll moves the virtual clock on, as a real
// network would while nothing arrives.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "uefi/protocol/service_binding.h"
#include "uefi/protocol/udp4.h"

class PlatformUdp4 {
 public:
  // The reply to one sent datagram; an empty reply means the peer stays silent.
  using Responder = std::function<std::vector<UINT8>(const std::vector<UINT8>& sent)>;
  static constexpr UINT64 kPollStepNanoseconds = 50000000;  // 50 ms
  static constexpr UINT16 kStationPort = 49152;

  struct CHILD {
    EFI_UDP4_PROTOCOL Protocol;  // first: the protocol pointer is the child's
    PlatformUdp4* Service;
    EFI_HANDLE Handle;
    EFI_UDP4_CONFIG_DATA Config;
    bool Configured;
    EFI_UDP4_COMPLETION_TOKEN* Receive;
    std::vector<std::vector<UINT8>> Pending;
    std::vector<UINT8> Held;  // the datagram the last completed receive points at
    EFI_UDP4_RECEIVE_DATA RxData;
    EFI_EVENT RecycleSignal;
  };

  PlatformUdp4();  // installs the device on the current platform
  ~PlatformUdp4();
  PlatformUdp4(const PlatformUdp4&) = delete;
  PlatformUdp4& operator=(const PlatformUdp4&) = delete;

  EFI_HANDLE Device() const { return device_; }
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  const std::vector<std::vector<UINT8>>& Sent() const { return sent_; }
  const std::vector<EFI_IP4_ROUTE_TABLE>& Routes() const { return routes_; }
  const std::vector<std::unique_ptr<CHILD>>& Children() const { return children_; }
  UINTN Cancels() const { return cancels_; }
  UINTN Recycled() const { return recycled_; }

 private:
  struct BINDING {
    EFI_SERVICE_BINDING_PROTOCOL Protocol;
    PlatformUdp4* Service;
  };
  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* ChildHandle);
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE ChildHandle);
  static EFI_STATUS EFIAPI GetModeData(EFI_UDP4_PROTOCOL* This, EFI_UDP4_CONFIG_DATA* Config, EFI_IP4_MODE_DATA*,
                                       EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE*);
  static EFI_STATUS EFIAPI Configure(EFI_UDP4_PROTOCOL* This, EFI_UDP4_CONFIG_DATA* Config);
  static EFI_STATUS EFIAPI Groups(EFI_UDP4_PROTOCOL*, BOOLEAN, EFI_IPv4_ADDRESS*);
  static EFI_STATUS EFIAPI AddRoute(EFI_UDP4_PROTOCOL* This, BOOLEAN DeleteRoute, EFI_IPv4_ADDRESS* Subnet,
                                    EFI_IPv4_ADDRESS* Mask, EFI_IPv4_ADDRESS* Gateway);
  static EFI_STATUS EFIAPI Transmit(EFI_UDP4_PROTOCOL* This, EFI_UDP4_COMPLETION_TOKEN* Token);
  static EFI_STATUS EFIAPI Receive(EFI_UDP4_PROTOCOL* This, EFI_UDP4_COMPLETION_TOKEN* Token);
  static EFI_STATUS EFIAPI Cancel(EFI_UDP4_PROTOCOL* This, EFI_UDP4_COMPLETION_TOKEN* Token);
  static EFI_STATUS EFIAPI Poll(EFI_UDP4_PROTOCOL* This);
  static void EFIAPI OnRecycle(EFI_EVENT, void* context);

  EFI_HANDLE device_ = nullptr;
  BINDING binding_;
  Responder responder_;
  std::vector<std::vector<UINT8>> sent_;
  std::vector<EFI_IP4_ROUTE_TABLE> routes_;
  std::vector<std::unique_ptr<CHILD>> children_;
  UINTN cancels_ = 0;
  UINTN recycled_ = 0;
};
