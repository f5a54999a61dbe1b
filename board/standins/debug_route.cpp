#include "board/standins/debug_route.h"

#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/pi/status_code.h"

namespace {

// The emulator's debug console; a real board would use its serial port here.
constexpr UINT16 kDebugPort = 0x402;

EFI_STATUS EFIAPI OnStatusCode(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE, UINT32, EFI_GUID*,
                               EFI_STATUS_CODE_DATA* data) {
  if ((type & EFI_STATUS_CODE_TYPE_MASK) != EFI_DEBUG_CODE || !data) return EFI_SUCCESS;
  if (data->HeaderSize != sizeof(EFI_STATUS_CODE_DATA) || !(data->Type == EFI_STATUS_CODE_DATA_TYPE_STRING_GUID))
    return EFI_SUCCESS;
  const auto* text = reinterpret_cast<EFI_STATUS_CODE_STRING_DATA*>(data);
  if (text->StringType == EfiStringAscii && text->String.Ascii) DebugPortWrite(text->String.Ascii);
  return EFI_SUCCESS;
}

}  // namespace

void DebugPortWrite(const char* text) {
  for (; *text; ++text) IoWrite8(kDebugPort, static_cast<UINT8>(*text));
}

EFI_STATUS InstallDebugRoute() {
  void* found = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&EFI_RSC_HANDLER_PROTOCOL_GUID, nullptr, &found);
  if (EFI_ERROR(status)) return status;
  return static_cast<EFI_RSC_HANDLER_PROTOCOL*>(found)->Register(OnStatusCode, TPL_HIGH_LEVEL);
}
