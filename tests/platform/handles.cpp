#include "tests/platform/handles.h"

#include <string.h>

#include <algorithm>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

// Handle and registration values are opaque to their users and point nowhere, and are never
// reused, so a stale one is refused rather than mistaken for a new one.
constexpr UINTN kHandleValueBase = 0x00A4D00000000000ull;
constexpr UINTN kRegistrationValueBase = 0x00AE600000000000ull;
constexpr UINTN kValueStep = 0x10;

constexpr UINT32 kDriverHold = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE;

PlatformMemory& Memory() { return Platform::Current().Memory(); }

}  // namespace

UINTN PlatformDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* path, bool withEnd) {
  const auto* start = reinterpret_cast<const UINT8*>(path);
  const auto* node = path;
  while (!IsDevicePathEnd(node)) {
    const UINT16 length = DevicePathNodeLength(node);
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) PlatformFail("device path node of length %u", length);
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) + length);
  }
  const auto* end = reinterpret_cast<const UINT8*>(node);
  return static_cast<UINTN>(end - start) + (withEnd ? sizeof(EFI_DEVICE_PATH_PROTOCOL) : 0);
}

namespace {

// Whether `prefix` (without its end node) is a whole-node prefix of `path`.
bool IsNodePrefix(const EFI_DEVICE_PATH_PROTOCOL* prefix, const EFI_DEVICE_PATH_PROTOCOL* path, UINTN* prefixSize) {
  const UINTN size = PlatformDevicePathSize(prefix, false);
  const UINTN pathSize = PlatformDevicePathSize(path, false);
  if (size > pathSize || memcmp(prefix, path, size) != 0) return false;
  // The match must end on a node boundary of `path`.
  UINTN offset = 0;
  const auto* node = path;
  while (offset < size) {
    offset += DevicePathNodeLength(node);
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(path) + offset);
  }
  if (offset != size) return false;
  *prefixSize = size;
  return true;
}

}  // namespace

const EFI_GUID* PlatformHandles::Intern(const EFI_GUID& guid) {
  for (const EFI_GUID& known : interned_)
    if (known == guid) return &known;
  interned_.push_back(guid);
  return &interned_.back();
}

PlatformHandles::PROTOCOL_RECORD* PlatformHandles::Find(EFI_HANDLE handle, const EFI_GUID& protocol) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return nullptr;
  for (PROTOCOL_RECORD& record : found->second.Protocols)
    if (*record.Guid == protocol) return &record;
  return nullptr;
}

const PlatformHandles::PROTOCOL_RECORD* PlatformHandles::Find(EFI_HANDLE handle, const EFI_GUID& protocol) const {
  return const_cast<PlatformHandles*>(this)->Find(handle, protocol);
}

void* PlatformHandles::Interface(EFI_HANDLE handle, const EFI_GUID& protocol) const {
  const PROTOCOL_RECORD* record = Find(handle, protocol);
  return record ? record->Interface : nullptr;
}

std::vector<EFI_HANDLE> PlatformHandles::HandlesWith(const EFI_GUID& protocol) const {
  std::vector<EFI_HANDLE> found;
  for (const auto& [handle, record] : handles_)
    if (Find(handle, protocol)) found.push_back(handle);
  return found;
}

bool PlatformHandles::HeldByDriver(const PROTOCOL_RECORD& record) {
  for (const OPEN_RECORD& open : record.Opens)
    if (open.Attributes & (kDriverHold | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER)) return true;
  return false;
}

void PlatformHandles::Announce(EFI_HANDLE handle, const EFI_GUID& protocol) {
  std::vector<EFI_EVENT> toSignal;
  for (auto& [key, notify] : notifies_) {
    if (*notify.Guid != protocol) continue;
    notify.Arrivals.push_back(handle);
    toSignal.push_back(notify.Event);
  }
  for (EFI_EVENT event : toSignal) Platform::Current().Events().SignalEvent(event);
}

void PlatformHandles::ForgetEvent(EFI_EVENT event) {
  std::erase_if(notifies_, [event](const auto& entry) { return entry.second.Event == event; });
}

EFI_STATUS PlatformHandles::Install(EFI_HANDLE* handle, const EFI_GUID* protocol, EFI_INTERFACE_TYPE type,
                                    void* interface) {
  if (!handle || !protocol || type != EFI_NATIVE_INTERFACE) return EFI_INVALID_PARAMETER;
  if (*handle && !IsHandle(*handle)) return EFI_INVALID_PARAMETER;
  if (*handle && Find(*handle, *protocol)) return EFI_INVALID_PARAMETER;
  if (!Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  if (!*handle) {
    *handle = reinterpret_cast<EFI_HANDLE>(kHandleValueBase + kValueStep * nextHandle_++);
    handles_[*handle] = HANDLE_RECORD{};
  }
  handles_[*handle].Protocols.push_back(PROTOCOL_RECORD{Intern(*protocol), interface, {}});
  Announce(*handle, *protocol);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::Reinstall(EFI_HANDLE handle, const EFI_GUID* protocol, void* oldInterface,
                                      void* newInterface) {
  if (!protocol || !IsHandle(handle)) return EFI_INVALID_PARAMETER;
  PROTOCOL_RECORD* record = Find(handle, *protocol);
  if (!record || record->Interface != oldInterface) return EFI_NOT_FOUND;
  // No driver can be asked to let go of it here.
  if (HeldByDriver(*record)) return EFI_ACCESS_DENIED;
  record->Interface = newInterface;
  record->Opens.clear();
  Announce(handle, *protocol);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::Uninstall(EFI_HANDLE handle, const EFI_GUID* protocol, void* interface) {
  if (!protocol || !IsHandle(handle)) return EFI_INVALID_PARAMETER;
  PROTOCOL_RECORD* record = Find(handle, *protocol);
  if (!record || record->Interface != interface) return EFI_NOT_FOUND;
  if (HeldByDriver(*record)) return EFI_ACCESS_DENIED;
  auto& protocols = handles_[handle].Protocols;
  protocols.erase(protocols.begin() + (record - protocols.data()));
  // A handle lives as long as it carries a protocol.
  if (protocols.empty()) handles_.erase(handle);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::HandleProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface) {
  return OpenProtocol(handle, protocol, interface, nullptr, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL);
}

EFI_STATUS PlatformHandles::OpenProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface,
                                         EFI_HANDLE agent, EFI_HANDLE controller, UINT32 attributes) {
  if (!protocol) return EFI_INVALID_PARAMETER;
  if (!interface && attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL) return EFI_INVALID_PARAMETER;
  if (!IsHandle(handle)) return EFI_INVALID_PARAMETER;
  switch (attributes) {
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL: break;
    case EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER:
      if (!IsHandle(agent) || !IsHandle(controller) || handle == controller) return EFI_INVALID_PARAMETER;
      break;
    case EFI_OPEN_PROTOCOL_BY_DRIVER:
    case EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (!IsHandle(agent) || !IsHandle(controller)) return EFI_INVALID_PARAMETER;
      break;
    case EFI_OPEN_PROTOCOL_EXCLUSIVE:
      if (!IsHandle(agent)) return EFI_INVALID_PARAMETER;
      break;
    default: return EFI_INVALID_PARAMETER;
  }
  PROTOCOL_RECORD* record = Find(handle, *protocol);
  if (!record) {
    if (interface && attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL) *interface = nullptr;
    return EFI_UNSUPPORTED;
  }
  if (attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL) *interface = record->Interface;

  // Section 7.3, OpenProtocol: the conflicts between a driver's hold and an exclusive one.
  OPEN_RECORD* exact = nullptr;
  bool byDriver = false, exclusive = false;
  for (OPEN_RECORD& open : record->Opens) {
    if (open.Agent == agent && open.Controller == controller && open.Attributes == attributes) exact = &open;
    byDriver |= (open.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0;
    exclusive |= (open.Attributes & EFI_OPEN_PROTOCOL_EXCLUSIVE) != 0;
  }
  if (attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) {
    if (exact) return EFI_ALREADY_STARTED;
    if (exclusive || byDriver) return EFI_ACCESS_DENIED;  // no driver here can be disconnected
  } else if (attributes == EFI_OPEN_PROTOCOL_EXCLUSIVE) {
    if (exact) return EFI_ALREADY_STARTED;
    if (exclusive || byDriver) return EFI_ACCESS_DENIED;
  }
  if (attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL) return EFI_SUCCESS;
  if (exact) {
    ++exact->OpenCount;
  } else {
    if (!Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
    record->Opens.push_back(OPEN_RECORD{agent, controller, attributes, 1});
  }
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::CloseProtocol(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent,
                                          EFI_HANDLE controller) {
  if (!protocol || !IsHandle(handle) || !IsHandle(agent)) return EFI_INVALID_PARAMETER;
  if (controller && !IsHandle(controller)) return EFI_INVALID_PARAMETER;
  PROTOCOL_RECORD* record = Find(handle, *protocol);
  if (!record) return EFI_NOT_FOUND;
  const UINTN before = record->Opens.size();
  std::erase_if(record->Opens,
                [&](const OPEN_RECORD& open) { return open.Agent == agent && open.Controller == controller; });
  return record->Opens.size() == before ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* protocol,
                                                    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, UINTN* count) {
  if (!protocol || !entries || !count || !IsHandle(handle)) return EFI_INVALID_PARAMETER;
  const PROTOCOL_RECORD* record = Find(handle, *protocol);
  if (!record) return EFI_NOT_FOUND;
  const UINTN n = record->Opens.size();
  void* buffer = nullptr;
  const UINTN size = (n ? n : 1) * sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY);
  if (Memory().AllocatePool(EfiBootServicesData, size, &buffer) != EFI_SUCCESS) return EFI_OUT_OF_RESOURCES;
  auto* out = static_cast<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY*>(buffer);
  for (UINTN i = 0; i < n; ++i) {
    const OPEN_RECORD& open = record->Opens[i];
    out[i] = EFI_OPEN_PROTOCOL_INFORMATION_ENTRY{open.Agent, open.Controller, open.Attributes, open.OpenCount};
  }
  *entries = out;
  *count = n;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** protocols, UINTN* count) {
  if (!protocols || !count || !IsHandle(handle)) return EFI_INVALID_PARAMETER;
  const auto& list = handles_[handle].Protocols;
  void* buffer = nullptr;
  if (Memory().AllocatePool(EfiBootServicesData, list.size() * sizeof(EFI_GUID*), &buffer) != EFI_SUCCESS)
    return EFI_OUT_OF_RESOURCES;
  auto** out = static_cast<EFI_GUID**>(buffer);
  for (UINTN i = 0; i < list.size(); ++i) out[i] = const_cast<EFI_GUID*>(list[i].Guid);
  *protocols = out;
  *count = list.size();
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::RegisterProtocolNotify(const EFI_GUID* protocol, EFI_EVENT event, void** registration) {
  if (!protocol || !registration || !Platform::Current().Events().IsEvent(event)) return EFI_INVALID_PARAMETER;
  if (!Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  void* key = reinterpret_cast<void*>(kRegistrationValueBase + kValueStep * nextRegistration_++);
  notifies_[key] = NOTIFY_RECORD{Intern(*protocol), event, {}};
  *registration = key;
  return EFI_SUCCESS;
}

PlatformHandles::NOTIFY_RECORD* PlatformHandles::Registration(void* key) {
  const auto found = notifies_.find(key);
  return found == notifies_.end() ? nullptr : &found->second;
}

// The oldest arrival whose protocol is still there; arrivals that left again are skipped.
EFI_HANDLE PlatformHandles::NextArrival(NOTIFY_RECORD& notify, bool take) {
  while (!notify.Arrivals.empty()) {
    const EFI_HANDLE handle = notify.Arrivals.front();
    if (Find(handle, *notify.Guid)) {
      if (take) notify.Arrivals.pop_front();
      return handle;
    }
    notify.Arrivals.pop_front();
  }
  return nullptr;
}

std::vector<EFI_HANDLE> PlatformHandles::Search(EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol,
                                                void* searchKey, bool take, EFI_STATUS* status) {
  std::vector<EFI_HANDLE> found;
  *status = EFI_SUCCESS;
  switch (searchType) {
    case AllHandles:
      for (const auto& [handle, record] : handles_) found.push_back(handle);
      break;
    case ByProtocol:
      if (!protocol) {
        *status = EFI_INVALID_PARAMETER;
        return found;
      }
      found = HandlesWith(*protocol);
      break;
    case ByRegisterNotify: {
      NOTIFY_RECORD* notify = searchKey ? Registration(searchKey) : nullptr;
      if (!notify) {
        *status = EFI_INVALID_PARAMETER;
        return found;
      }
      // Real firmware hands out one new handle per call.
      if (EFI_HANDLE next = NextArrival(*notify, take)) found.push_back(next);
      break;
    }
    default: *status = EFI_INVALID_PARAMETER; return found;
  }
  if (found.empty()) *status = EFI_NOT_FOUND;
  return found;
}

EFI_STATUS PlatformHandles::LocateHandle(EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol, void* searchKey,
                                         UINTN* bufferSize, EFI_HANDLE* buffer) {
  if (!bufferSize) return EFI_INVALID_PARAMETER;
  EFI_STATUS status;
  const std::vector<EFI_HANDLE> peek = Search(searchType, protocol, searchKey, false, &status);
  if (status == EFI_NOT_FOUND) *bufferSize = 0;
  if (status != EFI_SUCCESS) return status;
  const UINTN needed = peek.size() * sizeof(EFI_HANDLE);
  if (*bufferSize < needed) {
    *bufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!buffer) return EFI_INVALID_PARAMETER;
  const std::vector<EFI_HANDLE> found = Search(searchType, protocol, searchKey, true, &status);
  std::copy(found.begin(), found.end(), buffer);
  *bufferSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol,
                                               void* searchKey, UINTN* count, EFI_HANDLE** buffer) {
  if (!count || !buffer) return EFI_INVALID_PARAMETER;
  *count = 0;
  *buffer = nullptr;
  EFI_STATUS status;
  const std::vector<EFI_HANDLE> peek = Search(searchType, protocol, searchKey, false, &status);
  if (status != EFI_SUCCESS) return status;
  void* out = nullptr;
  if (Memory().AllocatePool(EfiBootServicesData, peek.size() * sizeof(EFI_HANDLE), &out) != EFI_SUCCESS)
    return EFI_OUT_OF_RESOURCES;
  const std::vector<EFI_HANDLE> found = Search(searchType, protocol, searchKey, true, &status);
  std::copy(found.begin(), found.end(), static_cast<EFI_HANDLE*>(out));
  *buffer = static_cast<EFI_HANDLE*>(out);
  *count = found.size();
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::LocateProtocol(const EFI_GUID* protocol, void* registration, void** interface) {
  if (!protocol || !interface) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  EFI_HANDLE handle = nullptr;
  if (registration) {
    NOTIFY_RECORD* notify = Registration(registration);
    if (!notify) return EFI_NOT_FOUND;
    handle = NextArrival(*notify, true);
  } else {
    const std::vector<EFI_HANDLE> all = HandlesWith(*protocol);
    if (!all.empty()) handle = all.front();
  }
  if (!handle) return EFI_NOT_FOUND;
  *interface = Find(handle, *protocol)->Interface;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::LocateDevicePath(const EFI_GUID* protocol, EFI_DEVICE_PATH_PROTOCOL** devicePath,
                                             EFI_HANDLE* device) {
  if (!protocol || !devicePath || !*devicePath || !device) return EFI_INVALID_PARAMETER;
  EFI_HANDLE best = nullptr;
  UINTN bestSize = 0;
  for (const auto& [handle, record] : handles_) {
    const PROTOCOL_RECORD* path = Find(handle, EFI_DEVICE_PATH_PROTOCOL_GUID);
    if (!path || !path->Interface || !Find(handle, *protocol)) continue;
    UINTN size = 0;
    if (IsNodePrefix(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path->Interface), *devicePath, &size) &&
        (!best || size > bestSize)) {
      best = handle;
      bestSize = size;
    }
  }
  if (!best) return EFI_NOT_FOUND;
  *device = best;
  *devicePath = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<UINT8*>(*devicePath) + bestSize);
  return EFI_SUCCESS;
}

bool PlatformHandles::DevicePathInstalled(EFI_DEVICE_PATH_PROTOCOL* path) {
  const UINTN size = PlatformDevicePathSize(path, false);
  for (const auto& [handle, record] : handles_) {
    const PROTOCOL_RECORD* other = Find(handle, EFI_DEVICE_PATH_PROTOCOL_GUID);
    if (!other || !other->Interface) continue;
    const auto* otherPath = static_cast<EFI_DEVICE_PATH_PROTOCOL*>(other->Interface);
    if (PlatformDevicePathSize(otherPath, false) == size && memcmp(otherPath, path, size) == 0) return true;
  }
  return false;
}

EFI_STATUS PlatformHandles::InstallMultiple(EFI_HANDLE* handle, const std::vector<PAIR>& pairs) {
  if (!handle) return EFI_INVALID_PARAMETER;
  PlatformEvents& events = Platform::Current().Events();
  const EFI_TPL old = events.RaiseTpl(TPL_NOTIFY);
  const EFI_HANDLE original = *handle;
  EFI_STATUS status = EFI_SUCCESS;
  UINTN installed = 0;
  for (const PAIR& pair : pairs) {
    // A device path that is already on some handle would make two handles for one device.
    if (pair.Protocol && *pair.Protocol == EFI_DEVICE_PATH_PROTOCOL_GUID && pair.Interface &&
        DevicePathInstalled(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(pair.Interface))) {
      status = EFI_ALREADY_STARTED;
      break;
    }
    status = Install(handle, pair.Protocol, EFI_NATIVE_INTERFACE, pair.Interface);
    if (EFI_ERROR(status)) break;
    ++installed;
  }
  if (EFI_ERROR(status)) {
    // All or nothing: take back what this call put there, newest first.
    while (installed--) Uninstall(*handle, pairs[installed].Protocol, pairs[installed].Interface);
    *handle = original;
  }
  events.RestoreTpl(old);
  return status;
}

EFI_STATUS PlatformHandles::UninstallMultiple(EFI_HANDLE handle, const std::vector<PAIR>& pairs) {
  if (!IsHandle(handle)) return EFI_INVALID_PARAMETER;
  // Check every pair first, so that a refusal leaves the handle as it was.
  for (UINTN i = 0; i < pairs.size(); ++i) {
    const PROTOCOL_RECORD* record = Find(handle, *pairs[i].Protocol);
    if (!record || record->Interface != pairs[i].Interface || HeldByDriver(*record)) return EFI_INVALID_PARAMETER;
    for (UINTN j = 0; j < i; ++j)
      if (*pairs[j].Protocol == *pairs[i].Protocol) return EFI_INVALID_PARAMETER;
  }
  PlatformEvents& events = Platform::Current().Events();
  const EFI_TPL old = events.RaiseTpl(TPL_NOTIFY);
  for (const PAIR& pair : pairs) Uninstall(handle, pair.Protocol, pair.Interface);
  events.RestoreTpl(old);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHandles::ConnectController(EFI_HANDLE controller, EFI_HANDLE* driverImages,
                                              EFI_DEVICE_PATH_PROTOCOL* remainingPath, BOOLEAN recursive) {
  if (!IsHandle(controller)) return EFI_INVALID_PARAMETER;
  PLATFORM_CONNECT_CALL call{controller, {}, remainingPath != nullptr, recursive != 0};
  for (EFI_HANDLE* image = driverImages; image && *image; ++image) call.DriverImages.push_back(*image);
  connectCalls_.push_back(call);
  // This platform has no drivers to bind.
  return EFI_NOT_FOUND;
}

EFI_STATUS PlatformHandles::DisconnectController(EFI_HANDLE controller, EFI_HANDLE driverImage, EFI_HANDLE child) {
  if (!IsHandle(controller)) return EFI_INVALID_PARAMETER;
  if (driverImage && !IsHandle(driverImage)) return EFI_INVALID_PARAMETER;
  if (child && !IsHandle(child)) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}
