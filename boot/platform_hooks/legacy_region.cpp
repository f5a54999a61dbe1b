#include "boot/platform_hooks/legacy_region.h"

#include <cstring>
#include <iterator>

#include "boot/secure_boot/setup_hooks.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/runtime_services.h"
#include "uefi/system_table.h"

namespace {

constexpr EFI_GUID EFI_ACPI_10_TABLE_GUID = {
    0xEB9D2D30, 0x2D88, 0x11D3, {0x9A, 0x16, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
constexpr UINTN kAlignment = 16;
constexpr UINTN kRsdp2Size = 36;
constexpr UINTN kRsdp1Size = 20;
constexpr UINTN kRsdpRevisionByte = 15;
constexpr UINTN kSmbiosEntrySize = 31;
constexpr char kLegacySignature[] = "IFE$";  // with its terminator: five bytes

constexpr UINT32 kSysCfgMsr = 0xC0010010;
constexpr UINT64 kSysCfgFixedRangeBits = (1ull << 18) | (1ull << 19);
constexpr UINT32 kFixedRangeMsrs[] = {0x26E, 0x26F, 0x26C, 0x26D};  // 4 KB ranges of E0000-FFFFF
constexpr UINT64 kReadWriteMemory = 0x1818181818181818ull;
constexpr UINTN kCsmModeOffset = 422;
constexpr UINT8 kCsmEnabled = 1;

UINT64 gLegacyBlock = 0;
UINTN gLegacyBlockSize = 0;
UINT64 gSavedFixedRanges[std::size(kFixedRangeMsrs)];

bool CsmEnabled() {
  const EFI_GUID guid = SETUP_VARIABLE_GUID;
  UINTN size = 0;
  const PoolPtr<UINT8> setup(static_cast<UINT8*>(VarGetAllocated(u"Setup", &guid, nullptr, &size)));
  return setup && size > kCsmModeOffset && setup.Get()[kCsmModeOffset] == kCsmEnabled;
}

// An ACPI 1.0 entry point (revision 0) is 20 bytes; later ones are 36.
UINTN RsdpSize(const UINT8* rsdp) { return rsdp[kRsdpRevisionByte] == 0 ? kRsdp1Size : kRsdp2Size; }

}  // namespace

UINTN CopyTablesToLegacyRegion() {
  const auto* rsdp = static_cast<const UINT8*>(ConfigTableFind(&EFI_ACPI_20_TABLE_GUID));
  if (!rsdp) rsdp = static_cast<const UINT8*>(ConfigTableFind(&EFI_ACPI_10_TABLE_GUID));
  if (!rsdp) return EFI_NOT_FOUND;
  void* found = nullptr;
  if (gBS->LocateProtocol(&ACPI_TABLE_HOOK_PROTOCOL_GUID, nullptr, &found) != EFI_SUCCESS) return EFI_NOT_FOUND;
  UINTN size = 0;
  if (gRT->GetVariable(u"Exitflag", &ACPI_TABLE_HOOK_PROTOCOL_GUID, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL)
    return EFI_SUCCESS;
  auto* hook = static_cast<ACPI_TABLE_HOOK_PROTOCOL*>(found);
  UINT64 address = 0;
  const UINTN rsdpSize = RsdpSize(rsdp);
  EFI_STATUS status = hook->CopyToLegacyRegion(rsdp, kAlignment, rsdpSize, &address);
  if (status == EFI_SUCCESS) {
    gLegacyBlock = address;
    gLegacyBlockSize = rsdpSize;
  }
  status = hook->CopyToLegacyRegion(kLegacySignature, kAlignment, sizeof(kLegacySignature), &address);
  if (const void* smbios = ConfigTableFind(&SMBIOS_TABLE_GUID))
    status = hook->CopyToLegacyRegion(smbios, kAlignment, kSmbiosEntrySize, &address);
  return status;
}

UINTN ClearLegacyBlock() {
  if (!gLegacyBlock || !CsmEnabled()) return 0;
  SetLegacyRegionWritable(true);
  std::memset(reinterpret_cast<void*>(static_cast<UINTN>(gLegacyBlock)), 0, gLegacyBlockSize);
  SetLegacyRegionWritable(false);
  return 0;
}

void SetLegacyRegionWritable(bool open) {
  const UINT64 sysCfg = MsrRead(kSysCfgMsr);
  MsrWrite(kSysCfgMsr, sysCfg | kSysCfgFixedRangeBits);
  for (UINTN i = 0; i < std::size(kFixedRangeMsrs); ++i) {
    if (open) {
      gSavedFixedRanges[i] = MsrRead(kFixedRangeMsrs[i]);
      MsrWrite(kFixedRangeMsrs[i], kReadWriteMemory);
    } else {
      MsrWrite(kFixedRangeMsrs[i], gSavedFixedRanges[i]);
    }
  }
  MsrWrite(kSysCfgMsr, sysCfg);
}
