#include "board/standins/key_code_input.h"

#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/platform/key_code_input.h"
#include "uefi/protocol/simple_text_input.h"

namespace {

struct KeyCodeInput {
  KEY_CODE_INPUT_PROTOCOL Protocol;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* Source;
};

KeyCodeInput gKeyCodeInput;

EFI_STATUS EFIAPI ResetKeys(KEY_CODE_INPUT_PROTOCOL*, BOOLEAN extendedVerification) {
  return gKeyCodeInput.Source->Reset(gKeyCodeInput.Source, extendedVerification);
}

EFI_STATUS EFIAPI ReadKey(KEY_CODE_INPUT_PROTOCOL*, KEY_RECORD* key) {
  if (!key) return EFI_INVALID_PARAMETER;
  EFI_KEY_DATA data{};
  const EFI_STATUS status = gKeyCodeInput.Source->ReadKeyStrokeEx(gKeyCodeInput.Source, &data);
  if (EFI_ERROR(status)) return status;
  *key = KEY_RECORD{};
  key->ScanCode = data.Key.ScanCode;
  key->UnicodeChar = data.Key.UnicodeChar;
  key->ShiftState = data.KeyState.KeyShiftState;
  key->ToggleState = data.KeyState.KeyToggleState;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallKeyCodeInput() {
  EFI_HANDLE console = gST->ConsoleInHandle;
  void* source = nullptr;
  if (!console) return EFI_NOT_READY;
  EFI_STATUS status = gBS->HandleProtocol(console, &EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID, &source);
  if (EFI_ERROR(status)) return status;
  gKeyCodeInput.Source = static_cast<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*>(source);
  gKeyCodeInput.Protocol.Reset = ResetKeys;
  gKeyCodeInput.Protocol.ReadKey = ReadKey;
  gKeyCodeInput.Protocol.WaitForKey = gKeyCodeInput.Source->WaitForKeyEx;
  status = gBS->InstallProtocolInterface(&console, &KEY_CODE_INPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                         &gKeyCodeInput.Protocol);
  DebugPrint(DebugLevel::Info, "board: key-code input on the console input handle: %r\n", status);
  return status;
}
