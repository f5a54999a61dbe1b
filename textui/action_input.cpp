#include "textui/action_input.h"

#include <cstring>

#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "textui/key_input.h"
#include "textui/text_services.h"

TuiActionInput* gTuiActionInput = nullptr;

namespace {

constexpr UINT64 kTickPeriod = 1000000;  // 100 ms in 100 ns units

EFI_STATUS ActionInputDestroy(TuiActionInput* input, BOOLEAN freeObject) {
  if (!input) return EFI_SUCCESS;
  TimerEventClose(&input->Timer);
  if (freeObject) FreePool(input);
  return EFI_SUCCESS;
}

EFI_STATUS ActionInputClear(TuiActionInput* input) {
  input->Kind = TUI_INPUT_NONE;
  std::memset(&input->Data, 0, sizeof(input->Data));
  return EFI_SUCCESS;
}

// The ticks counted since the last poll, taken and reset at once: the timer's notify runs between
// any two instructions below TPL_CALLBACK.
UINT32 TakeTicks(TuiActionInput* input) {
  const EFI_TPL old = gBS->RaiseTPL(TPL_HIGH_LEVEL);
  const UINT32 ticks = input->TickCount;
  input->TickCount = 0;
  gBS->RestoreTPL(old);
  return ticks;
}

// Ticks first, so that several ticks become one timer action carrying their number; then a key.
EFI_STATUS ActionInputPoll(TuiActionInput* input) {
  if (input->Kind != TUI_INPUT_NONE) return EFI_SUCCESS;
  if (const UINT32 ticks = TakeTicks(input)) {
    input->Data.Ticks = ticks;
    input->Kind = TUI_INPUT_TIMER;
    return EFI_SUCCESS;
  }
  KEY_RECORD key{};
  if (EFI_ERROR(TuiReadKey(&key))) return EFI_UNSUPPORTED;
  input->Data.Key = key;
  input->Kind = TUI_INPUT_KEY;
  return EFI_SUCCESS;
}

}  // namespace

TUI_ACTION_INPUT_METHODS gTuiActionInputMethods = {
    TuiActionInputCreate,
    ActionInputDestroy,
    ActionInputPoll,
    ActionInputClear,
};

void EFIAPI TuiActionInputTick(EFI_EVENT, void* context) { ++static_cast<TuiActionInput*>(context)->TickCount; }

EFI_STATUS TuiActionInputCreate(TuiActionInput** input) {
  if (!input) return EFI_INVALID_PARAMETER;
  if (!*input) *input = static_cast<TuiActionInput*>(PoolAllocZeroed(sizeof(TuiActionInput)));
  if (!*input) return EFI_OUT_OF_RESOURCES;
  (*input)->Methods = &gTuiActionInputMethods;
  // Without the timer the input still serves keys.
  TimerEventCreate(&(*input)->Timer, TuiActionInputTick, *input, TimerPeriodic, kTickPeriod, TPL_CALLBACK);
  return EFI_SUCCESS;
}

TuiActionInputScope::TuiActionInputScope() {
  if (gTuiActionInput) {
    input_ = gTuiActionInput;
    return;
  }
  status_ = gTuiActionInputMethods.Create(&input_);
  if (EFI_ERROR(status_)) return;
  owned_ = true;
  gTuiActionInput = input_;
}

TuiActionInputScope::~TuiActionInputScope() {
  if (!owned_) return;
  if (gTuiActionInput == input_) gTuiActionInput = nullptr;
  input_->Methods->Destroy(input_, TRUE);
}
