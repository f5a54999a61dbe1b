#include "board/standins/board_identity.h"

#include "boot/passwords/password_state.h"
#include "build_settings.h"
#include "core/post/version_strings.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"

namespace {

constexpr EFI_GUID kPasswordRecordGuid = {0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr UINT8 kDisplayModeQuietBootFromEdid = 2;
constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// "1.00." then the first four characters of the firmware version, a space and the year of the
// build date (MM/DD/YYYY); missing characters are zeros.
constexpr UINTN kVersionTextLength = 14;

void VersionText(CHAR16 (&text)[kVersionTextLength + 1]) {
  const CHAR16 pattern[] = u"1.00.0000 0000";
  for (UINTN i = 0; i <= kVersionTextLength; ++i) text[i] = pattern[i];
  const CHAR16* build = BuildSettings::kFirmwareVersion;
  for (UINTN i = 0; i < 4 && build[i]; ++i) text[5 + i] = build[i];
  const CHAR16* date = BuildSettings::kBuildDate;
  UINTN length = 0;
  while (date[length]) ++length;
  if (length >= 10) {
    for (UINTN i = 0; i < 4; ++i) text[10 + i] = date[6 + i];
  }
}

EFI_STATUS EFIAPI GetItem(UINT32 item, CHAR16* text, UINTN* size) {
  if (!text || !size) return EFI_INVALID_PARAMETER;
  if (item != kFirmwareVersionItem) return EFI_NOT_FOUND;
  CHAR16 answer[kVersionTextLength + 1];
  VersionText(answer);
  if (*size < sizeof(answer)) {
    *size = sizeof(answer);
    return EFI_BUFFER_TOO_SMALL;
  }
  for (UINTN i = 0; i <= kVersionTextLength; ++i) text[i] = answer[i];
  *size = sizeof(answer);
  return EFI_SUCCESS;
}

FIRMWARE_VERSION_PROTOCOL gFirmwareVersion = {GetItem};

}  // namespace

EFI_STATUS InstallFirmwareVersion() {
  EFI_HANDLE handle = nullptr;
  return gBS->InstallProtocolInterface(&handle, &FIRMWARE_VERSION_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                       &gFirmwareVersion);
}

EFI_STATUS SetDisplayModeDefault() {
  UINTN size = 0;
  const EFI_STATUS found = gRT->GetVariable(u"MRVLumeSetup", &kPasswordRecordGuid, nullptr, &size, nullptr);
  if (found != EFI_NOT_FOUND) return EFI_SUCCESS;
  SETUP_PASSWORD_RECORD record = {};
  record.DisplayMode = kDisplayModeQuietBootFromEdid;
  const EFI_STATUS status = gRT->SetVariable(u"MRVLumeSetup", &kPasswordRecordGuid, kNvBsRt, sizeof(record), &record);
  DebugPrint(DebugLevel::Info, "board: password record created with the quiet-boot logo: %r\n", status);
  return status;
}
