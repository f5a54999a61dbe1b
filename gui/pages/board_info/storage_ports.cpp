// The drives on the board's storage ports, as the dashboard lists them.
#include "gui/pages/board_info/storage_ports.h"

#include <cstring>

#include "core/support/format.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/pages/board_info/board_info.h"

namespace {

struct STORAGE_PORT_RECORD {
  CHAR16 Reserved[40];
  CHAR16 Text[128];
};

constexpr UINT8 kStoragePortCount = 7;
constexpr UINT8 kM2Port = 6;
STORAGE_PORT_RECORD* gStoragePortList = nullptr;

void WritePortLabel(CHAR16* text, UINTN size, UINT8 port) {
  if (port == kM2Port)
    WideSPrint(text, size, u"%sM.2: %s", kLabelColour, kValueColour);
  else
    WideSPrint(text, size, u"%sSATA6G_%d: %s", kLabelColour, static_cast<INT32>(port + 1), kValueColour);
}

}  // namespace

void StoragePortDescribe(UINT8 port, std::span<const UINT16, kIdentifyWords> identify) {
  if (!gStoragePortList || port >= kStoragePortCount) return;
  CHAR16* text = gStoragePortList[port].Text;
  constexpr UINTN kSize = sizeof(gStoragePortList[port].Text);
  char model[kIdentifyModelWords * 2 + 1] = {};
  for (UINTN i = 0; i < kIdentifyModelWords; ++i) {
    model[2 * i] = static_cast<char>(identify[kIdentifyModel + i] >> 8);
    model[2 * i + 1] = static_cast<char>(identify[kIdentifyModel + i] & 0xFF);
  }
  for (UINTN end = sizeof(model) - 1; end > 0 && (model[end - 1] == ' ' || model[end - 1] == 0); --end)
    model[end - 1] = 0;

  constexpr UINT16 kAtapi = 1u << 15;
  if (identify[0] & kAtapi) {
    WideSPrint(text, kSize, u"%sSATA6G_%d: %s%a ATAPI", kLabelColour, static_cast<INT32>(port + 1), kValueColour,
               model);
    return;
  }
  const UINT64 bytes = IdentifyCapacityBytes(identify);
  constexpr UINT64 kGigabyte = 1000000000;
  constexpr UINT64 kTenthGigabyte = 100000000;
  WritePortLabel(text, kSize, port);
  const UINTN used = WideStrLen(text);
  WideSPrint(text + used, kSize - used * sizeof(CHAR16), u"%a (%ld.%dGB)", model, static_cast<INT64>(bytes / kGigabyte),
             static_cast<INT32>((bytes % kGigabyte) / kTenthGigabyte));
}

UINT64 IdentifyCapacityBytes(std::span<const UINT16, kIdentifyWords> identify) {
  constexpr UINT16 kLba48 = 1u << 10;
  constexpr UINT16 kSectorSizeValid = 1u << 14;
  constexpr UINT16 kSectorSizeReserved = 1u << 15;
  constexpr UINT16 kLongSectors = 1u << 12;
  constexpr UINT64 kSectorBytes = 512;
  if (!(identify[83] & kLba48)) return (UINT64{identify[60]} | UINT64{identify[61]} << 16) * kSectorBytes;
  UINT64 sectors = 0;
  for (int i = 3; i >= 0; --i) sectors = sectors << 16 | identify[100 + i];
  UINT64 sectorBytes = kSectorBytes;
  const UINT16 layout = identify[106];
  // Words 117-118 count 16-bit words per logical sector.
  if ((layout & kSectorSizeValid) && !(layout & kSectorSizeReserved) && (layout & kLongSectors))
    sectorBytes = 2 * (UINT64{identify[117]} | UINT64{identify[118]} << 16);
  return sectors * sectorBytes;
}

void BoardBuildStoragePortList() {
  if (!gStoragePortList) {
    gStoragePortList =
        static_cast<STORAGE_PORT_RECORD*>(PoolAllocZeroed(sizeof(STORAGE_PORT_RECORD) * kStoragePortCount));
    if (!gStoragePortList) return;
  }
  for (UINT8 port = 0; port < kStoragePortCount; ++port) {
    CHAR16* text = gStoragePortList[port].Text;
    WritePortLabel(text, sizeof(gStoragePortList[port].Text), port);
    const UINTN used = WideStrLen(text);
    WideSPrint(text + used, sizeof(gStoragePortList[port].Text) - used * sizeof(CHAR16), u"N/A");
  }
  StoragePortScan();
}

EFI_STATUS BoardGetStorageDeviceText(UINT8 index, UINT64* text) {
  if (!gStoragePortList || index >= kStoragePortCount) return EFI_INVALID_PARAMETER;
  *text = reinterpret_cast<UINT64>(gStoragePortList[index].Text);
  return EFI_SUCCESS;
}
