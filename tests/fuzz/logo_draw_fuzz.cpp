// The logo screen draws whatever the logo file holds: scaled into the screen or placed as it is,
// by any placement, then captured as the boot-logo image. No input may read or write outside
// its buffers or the screen, or keep memory.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "core/post/boot_logo.h"
#include "core/post/logo_decoders.h"
#include "core/startup/console_arrival.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"

namespace {

// Logos that decode to more than this are left to the decoder targets, so that a run stays fast.
constexpr UINTN kMaxPixels = 1 << 20;

bool DecodesSmall(const std::vector<UINT8>& logo) {
  static std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> buffer(kMaxPixels);
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt = buffer.data();
  UINTN size = buffer.size() * sizeof(buffer[0]), height = 0, width = 0;
  if (logo.size() >= 2 && logo[0] == 'B') {
    return ConvertBmpToBlt(logo.data(), logo.size(), &blt, &size, &height, &width) == EFI_SUCCESS;
  }
  return ConvertJpegToBlt(logo.data(), logo.size(), &blt, &size, &height, nullptr, &width) == EFI_SUCCESS;
}

}  // namespace

// The first byte chooses the placement (low nibble), keeping the mode (bit 4) and tracking
// (bit 5); the rest is the logo.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;
  static bool ready = [] {
    static EFI_DEVICE_PATH_PROTOCOL end{DevicePathType::End, EndSubType::Entire, {sizeof(end), 0}};
    EFI_HANDLE out = gST->ConsoleOutHandle;
    return gBS->InstallProtocolInterface(&out, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &end) ==
           EFI_SUCCESS;
  }();
  if (!ready || size < 1) return 0;
  const std::vector<UINT8> logo(data + 1, data + size);
  if (!DecodesSmall(logo)) return 0;
  const UINT64 mark = platform.Memory().Mark();

  gLogoKeepMode = (data[0] & 0x10) ? 1 : 0;
  gLogoBoundsState = (data[0] & 0x20) ? 1 : 0;
  UINTN width = 0, height = 0;
  LogoDrawImage(logo.data(), logo.size(), data[0] & 0x0F, 0, 0, FALSE, &width, &height);
  FreePool(LogoCaptureAsBmp());
  gLogoBoundsState = 0;
  if (!platform.Memory().LiveBlocks(mark).empty()) std::abort();
  return 0;
}
