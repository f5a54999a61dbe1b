#include "boot/platform_hooks/edid_mode.h"

#include <vector>

#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/edid_active.h"
#include "uefi/protocol/graphics_output.h"

namespace {

constexpr EFI_GUID SETUP_PASSWORD_VARIABLE_GUID = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr UINTN kPasswordRecordSize = 81;
constexpr UINTN kDisplayModeByte = 80;
constexpr UINT8 kKeepDisplayMode = 2;
constexpr UINTN kEdidBlockSize = 128;
constexpr UINTN kFeatureByte = 24;
constexpr UINT8 kPreferredTimingBit = 0x02;
constexpr UINTN kFirstTiming = 54;  // the first detailed timing descriptor
constexpr DISPLAY_SIZE kFallbackSize = {1024, 768};

bool KeepsDisplayMode() {
  UINT8 record[kPasswordRecordSize];
  UINTN size = sizeof(record);
  return gRT->GetVariable(u"MRVLumeSetup", &SETUP_PASSWORD_VARIABLE_GUID, nullptr, &size, record) == EFI_SUCCESS &&
         size == sizeof(record) && record[kDisplayModeByte] == kKeepDisplayMode;
}

// The first Graphics Output that is a real display (it has a device path).
EFI_HANDLE DisplayHandle(EFI_GRAPHICS_OUTPUT_PROTOCOL** gop) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(ByProtocol, &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, nullptr, &count, &handles) != EFI_SUCCESS)
    return nullptr;
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    void* path = nullptr;
    void* found = nullptr;
    if (gBS->HandleProtocol(handles[i], &EFI_DEVICE_PATH_PROTOCOL_GUID, &path) == EFI_SUCCESS &&
        gBS->HandleProtocol(handles[i], &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, &found) == EFI_SUCCESS) {
      *gop = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(found);
      return handles[i];
    }
  }
  return nullptr;
}

std::vector<DISPLAY_SIZE> ModesOf(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop) {
  std::vector<DISPLAY_SIZE> modes;
  for (UINT32 mode = 0; gop->Mode && mode < gop->Mode->MaxMode; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (gop->QueryMode(gop, mode, &size, &info) != EFI_SUCCESS || !info) {
      modes.push_back({0, 0});
      continue;
    }
    modes.push_back({info->HorizontalResolution, info->VerticalResolution});
    FreePool(info);
  }
  return modes;
}

}  // namespace

std::optional<DISPLAY_SIZE> EdidPreferredSize(std::span<const UINT8> edid) {
  if (edid.size() < kEdidBlockSize || !(edid[kFeatureByte] & kPreferredTimingBit)) return std::nullopt;
  const UINT8* timing = edid.data() + kFirstTiming;
  const UINT32 width = ((timing[4] >> 4) << 8) | timing[2];
  const UINT32 height = ((timing[7] >> 4) << 8) | timing[5];
  if (width == 0 || height == 0) return std::nullopt;
  return DISPLAY_SIZE{width, height};
}

std::optional<UINT32> ChooseDisplayMode(std::span<const DISPLAY_SIZE> modes, std::optional<DISPLAY_SIZE> preferred) {
  std::optional<UINT32> exact, sameAspect, fallback;
  for (UINT32 mode = 0; mode < modes.size(); ++mode) {
    const DISPLAY_SIZE size = modes[mode];
    if (size.Width == kFallbackSize.Width && size.Height == kFallbackSize.Height) fallback = mode;
    if (!preferred || !size.Width) continue;
    if (size.Width == preferred->Width && size.Height == preferred->Height) exact = mode;
    if (static_cast<UINT64>(size.Width) * preferred->Height == static_cast<UINT64>(size.Height) * preferred->Width)
      sameAspect = mode;
  }
  return exact ? exact : sameAspect ? sameAspect : fallback;
}

UINTN SetGraphicsModeFromEdid() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  const EFI_HANDLE display = DisplayHandle(&gop);
  if (!display) return 0;
  void* found = nullptr;
  if (gBS->HandleProtocol(display, &EFI_EDID_ACTIVE_PROTOCOL_GUID, &found) != EFI_SUCCESS) return 0;
  if (!KeepsDisplayMode()) {
    GopClearScreen();
    return 0;
  }
  const auto* edid = static_cast<const EFI_EDID_ACTIVE_PROTOCOL*>(found);
  const auto preferred =
      edid->Edid ? EdidPreferredSize(std::span<const UINT8>(edid->Edid, edid->SizeOfEdid)) : std::nullopt;
  const std::vector<DISPLAY_SIZE> modes = ModesOf(gop);
  const auto mode = ChooseDisplayMode(modes, preferred);
  if (!mode) return 0;
  gop->SetMode(gop, *mode);
  GopClearScreen();
  return 0;
}
