#include "boot/passwords/password_prompt.h"

#include "boot/passwords/password_state.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/startup/console_arrival.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "textui/draw.h"
#include "textui/key_input.h"
#include "textui/screen.h"
#include "uefi/protocol/console_control.h"
#include "uefi/protocol/simple_text_input.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_STATUS_CODE_VALUE kPromptStartedCode = 0x03051006;
constexpr EFI_STATUS_CODE_VALUE kPasswordRejectedCode = 0x03051001;
constexpr EFI_STATUS_CODE_TYPE kMajorErrorCode = 0x80000002;
constexpr UINT8 kBoxAttribute = 0x1F;    // white on blue
constexpr UINT8 kFieldAttribute = 0x71;  // blue on light grey
constexpr UINT16 kFallbackColumns = 80;
constexpr UINT16 kFallbackRows = 24;
constexpr UINTN kPollMicroseconds = 10000;
constexpr UINTN kFieldBytes = kPasswordFieldSize;
// The typed text with its terminator, and room to compare a whole stored field.
constexpr UINTN kTypedBytes = (kPasswordMaxCharacters + 1) * sizeof(CHAR16);
static_assert(kTypedBytes >= kFieldBytes);

UINT16 TextCells(const CHAR16* text) {
  return static_cast<UINT16>(text ? StringDisplayWidth(text) / kCellWidthUnit : 0);
}

UINT16 StringCells(EFI_STRING_ID id) {
  const PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, id, nullptr));
  return TextCells(text.Get());
}

// The console in text mode, and the text screen the size of its current mode.
void PrepareTextConsole() {
  if (gConsoleControl) gConsoleControl->SetMode(gConsoleControl, EfiConsoleControlScreenText);
  UINTN columns = 0;
  UINTN rows = 0;
  if (EFI_ERROR(gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &columns, &rows))) {
    gTuiScreenColumns = kFallbackColumns;
    gTuiScreenRows = kFallbackRows;
  } else if (columns != gTuiScreenColumns || rows != gTuiScreenRows) {
    gTuiScreenColumns = static_cast<UINT16>(columns);
    gTuiScreenRows = static_cast<UINT16>(rows);
    TuiSetConsoleMode();
  }
  GopClearScreen();
  TuiFlushScreen();
}

void FlushRows(UINT16 first, UINT16 last) {
  TuiMarkDirtyRows(first, last);
  TuiFlushScreen();
}

// Waits for the next key of the key-code input (or of ConIn where there is none). The wait is
// a poll where the firmware refuses to wait for events, as it does above TPL_APPLICATION.
KEY_RECORD NextKey() {
  for (;;) {
    KEY_RECORD key{};
    if (KEY_CODE_INPUT_PROTOCOL* input = TuiFindKeyCodeInput()) {
      if (input->ReadKey(input, &key) == EFI_SUCCESS && !TuiIsStateOnlyKey(key)) return key;
    } else {
      EFI_INPUT_KEY plain{};
      if (gST->ConIn->ReadKeyStroke(gST->ConIn, &plain) == EFI_SUCCESS) return {plain.ScanCode, plain.UnicodeChar};
    }
    gBS->Stall(kPollMicroseconds);
  }
}

void WaitForEnter() {
  for (;;) {
    EFI_INPUT_KEY key{};
    if (gST->ConIn->ReadKeyStroke(gST->ConIn, &key) == EFI_SUCCESS) {
      if (key.UnicodeChar == u'\r') return;
      continue;
    }
    gBS->Stall(kPollMicroseconds);
  }
}

void DrawMaskedField(UINTN length, UINTN maxChars, UINT16 column, UINT16 row) {
  CHAR16 mask[kPasswordMaxCharacters + 1] = {};
  const UINTN cells = maxChars < kPasswordMaxCharacters ? maxChars : kPasswordMaxCharacters;
  for (UINTN i = 0; i < cells; ++i) mask[i] = i < length ? u'*' : u' ';
  TuiDrawText(column, row, mask, kFieldAttribute);
  FlushRows(row, row);
  const UINTN cursor = length < cells ? length : (cells ? cells - 1 : 0);
  gST->ConOut->SetCursorPosition(gST->ConOut, column + cursor, row);
}

bool FieldEquals(const UINT8* field, const void* candidate) { return ByteCompare(field, candidate, kFieldBytes) == 0; }

// The level whose stored field holds the typed text, as typed in upper case or encoded.
UINT32 MatchStoredPasswords(CHAR16* typed) {
  UINTN size = 0;
  const PoolPtr<SETUP_PASSWORD_RECORD> record(static_cast<SETUP_PASSWORD_RECORD*>(GetPasswordVariable(&size)));
  UINT32 level = kNoAccessLevel;
  if (record && size == sizeof(SETUP_PASSWORD_RECORD)) {
    Secret encoded(kTypedBytes);
    if (encoded.Ok()) {
      __builtin_memcpy(encoded.Data(), typed, kFieldBytes);
      HookInvokeWithArgs(HOOK_ENCODE_PASSWORD, PasswordEncode, encoded.Data(), kFieldBytes);
    }
    for (UINTN i = 0; i < kPasswordMaxCharacters; ++i) {
      if (typed[i] >= u'a' && typed[i] <= u'z') typed[i] = static_cast<CHAR16>(typed[i] - (u'a' - u'A'));
    }
    const auto matches = [&](const UINT8* field) {
      return FieldEquals(field, typed) || (encoded.Ok() && FieldEquals(field, encoded.Data()));
    };
    if (matches(record->AdministratorPassword)) {
      level = kAdministratorAccessLevel;
    } else if (matches(record->UserPassword)) {
      level = kUserAccessLevel;
    }
  }
  if (record) MemWipe(record.Get(), size);
  return level;
}

// With no administrator password the one password there is gives full access.
UINT32 GrantedLevel(UINT32 matched, UINT32 installed) {
  return (installed & InstalledPassword::Administrator) ? matched : kAdministratorAccessLevel;
}

void AnnounceGranted(UINT32 level) {
  TuiClearScreen(kTuiBlankAttribute);
  TuiFlushScreen();
  SetSystemAccess(level);
  SignalProtocolGuid(level == kAdministratorAccessLevel ? &ADMIN_PASSWORD_ACCEPTED_GUID : &USER_PASSWORD_ACCEPTED_GUID);
}

}  // namespace

EFI_STATUS SetSystemAccess(UINT32 level) {
  gAccessLevel = level;
  if (level == kNoAccessLevel) return EFI_SUCCESS;
  UINT8 user = level == kUserAccessLevel ? 1 : 0;
  return gRT->SetVariable(kSystemAccessVariableName, &SYSTEM_ACCESS_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(user),
                          &user);
}

void DrawPasswordBox(EFI_STRING_ID titleId, UINT16 width, UINT16* column, UINT16* row) {
  PrepareTextConsole();
  const UINT16 columns = TuiScreenColumns();
  const UINT16 rows = TuiScreenRows();
  const PoolPtr<CHAR16> title(HiiLoadString(kOwnStrings, titleId, nullptr));
  const UINT16 titleCells = TextCells(title.Get());
  UINT16 boxWidth = static_cast<UINT16>(width + 4);
  if (titleCells + 6 > boxWidth) boxWidth = static_cast<UINT16>(titleCells + 6);
  UINT16 titleLines = 1;
  const UINT16 widest = columns > 2 ? static_cast<UINT16>(columns - 2) : columns;
  if (boxWidth >= widest) {
    titleLines = static_cast<UINT16>((boxWidth + widest - 1) / widest);
    boxWidth = widest;
  }
  const UINT16 top = rows > 5 ? static_cast<UINT16>((rows - 5) / 2) : 0;
  const UINT16 left = columns > boxWidth + 2 ? static_cast<UINT16>((columns - boxWidth - 2) / 2) : 0;
  const UINT16 height = static_cast<UINT16>(titleLines + 4);
  TuiFillRect(left, top, boxWidth, height, kBoxAttribute);
  TuiDrawBoxBorder(left, top, boxWidth, height);
  if (title) TuiDrawWrappedText(left + 2, top, boxWidth > 3 ? boxWidth - 3 : 1, titleLines, title.Get(), 0);
  *column = static_cast<UINT16>((columns > boxWidth ? (columns - boxWidth) / 2 : 0) + 1);
  *row = static_cast<UINT16>(top + titleLines + 1);
  FlushRows(top, static_cast<UINT16>(top + height - 1));
}

EFI_STATUS ReadPasswordText(CHAR16* buffer, UINTN maxChars, UINT16 column, UINT16 row) {
  UINTN length = 0;
  MemWipe(buffer, (maxChars + 1) * sizeof(CHAR16));
  gST->ConOut->EnableCursor(gST->ConOut, TRUE);
  DrawMaskedField(length, maxChars, column, row);
  for (;;) {
    const KEY_RECORD key = NextKey();
    if (key.ScanCode == ScanCode::Escape) {
      MemWipe(buffer, (maxChars + 1) * sizeof(CHAR16));
      return EFI_ABORTED;
    }
    if (key.UnicodeChar == u'\r') return EFI_SUCCESS;
    if (key.UnicodeChar == u'\b') {
      if (length) buffer[--length] = 0;
    } else if (key.UnicodeChar >= 0x20 && key.UnicodeChar <= 0x7E) {
      if (length < maxChars) buffer[length++] = key.UnicodeChar;
    } else if (key.UnicodeChar == 0 && key.ScanCode == ScanCode::Null) {
      HookInvoke(HOOK_INPUT_REJECTED, nullptr);
    }
    DrawMaskedField(length, maxChars, column, row);
  }
}

void ShowPasswordMessage(UINT16 width, EFI_STRING_ID messageId, UINT16 column, UINT16 row, BOOLEAN waitEnter) {
  const PoolPtr<CHAR16> message(HiiLoadString(kOwnStrings, messageId, nullptr));
  TuiFillRect(column, row, width, 1, kBoxAttribute);
  if (message) TuiDrawText(column, row, message.Get(), 0);
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
  FlushRows(row > 2 ? static_cast<UINT16>(row - 2) : 0, static_cast<UINT16>(row + 2));
  if (!waitEnter) return;
  WaitForEnter();
  TuiFillRect(column, row, width, 1, kBoxAttribute);
  FlushRows(row, row);
}

UINT32 RunPasswordPrompt(void*, UINTN* attempts) {
  SignalProtocolGuid(&PASSWORD_PROMPT_STARTED_GUID);
  StatusCodeReport(EFI_PROGRESS_CODE, kPromptStartedCode);
  HookPostKeyCheck(nullptr, nullptr);
  gST->ConIn->Reset(gST->ConIn, FALSE);
  TUI_SCREEN_BUFFER* saved = TuiSaveScreen();

  const UINT16 messageCells = StringCells(kInvalidPasswordString);
  const UINT16 width = messageCells > kPasswordMaxCharacters ? messageCells : kPasswordMaxCharacters;
  UINT16 column = 0;
  UINT16 row = 0;
  DrawPasswordBox(kEnterPasswordString, width, &column, &row);

  Secret typed(kTypedBytes);
  const UINT32 installed = GetInstalledPasswords();
  DebugPrint(DebugLevel::Info, "password: asking, %u attempts\n", static_cast<UINT32>(*attempts));
  UINT32 granted = kNoAccessLevel;
  while (typed.Ok() && *attempts) {
    const EFI_STATUS status = ReadPasswordText(typed.Wide(), kPasswordMaxCharacters, column, row);
    if (status == EFI_ABORTED) continue;
    if (status == EFI_TIMEOUT) break;
    granted = MatchStoredPasswords(typed.Wide()) & installed;
    MemWipe(typed.Data(), typed.Size());
    if (granted) break;
    DebugPrint(DebugLevel::Info, "password: wrong\n");
    ShowPasswordMessage(kPasswordMaxCharacters, kInvalidPasswordString, column, row, *attempts != 1);
    --*attempts;
  }
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);

  UINT32 level = kNoAccessLevel;
  if (granted) {
    level = GrantedLevel(granted, installed);
    AnnounceGranted(level);
  } else {
    SignalProtocolGuid(&PASSWORD_REJECTED_GUID);
    StatusCodeReport(kMajorErrorCode, kPasswordRejectedCode);
    ShowPasswordMessage(kPasswordMaxCharacters, kInvalidPasswordString, column, row, FALSE);
  }
  DebugPrint(DebugLevel::Info, "password: level %u\n", level);
  SignalProtocolGuid(&PASSWORD_PROMPT_ENDED_GUID);
  TuiRestoreScreen(saved);
  return level;
}
