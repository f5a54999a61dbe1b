#include "boot/platform/platform_handlers.h"
#include "core/startup/console_arrival.h"
#include "core/startup/platform_services.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/protocol/edid_active.h"
#include "uefi/protocol/graphics_output.h"

namespace {

constexpr UINTN kEdidBaseBlockSize = 128;
// The base block (VESA E-EDID 1.4): the feature byte, and the first detailed timing descriptor
// holding the preferred timing.
constexpr UINTN kEdidFeatureByte = 24;
constexpr UINT8 kEdidPreferredTimingInFirstDescriptor = 0x02;
constexpr UINTN kEdidHorizontalActiveLow = 56;
constexpr UINTN kEdidHorizontalActiveHigh = 58;  // high nibble
constexpr UINTN kEdidVerticalActiveLow = 59;
constexpr UINTN kEdidVerticalActiveHigh = 61;  // high nibble

constexpr UINTN kPasswordRecordDisplayModeOffset = 80;
constexpr UINT8 kDisplayModeFromEdid = 2;
constexpr UINT32 kFallbackWidth = 1024;
constexpr UINT32 kFallbackHeight = 768;
constexpr UINT32 kNoMode = 0xFFFFFFFF;

bool RecordAsksForEdidMode() {
  UINTN size = 0;
  const PoolPtr<UINT8> record(static_cast<UINT8*>(GetPasswordVariable(&size)));
  return record && size > kPasswordRecordDisplayModeOffset &&
         record.Get()[kPasswordRecordDisplayModeOffset] == kDisplayModeFromEdid;
}

// The first Graphics Output handle that has a device path, and its protocol.
EFI_HANDLE FindDisplayHandle(EFI_GRAPHICS_OUTPUT_PROTOCOL** gop) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, &count, &handles))) {
    return nullptr;
  }
  const PoolPtr<EFI_HANDLE> handleBuffer(handles);
  for (UINTN i = 0; i < count; ++i) {
    void* path = nullptr;
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_DEVICE_PATH_PROTOCOL_GUID, &path))) continue;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, &interface))) continue;
    *gop = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(interface);
    return handles[i];
  }
  return nullptr;
}

// The last mode of exactly the preferred size, else the last of its aspect, else the last
// 1024 x 768 one.
UINT32 ChooseMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop, UINT32 width, UINT32 height) {
  UINT32 exact = kNoMode, aspect = kNoMode, fallback = kNoMode;
  for (UINT32 mode = 0; gop->Mode && mode < gop->Mode->MaxMode; ++mode) {
    UINTN infoSize = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (EFI_ERROR(gop->QueryMode(gop, mode, &infoSize, &info)) || !info) continue;
    const UINT64 w = info->HorizontalResolution, h = info->VerticalResolution;
    FreePool(info);
    if (width != 0 && w == width && h == height) exact = mode;
    if (width != 0 && w * height == h * width) aspect = mode;
    if (w == kFallbackWidth && h == kFallbackHeight) fallback = mode;
  }
  return exact != kNoMode ? exact : aspect != kNoMode ? aspect : fallback;
}

}  // namespace

UINTN SetGraphicsModeFromEdid() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  const EFI_HANDLE display = FindDisplayHandle(&gop);
  void* interface = nullptr;
  if (!display || EFI_ERROR(gBS->HandleProtocol(display, &EFI_EDID_ACTIVE_PROTOCOL_GUID, &interface))) return 0;
  if (!RecordAsksForEdidMode()) {
    GopClearScreen();
    return 0;
  }
  const auto* edid = static_cast<EFI_EDID_ACTIVE_PROTOCOL*>(interface);
  UINT32 width = 0, height = 0;
  if (edid->Edid && edid->SizeOfEdid >= kEdidBaseBlockSize) {
    UINT8 block[kEdidBaseBlockSize];
    for (UINTN i = 0; i < kEdidBaseBlockSize; ++i) block[i] = edid->Edid[i];
    if (block[kEdidFeatureByte] & kEdidPreferredTimingInFirstDescriptor) {
      width = ((block[kEdidHorizontalActiveHigh] >> 4) << 8) | block[kEdidHorizontalActiveLow];
      height = ((block[kEdidVerticalActiveHigh] >> 4) << 8) | block[kEdidVerticalActiveLow];
    }
  }
  const UINT32 mode = ChooseMode(gop, width, height);
  if (mode == kNoMode) return 0;
  gop->SetMode(gop, mode);
  GopClearScreen();
  return 0;
}
