#include "boot/options/option_save.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boot/options/boot_options.h"
#include "boot/options/cached_variables.h"
#include "boot/options/option_names.h"
#include "core/post/post_display.h"
#include "core/support/format.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/var_cache.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/load_option.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_GUID BOOT_ORDER_CHANGED_SIGNAL = {
    0x1B6BC809, 0xC986, 0x4937, {0x93, 0x4F, 0x1E, 0xA5, 0x86, 0x22, 0xFE, 0x50}};

constexpr UINT32 kOptionAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kMessageBoxOk = 1;

// How one kind of option is saved and deleted.
struct OPTION_KIND {
  BOOT_OPTION_TABLE* Table;
  UINT16* DisabledValue;
  const CHAR16* NameFormat;  // of the option variables, from the option number
  const CHAR16* OrderName;
  UINT32 OrderIndex;
  UINT32 CountIndex;
  const CHAR16* DeletedText;
  bool SignalsOrderChange;
  std::vector<UINT16>* Deleted;  // numbers deleted since the table was loaded
};

std::vector<UINT16> gDeletedBootOptions;
std::vector<UINT16> gDeletedDriverOptions;

const OPTION_KIND kBootKind{&gBootOptionTable,
                            &gBootDisabledValue,
                            u"Boot%04X",
                            u"BootOrder",
                            VAR_INDEX_BOOT_ORDER,
                            VAR_INDEX_BOOT_COUNT,
                            u"Boot Option Deleted Successfully",
                            true,
                            &gDeletedBootOptions};
const OPTION_KIND kDriverKind{&gDriverOptionTable,
                              &gDriverDisabledValue,
                              u"Driver%04X",
                              u"DriverOrder",
                              VAR_INDEX_DRIVER_ORDER,
                              VAR_INDEX_DRIVER_COUNT,
                              u"Driver Deleted Successfully",
                              false,
                              &gDeletedDriverOptions};

bool IsActive(const BOOT_OPTION& option) { return (option.Attributes & LOAD_OPTION_ACTIVE) != 0; }

// The cached order, at most (option count) entries of it.
std::vector<UINT16> CachedOrder(const OPTION_KIND& kind, Bytes cached) {
  std::vector<UINT16> order;
  ByteReader in(cached);
  while (in.Remaining() >= sizeof(UINT16) && order.size() < kind.Table->Count) order.push_back(in.Read<UINT16>());
  return order;
}

BOOT_OPTION* FindIn(const OPTION_KIND& kind, UINT16 number) {
  for (UINTN i = 0; i < kind.Table->Count; ++i) {
    if (kind.Table->Options[i].OptionNumber == number) return &kind.Table->Options[i];
  }
  return nullptr;
}

void ApplyActiveFlags(const OPTION_KIND& kind, const std::vector<UINT16>& order) {
  for (UINTN i = 0; i < kind.Table->Count; ++i) {
    BOOT_OPTION& option = kind.Table->Options[i];
    if (!BootOptionIsHidden(option)) option.Attributes &= ~LOAD_OPTION_ACTIVE;
  }
  for (const UINT16 number : order) {
    BOOT_OPTION* option = FindIn(kind, number);
    if (option && !BootOptionIsHidden(*option)) option->Attributes |= LOAD_OPTION_ACTIVE;
  }
}

// The first failure of a series of writes, which all run.
void KeepFirstError(EFI_STATUS* first, EFI_STATUS status) {
  if (!EFI_ERROR(*first)) *first = status;
}

// Each variable is rewritten as read but for its attributes; one that cannot be read is
// skipped, as there is nothing to keep of it.
EFI_STATUS WriteActiveFlags(const OPTION_KIND& kind) {
  EFI_STATUS result = EFI_SUCCESS;
  for (UINTN i = 0; i < kind.Table->Count; ++i) {
    const BOOT_OPTION& option = kind.Table->Options[i];
    CHAR16 name[kOptionNameCharacters];
    WideSPrint(name, sizeof(name), kind.NameFormat, option.OptionNumber);
    UINTN size = 0;
    const PoolPtr<UINT8> value(static_cast<UINT8*>(VarGetAllocated(name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size)));
    if (!value || size < sizeof(option.Attributes)) continue;
    std::memcpy(value.Get(), &option.Attributes, sizeof(option.Attributes));
    KeepFirstError(&result, gRT->SetVariable(name, &EFI_GLOBAL_VARIABLE_GUID, kOptionAttributes, size, value.Get()));
  }
  return result;
}

EFI_STATUS DeleteRemovedVariables(const OPTION_KIND& kind) {
  EFI_STATUS result = EFI_SUCCESS;
  std::vector<UINT16> kept;
  for (const UINT16 number : *kind.Deleted) {
    CHAR16 name[kOptionNameCharacters];
    WideSPrint(name, sizeof(name), kind.NameFormat, number);
    const EFI_STATUS status = gRT->SetVariable(name, &EFI_GLOBAL_VARIABLE_GUID, 0, 0, nullptr);
    if (EFI_ERROR(status) && status != EFI_NOT_FOUND) {
      KeepFirstError(&result, status);
      kept.push_back(number);
    }
  }
  // What could not be deleted is tried again at the next save.
  *kind.Deleted = kept;
  return result;
}

// Each "Disabled" value becomes the next option, in table order, that is neither active nor
// hidden; one with no such option left stays.
void FillDisabledEntries(const OPTION_KIND& kind, std::vector<UINT16>* order) {
  UINTN next = 0;
  for (UINT16& number : *order) {
    if (number != *kind.DisabledValue) continue;
    while (next < kind.Table->Count &&
           (IsActive(kind.Table->Options[next]) || BootOptionIsHidden(kind.Table->Options[next]))) {
      ++next;
    }
    if (next == kind.Table->Count) return;
    number = kind.Table->Options[next++].OptionNumber;
  }
}

// A cached order shorter than the table still saves an order that names every option: the
// ones it left out follow, inactive, in table order.
void AppendUnnamedOptions(const OPTION_KIND& kind, std::vector<UINT16>* order) {
  for (UINTN i = 0; i < kind.Table->Count && order->size() < kind.Table->Count; ++i) {
    const UINT16 number = kind.Table->Options[i].OptionNumber;
    if (std::find(order->begin(), order->end(), number) == order->end()) order->push_back(number);
  }
}

bool DiffersFromStored(const OPTION_KIND& kind, const std::vector<UINT16>& order) {
  UINTN size = 0;
  const PoolPtr<void> stored(VarGetAllocated(kind.OrderName, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &size));
  const UINTN orderSize = order.size() * sizeof(UINT16);
  if (size != orderSize) return true;
  return orderSize != 0 && std::memcmp(stored.Get(), order.data(), orderSize) != 0;
}

EFI_STATUS SaveOrder(const OPTION_KIND& kind) {
  const auto cached = CachedVariable(kind.OrderIndex);
  if (!cached) return EFI_SUCCESS;
  std::vector<UINT16> order = CachedOrder(kind, *cached);
  ApplyActiveFlags(kind, order);
  EFI_STATUS result = WriteActiveFlags(kind);
  KeepFirstError(&result, DeleteRemovedVariables(kind));
  FillDisabledEntries(kind, &order);
  AppendUnnamedOptions(kind, &order);
  if (kind.SignalsOrderChange && DiffersFromStored(kind, order)) SignalProtocolGuid(&BOOT_ORDER_CHANGED_SIGNAL);
  KeepFirstError(&result, gRT->SetVariable(kind.OrderName, &EFI_GLOBAL_VARIABLE_GUID, kOptionAttributes,
                                           order.size() * sizeof(UINT16), order.data()));
  return result;
}

EFI_STATUS DeleteOption(const OPTION_KIND& kind, UINT16 optionNumber) {
  void* interface = nullptr;
  const EFI_STATUS located = gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &interface);
  if (EFI_ERROR(located)) return located;
  const BOOT_OPTION* option = FindIn(kind, optionNumber);
  if (!option) return EFI_NOT_FOUND;
  if (BootOptionIsLegacyGroup(*option)) return EFI_ACCESS_DENIED;
  const auto cached = CachedVariable(kind.OrderIndex);
  if (!cached) return EFI_NOT_FOUND;

  std::vector<UINT16> order;
  for (const UINT16 number : CachedOrder(kind, *cached)) {
    if (number != optionNumber && order.size() + 1 < kind.Table->Count) order.push_back(number);
  }
  kind.Deleted->push_back(optionNumber);
  BootOptionTableRemove(kind.Table, optionNumber);
  SinkHiddenOptions(order.data(), order.size(), *kind.Table);
  CacheVariable(kind.OrderIndex, order.data(), order.size() * sizeof(UINT16));

  const UINT16 count = static_cast<UINT16>(kind.Table->Count);
  bool stored = CacheVariable(kind.CountIndex, &count, sizeof(count));
  if (kind.Table == &gBootOptionTable) {
    const UINT16 listCount = BootListCount();
    stored = CacheVariable(VAR_INDEX_BOOT_NOW_COUNT, &listCount, sizeof(listCount));
  }
  if (stored) {
    auto* display = static_cast<POST_DISPLAY_PROTOCOL*>(interface);
    display->PostShowMessageBox(u"SUCCESS", kind.DeletedText, kMessageBoxOk, nullptr);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS SaveBootOrder() { return SaveOrder(kBootKind); }
EFI_STATUS SaveDriverOrder() { return SaveOrder(kDriverKind); }

EFI_STATUS DeleteBootOption(UINT16 optionNumber) { return DeleteOption(kBootKind, optionNumber); }

EFI_STATUS DeleteDriverOption(UINT16 optionNumber) {
  if (gDriverOptionTable.Count == 0) return EFI_NOT_FOUND;
  return DeleteOption(kDriverKind, optionNumber);
}

void ForgetDeletedOptions() {
  gDeletedBootOptions.clear();
  gDeletedDriverOptions.clear();
}
