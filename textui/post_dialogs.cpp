#include "core/hii/display_services.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_status.h"
#include "core/post/text_dialogs.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "textui/action_input.h"
#include "textui/message_box.h"
#include "textui/screen.h"

namespace {

constexpr EFI_STRING_ID kProgressTitleId = 0x76;
constexpr EFI_STRING_ID kProgressMessageId = 0x77;
constexpr UINT32 kSchemeClearsScreen = 0x1000;
constexpr UINT64 kTimerUnitsPerSecond = 10'000'000;  // 100 ns

// The string ids one box kind keeps: made by its first use, overwritten by later ones. The
// record lives as long as the driver, since a box reads its texts while it is shown.
struct BOX_TEXTS {
  MESSAGE_BOX_TEXT Text;

  const MESSAGE_BOX_TEXT* Store(const CHAR16* title, const CHAR16* message) {
    Text.HiiHandle = kOwnStrings;
    Text.TitleId = title ? HiiStoreStringAllLanguages(kOwnStrings, Text.TitleId, title) : 0;
    return StoreMessage(message);
  }
  // A new message under the title as it is.
  const MESSAGE_BOX_TEXT* StoreMessage(const CHAR16* message) {
    Text.MessageId = HiiStoreStringAllLanguages(kOwnStrings, Text.MessageId, message ? message : u"");
    return &Text;
  }
};

// What lay under a box comes back when it closes. Once a boot has started the screen belongs to
// the program booted, which the box cleared (the image does not hold what it wrote), so it is
// left clear instead.
class ScreenUnderBox {
 public:
  ScreenUnderBox() : saved_(TuiSaveScreen()) {}
  ~ScreenUnderBox() { PutBack(saved_); }
  ScreenUnderBox(const ScreenUnderBox&) = delete;
  ScreenUnderBox& operator=(const ScreenUnderBox&) = delete;

  static void PutBack(TUI_SCREEN_BUFFER* saved) {
    if (gPostStatus == POST_STATUS_BOOTING) {
      FreePool(saved);
      TuiClearScreen(kTuiBlankAttribute);
    } else {
      TuiRestoreScreen(saved);
    }
  }

 private:
  TUI_SCREEN_BUFFER* saved_;
};

BOX_TEXTS gMessageBoxTexts{};
BOX_TEXTS gMessageBoxExTexts{};
BOX_TEXTS gProgressBoxTexts{{0, kProgressTitleId, 0, nullptr, kProgressMessageId, {}}};
BOX_TEXTS gTimedBoxTexts{};

// The text screen as it was under the progress box, put back when the box goes or changes size.
TUI_SCREEN_BUFFER* gUnderProgressBox = nullptr;

TuiMessageBox* gTimedBox = nullptr;
TUI_SCREEN_BUFFER* gUnderTimedBox = nullptr;
EFI_EVENT gTimedBoxEvent = nullptr;

// What a box is given before it is initialised, since its size depends on them.
struct BOX_EXTRAS {
  UINT8 Scheme = 0;
  const CHAR16* Footer = nullptr;
  const UINT16* Buttons = nullptr;
  UINT16 ButtonCount = 0;
};

// A new box, initialised with its texts; null when a step failed (*status says why).
TuiMessageBox* NewBox(const MESSAGE_BOX_TEXT* text, const BOX_EXTRAS& extras, EFI_STATUS* status) {
  TuiMessageBox* box = nullptr;
  *status = TuiNew(gTuiMessageBoxMethods, &box);
  if (EFI_ERROR(*status)) return nullptr;
  box->ColorScheme = extras.Scheme;
  if (extras.Footer) box->Footer = WideStrDup(extras.Footer);
  if (extras.ButtonCount) box->ButtonIds = static_cast<UINT16*>(PoolAlloc(extras.ButtonCount * sizeof(UINT16)));
  if ((extras.Footer && !box->Footer) || (extras.ButtonCount && !box->ButtonIds)) {
    TuiDestroy(box, TRUE);
    *status = EFI_OUT_OF_RESOURCES;
    return nullptr;
  }
  for (UINT16 i = 0; i < extras.ButtonCount; ++i) box->ButtonIds[i] = extras.Buttons[i];
  box->ButtonCount = extras.ButtonCount;
  const SETUP_CONTROL record = TuiMessageBoxRecord(text);
  *status = TuiInitialize(box, &record);
  if (EFI_ERROR(*status)) {
    TuiDestroy(box, TRUE);
    return nullptr;
  }
  return box;
}

void Show(TuiMessageBox* box) {
  TuiDraw(box);
  TuiFlushScreen();
}

bool KeyMatches(const KEY_RECORD& key, const POST_HOT_KEY& hotKey) {
  return key.ScanCode == hotKey.ScanCode && key.UnicodeChar == hotKey.UnicodeChar &&
         ShiftStateMatches(key.ShiftState, hotKey.ShiftState);
}

POST_HOT_KEY HotKeyOf(const KEY_RECORD& key) { return {key.ScanCode, key.UnicodeChar, key.ShiftState}; }

// The first hot key that the pending key matches, or null.
const POST_HOT_KEY* MatchingHotKey(const KEY_RECORD* key, const POST_HOT_KEY* hotKeys, UINT16 count) {
  if (!key) return nullptr;
  for (UINT16 i = 0; i < count; ++i) {
    if (KeyMatches(*key, hotKeys[i])) return &hotKeys[i];
  }
  return nullptr;
}

void TakeDownTimedBox() {
  if (gTimedBoxEvent) gBS->CloseEvent(gTimedBoxEvent);
  gTimedBoxEvent = nullptr;
  if (gTimedBox) {
    TuiDestroy(gTimedBox, TRUE);
    ScreenUnderBox::PutBack(gUnderTimedBox);
    gUnderTimedBox = nullptr;
  }
  gTimedBox = nullptr;
}

void EFIAPI OnTimedBoxExpired(EFI_EVENT, void*) { TakeDownTimedBox(); }

void PutBackUnderProgressBox() {
  if (!gUnderProgressBox) return;
  for (UINTN cell = 0; cell < kTuiScreenCells; ++cell) {
    gTuiScreen->Characters[cell] = gUnderProgressBox->Characters[cell];
    gTuiScreen->Attributes[cell] = gUnderProgressBox->Attributes[cell];
  }
  TuiMarkAllRowsDirty();
}

void CloseProgressBox(void** handle) {
  if (handle && *handle) TuiDestroy(static_cast<TuiMessageBox*>(*handle), TRUE);
  if (handle) *handle = nullptr;
  PutBackUnderProgressBox();
  TuiFlushScreen();
  FreePool(gUnderProgressBox);
  gUnderProgressBox = nullptr;
}

EFI_STATUS CreateProgressBox(const CHAR16* title, const CHAR16* message, const CHAR16* footer, void** handle) {
  if (!gUnderProgressBox) gUnderProgressBox = TuiSaveScreen();
  EFI_STATUS status = EFI_SUCCESS;
  TuiMessageBox* box = NewBox(gProgressBoxTexts.Store(title, message), {.Footer = footer}, &status);
  if (!box) return status;
  box->Percent = 0;
  TuiMessageBoxSetType(box, TUI_BOX_PROGRESS);
  *handle = box;
  Show(box);
  return EFI_SUCCESS;
}

// A new message lays the box out anew: the old box goes (putting back the screen under it) and a
// new one takes its place in *handle. The message keeps its one string id.
EFI_STATUS ReplaceProgressBox(const CHAR16* message, void** handle) {
  auto* old = static_cast<TuiMessageBox*>(*handle);
  PoolPtr<CHAR16> footer(old->Footer ? WideStrDup(old->Footer) : nullptr);
  TuiDestroy(old, TRUE);
  *handle = nullptr;
  PutBackUnderProgressBox();
  EFI_STATUS status = EFI_SUCCESS;
  TuiMessageBox* box = NewBox(gProgressBoxTexts.StoreMessage(message), {.Footer = footer.Get()}, &status);
  if (!box) return status;
  TuiMessageBoxSetType(box, TUI_BOX_PROGRESS);
  *handle = box;
  return EFI_SUCCESS;
}

EFI_STATUS UpdateProgressBox(const CHAR16* message, UINTN percent, void** handle, POST_HOT_KEY* key) {
  if (message) {
    const EFI_STATUS status = ReplaceProgressBox(message, handle);
    if (EFI_ERROR(status)) return status;
  }
  auto* box = static_cast<TuiMessageBox*>(*handle);
  box->Percent = percent;
  Show(box);
  TuiActionInput* input = nullptr;
  if (EFI_ERROR(TuiActionInputCreate(&input))) return EFI_SUCCESS;
  if (!EFI_ERROR(TuiActionInputPoll(input)) && key && TuiPendingKey(input)) *key = HotKeyOf(*TuiPendingKey(input));
  input->Methods->Destroy(input, TRUE);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS TuiShowMessageBoxTexts(const CHAR16* title, const CHAR16* message, UINT8 boxType, UINT8* selection) {
  const MESSAGE_BOX_TEXT* text = gMessageBoxTexts.Store(title, message);
  TuiActionInputScope scope;
  if (!scope.Get()) return scope.Status();
  ScreenUnderBox under;
  const UINT8 choice = TuiShowMessageBox(text, boxType);
  if (choice == kTuiNoChoice) return EFI_OUT_OF_RESOURCES;
  if (selection) *selection = choice;
  return EFI_SUCCESS;
}

EFI_STATUS PostMessageBoxExRun(const CHAR16* title, const CHAR16* message, const CHAR16* legend, UINT32 scheme,
                               UINT8 boxType, const UINT16* buttons, UINT16 buttonCount, const POST_HOT_KEY* hotKeys,
                               UINT16 hotKeyCount, UINT8* selection, POST_HOT_KEY* key) {
  if (!gST->ConOut) return EFI_NOT_READY;
  if (!title || !message || (boxType == TUI_BOX_CALLER_BUTTONS && !buttons) || (buttonCount && !buttons) ||
      (hotKeyCount && !hotKeys)) {
    return EFI_INVALID_PARAMETER;
  }
  if (boxType == TUI_BOX_CALLER_BUTTONS && buttonCount > 4) return EFI_UNSUPPORTED;

  const MESSAGE_BOX_TEXT* text = gMessageBoxExTexts.Store(title, message);
  TuiActionInputScope scope;
  TuiActionInput* input = scope.Get();
  if (!input) return scope.Status();
  ScreenUnderBox under;
  EFI_STATUS status = EFI_SUCCESS;
  const BOX_EXTRAS extras{static_cast<UINT8>(scheme & ~kSchemeClearsScreen), legend, buttons, buttonCount};
  TuiMessageBox* box = NewBox(text, extras, &status);
  if (!box) return status;
  TuiMessageBoxSetType(box, boxType);
  CONTROL_CALLBACK_CONTEXT result{TUI_CALLBACK_BUTTON_CHOSEN, kButtonRecordSize, {}};
  result.Button.Choice = kTuiNoChoice;
  TuiSetCallback(box, nullptr, TuiMessageBoxDone, &result);
  if (scheme & kSchemeClearsScreen) TuiClearScreen(kTuiBlankAttribute);

  while (result.Button.Choice == kTuiNoChoice) {
    TuiActionInputClear(input);
    TuiDraw(box);
    TuiFlushScreen();
    if (EFI_ERROR(TuiActionInputPoll(input))) continue;
    const KEY_RECORD* pressed = TuiPendingKey(input);
    if (hotKeyCount) {
      if (const POST_HOT_KEY* hotKey = MatchingHotKey(pressed, hotKeys, hotKeyCount)) {
        if (key) *key = *hotKey;
        break;
      }
    } else if ((boxType & kTuiBoxButtonsMask) == TUI_BOX_NO_BUTTONS && pressed) {
      if (key) *key = HotKeyOf(*pressed);
      break;
    }
    TuiHandleAction(box, input);
  }
  TuiFlushScreen();
  if (selection) *selection = result.Button.Choice;
  TuiDestroy(box, TRUE);
  return status;
}

EFI_STATUS PostProgressBoxRun(UINT8 action, const CHAR16* title, const CHAR16* message, const CHAR16* footer,
                              UINTN percent, void** box, POST_HOT_KEY* key) {
  switch (action) {
    case POST_PROGRESS_CREATE:
      if (!box) return EFI_INVALID_PARAMETER;
      return CreateProgressBox(title, message, footer, box);
    case POST_PROGRESS_UPDATE:
      if (!box || !*box) return EFI_UNSUPPORTED;
      return UpdateProgressBox(message, percent, box, key);
    case POST_PROGRESS_CLOSE: CloseProgressBox(box); return EFI_SUCCESS;
    default: return EFI_SUCCESS;
  }
}

EFI_STATUS PostShowTimedBox(const CHAR16* title, const CHAR16* message, UINTN seconds, EFI_EVENT* event) {
  TakeDownTimedBox();
  gUnderTimedBox = TuiSaveScreen();
  EFI_STATUS status = EFI_SUCCESS;
  TuiMessageBox* box = NewBox(gTimedBoxTexts.Store(title, message), {}, &status);
  if (!box) {
    ScreenUnderBox::PutBack(gUnderTimedBox);
    gUnderTimedBox = nullptr;
    return status;
  }
  TuiMessageBoxSetType(box, TUI_BOX_NO_BUTTONS);
  Show(box);
  gTimedBox = box;
  if (seconds == 0) return EFI_SUCCESS;

  status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnTimedBoxExpired, nullptr, &gTimedBoxEvent);
  if (EFI_ERROR(status)) return status;
  status = gBS->SetTimer(gTimedBoxEvent, TimerRelative, seconds * kTimerUnitsPerSecond);
  if (EFI_ERROR(status)) {
    gBS->CloseEvent(gTimedBoxEvent);
    gTimedBoxEvent = nullptr;
    return status;
  }
  if (event) *event = gTimedBoxEvent;
  return EFI_SUCCESS;
}
