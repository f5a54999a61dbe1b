// The entries of the boot and runtime services tables: each checks the TPL the standard
// allows for it (UEFI 2.10, table 7-1) and hands the call to the part of the platform that
// owns it.
#include "tests/platform/services.h"

#include <string.h>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

// A table entry receives no object pointer, so the Platform is looked up on every call. The same
// functions therefore serve one Platform after another, and a call with none alive ends the test.
Platform& P() { return Platform::Current(); }
// Services call this before they look at their arguments, so a call at too high a TPL is reported
// even when its arguments would have been refused anyway. The name goes into the report.
void Limit(EFI_TPL highest, const char* service) { P().Events().RequireTplAtMost(highest, service); }

// --- task priority

EFI_TPL EFIAPI RaiseTplService(EFI_TPL tpl) { return P().Events().RaiseTpl(tpl); }
// Raising and restoring have no Limit, since the TPL itself is what they change; PlatformEvents
// judges whether the step is allowed.
void EFIAPI RestoreTplService(EFI_TPL tpl) { P().Events().RestoreTpl(tpl); }

// --- memory

EFI_STATUS EFIAPI AllocatePagesService(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                                       EFI_PHYSICAL_ADDRESS* memory) {
  // TPL_NOTIFY is 16, so a notification function running at that level may still allocate and
  // free, and one above it may not.
  Limit(TPL_NOTIFY, "AllocatePages");
  return P().Memory().AllocatePages(type, memoryType, pages, memory);
}
EFI_STATUS EFIAPI FreePagesService(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  Limit(TPL_NOTIFY, "FreePages");
  return P().Memory().FreePages(memory, pages);
}
// The size is in bytes and goes both ways: the room in the buffer on entry, the room needed or
// used on return. ExitBootServicesService below relies on this to size its own buffer.
EFI_STATUS EFIAPI GetMemoryMapService(UINTN* size, EFI_MEMORY_DESCRIPTOR* map, UINTN* key, UINTN* descriptorSize,
                                      UINT32* version) {
  Limit(TPL_NOTIFY, "GetMemoryMap");
  return P().Memory().GetMemoryMap(size, map, key, descriptorSize, version);
}
EFI_STATUS EFIAPI AllocatePoolService(EFI_MEMORY_TYPE type, UINTN size, void** buffer) {
  Limit(TPL_NOTIFY, "AllocatePool");
  return P().Memory().AllocatePool(type, size, buffer);
}
EFI_STATUS EFIAPI FreePoolService(void* buffer) {
  Limit(TPL_NOTIFY, "FreePool");
  return P().Memory().FreePool(buffer);
}

// --- events and timers

EFI_STATUS EFIAPI CreateEventService(UINT32 type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                                     EFI_EVENT* event) {
  // CreateEvent and CreateEventEx share one implementation; the null here stands for "no event
  // group".
  return P().Events().CreateEvent(type, tpl, notify, context, nullptr, event);
}
EFI_STATUS EFIAPI CreateEventExService(UINT32 type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, const void* context,
                                       const EFI_GUID* group, EFI_EVENT* event) {
  return P().Events().CreateEvent(type, tpl, notify, context, group, event);
}
// Goes straight to PlatformEvents with no Limit here, so a TPL rule for this service has to be
// kept there.
EFI_STATUS EFIAPI SetTimerService(EFI_EVENT event, EFI_TIMER_DELAY type, UINT64 time) {
  return P().Events().SetTimer(event, type, time);
}
EFI_STATUS EFIAPI WaitForEventService(UINTN count, EFI_EVENT* events, UINTN* index) {
  return P().Events().WaitForEvent(count, events, index);
}
EFI_STATUS EFIAPI SignalEventService(EFI_EVENT event) { return P().Events().SignalEvent(event); }
EFI_STATUS EFIAPI CloseEventService(EFI_EVENT event) { return P().Events().CloseEvent(event); }
EFI_STATUS EFIAPI CheckEventService(EFI_EVENT event) {
  Limit(TPL_NOTIFY, "CheckEvent");
  return P().Events().CheckEvent(event);
}

// --- protocols

EFI_STATUS EFIAPI InstallProtocolInterfaceService(EFI_HANDLE* handle, const EFI_GUID* protocol, EFI_INTERFACE_TYPE type,
                                                  void* interface) {
  // The handle is passed by address because a null one is filled in with a newly made handle. The
  // uninstall service takes it by value.
  Limit(TPL_NOTIFY, "InstallProtocolInterface");
  return P().Handles().Install(handle, protocol, type, interface);
}
EFI_STATUS EFIAPI ReinstallProtocolInterfaceService(EFI_HANDLE handle, const EFI_GUID* protocol, void* oldInterface,
                                                    void* newInterface) {
  // Swaps the interface in one step, so the old pointer has to be given along with the new one to
  // tell which is meant.
  Limit(TPL_NOTIFY, "ReinstallProtocolInterface");
  return P().Handles().Reinstall(handle, protocol, oldInterface, newInterface);
}
EFI_STATUS EFIAPI UninstallProtocolInterfaceService(EFI_HANDLE handle, const EFI_GUID* protocol, void* interface) {
  Limit(TPL_NOTIFY, "UninstallProtocolInterface");
  return P().Handles().Uninstall(handle, protocol, interface);
}
EFI_STATUS EFIAPI HandleProtocolService(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface) {
  Limit(TPL_NOTIFY, "HandleProtocol");
  return P().Handles().HandleProtocol(handle, protocol, interface);
}
EFI_STATUS EFIAPI RegisterProtocolNotifyService(const EFI_GUID* protocol, EFI_EVENT event, void** registration) {
  // The event stays with the handle database after this call. The close observer set in the
  // Platform constructor takes it out again when the event is closed.
  Limit(TPL_NOTIFY, "RegisterProtocolNotify");
  return P().Handles().RegisterProtocolNotify(protocol, event, registration);
}
// The size is in bytes, where LocateHandleBuffer below counts handles: with 8-byte handles, three
// of them are 24 here and 3 there.
EFI_STATUS EFIAPI LocateHandleService(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol, void* key, UINTN* size,
                                      EFI_HANDLE* buffer) {
  Limit(TPL_NOTIFY, "LocateHandle");
  return P().Handles().LocateHandle(type, protocol, key, size, buffer);
}
EFI_STATUS EFIAPI LocateDevicePathService(const EFI_GUID* protocol, EFI_DEVICE_PATH_PROTOCOL** path,
                                          EFI_HANDLE* device) {
  // The path is both input and output: on success the standard moves it on to the part that the
  // found device does not cover.
  Limit(TPL_NOTIFY, "LocateDevicePath");
  return P().Handles().LocateDevicePath(protocol, path, device);
}
EFI_STATUS EFIAPI InstallConfigurationTableService(const EFI_GUID* guid, void* table) {
  Limit(TPL_NOTIFY, "InstallConfigurationTable");
  // Configuration tables are kept by the Platform itself and not by the handle database, because
  // the system table must be updated with them.
  return P().InstallConfigurationTable(guid, table);
}
EFI_STATUS EFIAPI OpenProtocolService(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface, EFI_HANDLE agent,
                                      EFI_HANDLE controller, UINT32 attributes) {
  Limit(TPL_NOTIFY, "OpenProtocol");
  return P().Handles().OpenProtocol(handle, protocol, interface, agent, controller, attributes);
}
EFI_STATUS EFIAPI CloseProtocolService(EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent,
                                       EFI_HANDLE controller) {
  Limit(TPL_NOTIFY, "CloseProtocol");
  return P().Handles().CloseProtocol(handle, protocol, agent, controller);
}
EFI_STATUS EFIAPI OpenProtocolInformationService(EFI_HANDLE handle, const EFI_GUID* protocol,
                                                 EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, UINTN* count) {
  // The entries come back in a pool buffer that the caller frees with FreePool. The same holds for
  // ProtocolsPerHandle and LocateHandleBuffer, so a caller that forgets shows up in the leak
  // checks.
  Limit(TPL_NOTIFY, "OpenProtocolInformation");
  return P().Handles().OpenProtocolInformation(handle, protocol, entries, count);
}
EFI_STATUS EFIAPI ProtocolsPerHandleService(EFI_HANDLE handle, EFI_GUID*** protocols, UINTN* count) {
  Limit(TPL_NOTIFY, "ProtocolsPerHandle");
  return P().Handles().ProtocolsPerHandle(handle, protocols, count);
}
EFI_STATUS EFIAPI LocateHandleBufferService(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol, void* key,
                                            UINTN* count, EFI_HANDLE** buffer) {
  Limit(TPL_NOTIFY, "LocateHandleBuffer");
  return P().Handles().LocateHandleBuffer(type, protocol, key, count, buffer);
}
EFI_STATUS EFIAPI LocateProtocolService(const EFI_GUID* protocol, void* registration, void** interface) {
  Limit(TPL_NOTIFY, "LocateProtocol");
  return P().Handles().LocateProtocol(protocol, registration, interface);
}

// The pairs end at a null GUID pointer; the ms_abi variadic list is read with its own macros.
EFI_STATUS EFIAPI InstallMultipleProtocolInterfacesService(EFI_HANDLE* handle, ...) {
  Limit(TPL_NOTIFY, "InstallMultipleProtocolInterfaces");
  // The whole list is gathered before anything is installed, so the handle database gets it as one
  // request.
  std::vector<PlatformHandles::PAIR> pairs;
  // EFIAPI functions use the Microsoft x64 calling convention. On a host with another convention
  // the ordinary va_list would look for the arguments in the wrong places.
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, handle);
  // The GUID is read first and its interface in the loop body, so the closing null needs no
  // interface after it. The arguments G1, I1, G2, I2, null give two pairs, and a null alone gives
  // none.
  while (const auto* protocol = __builtin_va_arg(args, const EFI_GUID*))
    pairs.push_back({protocol, __builtin_va_arg(args, void*)});
  __builtin_ms_va_end(args);
  return P().Handles().InstallMultiple(handle, pairs);
}
// Reads its arguments as the install service does, but takes the handle by value, since no new
// handle can come of it.
EFI_STATUS EFIAPI UninstallMultipleProtocolInterfacesService(EFI_HANDLE handle, ...) {
  Limit(TPL_NOTIFY, "UninstallMultipleProtocolInterfaces");
  std::vector<PlatformHandles::PAIR> pairs;
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, handle);
  // A null interface does not end the list; a null GUID does.
  while (const auto* protocol = __builtin_va_arg(args, const EFI_GUID*))
    pairs.push_back({protocol, __builtin_va_arg(args, void*)});
  __builtin_ms_va_end(args);
  return P().Handles().UninstallMultiple(handle, pairs);
}

EFI_STATUS EFIAPI ConnectControllerService(EFI_HANDLE controller, EFI_HANDLE* drivers,
                                           EFI_DEVICE_PATH_PROTOCOL* remaining, BOOLEAN recursive) {
  // A lower ceiling than the other protocol services have: a call at TPL_NOTIFY (16) is refused,
  // one at TPL_CALLBACK (8) goes through.
  Limit(TPL_CALLBACK, "ConnectController");
  return P().Handles().ConnectController(controller, drivers, remaining, recursive);
}
EFI_STATUS EFIAPI DisconnectControllerService(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child) {
  Limit(TPL_CALLBACK, "DisconnectController");
  return P().Handles().DisconnectController(controller, driver, child);
}

// --- images and the end of boot services

EFI_STATUS EFIAPI ExitBootServicesService(EFI_HANDLE image, UINTN mapKey) {
  // The strictest limit in the table: not even a TPL_CALLBACK notification may end boot services.
  Limit(TPL_APPLICATION, "ExitBootServices");
  UINTN size = 0, key = 0, descriptorSize = 0;
  UINT32 version = 0;
  // With size 0 and no buffer this call serves to learn how many bytes the map needs.
  P().Memory().GetMemoryMap(&size, nullptr, &key, &descriptorSize, &version);
  // A plain vector and not a block from AllocatePool, so that making room for the map does not
  // change the map whose key is being checked.
  std::vector<UINT8> map(size);
  P().Memory().GetMemoryMap(&size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(map.data()), &key, &descriptorSize,
                            &version);
  // The caller's key is stale if memory was allocated or freed after it read the map. Nothing has
  // been signalled or marked yet, so it can read the map again and retry.
  if (mapKey != key) return EFI_INVALID_PARAMETER;
  // The group is signalled before the flag is set, so BootServicesExited() still reads false at
  // this point.
  P().Events().SignalGroup(PlatformEvents::kExitBootServicesGroup);
  P().ExitBootServices();
  return EFI_SUCCESS;
}

// --- miscellaneous

EFI_STATUS EFIAPI GetNextMonotonicCountService(UINT64* count) {
  // A null pointer is refused before the count moves. The count is raised first and then returned,
  // so on a new Platform the first call gives 1.
  if (!count) return EFI_INVALID_PARAMETER;
  *count = P().NextMonotonicCount();
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI StallService(UINTN microseconds) { return P().Events().Stall(microseconds); }
// Of the four arguments the timeout alone is kept, for a test to read through WatchdogTimeout();
// the code and the data are ignored.
EFI_STATUS EFIAPI SetWatchdogTimerService(UINTN timeout, UINT64, UINTN, CHAR16*) {
  Limit(TPL_CALLBACK, "SetWatchdogTimer");
  P().SetWatchdogTimeout(timeout);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI CalculateCrc32Service(const void* data, UINTN size, UINT32* crc) {
  // An empty range is an error for the service, though PlatformCrc32 itself accepts one and
  // returns 0.
  if (!data || !size || !crc) return EFI_INVALID_PARAMETER;
  *crc = PlatformCrc32(data, size);
  return EFI_SUCCESS;
}
void EFIAPI CopyMemService(void* destination, const void* source, UINTN length) {
  // The standard lets the two ranges overlap, which memmove handles and memcpy does not. The
  // length test keeps null pointers away from memmove when there is nothing to copy.
  if (length) memmove(destination, source, length);
}
// Size comes before value here, the other way round from memset, so swapping the two would compile
// and fill the wrong amount.
void EFIAPI SetMemService(void* buffer, UINTN size, UINT8 value) {
  if (size) memset(buffer, value, size);
}

// --- runtime services

EFI_STATUS EFIAPI GetTimeService(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities) {
  // The clock and variable services are held to TPL_CALLBACK, one level below the memory and
  // protocol services.
  Limit(TPL_CALLBACK, "GetTime");
  return P().Runtime().GetTime(time, capabilities);
}
EFI_STATUS EFIAPI SetTimeService(EFI_TIME* time) {
  Limit(TPL_CALLBACK, "SetTime");
  // SetTime returns an error for a null or impossible time, so a bad value from the product does
  // not end the test.
  return P().Runtime().SetTime(time);
}
// Unsupported services still get a function, so a caller sees EFI_UNSUPPORTED and does not jump
// through a null pointer.
EFI_STATUS EFIAPI GetWakeupTimeService(BOOLEAN*, BOOLEAN*, EFI_TIME*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SetWakeupTimeService(BOOLEAN, EFI_TIME*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI SetVirtualAddressMapService(UINTN, UINTN, UINT32, void*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI ConvertPointerService(UINTN, void**) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI GetVariableService(const CHAR16* name, const EFI_GUID* guid, UINT32* attributes, UINTN* size,
                                     void* data) {
  Limit(TPL_CALLBACK, "GetVariable");
  return P().Variables().Get(name, guid, attributes, size, data);
}
// Name and GUID go both ways: the caller hands back the previous result to get the next one, and
// starts the walk with an empty name.
EFI_STATUS EFIAPI GetNextVariableNameService(UINTN* size, CHAR16* name, EFI_GUID* guid) {
  Limit(TPL_CALLBACK, "GetNextVariableName");
  return P().Variables().GetNextName(size, name, guid);
}
EFI_STATUS EFIAPI SetVariableService(const CHAR16* name, const EFI_GUID* guid, UINT32 attributes, UINTN size,
                                     const void* data) {
  Limit(TPL_CALLBACK, "SetVariable");
  return P().Variables().Set(name, guid, attributes, size, data);
}
EFI_STATUS EFIAPI GetNextHighMonotonicCountService(UINT32* count) {
  Limit(TPL_CALLBACK, "GetNextHighMonotonicCount");
  if (!count) return EFI_INVALID_PARAMETER;
  *count = P().HighMonotonicCount();
  return EFI_SUCCESS;
}
// Does not return: control goes to the innermost RunUntilReset, or the test ends. Code after the
// product's call to it never runs.
void EFIAPI ResetSystemService(EFI_RESET_TYPE type, EFI_STATUS status, UINTN size, void* data) {
  P().Runtime().ResetSystem(type, status, size, data);
}
EFI_STATUS EFIAPI UpdateCapsuleService(EFI_CAPSULE_HEADER**, UINTN, EFI_PHYSICAL_ADDRESS) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI QueryCapsuleCapabilitiesService(EFI_CAPSULE_HEADER**, UINTN, UINT64*, EFI_RESET_TYPE*) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI QueryVariableInfoService(UINT32 attributes, UINT64* maximum, UINT64* remaining, UINT64* largest) {
  Limit(TPL_CALLBACK, "QueryVariableInfo");
  return P().Variables().QueryInfo(attributes, maximum, remaining, largest);
}

}  // namespace

// The common reflected CRC-32, as used by the table headers and the CalculateCrc32 service. The
// nine ASCII digits "123456789" give 0xCBF43926, and size 0 gives 0.
UINT32 PlatformCrc32(const void* data, UINTN size) {
  constexpr UINT32 kReflectedPolynomial = 0xEDB88320;
  UINT32 crc = 0xFFFFFFFF;
  const auto* bytes = static_cast<const UINT8*>(data);
  for (UINTN i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in for a one bit without a branch.
    for (UINT32 bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kReflectedPolynomial & (0 - (crc & 1)));
  }
  return ~crc;
}

// Writes function pointers and leaves the header alone; BuildTables seals it afterwards, since the
// checksum covers these pointers. An entry with no assignment here stays null in the zeroed table,
// so a new service needs its line here too.
void PlatformFillBootServices(EFI_BOOT_SERVICES* bs) {
  bs->RaiseTPL = RaiseTplService;
  bs->RestoreTPL = RestoreTplService;
  bs->AllocatePages = AllocatePagesService;
  bs->FreePages = FreePagesService;
  bs->GetMemoryMap = GetMemoryMapService;
  bs->AllocatePool = AllocatePoolService;
  bs->FreePool = FreePoolService;
  bs->CreateEvent = CreateEventService;
  bs->SetTimer = SetTimerService;
  bs->WaitForEvent = WaitForEventService;
  bs->SignalEvent = SignalEventService;
  bs->CloseEvent = CloseEventService;
  bs->CheckEvent = CheckEventService;
  bs->InstallProtocolInterface = InstallProtocolInterfaceService;
  bs->ReinstallProtocolInterface = ReinstallProtocolInterfaceService;
  bs->UninstallProtocolInterface = UninstallProtocolInterfaceService;
  bs->HandleProtocol = HandleProtocolService;
  bs->RegisterProtocolNotify = RegisterProtocolNotifyService;
  bs->LocateHandle = LocateHandleService;
  bs->LocateDevicePath = LocateDevicePathService;
  bs->InstallConfigurationTable = InstallConfigurationTableService;
  // ExitBootServices is assigned after this call, so the function above is the one that stands
  // whichever entries the call fills.
  PlatformFillImageServices(bs);
  bs->ExitBootServices = ExitBootServicesService;
  bs->GetNextMonotonicCount = GetNextMonotonicCountService;
  bs->Stall = StallService;
  bs->SetWatchdogTimer = SetWatchdogTimerService;
  bs->ConnectController = ConnectControllerService;
  bs->DisconnectController = DisconnectControllerService;
  bs->OpenProtocol = OpenProtocolService;
  bs->CloseProtocol = CloseProtocolService;
  bs->OpenProtocolInformation = OpenProtocolInformationService;
  bs->ProtocolsPerHandle = ProtocolsPerHandleService;
  bs->LocateHandleBuffer = LocateHandleBufferService;
  bs->LocateProtocol = LocateProtocolService;
  bs->InstallMultipleProtocolInterfaces = InstallMultipleProtocolInterfacesService;
  bs->UninstallMultipleProtocolInterfaces = UninstallMultipleProtocolInterfacesService;
  bs->CalculateCrc32 = CalculateCrc32Service;
  bs->CopyMem = CopyMemService;
  bs->SetMem = SetMemService;
  bs->CreateEventEx = CreateEventExService;
}

// Follows the same rule as the boot services: every pointer has to be in place before BuildTables
// seals the header.
void PlatformFillRuntimeServices(EFI_RUNTIME_SERVICES* rt) {
  rt->GetTime = GetTimeService;
  rt->SetTime = SetTimeService;
  rt->GetWakeupTime = GetWakeupTimeService;
  rt->SetWakeupTime = SetWakeupTimeService;
  rt->SetVirtualAddressMap = SetVirtualAddressMapService;
  rt->ConvertPointer = ConvertPointerService;
  rt->GetVariable = GetVariableService;
  rt->GetNextVariableName = GetNextVariableNameService;
  rt->SetVariable = SetVariableService;
  rt->GetNextHighMonotonicCount = GetNextHighMonotonicCountService;
  rt->ResetSystem = ResetSystemService;
  rt->UpdateCapsule = UpdateCapsuleService;
  rt->QueryCapsuleCapabilities = QueryCapsuleCapabilitiesService;
  rt->QueryVariableInfo = QueryVariableInfoService;
}
