#include "boot/legacy/legacy_groups.h"

#include <stdarg.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/hii/hii_strings.h"
#include "core/support/device_path.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "core/variables/var_cache.h"
#include "resources/string_ids.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/block_io.h"
#include "uefi/runtime_services.h"

EFI_LEGACY_BIOS_PROTOCOL* gLegacyBios = nullptr;

namespace {

constexpr UINT32 kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kConsumedGroupType = 0xFF;  // a stored group already given to an option
constexpr UINTN kMaxNameCharacters = kLegacyDeviceNameCharacters - 1;
constexpr UINTN kBbsTypeOffset = 4;  // of the device type in a BBS node
constexpr UINT8 kBbsStorageSubType = 0x09;
constexpr UINTN kRealModeParagraph = 16;

struct BBS_INFO {
  std::span<const HDD_INFO> Hdd;
  std::span<BBS_TABLE> Table;
};

EFI_STATUS ReadBbsInfo(BBS_INFO* info) {
  EFI_STATUS status = LocateLegacyBios();
  if (EFI_ERROR(status)) return status;
  UINT16 hddCount = 0, bbsCount = 0;
  HDD_INFO* hdd = nullptr;
  BBS_TABLE* table = nullptr;
  status = gLegacyBios->GetBbsInfo(gLegacyBios, &hddCount, &hdd, &bbsCount, &table);
  if (EFI_ERROR(status)) return status;
  info->Hdd = hdd ? std::span<const HDD_INFO>(hdd, hddCount) : std::span<const HDD_INFO>{};
  info->Table = table ? std::span<BBS_TABLE>(table, bbsCount) : std::span<BBS_TABLE>{};
  return EFI_SUCCESS;
}

EFI_HANDLE HandleOf(const BBS_TABLE& entry) {
  return reinterpret_cast<EFI_HANDLE>(static_cast<UINTN>((static_cast<UINT64>(entry.IBV2) << 32) | entry.IBV1));
}

UINT16 BbsTypeOf(const BOOT_OPTION& option) {
  UINT16 type = 0;
  if (DevicePathNodeLength(option.FilePath) >= kBbsTypeOffset + sizeof(type))
    std::memcpy(&type, reinterpret_cast<const UINT8*>(option.FilePath) + kBbsTypeOffset, sizeof(type));
  return type;
}

const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) +
                                                           DevicePathNodeLength(node));
}

bool IsFlagged(UINT16 entry) { return (entry & kLegacyDisabledFlag) == kLegacyDisabledFlag; }
UINT16 IndexOf(UINT16 entry) { return entry & kLegacyIndexMask; }

EFI_DEVICE_PATH_PROTOCOL* DevicePathOf(EFI_HANDLE handle) {
  void* path = nullptr;
  if (!handle || EFI_ERROR(gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path))) return nullptr;
  return static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
}

// A stored variable read whole, with its attributes.
struct STORED {
  PoolPtr<UINT8> Data;
  UINTN Size = 0;
  UINT32 Attributes = 0;
  std::span<UINT8> Bytes() const { return {Data.Get(), Size}; }
};
STORED ReadStored(const CHAR16* name, const EFI_GUID& guid) {
  STORED stored;
  stored.Data.Reset(static_cast<UINT8*>(VarGetAllocated(name, &guid, &stored.Attributes, &stored.Size)));
  if (!stored.Data) stored.Size = 0;
  return stored;
}

std::span<UINT16> AsWords(const STORED& stored) {
  return {reinterpret_cast<UINT16*>(stored.Data.Get()), stored.Size / sizeof(UINT16)};
}

// The cached LegacyDevOrder, in which disabled devices are held as gBootDisabledValue.
std::span<UINT8> CachedOrder() {
  if (!gVarCache || gVarCacheCount <= VAR_INDEX_LEGACY_ORDER) return {};
  const VAR_CACHE_ENTRY& entry = gVarCache[VAR_INDEX_LEGACY_ORDER];
  if (!entry.Buffer) return {};
  return {static_cast<UINT8*>(entry.Buffer), static_cast<UINTN>(entry.Size)};
}

std::optional<LEGACY_GROUP_VIEW> CachedGroupOf(const BOOT_OPTION& option) {
  return LegacyGroupAt(CachedOrder(), option.LegacyGroupOffset);
}

// ---- naming --------------------------------------------------------------------------------

CHAR16* OwnString(EFI_STRING_ID id) { return HiiLoadString(kOwnStrings, id, nullptr); }

// The id is a UINT32: a narrower parameter before the variable arguments would be promoted.
CHAR16* FormatOwn(UINT32 id, ...) {
  const PoolPtr<CHAR16> format(OwnString(static_cast<EFI_STRING_ID>(id)));
  if (!format) return nullptr;
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(kLegacyDeviceNameCharacters * sizeof(CHAR16)));
  if (!text) return nullptr;
  va_list args;
  va_start(args, id);
  WideFormatV(text, kLegacyDeviceNameCharacters, format.Get(), args);
  va_end(args);
  return text;
}

EFI_STRING_ID TypeNameOf(UINT16 type) {
  switch (type) {
    case BbsType::Floppy: return STR_BBS_TYPE_FDD;
    case BbsType::HardDisk: return STR_BBS_TYPE_HDD;
    case BbsType::CdRom: return STR_BBS_TYPE_CDROM;
    case BbsType::Usb: return STR_BBS_TYPE_USB;
    case BbsType::EmbeddedNetwork: return STR_BBS_TYPE_NETWORK;
    case BbsType::BevDevice: return STR_BBS_TYPE_BEV;
    default: return 0;
  }
}

// IDENTIFY word 76 (Serial ATA capabilities) tells a SATA drive behind an IDE channel.
constexpr UINTN kSataCapabilitiesWord = 76;
constexpr UINT16 kSataGenerationBits = 0x0006;

CHAR16* AtapiText(ByteReader node, UINT16 bbsIndex, std::span<const HDD_INFO> hdd) {
  const auto channel = node.Read<UINT8>();  // primary or secondary
  const auto drive = node.Read<UINT8>();    // master or slave
  if (!node.Ok()) return nullptr;
  if (bbsIndex >= 1 && (bbsIndex - 1u) / 2 < hdd.size()) {
    const UINT16 word = hdd[(bbsIndex - 1u) / 2].IdentifyDrive[bbsIndex % 2 ? 0 : 1][kSataCapabilitiesWord];
    if (word != 0xFFFF && (word & kSataGenerationBits)) return FormatOwn(STR_LEGACY_SATA_PORT, channel * 2 + drive);
  }
  constexpr EFI_STRING_ID kPositions[] = {STR_LEGACY_PRIMARY_MASTER, STR_LEGACY_PRIMARY_SLAVE,
                                          STR_LEGACY_SECONDARY_MASTER, STR_LEGACY_SECONDARY_SLAVE};
  const UINTN position = channel * 2u + drive;
  return position < std::size(kPositions) ? OwnString(kPositions[position]) : nullptr;
}

CHAR16* MacText(ByteReader node) {
  const Bytes address = node.ReadBytes(6);
  if (!node.Ok()) return nullptr;
  char text[18];
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (UINTN i = 0; i < address.size(); ++i) {
    text[i * 3] = kDigits[address[i] >> 4];
    text[i * 3 + 1] = kDigits[address[i] & 0xF];
    text[i * 3 + 2] = i + 1 < address.size() ? ':' : 0;
  }
  return FormatOwn(STR_LEGACY_MAC, text);
}

// The text of one messaging node, or null when the node says nothing of the device.
CHAR16* MessagingNodeText(const EFI_DEVICE_PATH_PROTOCOL* header, UINT16 bbsIndex, std::span<const HDD_INFO> hdd) {
  const UINTN length = DevicePathNodeLength(header);
  ByteReader node(Bytes(reinterpret_cast<const UINT8*>(header), length));
  node.Skip(sizeof(EFI_DEVICE_PATH_PROTOCOL));
  switch (header->SubType) {
    case 1: return AtapiText(node, bbsIndex, hdd);
    case 2: {
      const auto pun = node.Read<UINT16>();
      const auto lun = node.Read<UINT16>();
      return node.Ok() ? FormatOwn(STR_LEGACY_SCSI, pun, lun) : nullptr;
    }
    case 3: {
      node.Skip(sizeof(UINT32));
      const auto wwn = node.Read<UINT64>();
      const auto lun = node.Read<UINT64>();
      return node.Ok() ? FormatOwn(STR_LEGACY_FIBRE, wwn, lun) : nullptr;
    }
    case 4: return OwnString(STR_LEGACY_1394);
    case 5: {
      const auto port = node.Read<UINT8>();
      return node.Ok() ? FormatOwn(STR_LEGACY_USB_PORT, port) : nullptr;
    }
    case 6: {
      const auto tid = node.Read<UINT32>();
      return node.Ok() ? FormatOwn(STR_LEGACY_I2O, tid) : nullptr;
    }
    case 9: {
      node.Skip(sizeof(UINT32) + 16 + 2 * sizeof(UINT64));
      const auto device = node.Read<UINT64>();
      return node.Ok() ? FormatOwn(STR_LEGACY_INFINIBAND, device) : nullptr;
    }
    case 10: return OwnString(STR_LEGACY_VENDOR);
    case 11: return MacText(node);
    case 12: {
      node.Skip(8);
      const auto port = node.Read<UINT16>();
      return node.Ok() ? FormatOwn(STR_LEGACY_IPV4, port) : nullptr;
    }
    case 13: {
      node.Skip(32);
      const auto port = node.Read<UINT16>();
      return node.Ok() ? FormatOwn(STR_LEGACY_IPV6, port) : nullptr;
    }
    case 14: {
      node.Skip(sizeof(UINT32));
      const auto baud = node.Read<UINT64>();
      return node.Ok() ? FormatOwn(STR_LEGACY_UART, baud) : nullptr;
    }
    case 15: {
      node.Skip(2 * sizeof(UINT16));
      const auto deviceClass = node.Read<UINT8>();
      if (!node.Ok()) return nullptr;
      const EFI_STRING_ID id = deviceClass == 8   ? STR_LEGACY_USB_MASS_STORAGE
                               : deviceClass == 5 ? STR_LEGACY_USB_PHYSICAL
                                                  : STR_LEGACY_USB_CLASS;
      return FormatOwn(id, deviceClass);
    }
    case 17: {
      const auto lun = node.Read<UINT8>();
      return node.Ok() ? FormatOwn(STR_LEGACY_USB_LOGICAL, lun) : nullptr;
    }
    case 18: {
      const auto port = node.Read<UINT16>();
      return node.Ok() ? FormatOwn(STR_LEGACY_USB_SATA, port) : nullptr;
    }
    case 19: {
      node.Skip(2 * sizeof(UINT16));
      const auto lun = node.Read<UINT64>();
      return node.Ok() ? FormatOwn(STR_LEGACY_USB_ISCSI, lun) : nullptr;
    }
    default: return nullptr;
  }
}

void CopyAsciiName(CHAR16* name, const char* ascii) {
  UINTN i = 0;
  for (; i < kMaxNameCharacters && ascii[i]; ++i) name[i] = static_cast<UINT8>(ascii[i]);
  name[i] = 0;
}

void TrimTrailingSpaces(CHAR16* text) {
  UINTN length = 0;
  while (text[length]) ++length;
  while (length && text[length - 1] == u' ') text[--length] = 0;
}

// The path of a device whose handle has none: the block device whose BBS node names the same
// PCI function and drive number.
const EFI_DEVICE_PATH_PROTOCOL* FindPathByLocation(const BBS_TABLE& entry) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_BLOCK_IO_PROTOCOL_GUID, nullptr, &count, &handles)))
    return nullptr;
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    const EFI_DEVICE_PATH_PROTOCOL* path = DevicePathOf(handles[i]);
    for (const auto* node = path; node && !IsDevicePathEnd(node); node = NextNode(node)) {
      if (node->Type != DevicePathType::BiosBootSpec || node->SubType != kBbsStorageSubType) continue;
      ByteReader in(Bytes(reinterpret_cast<const UINT8*>(node), DevicePathNodeLength(node)));
      in.Skip(sizeof(EFI_DEVICE_PATH_PROTOCOL));
      const auto bus = in.Read<UINT8>();
      const auto device = in.Read<UINT8>();
      const auto function = in.Read<UINT8>();
      const auto drive = in.Read<UINT64>();
      if (in.Ok() && bus == entry.Bus && device == entry.Device && function == entry.Function &&
          drive == entry.AssignedDriveNumber)
        return path;
    }
  }
  return nullptr;
}

void NameDevice(LEGACY_DEVICE_ENTRY* device, UINT16 bbsIndex, const BBS_INFO& bbs) {
  device->BbsIndex = bbsIndex;
  if (bbsIndex >= bbs.Table.size()) {
    const PoolPtr<CHAR16> unknown(OwnString(STR_BBS_UNKNOWN));
    WideFormat(device->Name, kLegacyDeviceNameCharacters, u"%s", unknown.Get());
    return;
  }
  const BBS_TABLE& entry = bbs.Table[bbsIndex];
  const UINTN description = entry.DescStringSegment * kRealModeParagraph + entry.DescStringOffset;
  if (description) {
    CopyAsciiName(device->Name, reinterpret_cast<const char*>(description));
  } else {
    const PoolPtr<CHAR16> unknown(OwnString(STR_BBS_UNKNOWN));
    const PoolPtr<CHAR16> text(LegacyDeviceText(HandleOf(entry), bbsIndex, bbs.Hdd));
    const EFI_STRING_ID typeId = TypeNameOf(entry.DeviceType);
    const PoolPtr<CHAR16> type(typeId ? OwnString(typeId) : nullptr);
    WideFormat(device->Name, kLegacyDeviceNameCharacters, u"%s %s", text ? text.Get() : unknown.Get(),
               type ? type.Get() : unknown.Get());
  }
  const EFI_DEVICE_PATH_PROTOCOL* path = DevicePathOf(HandleOf(entry));
  if (!path && entry.DeviceType != BbsType::CdRom) path = FindPathByLocation(entry);
  const PoolPtr<CHAR16> size(path ? BootDeviceSizeText(path) : nullptr);
  if (!size) return;
  TrimTrailingSpaces(device->Name);
  CHAR16 sized[kLegacyDeviceNameCharacters];
  WideFormat(sized, kLegacyDeviceNameCharacters, u"%s%s", device->Name, size.Get());
  TrimTrailingSpaces(sized);
  std::memcpy(device->Name, sized, sizeof(sized));
}

// ---- rebuilding ----------------------------------------------------------------------------

// A flagged device comes back into the order unless DisabledDevs still lists it; network
// boot devices are never kept out.
void UnflagReturnedDevices(const LEGACY_GROUP_VIEW& group, const BBS_INFO& bbs) {
  for (UINT16 k = 0; k < group.Count; ++k) {
    UINT16& entry = group.Entries[k];
    if (!IsFlagged(entry)) continue;
    const UINT16 index = IndexOf(entry);
    const bool listed = index < bbs.Table.size() && IsLegacyDeviceDisabled(bbs.Table[index]);
    if (group.BbsType == BbsType::EmbeddedNetwork || !listed) entry = index;
  }
}

// Each flagged entry changes places with the next unflagged one after it.
void SinkFlaggedDevices(const LEGACY_GROUP_VIEW& group) {
  for (UINT16 k = 0; k < group.Count; ++k) {
    if (!IsFlagged(group.Entries[k])) continue;
    UINT16 next = k + 1;
    while (next < group.Count && IsFlagged(group.Entries[next])) ++next;
    if (next == group.Count) return;
    std::swap(group.Entries[k], group.Entries[next]);
  }
}

bool NameGroupDevices(BOOT_OPTION* option, const LEGACY_GROUP_VIEW& group, const BBS_INFO& bbs) {
  FreePoolAndClear(&option->Devices);
  option->Devices = static_cast<LEGACY_DEVICE_ENTRY*>(PoolAllocZeroed(group.Count * sizeof(LEGACY_DEVICE_ENTRY)));
  if (!option->Devices) return false;
  for (UINT16 k = 0; k < group.Count; ++k) NameDevice(&option->Devices[k], IndexOf(group.Entries[k]), bbs);
  return true;
}

// The first unconsumed stored group of the option's type whose first device belongs to it.
std::optional<std::optional<LEGACY_GROUP_VIEW>> FindStoredGroup(std::span<UINT8> stored, const BOOT_OPTION& option,
                                                                const BBS_INFO& bbs) {
  for (UINTN at = 0; at < stored.size();) {
    const auto group = LegacyGroupAt(stored, at);
    if (!group) return std::nullopt;  // malformed
    at += sizeof(LEGACY_DEV_ORDER_GROUP) + group->Count * sizeof(UINT16);
    if (group->BbsType != BbsTypeOf(option) || group->Count == 0) continue;
    const UINT16 first = IndexOf(group->Entries[0]);
    if (first < bbs.Table.size() && LegacyGroupMatchesOption(option, HandleOf(bbs.Table[first]))) return group;
  }
  return std::optional<LEGACY_GROUP_VIEW>{};
}

struct REBUILT {
  UINTN OrderSize = 0;
  UINTN BootCount = 0;
  UINT16 Groups = 0;
};

// Fills newOrder and newBoot; no value when a stored group is malformed.
std::optional<REBUILT> RebuildGroups(const STORED& stored, std::span<const UINT16> bootOrder, const BBS_INFO& bbs,
                                     UINT8* newOrder, UINT16* newBoot) {
  REBUILT out;
  for (const UINT16 number : bootOrder) {
    BOOT_OPTION* option = BootOptionFind(number);
    if (!option) continue;
    if (!BootOptionIsLegacyGroup(*option)) {
      newBoot[out.BootCount++] = number;
      continue;
    }
    const auto found = FindStoredGroup(stored.Bytes(), *option, bbs);
    if (!found) return std::nullopt;
    if (!*found) continue;
    const LEGACY_GROUP_VIEW& from = **found;
    const UINTN bytes = sizeof(LEGACY_DEV_ORDER_GROUP) + from.Count * sizeof(UINT16);
    std::memcpy(newOrder + out.OrderSize, stored.Data.Get() + from.Offset, bytes);
    const auto group = LegacyGroupAt({newOrder, out.OrderSize + bytes}, out.OrderSize);
    option->LegacyGroupOffset = out.OrderSize;
    option->DeviceCount = group->Count;
    UnflagReturnedDevices(*group, bbs);
    SinkFlaggedDevices(*group);
    if (!NameGroupDevices(option, *group, bbs)) option->DeviceCount = 0;
    const UINT32 consumed = kConsumedGroupType;
    std::memcpy(stored.Data.Get() + from.Offset, &consumed, sizeof(consumed));
    out.OrderSize += bytes;
    newBoot[out.BootCount++] = number;
    ++out.Groups;
  }
  return out;
}

void SetCount(const CHAR16* name, UINT16 value) {
  gRT->SetVariable(name, &LEGACY_DEV_ORDER_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(value), &value);
}

// ---- priorities ----------------------------------------------------------------------------

void ResetPriorities(std::span<BBS_TABLE> table) {
  for (BBS_TABLE& entry : table) {
    const UINT16 p = entry.BootPriority;
    if (p != BbsPriority::DoNotBoot && p != BbsPriority::Lowest && p != BbsPriority::Ignore)
      entry.BootPriority = BbsPriority::Unprioritized;
  }
}

bool GroupHolds(const LEGACY_GROUP_VIEW& group, UINT16 bbsIndex) {
  for (UINT16 k = 0; k < group.Count; ++k) {
    if (group.Entries[k] == bbsIndex) return true;
  }
  return false;
}

// The option's group in the stored LegacyDevOrder: devices missing from it (the flagged ones)
// are not booted; the others take the next numbers for which `takes` holds.
template <typename TAKES>
void PrioritiseGroup(const BOOT_OPTION& option, std::span<UINT8> stored, std::span<BBS_TABLE> table, UINT16* counter,
                     TAKES takes) {
  const auto group = LegacyGroupAt(stored, option.LegacyGroupOffset);
  if (!group) return;
  for (UINT16 d = 0; d < option.DeviceCount; ++d) {
    const UINT16 index = option.Devices[d].BbsIndex;
    if (index < table.size() && !GroupHolds(*group, index)) table[index].BootPriority = BbsPriority::DoNotBoot;
  }
  for (UINT16 k = 0; k < group->Count; ++k) {
    const UINT16 entry = group->Entries[k];
    if (IsFlagged(entry) || entry >= table.size() || !takes(table[entry].BootPriority)) continue;
    table[entry].BootPriority = (*counter)++;
  }
}

}  // namespace

std::optional<LEGACY_GROUP_VIEW> LegacyGroupAt(std::span<UINT8> image, UINTN offset) {
  if (offset > image.size() || image.size() - offset < sizeof(LEGACY_DEV_ORDER_GROUP)) return std::nullopt;
  LEGACY_DEV_ORDER_GROUP record;
  std::memcpy(&record, image.data() + offset, sizeof(record));
  const UINTN left = image.size() - offset - sizeof(LEGACY_DEV_ORDER_GROUP);
  if (record.Length < sizeof(UINT16) || record.Length % sizeof(UINT16) || record.Length - sizeof(UINT16) > left)
    return std::nullopt;
  auto* entries = reinterpret_cast<UINT16*>(image.data() + offset + sizeof(LEGACY_DEV_ORDER_GROUP));
  return LEGACY_GROUP_VIEW{offset, record.BbsType, entries, static_cast<UINT16>((record.Length - 2) / 2)};
}

EFI_STATUS LocateLegacyBios() {
  if (gLegacyBios) return EFI_SUCCESS;
  void* found = nullptr;
  const EFI_STATUS status = gBS->LocateProtocol(&EFI_LEGACY_BIOS_PROTOCOL_GUID, nullptr, &found);
  if (status == EFI_SUCCESS) gLegacyBios = static_cast<EFI_LEGACY_BIOS_PROTOCOL*>(found);
  return status;
}

void BuildLegacyGroups() {
  UINT16 groups = 0;
  BBS_INFO bbs;
  if (ReadBbsInfo(&bbs) == EFI_SUCCESS) {
    const STORED stored = ReadStored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID);
    const STORED bootOrder = ReadStored(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID);
    if (stored.Size && bootOrder.Size) {
      const PoolPtr<UINT8> newOrder(static_cast<UINT8*>(PoolAllocZeroed(stored.Size)));
      const PoolPtr<UINT16> newBoot(static_cast<UINT16*>(PoolAllocZeroed(bootOrder.Size)));
      if (!newOrder || !newBoot) return;
      const auto rebuilt = RebuildGroups(stored, AsWords(bootOrder), bbs, newOrder.Get(), newBoot.Get());
      if (!rebuilt) return;  // a malformed stored order is left alone
      gRT->SetVariable(kLegacyDevOrderName, &LEGACY_DEV_ORDER_VARIABLE_GUID, stored.Attributes, rebuilt->OrderSize,
                       newOrder.Get());
      gRT->SetVariable(u"BootOrder", &EFI_GLOBAL_VARIABLE_GUID, kOrderAttributes, rebuilt->BootCount * sizeof(UINT16),
                       newBoot.Get());
      groups = rebuilt->Groups;
    }
  }
  SetCount(u"LegacyDev", groups);
  SetCount(u"LegacyGroup", 0);
}

bool LegacyGroupMatchesOption(const BOOT_OPTION& option, EFI_HANDLE firstDeviceHandle) {
  // The option's own path is its BBS node; anything after it names the device it was made for.
  const auto* bbsNode = option.FilePath;
  const auto* rest = NextNode(bbsNode);
  if (IsDevicePathEnd(rest)) return true;
  const EFI_DEVICE_PATH_PROTOCOL* device = DevicePathOf(firstDeviceHandle);
  if (!device) return false;
  const UINTN size = DevicePathSize(rest);
  return DevicePathSize(device) == size && std::memcmp(device, rest, size) == 0;
}

bool IsLegacyDeviceDisabled(const BBS_TABLE& entry) {
  const EFI_DEVICE_PATH_PROTOCOL* path = DevicePathOf(HandleOf(entry));
  if (!path) return true;
  const STORED disabled = ReadStored(kDisabledDevsName, DISABLED_DEVS_VARIABLE_GUID);
  if (!disabled.Size) return false;
  const UINTN size = DevicePathSize(path);
  for (UINTN at = 0; at < disabled.Size;) {
    const Bytes rest(disabled.Data.Get() + at, disabled.Size - at);
    // One whole listed path; a malformed tail ends the list.
    const auto* listed = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(rest.data());
    UINTN listedSize = 0;
    for (UINTN p = 0;;) {
      if (rest.size() - p < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
      const auto* node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(rest.data() + p);
      const UINT16 length = DevicePathNodeLength(node);
      if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || length > rest.size() - p) return false;
      p += length;
      if (IsDevicePathEnd(node)) {
        listedSize = p;
        break;
      }
    }
    if (listedSize == size && std::memcmp(listed, path, size) == 0) return true;
    at += listedSize;
  }
  return false;
}

CHAR16* LegacyDeviceText(EFI_HANDLE device, UINT16 bbsIndex, std::span<const HDD_INFO> hddInfo) {
  CHAR16* text = nullptr;
  for (const auto* node = DevicePathOf(device); node && !IsDevicePathEnd(node); node = NextNode(node)) {
    if (node->Type != DevicePathType::Messaging) continue;
    CHAR16* nodeText = MessagingNodeText(node, bbsIndex, hddInfo);
    if (!nodeText) continue;
    FreePool(text);
    text = nodeText;
  }
  return text;
}

const CHAR16* LegacyGroupGetName(const BOOT_OPTION& option) {
  const auto group = CachedGroupOf(option);
  if (!group) return nullptr;
  if (group->Count == 0) return option.Description;
  const UINT16 first = group->Entries[0];
  if (first == gBootDisabledValue) {
    static CHAR16* disabled = nullptr;
    if (!disabled) disabled = OwnString(STR_BBS_DISABLED_IN_ORDER);
    return disabled;
  }
  for (UINT16 d = 0; d < option.DeviceCount; ++d) {
    if (option.Devices[d].BbsIndex == first) return option.Devices[d].Name;
  }
  return option.Description;
}

bool LegacyDeviceIsDisabled(const BOOT_OPTION& option, UINT16 deviceIndex, bool checkOrder) {
  const auto group = CachedGroupOf(option);
  if (checkOrder) {
    if (BootOptionIsDisabled(option, true)) return true;
    if (!group || deviceIndex >= option.DeviceCount) return true;
    return !GroupHolds(*group, option.Devices[deviceIndex].BbsIndex);
  }
  if (BootOptionIsDisabled(option, false)) return true;
  return !group || deviceIndex >= group->Count || group->Entries[deviceIndex] == gBootDisabledValue;
}

void SelectLegacyGroup(UINT16 n) {
  for (UINTN i = 0; i < gBootOptionTable.Count; ++i) {
    BOOT_OPTION& option = gBootOptionTable.Options[i];
    if (!BootOptionIsLegacyGroup(option) || BootOptionIsHidden(option)) continue;
    if (n-- == 0) {
      gCurrentLegacyGroup = &option;
      return;
    }
  }
}

EFI_STATUS SetBbsPrioritiesForBoot(const BOOT_OPTION& option, const UINT16* remainingOrder, UINTN remainingCount) {
  BBS_INFO bbs;
  const EFI_STATUS status = ReadBbsInfo(&bbs);
  if (EFI_ERROR(status)) return status;
  ResetPriorities(bbs.Table);
  const STORED stored = ReadStored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID);
  UINT16 counter = 0;
  const auto takes = [](UINT16 p) { return p != BbsPriority::Highest && p != BbsPriority::DoNotBoot; };
  if (!remainingOrder) {
    if (BootOptionIsLegacyGroup(option)) PrioritiseGroup(option, stored.Bytes(), bbs.Table, &counter, takes);
    return EFI_SUCCESS;
  }
  for (UINTN i = 0; i < remainingCount; ++i) {
    const BOOT_OPTION* next = BootOptionFind(remainingOrder[i]);
    if (next && BootOptionIsLegacyGroup(*next)) PrioritiseGroup(*next, stored.Bytes(), bbs.Table, &counter, takes);
  }
  return EFI_SUCCESS;
}

EFI_STATUS SetBbsPrioritiesForDevice(const BOOT_OPTION& option, UINT16 deviceIndex) {
  if (deviceIndex >= option.DeviceCount) return EFI_INVALID_PARAMETER;
  BBS_INFO bbs;
  const EFI_STATUS status = ReadBbsInfo(&bbs);
  if (EFI_ERROR(status)) return status;
  const UINT16 chosen = option.Devices[deviceIndex].BbsIndex;
  if (chosen >= bbs.Table.size()) return EFI_NOT_FOUND;
  ResetPriorities(bbs.Table);
  bbs.Table[chosen].BootPriority = BbsPriority::Highest;
  const STORED stored = ReadStored(kLegacyDevOrderName, LEGACY_DEV_ORDER_VARIABLE_GUID);
  const STORED bootOrder = ReadStored(u"BootOrder", EFI_GLOBAL_VARIABLE_GUID);
  UINT16 counter = 1;
  const auto takes = [](UINT16 p) { return p == BbsPriority::Unprioritized; };
  for (const UINT16 number : AsWords(bootOrder)) {
    const BOOT_OPTION* next = BootOptionFind(number);
    if (next && BootOptionIsLegacyGroup(*next)) PrioritiseGroup(*next, stored.Bytes(), bbs.Table, &counter, takes);
  }
  return EFI_SUCCESS;
}
