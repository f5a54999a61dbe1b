#include "textui/key_input.h"

#include "runtime/efi_globals.h"
#include "textui/text_services.h"

namespace {

constexpr UINT64 kKeyWait = 500000;    // 50 ms in 100 ns units
constexpr UINTN kPollInterval = 1000;  // microseconds between two reads while polling
constexpr UINTN kMaxDrainedKeys = 64;  // a key input that never runs dry is not drained for ever

EFI_STATUS ReadOneKey(KEY_CODE_INPUT_PROTOCOL* input, KEY_RECORD* key) {
  *key = KEY_RECORD{};
  const EFI_STATUS status = input->ReadKey(input, key);
  if (EFI_ERROR(status)) return status;
  return TuiIsStateOnlyKey(*key) ? EFI_NOT_READY : EFI_SUCCESS;
}

// Where waiting is refused: reads until a key comes or the timer has fired.
EFI_STATUS PollForKey(KEY_CODE_INPUT_PROTOCOL* input, EFI_EVENT timer, KEY_RECORD* key) {
  for (;;) {
    if (ReadOneKey(input, key) == EFI_SUCCESS) return EFI_SUCCESS;
    if (!timer || gBS->CheckEvent(timer) == EFI_SUCCESS) return EFI_NOT_READY;
    gBS->Stall(kPollInterval);
  }
}

// Throws away the keys typed ahead.
void DrainKeys(KEY_CODE_INPUT_PROTOCOL* input) {
  for (UINTN i = 0; i < kMaxDrainedKeys; ++i) {
    KEY_RECORD scratch{};
    if (EFI_ERROR(input->ReadKey(input, &scratch)) || TuiIsStateOnlyKey(scratch)) return;
  }
}

}  // namespace

KEY_CODE_INPUT_PROTOCOL* TuiFindKeyCodeInput() {
  if (!gST || !gST->ConsoleInHandle) return nullptr;
  void* input = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(gST->ConsoleInHandle, &KEY_CODE_INPUT_PROTOCOL_GUID, &input))) return nullptr;
  return static_cast<KEY_CODE_INPUT_PROTOCOL*>(input);
}

bool TuiIsStateOnlyKey(const KEY_RECORD& key) {
  return (key.ToggleState & kKeyStateExposed) && key.ScanCode == 0 && key.UnicodeChar == 0;
}

EFI_STATUS TuiReadKey(KEY_RECORD* key) {
  KEY_CODE_INPUT_PROTOCOL* input = TuiFindKeyCodeInput();
  if (!input || !key) return EFI_NOT_READY;
  EFI_EVENT timer = nullptr;
  TimerEventCreate(&timer, nullptr, nullptr, TimerRelative, kKeyWait, TPL_CALLBACK);

  EFI_STATUS status = EFI_NOT_READY;
  EFI_EVENT events[] = {input->WaitForKey, timer};
  UINTN index = 0;
  if (!timer || EFI_ERROR(gBS->WaitForEvent(2, events, &index))) {
    status = PollForKey(input, timer, key);
  } else if (index == 0) {
    status = ReadOneKey(input, key);
  }
  TimerEventClose(&timer);
  if (status == EFI_SUCCESS) DrainKeys(input);
  return status;
}
