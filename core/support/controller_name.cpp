// The name of a controller, asked of the drivers that manage it: each protocol on the
// controller tells, through its open information, which agents opened it and how.
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/component_name.h"
#include "uefi/protocol/component_name2.h"
#include "uefi/protocol/disk_io.h"

namespace {

// Component Name 2 speaks RFC 4646 languages, the older Component Name ISO 639-2 codes.
constexpr const char* kComponentName2Languages[] = {"en-US", "en"};
constexpr const char* kComponentNameLanguages[] = {"eng"};

template <typename PROTOCOL, UINTN N>
bool AskForName(EFI_HANDLE agent, const EFI_GUID& guid, const char* const (&languages)[N], EFI_HANDLE controller,
                EFI_HANDLE child, CHAR16** name) {
  void* found = nullptr;
  if (gBS->HandleProtocol(agent, &guid, &found) != EFI_SUCCESS || !found) return false;
  auto* componentName = static_cast<PROTOCOL*>(found);
  for (const char* language : languages) {
    if (componentName->GetControllerName(componentName, controller, child, language, name) == EFI_SUCCESS) return true;
  }
  return false;
}

bool AgentControllerName(EFI_HANDLE agent, EFI_HANDLE controller, EFI_HANDLE child, CHAR16** name) {
  return AskForName<EFI_COMPONENT_NAME2_PROTOCOL>(agent, EFI_COMPONENT_NAME2_PROTOCOL_GUID, kComponentName2Languages,
                                                  controller, child, name) ||
         AskForName<EFI_COMPONENT_NAME_PROTOCOL>(agent, EFI_COMPONENT_NAME_PROTOCOL_GUID, kComponentNameLanguages,
                                                 controller, child, name);
}

// Asks the agents that opened one protocol of the controller: its driver, or the parent of
// the child when a child is given.
bool NameFromOpeners(EFI_HANDLE controller, const EFI_GUID* protocol, EFI_HANDLE child, CHAR16** name,
                     bool* childMatched) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  UINTN count = 0;
  if (gBS->OpenProtocolInformation(controller, protocol, &entries, &count) != EFI_SUCCESS) return false;
  PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> owned(entries);

  for (UINTN i = 0; i < count; ++i) {
    const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& entry = entries[i];
    const bool byChild =
        child && (entry.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) && entry.ControllerHandle == child;
    const bool byDriver = !child && (entry.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER);
    if (!byChild && !byDriver) continue;
    if (AgentControllerName(entry.AgentHandle, controller, child, name)) {
      if (childMatched) *childMatched = byChild;
      return true;
    }
  }
  return false;
}

}  // namespace

bool GetControllerName(EFI_HANDLE controller, EFI_HANDLE child, CHAR16** name, bool* childMatched) {
  if (childMatched) *childMatched = false;
  EFI_GUID** protocols = nullptr;
  UINTN count = 0;
  if (gBS->ProtocolsPerHandle(controller, &protocols, &count) != EFI_SUCCESS) return false;
  PoolPtr<EFI_GUID*> owned(protocols);

  for (UINTN i = 0; i < count; ++i) {
    // A disk's readers open Disk I/O by driver too, but they do not name the disk.
    if (*protocols[i] == EFI_DISK_IO_PROTOCOL_GUID) continue;
    if (NameFromOpeners(controller, protocols[i], child, name, childMatched)) return true;
  }
  return false;
}
