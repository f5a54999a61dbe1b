#include "core/variables/legacy_order.h"

#include <cstring>

#include "core/support/device_path.h"
#include "core/support/pool.h"
#include "core/variables/order_rebuild.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/protocol/legacy_bios.h"

namespace {

bool NeverHidden(UINT16) { return false; }

}  // namespace

std::vector<LEGACY_GROUP> LegacyDevOrderGroups(Bytes image) {
  std::vector<LEGACY_GROUP> groups;
  ByteReader in(image);
  while (in.Remaining() >= sizeof(LEGACY_DEV_ORDER_GROUP)) {
    const UINTN offset = image.size() - in.Remaining();
    const auto header = in.Read<LEGACY_DEV_ORDER_GROUP>();
    if (header.Length < sizeof(UINT16) || header.Length >= image.size() ||
        header.Length - sizeof(UINT16) > in.Remaining()) {
      break;
    }
    LEGACY_GROUP group{offset, header.DeviceType, {}};
    for (UINTN k = 0; k + sizeof(UINT16) <= header.Length - sizeof(UINT16); k += sizeof(UINT16)) {
      group.Entries.push_back(in.Read<UINT16>());
    }
    // An odd length leaves a byte that belongs to no entry.
    in.ReadBytes((header.Length - sizeof(UINT16)) % sizeof(UINT16));
    groups.push_back(std::move(group));
  }
  return groups;
}

void LegacyGroupStore(UINT8* image, const LEGACY_GROUP& group) {
  std::memcpy(image + group.Offset + sizeof(LEGACY_DEV_ORDER_GROUP), group.Entries.data(),
              group.Entries.size() * sizeof(UINT16));
}

EFI_STATUS LegacyDevOrderSetEntry(UINT16 newValue, UINTN* offset, UINTN* size, void** buffer) {
  *buffer = nullptr;
  if (!gVarCache || gVarCacheCount <= VAR_INDEX_LEGACY_ORDER) return EFI_INVALID_PARAMETER;
  const VAR_CACHE_ENTRY& cached = gVarCache[VAR_INDEX_LEGACY_ORDER];
  if (!cached.Buffer || !cached.Size) return EFI_INVALID_PARAMETER;
  for (LEGACY_GROUP& group : LegacyDevOrderGroups(Bytes(static_cast<const UINT8*>(cached.Buffer), cached.Size))) {
    const UINTN first = group.Offset + sizeof(LEGACY_DEV_ORDER_GROUP);
    if (*offset < first || *offset >= first + group.Entries.size() * sizeof(UINT16)) continue;
    auto* copy = static_cast<UINT8*>(PoolDuplicate(cached.Buffer, cached.Size));
    if (!copy) return EFI_OUT_OF_RESOURCES;
    OrderListSetEntry(group.Entries, (*offset - first) / sizeof(UINT16), newValue, gBootDisabledValue, NeverHidden);
    LegacyGroupStore(copy, group);
    *buffer = copy;
    *offset = 0;
    *size = cached.Size;
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS LegacyBbsTable(BBS_TABLE_VIEW* table) {
  EFI_LEGACY_BIOS_PROTOCOL* legacyBios = nullptr;
  EFI_STATUS status =
      gBS->LocateProtocol(&EFI_LEGACY_BIOS_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&legacyBios));
  if (EFI_ERROR(status)) return status;
  UINT16 hddCount = 0;
  HDD_INFO* hddInfo = nullptr;
  UINT16 bbsCount = 0;
  BBS_TABLE* bbs = nullptr;
  status = legacyBios->GetBbsInfo(legacyBios, &hddCount, &hddInfo, &bbsCount, &bbs);
  if (EFI_ERROR(status)) return status;
  if (!bbs) bbsCount = 0;
  *table = {Bytes(reinterpret_cast<const UINT8*>(bbs), UINTN{bbsCount} * kBbsTableEntrySize), bbsCount};
  return EFI_SUCCESS;
}

EFI_HANDLE BbsEntryHandle(const BBS_TABLE_VIEW& table, UINT16 index) {
  if (index >= table.Count) return nullptr;
  ByteReader in(table.Entries.subspan(UINTN{index} * kBbsTableEntrySize, kBbsTableEntrySize));
  in.Skip(kBbsEntryHandleAt);
  return reinterpret_cast<EFI_HANDLE>(static_cast<UINTN>(in.Read<UINT64>()));
}

bool DeviceIsUsb(EFI_HANDLE handle) {
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  if (!handle ||
      EFI_ERROR(gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, reinterpret_cast<void**>(&path))) ||
      !path) {
    return false;
  }
  // DevicePathSize stops at a malformed node, so the walk stays inside the path.
  const UINTN size = DevicePathSize(path);
  const auto* bytes = reinterpret_cast<const UINT8*>(path);
  for (UINTN at = 0; at + sizeof(EFI_DEVICE_PATH_PROTOCOL) <= size;) {
    const auto* node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes + at);
    if (node->Type == DevicePathType::Messaging &&
        (node->SubType == MessagingSubType::Usb || node->SubType == MessagingSubType::UsbClass ||
         node->SubType == MessagingSubType::UsbWwid)) {
      return true;
    }
    at += DevicePathNodeLength(node);
  }
  return false;
}
