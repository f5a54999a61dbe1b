#include "boot/health/driver_health.h"

#include <iterator>

#include "core/hii/hii_strings.h"
#include "core/post/post_display.h"
#include "core/setup_data/setup_data.h"
#include "core/support/device_path.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "resources/string_ids.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/component_name2.h"
#include "uefi/protocol/form_browser2.h"
#include "uefi/runtime_services.h"

DRIVER_HEALTH_NODE* gDriverHealthNodes = nullptr;
EFI_HANDLE gDriverHealthHandle = nullptr;
EFI_DRIVER_HEALTH_PROTOCOL* gDriverHealth = nullptr;

namespace {

constexpr const CHAR16* kStatusTexts[] = {u"Healthy", u"Repair Required",    u"Configuration Required",
                                          u"Failed",  u"Reconnect Required", u"Reboot Required"};
constexpr UINTN kDriverTextCharacters = 31;
constexpr UINTN kControllerTextCharacters = 51;
constexpr UINTN kMaxShownMessages = 15;
constexpr UINT32 kSingleOkBox = 1;
constexpr UINT32 kOkCancelBox = 2;
constexpr UINT8 kOkChosen = 0;
constexpr UINT32 kManagingOpen = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;
constexpr UINTN kMaxAgentDepth = 8;

POST_DISPLAY_PROTOCOL* gDriverHealthDisplay = nullptr;

struct HANDLES {
  PoolPtr<EFI_HANDLE> List;
  UINTN Count = 0;
  std::span<EFI_HANDLE> View() const { return {List.Get(), Count}; }
};
HANDLES Locate(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* protocol) {
  HANDLES handles;
  EFI_HANDLE* list = nullptr;
  if (gBS->LocateHandleBuffer(type, protocol, nullptr, &handles.Count, &list) != EFI_SUCCESS) handles.Count = 0;
  handles.List.Reset(list);
  return handles;
}

template <typename T>
T* ProtocolOf(EFI_HANDLE handle, const EFI_GUID& guid) {
  void* found = nullptr;
  if (!handle || gBS->HandleProtocol(handle, &guid, &found) != EFI_SUCCESS) return nullptr;
  return static_cast<T*>(found);
}

// The n-th Driver Health handle whose protocol opens.
bool NthDriver(UINTN n, EFI_HANDLE* handle, EFI_DRIVER_HEALTH_PROTOCOL** health) {
  const HANDLES drivers = Locate(ByProtocol, &EFI_DRIVER_HEALTH_PROTOCOL_GUID);
  for (const EFI_HANDLE candidate : drivers.View()) {
    auto* protocol = ProtocolOf<EFI_DRIVER_HEALTH_PROTOCOL>(candidate, EFI_DRIVER_HEALTH_PROTOCOL_GUID);
    if (!protocol) continue;
    if (n-- == 0) {
      *handle = candidate;
      *health = protocol;
      return true;
    }
  }
  return false;
}

// The driver's first language, up to the first ';', in an ASCII buffer.
bool FirstLanguage(const EFI_COMPONENT_NAME2_PROTOCOL* names, char (&language)[16]) {
  const char* supported = names->SupportedLanguages;
  if (!supported) return false;
  UINTN i = 0;
  while (supported[i] && supported[i] != ';' && i + 1 < sizeof(language)) language[i] = supported[i], ++i;
  language[i] = 0;
  return i != 0;
}

CHAR16* DriverName(EFI_HANDLE driver) {
  auto* names = ProtocolOf<EFI_COMPONENT_NAME2_PROTOCOL>(driver, EFI_COMPONENT_NAME2_PROTOCOL_GUID);
  char language[16];
  CHAR16* name = nullptr;
  if (names && FirstLanguage(names, language) && names->GetDriverName(names, language, &name) == EFI_SUCCESS && name)
    return WideStrDup(name);
  if (const auto* path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(driver, EFI_DEVICE_PATH_PROTOCOL_GUID))
    return DevicePathToShortText(path);
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(kDriverTextCharacters * sizeof(CHAR16)));
  if (text) WideFormat(text, kDriverTextCharacters, u"Driver At Handle %lx", reinterpret_cast<UINT64>(driver));
  return text;
}

CHAR16* ControllerName(const DRIVER_HEALTH_NODE& node) {
  auto* names = ProtocolOf<EFI_COMPONENT_NAME2_PROTOCOL>(gDriverHealthHandle, EFI_COMPONENT_NAME2_PROTOCOL_GUID);
  char language[16];
  CHAR16* name = nullptr;
  if (names && FirstLanguage(names, language) &&
      names->GetControllerName(names, node.Controller, node.Child, language, &name) == EFI_SUCCESS && name)
    return WideStrDup(name);
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(kControllerTextCharacters * sizeof(CHAR16)));
  if (text)
    WideFormat(text, kControllerTextCharacters, u"Controller %lx Child %lx", reinterpret_cast<UINT64>(node.Controller),
               reinterpret_cast<UINT64>(node.Child));
  return text;
}

// "<name>     <status>", or the name alone without a status.
CHAR16* NameWithStatus(CHAR16* name, const CHAR16* status) {
  if (!name || !status) return name;
  const UINTN characters = WideStrLen(name) + 5 + WideStrLen(status) + 1;
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(characters * sizeof(CHAR16)));
  if (text) WideFormat(text, characters, u"%s     %s", name, status);
  FreePool(name);
  return text;
}

void FreeNodes() {
  while (gDriverHealthNodes) {
    DRIVER_HEALTH_NODE* next = gDriverHealthNodes->Next;
    FreePool(gDriverHealthNodes);
    gDriverHealthNodes = next;
  }
}

bool AppendNode(DRIVER_HEALTH_NODE*** tail, EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS status) {
  auto* node = static_cast<DRIVER_HEALTH_NODE*>(PoolAllocZeroed(sizeof(DRIVER_HEALTH_NODE)));
  if (!node) return false;
  *node = {controller, child, status, nullptr};
  **tail = node;
  *tail = &node->Next;
  return true;
}

bool LocateDisplay() {
  if (gDriverHealthDisplay) return true;
  void* found = nullptr;
  if (gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &found) != EFI_SUCCESS) return false;
  gDriverHealthDisplay = static_cast<POST_DISPLAY_PROTOCOL*>(found);
  return true;
}

bool Confirm(EFI_STRING_ID message) {
  const PoolPtr<CHAR16> title(HiiLoadString(kOwnStrings, STR_DRIVER_HEALTH_TITLE, nullptr));
  const PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, message, nullptr));
  UINT8 choice = 0xFF;
  return gDriverHealthDisplay->PostShowMessageBox(title.Get(), text.Get(), kOkCancelBox, &choice) == EFI_SUCCESS &&
         choice == kOkChosen;
}

EFI_DRIVER_HEALTH_STATUS ReadStatus(const DRIVER_HEALTH_NODE& node, EFI_DRIVER_HEALTH_HII_MESSAGE** messages,
                                    EFI_HII_HANDLE* form, bool* ok) {
  EFI_DRIVER_HEALTH_STATUS status = EfiDriverHealthStatusHealthy;
  *ok = gDriverHealth->GetHealthStatus(gDriverHealth, node.Controller, node.Child, &status, messages, form) ==
        EFI_SUCCESS;
  return status;
}

void ShowAndFree(EFI_DRIVER_HEALTH_HII_MESSAGE* messages) {
  if (messages) DriverHealthShowMessages(messages);
  FreePool(messages);
}

// Makes the driver's form the destination of the chosen item, opened as a sub-page of the page
// that holds the item.
void OpenDriverForm(SETUP_CONTROL* control, EFI_HII_HANDLE form) {
  const UINT32 pages = OffsetListCount(gPageList);
  for (UINT32 i = 0; i < pages; ++i) {
    auto* page = const_cast<SETUP_PAGE*>(SetupPageAt(i));
    if (!page || page->HiiHandle != reinterpret_cast<UINT64>(form)) continue;
    if (control) {
      control->DestinationPage = static_cast<UINT16>(i);
      page->ParentPageNumber = control->PageNumber;
    }
    page->Flags &= ~PageFlag::TopLevel;
    return;
  }
}

void RepairAllAndReset() {
  for (DRIVER_HEALTH_NODE* node = gDriverHealthNodes; node; node = node->Next) {
    if (node->Status == EfiDriverHealthStatusRepairRequired)
      gDriverHealth->Repair(gDriverHealth, node->Controller, node->Child, nullptr);
  }
  FreeNodes();
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

// Whether `agent` manages `controller`: it opened a protocol of the controller by driver or
// for a child, itself or through an agent that opened one of its own protocols that way.
bool Manages(EFI_HANDLE agent, EFI_HANDLE controller, UINTN depth) {
  if (depth > kMaxAgentDepth) return false;
  EFI_GUID** protocols = nullptr;
  UINTN protocolCount = 0;
  if (gBS->ProtocolsPerHandle(controller, &protocols, &protocolCount) != EFI_SUCCESS) return false;
  const PoolPtr<EFI_GUID*> ownedProtocols(protocols);
  for (UINTN p = 0; p < protocolCount; ++p) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    UINTN count = 0;
    if (gBS->OpenProtocolInformation(controller, protocols[p], &entries, &count) != EFI_SUCCESS) continue;
    const PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> ownedEntries(entries);
    for (UINTN e = 0; e < count; ++e) {
      if (!(entries[e].Attributes & kManagingOpen)) continue;
      if (entries[e].AgentHandle == agent) return true;
      if (entries[e].ControllerHandle && entries[e].ControllerHandle != controller &&
          Manages(agent, entries[e].ControllerHandle, depth + 1))
        return true;
    }
  }
  return false;
}

// The Driver Health protocol that answers for a controller: its own, or that of a driver that
// manages it.
EFI_DRIVER_HEALTH_PROTOCOL* HealthOf(EFI_HANDLE controller) {
  if (auto* own = ProtocolOf<EFI_DRIVER_HEALTH_PROTOCOL>(controller, EFI_DRIVER_HEALTH_PROTOCOL_GUID)) return own;
  const HANDLES drivers = Locate(ByProtocol, &EFI_DRIVER_HEALTH_PROTOCOL_GUID);
  for (const EFI_HANDLE driver : drivers.View()) {
    if (Manages(driver, controller, 0))
      return ProtocolOf<EFI_DRIVER_HEALTH_PROTOCOL>(driver, EFI_DRIVER_HEALTH_PROTOCOL_GUID);
  }
  return nullptr;
}

}  // namespace

const CHAR16* DriverHealthStatusText(EFI_DRIVER_HEALTH_STATUS status) {
  return status < std::size(kStatusTexts) ? kStatusTexts[status] : nullptr;
}

CHAR16* DriverHealthGetDriverText(UINTN n) {
  EFI_HANDLE handle = nullptr;
  EFI_DRIVER_HEALTH_PROTOCOL* health = nullptr;
  if (!NthDriver(n, &handle, &health)) return nullptr;
  EFI_DRIVER_HEALTH_STATUS status = EfiDriverHealthStatusHealthy;
  const bool known = health->GetHealthStatus(health, nullptr, nullptr, &status, nullptr, nullptr) == EFI_SUCCESS;
  return NameWithStatus(DriverName(handle), known ? DriverHealthStatusText(status) : nullptr);
}

EFI_STATUS DriverHealthSelectDriver(UINTN n) {
  FreeNodes();
  UINT64 count = 0;
  if (NthDriver(n, &gDriverHealthHandle, &gDriverHealth)) {
    const HANDLES all = Locate(AllHandles, nullptr);
    DRIVER_HEALTH_NODE** tail = &gDriverHealthNodes;
    for (const EFI_HANDLE controller : all.View()) {
      EFI_DRIVER_HEALTH_STATUS status;
      if (gDriverHealth->GetHealthStatus(gDriverHealth, controller, nullptr, &status, nullptr, nullptr) != EFI_SUCCESS)
        continue;
      count += AppendNode(&tail, controller, nullptr, status);
      for (const EFI_HANDLE child : all.View()) {
        if (gDriverHealth->GetHealthStatus(gDriverHealth, controller, child, &status, nullptr, nullptr) == EFI_SUCCESS)
          count += AppendNode(&tail, controller, child, status);
      }
    }
  }
  return gRT->SetVariable(kDriverHealthCountName, &DRIVER_HEALTH_COUNT_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                          sizeof(count), &count);
}

DRIVER_HEALTH_NODE* DriverHealthNodeAt(UINTN n) {
  DRIVER_HEALTH_NODE* node = gDriverHealthNodes;
  while (node && n--) node = node->Next;
  return node;
}

CHAR16* DriverHealthGetControllerText(DRIVER_HEALTH_NODE* node) {
  if (!node || !gDriverHealth) return nullptr;
  bool ok = false;
  const EFI_DRIVER_HEALTH_STATUS status = ReadStatus(*node, nullptr, nullptr, &ok);
  if (!ok) return nullptr;
  node->Status = status;
  return NameWithStatus(ControllerName(*node), DriverHealthStatusText(status));
}

void DriverHealthShowMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE* list) {
  if (!list || !LocateDisplay()) return;
  CHAR16* joined = WideStrDup(u"");
  for (UINTN i = 0; joined && i < kMaxShownMessages && list[i].HiiHandle; ++i) {
    const PoolPtr<CHAR16> text(HiiLoadString(list[i].HiiHandle, list[i].StringId, nullptr));
    if (!text) continue;
    const UINTN characters = WideStrLen(joined) + WideStrLen(text.Get()) + 2;
    auto* longer = static_cast<CHAR16*>(PoolAllocZeroed(characters * sizeof(CHAR16)));
    if (longer) WideFormat(longer, characters, u"%s%s\n", joined, text.Get());
    FreePool(joined);
    joined = longer;
  }
  if (!joined) return;
  const PoolPtr<CHAR16> title(HiiLoadString(kOwnStrings, STR_DRIVER_HEALTH_TITLE, nullptr));
  UINT8 choice = 0;
  gDriverHealthDisplay->PostShowMessageBox(title.Get(), joined, kSingleOkBox, &choice);
  FreePool(joined);
}

void DriverHealthRunAction(SETUP_CONTROL* control, UINTN n) {
  if (!LocateDisplay() || !gDriverHealth) return;
  DRIVER_HEALTH_NODE* node = DriverHealthNodeAt(n);
  if (!node) return;
  EFI_DRIVER_HEALTH_HII_MESSAGE* messages = nullptr;
  EFI_HII_HANDLE form = nullptr;
  bool ok = false;
  EFI_DRIVER_HEALTH_STATUS status = node->Status;
  switch (node->Status) {
    case EfiDriverHealthStatusHealthy:
    case EfiDriverHealthStatusFailed: status = ReadStatus(*node, &messages, &form, &ok); break;
    case EfiDriverHealthStatusRepairRequired:
      if (gDriverHealth->Repair(gDriverHealth, node->Controller, node->Child, nullptr) != EFI_SUCCESS) return;
      status = ReadStatus(*node, &messages, &form, &ok);
      break;
    case EfiDriverHealthStatusReconnectRequired:
      if (!Confirm(STR_DRIVER_HEALTH_RECONNECT)) return;
      gBS->DisconnectController(node->Controller, nullptr, nullptr);
      gBS->ConnectController(node->Controller, nullptr, nullptr, TRUE);
      return;
    case EfiDriverHealthStatusRebootRequired:
      if (Confirm(STR_DRIVER_HEALTH_REBOOT)) RepairAllAndReset();
      return;
    default: break;
  }
  if (ok) node->Status = status;
  if (status == EfiDriverHealthStatusConfigurationRequired) {
    if (!ok && !messages) ReadStatus(*node, &messages, &form, &ok);
    if (form) {
      ShowAndFree(messages);
      OpenDriverForm(control, form);
      return;
    }
  }
  ShowAndFree(messages);
}

bool IsHealthManagedController(EFI_HANDLE controller) { return controller && HealthOf(controller) != nullptr; }

EFI_STATUS CheckDriverHealthController(const EFI_DEVICE_PATH_PROTOCOL* devicePath) {
  auto* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(devicePath);
  EFI_HANDLE controller = nullptr;
  if (!devicePath || gBS->LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL_GUID, &remaining, &controller) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;
  EFI_DRIVER_HEALTH_PROTOCOL* health = HealthOf(controller);
  if (!health) return EFI_UNSUPPORTED;
  void* browser = nullptr;
  EFI_DRIVER_HEALTH_STATUS status = EfiDriverHealthStatusHealthy;
  if (health->GetHealthStatus(health, controller, nullptr, &status, nullptr, nullptr) != EFI_SUCCESS ||
      gBS->LocateProtocol(&EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &browser) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;
  if (status == EfiDriverHealthStatusRepairRequired &&
      health->Repair(health, controller, nullptr, nullptr) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;
  if (health->GetHealthStatus(health, controller, nullptr, &status, nullptr, nullptr) != EFI_SUCCESS)
    return EFI_UNSUPPORTED;
  return status == EfiDriverHealthStatusHealthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
