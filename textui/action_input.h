// The one record the text-mode classes take their input from. Polling it fills it with one
// action: a key, a number of 100 ms timer ticks, or a pointer event. A modal loop polls it,
// offers the action to HandleAction and clears it once consumed.
#pragma once

#include "core/hooks/actions.h"
#include "uefi/base.h"
#include "uefi/platform/key_code_input.h"

enum TUI_INPUT_KIND : UINT32 {
  TUI_INPUT_NONE = 0,
  TUI_INPUT_KEY = 1,
  TUI_INPUT_TIMER = 2,
  TUI_INPUT_POINTER = 3,  // nothing in this system produces them; the classes that take them are ready
};

struct TuiActionInput;

struct TUI_ACTION_INPUT_METHODS {
  EFI_STATUS (*Create)(TuiActionInput** input);
  EFI_STATUS (*Destroy)(TuiActionInput* input, BOOLEAN freeObject);
  // EFI_SUCCESS when an action is pending afterwards, EFI_UNSUPPORTED when none arrived.
  EFI_STATUS (*Poll)(TuiActionInput* input);
  // No action pending.
  EFI_STATUS (*Clear)(TuiActionInput* input);
};

struct TuiActionInput {
  const TUI_ACTION_INPUT_METHODS* Methods;
  UINT32 Kind;  // TUI_INPUT_KIND
  union {
    KEY_RECORD Key;
    UINT32 Ticks;
    POINTER_EVENT Pointer;
  } Data;
  UINT32 TickCount;  // counted by the timer's notify function
  EFI_EVENT Timer;   // periodic, 100 ms
};

extern TUI_ACTION_INPUT_METHODS gTuiActionInputMethods;

// The action input that the modal boxes poll while one exists: the application's, or the one
// that the POST message services made for the time of their box.
extern TuiActionInput* gTuiActionInput;

// Creates an action input with its timer running. *input null: new storage.
EFI_STATUS TuiActionInputCreate(TuiActionInput** input);
void EFIAPI TuiActionInputTick(EFI_EVENT event, void* context);

inline EFI_STATUS TuiActionInputPoll(TuiActionInput* input) { return input->Methods->Poll(input); }
inline EFI_STATUS TuiActionInputClear(TuiActionInput* input) { return input->Methods->Clear(input); }

// The key of a pending key action, or null.
inline const KEY_RECORD* TuiPendingKey(const TuiActionInput* input) {
  return input && input->Kind == TUI_INPUT_KEY ? &input->Data.Key : nullptr;
}

// The action input for one modal box: gTuiActionInput when there is one; otherwise a new one that
// stands in as gTuiActionInput for the time of the scope and is destroyed with it.
class TuiActionInputScope {
 public:
  TuiActionInputScope();
  ~TuiActionInputScope();
  TuiActionInputScope(const TuiActionInputScope&) = delete;
  TuiActionInputScope& operator=(const TuiActionInputScope&) = delete;

  // Null when none could be made; Status() tells why.
  TuiActionInput* Get() const { return input_; }
  EFI_STATUS Status() const { return status_; }

 private:
  TuiActionInput* input_ = nullptr;
  bool owned_ = false;
  EFI_STATUS status_ = EFI_SUCCESS;
};
