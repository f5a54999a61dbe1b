#include "board/standins/board_identity.h"

#include "board/flash/flash_service.h"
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
// build date (MM/DD/YYYY); missing characters are zeros. The version and date are those of the
// image in the flash part when it is sealed (an update has written it), else the build's.
constexpr UINTN kVersionTextLength = 14;
constexpr UINTN kDateLength = 10;

template <typename CHAR>
void FillVersion(CHAR16 (&text)[kVersionTextLength + 1], const CHAR* version, const CHAR* date, UINTN dateCapacity) {
  for (UINTN i = 0; i < 4 && version[i]; ++i) text[5 + i] = static_cast<CHAR16>(version[i]);
  UINTN length = 0;
  while (length < dateCapacity && date[length]) ++length;
  if (length >= kDateLength) {
    for (UINTN i = 0; i < 4; ++i) text[10 + i] = static_cast<CHAR16>(date[6 + i]);
  }
}

void VersionText(CHAR16 (&text)[kVersionTextLength + 1]) {
  const CHAR16 pattern[] = u"1.00.0000 0000";
  for (UINTN i = 0; i <= kVersionTextLength; ++i) text[i] = pattern[i];
  BOARD_IMAGE_SEAL seal;
  if (BoardReadFlashPartSeal(&seal)) {
    seal.Version[sizeof(seal.Version) - 1] = '\0';
    FillVersion(text, seal.Version, seal.Date, sizeof(seal.Date));
    return;
  }
  FillVersion(text, BuildSettings::kFirmwareVersion, BuildSettings::kBuildDate, kDateLength + 1);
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
  CHAR16 version[kVersionTextLength + 1];
  VersionText(version);
  DebugPrint(DebugLevel::Info, "board: firmware version %s\n", version);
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
