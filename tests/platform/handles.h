// The handle database: handles, protocol interfaces, the open records of OpenProtocol, and
// protocol-notify registrations, under the rules of UEFI 2.10, section 7.3.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "uefi/boot_services.h"

// The bytes of a device path, its end node included (or not).
UINTN PlatformDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* path, bool withEnd = true);

struct PLATFORM_CONNECT_CALL {
  EFI_HANDLE Controller;
  std::vector<EFI_HANDLE> DriverImages;  // the null-terminated list the caller gave, without the null
  bool HadRemainingPath;
  bool Recursive;
};

class PlatformHandles {
 public:
  PlatformHandles() = default;
  PlatformHandles(const PlatformHandles&) = delete;
  PlatformHandles& operator=(const PlatformHandles&) = delete;

  // --- for tests
  bool IsHandle(EFI_HANDLE handle) const { return handles_.count(handle) != 0; }
  UINTN HandleCount() const { return handles_.size(); }
  // The interface of a protocol on a handle, or null; records no open.
  void* Interface(EFI_HANDLE handle, const EFI_GUID& protocol) const;
  // Every handle that carries the protocol, in creation order.
  std::vector<EFI_HANDLE> HandlesWith(const EFI_GUID& protocol) const;
  const std::vector<PLATFORM_CONNECT_CALL>& ConnectCalls() const { return connectCalls_; }

  // --- for the other services of the platform
  void ForgetEvent(EFI_EVENT event);

  EFI_STATUS Install(EFI_HANDLE* handle, const EFI_GUID* protocol, EFI_INTERFACE_TYPE type, void* interface);
  EFI_STATUS Reinstall(EFI_HANDLE handle, const EFI_GUID* protocol, void* oldInterface, void* newInterface);
  EFI_STATUS Uninstall(EFI_HANDLE handle, const EFI_GUID* protocol, void* interface);
  EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
  EFI_STATUS RegisterProtocolNotify(const EFI_GUID* protocol, EFI_EVENT event, void** registration);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol, void* searchKey,
                          UINTN* bufferSize, EFI_HANDLE* buffer);
  EFI_STATUS LocateDevicePath(const EFI_GUID* protocol, EFI_DEVICE_PATH_PROTOCOL** devicePath, EFI_HANDLE* device);
  EFI_STATUS OpenProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface, EFI_HANDLE agent,
                          EFI_HANDLE controller, UINT32 attributes);
  EFI_STATUS CloseProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent, EFI_HANDLE controller);
  EFI_STATUS OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* protocol,
                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, UINTN* count);
  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** protocols, UINTN* count);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol, void* searchKey,
                                UINTN* count, EFI_HANDLE** buffer);
  EFI_STATUS LocateProtocol(const EFI_GUID* protocol, void* registration, void** interface);
  // The pairs of the two variadic services, already read from the argument list.
  struct PAIR {
    const EFI_GUID* Protocol;
    void* Interface;
  };
  EFI_STATUS InstallMultiple(EFI_HANDLE* handle, const std::vector<PAIR>& pairs);
  EFI_STATUS UninstallMultiple(EFI_HANDLE handle, const std::vector<PAIR>& pairs);
  EFI_STATUS ConnectController(EFI_HANDLE controller, EFI_HANDLE* driverImages, EFI_DEVICE_PATH_PROTOCOL* remainingPath,
                               BOOLEAN recursive);
  EFI_STATUS DisconnectController(EFI_HANDLE controller, EFI_HANDLE driverImage, EFI_HANDLE child);

 private:
  struct OPEN_RECORD {
    EFI_HANDLE Agent;
    EFI_HANDLE Controller;
    UINT32 Attributes;
    UINT32 OpenCount;
  };
  struct PROTOCOL_RECORD {
    const EFI_GUID* Guid;  // interned: stays valid for the life of the platform
    void* Interface;
    std::vector<OPEN_RECORD> Opens;
  };
  struct HANDLE_RECORD {
    std::vector<PROTOCOL_RECORD> Protocols;
  };
  struct NOTIFY_RECORD {
    const EFI_GUID* Guid;
    EFI_EVENT Event;
    std::deque<EFI_HANDLE> Arrivals;  // handed out one at a time by ByRegisterNotify
  };

  const EFI_GUID* Intern(const EFI_GUID& guid);
  PROTOCOL_RECORD* Find(EFI_HANDLE handle, const EFI_GUID& protocol);
  const PROTOCOL_RECORD* Find(EFI_HANDLE handle, const EFI_GUID& protocol) const;
  NOTIFY_RECORD* Registration(void* key);
  void Announce(EFI_HANDLE handle, const EFI_GUID& protocol);
  EFI_HANDLE NextArrival(NOTIFY_RECORD& notify, bool take);
  std::vector<EFI_HANDLE> Search(EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol, void* searchKey,
                                 bool take, EFI_STATUS* status);
  static bool HeldByDriver(const PROTOCOL_RECORD& record);
  bool DevicePathInstalled(EFI_DEVICE_PATH_PROTOCOL* path);

  std::map<EFI_HANDLE, HANDLE_RECORD> handles_;  // keys grow with creation, so the map is in creation order
  std::deque<EFI_GUID> interned_;
  std::map<void*, NOTIFY_RECORD> notifies_;
  UINT64 nextHandle_ = 1;
  UINT64 nextRegistration_ = 1;
  std::vector<PLATFORM_CONNECT_CALL> connectCalls_;
};
