#include "boot/drive_security/hdd_security.h"

#include <cstring>
#include <iterator>

#include "core/browser/questions.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_screen.h"
#include "core/post/text_dialogs.h"
#include "core/support/format.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "core/support/variables.h"
#include "core/support/wide_string.h"
#include "core/variables/board_item_control.h"
#include "core/variables/var_cache.h"
#include "resources/string_ids.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "textui/draw.h"
#include "textui/text_services.h"
#include "uefi/device_path.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/runtime_services.h"

HDD_DRIVE_RECORD* gHddDrives = nullptr;
UINT32 gHddDriveCount = 0;
UINT32 gHddSelectedDrive = 0;
BOOLEAN gHddSecurityFrozen = FALSE;

namespace {

constexpr UINTN kBoardOffersMasterByte = 21;
constexpr EFI_STATUS_CODE_VALUE kDriveLockedCode = 0x03051004;
constexpr EFI_STATUS_CODE_TYPE kErrorMajor = 0x80000002;
constexpr UINTN kUserTries = 3;
constexpr UINTN kAllTries = 5;

EFI_HANDLE* gHddDriveHandles = nullptr;  // of the last enumeration, to tell whether the set changed
UINTN gHddDriveHandleCount = 0;
void* gReadyRegistration = nullptr;
EFI_EVENT gReadyEvent = nullptr;
EFI_EVENT gExitEvent = nullptr;

// ---- drive table ---------------------------------------------------------------------------

void WipePasswords() {
  for (UINT32 i = 0; i < gHddDriveCount; ++i) MemWipe(gHddDrives[i].UnlockPassword, kHddPasswordBytes);
}

void FreeDrives() {
  WipePasswords();
  FreePoolAndClear(&gHddDrives);
  gHddDriveCount = 0;
}

void EFIAPI WipeOnExit(EFI_EVENT, void*) { WipePasswords(); }

void WatchExit() {
  if (!gExitEvent) gBS->CreateEvent(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_CALLBACK, WipeOnExit, nullptr, &gExitEvent);
}

bool HasPciNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  for (; !IsDevicePathEnd(node); node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
                                     reinterpret_cast<const UINT8*>(node) + DevicePathNodeLength(node))) {
    if (node->Type == DevicePathType::Hardware && node->SubType == HardwareSubType::Pci) return true;
    if (DevicePathNodeLength(node) < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
  }
  return false;
}

// The model name: the interface's 40 characters without their trailing blanks.
bool ModelNameOf(const HDD_SECURITY_INTERFACE& security, CHAR16 (&model)[kHddModelCharacters + 1]) {
  if (!security.DeviceData) return false;
  std::memcpy(model, security.DeviceData->ModelName, sizeof(security.DeviceData->ModelName));
  UINTN length = kHddModelCharacters;
  model[length] = 0;
  while (length && (model[length - 1] == u' ' || model[length - 1] == 0)) model[--length] = 0;
  return length != 0;
}

// "HDD<n>:<model>", "P<channel>:<model>" for an IDE drive whose channel is known, or the model
// alone for an NVMe drive.
void NameDrive(HDD_DRIVE_RECORD* drive, const CHAR16* model, UINT32 bus, const UINT32* channel, UINT32 index) {
  if (bus == HddBus::Nvme) {
    WideFormat(drive->Name, kHddNameCharacters, u"%s", model);
  } else if (bus == HddBus::Ide && channel) {
    WideFormat(drive->Name, kHddNameCharacters, u"%s%d:%s", u"P", *channel, model);
  } else {
    const PoolPtr<CHAR16> prefix(HiiLoadString(kOwnStrings, STR_HDD_NAME, nullptr));
    WideFormat(drive->Name, kHddNameCharacters, u"%s%d:%s", prefix ? prefix.Get() : u"HDD", index, model);
  }
}

EFI_STRING_ID RegisterString(const CHAR16* text) {
  const EFI_STRING_ID id = HiiAddStringAllLanguages(kOwnStrings, text);
  return id == 0xFFFF ? 0 : id;
}

// A record for a drive not seen before; false when the handle is not a usable drive.
bool RecordNewDrive(EFI_HANDLE handle, HDD_DRIVE_RECORD* drive, UINT32 index) {
  void* found = nullptr;
  if (gBS->OpenProtocol(handle, &HDD_SECURITY_INTERFACE_GUID, &found, gImageHandle, nullptr,
                        EFI_OPEN_PROTOCOL_GET_PROTOCOL) != EFI_SUCCESS)
    return false;
  auto* security = static_cast<HDD_SECURITY_INTERFACE*>(found);
  security->DriveCount = &gHddDriveCount;
  security->Drives = &gHddDrives;
  UINT32 channel = 0, device = 0;
  bool channelKnown = false;
  if (security->BusType == HddBus::Ide) {
    void* diskInfo = nullptr;
    if (gBS->HandleProtocol(handle, &EFI_DISK_INFO_PROTOCOL_GUID, &diskInfo) != EFI_SUCCESS) return false;
    auto* info = static_cast<EFI_DISK_INFO_PROTOCOL*>(diskInfo);
    channelKnown = info->WhichIde(info, &channel, &device) == EFI_SUCCESS;
  }
  void* path = nullptr;
  if (gBS->HandleProtocol(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path) != EFI_SUCCESS ||
      !HasPciNode(static_cast<EFI_DEVICE_PATH_PROTOCOL*>(path)))
    return false;
  UINT16 status = 0;
  if (security->GetStatus(security, &status) != EFI_SUCCESS) return false;
  *drive = {};
  drive->Interface = security;
  drive->Strings = kOwnStrings;
  drive->Handle = handle;
  drive->Locked = (status & HddStatus::Locked) != 0;
  CHAR16 model[kHddModelCharacters + 1];
  if (ModelNameOf(*security, model)) {
    drive->ModelStringId = RegisterString(model);
    NameDrive(drive, model, security->BusType, channelKnown ? &channel : nullptr, index);
    drive->NameStringId = RegisterString(drive->Name);
  }
  return true;
}

const HDD_DRIVE_RECORD* KnownRecord(EFI_HANDLE handle) {
  for (UINT32 i = 0; i < gHddDriveCount; ++i) {
    if (gHddDrives[i].Handle == handle) return &gHddDrives[i];
  }
  return nullptr;
}

bool SameDriveSet(const EFI_HANDLE* handles, UINTN count) {
  if (!gHddDrives || count != gHddDriveHandleCount) return false;
  for (UINTN i = 0; i < count; ++i) {
    if (handles[i] != gHddDriveHandles[i]) return false;
  }
  return true;
}

// ---- IDESecDev -----------------------------------------------------------------------------

void WriteState(const HDD_SECURITY_STATE& state) {
  gRT->SetVariable(kHddSecurityStateName, &HDD_SECURITY_STATE_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                   sizeof(state), &state);
}

void WriteDriveCountOnly() {
  HDD_SECURITY_STATE state{};
  state.DriveCount = static_cast<UINT16>(gHddDriveCount);
  WriteState(state);
}

void EnsureStateVariable() {
  HDD_SECURITY_STATE state{};
  UINTN size = sizeof(state);
  if (gRT->GetVariable(kHddSecurityStateName, &HDD_SECURITY_STATE_VARIABLE_GUID, nullptr, &size, &state) ==
      EFI_NOT_FOUND)
    WriteState(HDD_SECURITY_STATE{});
}

bool BoardOffersMaster() {
  UINT8 items[kBoardItemControlSize];
  UINTN size = sizeof(items);
  return gRT->GetVariable(u"SIBoardItemControl", &BOARD_ITEM_CONTROL_VARIABLE_GUID, nullptr, &size, items) ==
             EFI_SUCCESS &&
         size > kBoardOffersMasterByte && items[kBoardOffersMasterByte] == 1;
}

// ---- commands ------------------------------------------------------------------------------

EFI_STATUS UnlockDrive(const CHAR16* text, HDD_DRIVE_RECORD* drive, HDD_PASSWORD_KIND kind) {
  UINT8 password[kHddPasswordBytes];
  HddPasswordBytes(text, password);
  const bool accepted = drive->Interface->Unlock(drive->Interface, kind, password) == EFI_SUCCESS;
  if (accepted) {
    std::memcpy(drive->UnlockPassword, password, sizeof(password));
    drive->Locked = 0;
    if (kind == HddMasterPassword) drive->UnlockedByMaster = 1;
  }
  MemWipe(password, sizeof(password));
  return accepted ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

EFI_STATUS SetDrivePassword(UINT32 index, const CHAR16* text, HDD_PASSWORD_KIND kind) {
  HDD_DRIVE_RECORD* drive = HddSecurityGetDrive(index);
  if (!drive) {
    const PoolPtr<CHAR16> message(HiiLoadString(kOwnStrings, STR_HDD_SET_UNSUPPORTED, nullptr));
    TuiShowMessageBoxTexts(nullptr, message.Get(), 1, nullptr);
    return EFI_NOT_FOUND;
  }
  UINT16 status = 0;
  if (drive->Interface->GetStatus(drive->Interface, &status) != EFI_SUCCESS || (status & HddStatus::Locked))
    return EFI_ACCESS_DENIED;
  EFI_STATUS result;
  if (text && text[0]) {
    UINT8 password[kHddPasswordBytes];
    HddPasswordBytes(text, password);
    result = drive->Interface->SetPassword(drive->Interface, kind, password, 0);
    MemWipe(password, sizeof(password));
  } else {
    result = drive->Interface->DisablePassword(drive->Interface, kind, drive->UnlockPassword);
  }
  return result == EFI_SUCCESS ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

// ---- the POST prompt -----------------------------------------------------------------------

// The prompt is a framed box in the middle of the text screen; rows count inside the box.
constexpr UINTN kBoxWidth = 66;  // the longest message with a margin on both sides
constexpr UINTN kBoxRows = 9;
UINTN gBoxLeft = 0, gBoxTop = 0;

void PlaceBox() {
  UINTN columns = 80, rows = 25;
  gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &columns, &rows);
  gBoxLeft = columns > kBoxWidth ? (columns - kBoxWidth) / 2 : 0;
  gBoxTop = rows > kBoxRows + 2 ? (rows - kBoxRows - 2) / 2 : 0;
}

void PrintAt(UINTN column, UINTN row, const CHAR16* text) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST->ConOut;
  out->SetCursorPosition(out, column, row);
  out->OutputString(out, const_cast<CHAR16*>(text));
}

// Clears a row inside the box and writes the text two cells from its left border.
void PrintLine(UINTN row, const CHAR16* text) {
  CHAR16 blank[kBoxWidth - 1];
  for (UINTN i = 0; i + 1 < std::size(blank); ++i) blank[i] = u' ';
  blank[std::size(blank) - 1] = 0;
  PrintAt(gBoxLeft + 1, gBoxTop + 1 + row, blank);
  if (text) PrintAt(gBoxLeft + 2, gBoxTop + 1 + row, text);
}

void DrawFrame(const CHAR16* title) {
  CHAR16 line[kBoxWidth + 1];
  for (UINTN row = 0; row < kBoxRows + 2; ++row) {
    const bool edge = row == 0 || row == kBoxRows + 1;
    for (UINTN i = 0; i < kBoxWidth; ++i) line[i] = edge ? BoxChar::Horizontal : u' ';
    line[0] = row == 0 ? BoxChar::TopLeft : row == kBoxRows + 1 ? BoxChar::BottomLeft : BoxChar::Vertical;
    line[kBoxWidth - 1] = row == 0 ? BoxChar::TopRight : row == kBoxRows + 1 ? BoxChar::BottomRight : BoxChar::Vertical;
    line[kBoxWidth] = 0;
    PrintAt(gBoxLeft, gBoxTop + row, line);
  }
  const UINTN titleLength = WideStrLen(title);
  if (titleLength + 4 < kBoxWidth) {
    PrintAt(gBoxLeft + (kBoxWidth - titleLength - 2) / 2, gBoxTop, u" ");
    PrintAt(gBoxLeft + (kBoxWidth - titleLength) / 2, gBoxTop, title);
    PrintAt(gBoxLeft + (kBoxWidth + titleLength) / 2, gBoxTop, u" ");
  }
}

void PrintOwn(UINTN row, EFI_STRING_ID id) {
  const PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, id, nullptr));
  PrintLine(row, text.Get());
}

EFI_INPUT_KEY WaitKey() {
  EFI_INPUT_KEY key{};
  for (;;) {
    if (gST->ConIn->ReadKeyStroke(gST->ConIn, &key) == EFI_SUCCESS) return key;
    UINTN index = 0;
    gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &index);
  }
}

void WaitForEnter() {
  while (WaitKey().UnicodeChar != u'\r') {
  }
}

constexpr UINT16 kScanEscape = 0x17;
constexpr UINTN kPromptRow = 1, kEntryRow = 2, kHintRow = 3, kMessageRow = 6;

// Reads a masked password of up to 32 characters; false on Esc.
bool ReadPassword(Secret* text) {
  CHAR16* chars = text->Wide();
  UINTN length = 0;
  PrintLine(kEntryRow, nullptr);
  for (;;) {
    const EFI_INPUT_KEY key = WaitKey();
    if (key.ScanCode == kScanEscape) return false;
    if (key.UnicodeChar == u'\r') return true;
    if (key.UnicodeChar == u'\b') {
      if (length) chars[--length] = 0;
    } else if (key.UnicodeChar >= 0x20 && key.UnicodeChar <= 0x7E && length < kHddPasswordCharacters) {
      chars[length++] = key.UnicodeChar;
    } else {
      continue;
    }
    CHAR16 mask[kHddPasswordCharacters + 1] = {};
    for (UINTN i = 0; i < length; ++i) mask[i] = u'*';
    PrintLine(kEntryRow, mask);
  }
}

bool AttemptsExhausted(const HDD_DRIVE_RECORD& drive) {
  UINT16 status = 0;
  return drive.Interface->GetStatus(drive.Interface, &status) == EFI_SUCCESS && (status & HddStatus::AttemptsExhausted);
}

void NewBox(const HDD_DRIVE_RECORD& drive) {
  gST->ConOut->ClearScreen(gST->ConOut);
  PlaceBox();
  DrawFrame(drive.Name);
}

enum class TRY : UINT8 { Unlocked, Refused, Escaped, Exhausted };

TRY TryPassword(HDD_DRIVE_RECORD* drive, Secret* text, HDD_PASSWORD_KIND kind) {
  if (AttemptsExhausted(*drive)) return TRY::Exhausted;
  PrintLine(kMessageRow, nullptr);
  PrintOwn(kPromptRow, kind == HddUserPassword ? STR_HDD_ENTER_USER : STR_HDD_ENTER_MASTER);
  if (kind == HddUserPassword) PrintOwn(kHintRow, STR_HDD_ESC_FOR_MASTER);
  MemWipe(text->Data(), text->Size());
  if (!ReadPassword(text)) return TRY::Escaped;
  return UnlockDrive(text->Wide(), drive, kind) == EFI_SUCCESS ? TRY::Unlocked : TRY::Refused;
}

void ShowAndWait(EFI_STRING_ID id) {
  PrintOwn(kMessageRow, id);
  WaitForEnter();
}

void PromptUnlock(HDD_DRIVE_RECORD* drive) {
  DebugPrint(DebugLevel::Info, "hdd: asking for the password of %s\n", drive->Name);
  gST->ConIn->Reset(gST->ConIn, FALSE);
  SignalProtocolGuid(&HDD_PASSWORD_PROMPT_START_SIGNAL_GUID);
  Secret text((kHddPasswordCharacters + 1) * sizeof(CHAR16));
  NewBox(*drive);
  UINTN tries = 0;
  TRY result = TRY::Refused;
  while (text.Ok() && tries < kUserTries) {
    ++tries;
    result = TryPassword(drive, &text, HddUserPassword);
    if (result != TRY::Refused) break;
    ShowAndWait(STR_INVALID_PASSWORD);
  }
  bool failed = false;
  UINT32 flags = 0;
  if (result == TRY::Exhausted) {
    ShowAndWait(STR_HDD_POWER_CYCLE);
  } else if (result != TRY::Unlocked) {
    if (result == TRY::Escaped) --tries;  // Esc is no try
    if (drive->Interface->GetFlags(drive->Interface, &flags) != EFI_SUCCESS) {
      failed = true;
    } else if (flags & HddFlag::MasterUsable) {
      NewBox(*drive);
      failed = true;
      while (text.Ok() && tries < kAllTries) {
        ++tries;
        result = TryPassword(drive, &text, HddMasterPassword);
        if (result == TRY::Exhausted) {
          ShowAndWait(STR_HDD_POWER_CYCLE);
          failed = false;
          break;
        }
        if (result == TRY::Unlocked) failed = false;
        if (result != TRY::Refused) break;
        if (tries < kAllTries) ShowAndWait(STR_INVALID_PASSWORD);
      }
    }
  }
  text.Clear();
  if (failed) {
    ShowAndWait(STR_HDD_LOCKED);
    StatusCodeReport(kErrorMajor, kDriveLockedCode);
  }
  SignalProtocolGuid(&HDD_PASSWORD_PROMPT_END_SIGNAL_GUID);
  if (gST->ConOut) {
    gST->ConOut->Reset(gST->ConOut, FALSE);
    gST->ConOut->SetAttribute(gST->ConOut, 0x0F);
    gST->ConOut->ClearScreen(gST->ConOut);
  }
}

bool AnyLockedNotPrompted() {
  for (UINT32 i = 0; i < gHddDriveCount; ++i) {
    if (gHddDrives[i].Locked && !gHddDrives[i].Prompted) return true;
  }
  return false;
}

void AnnounceUnlockComplete() {
  EFI_HANDLE handle = nullptr;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(ByProtocol, &HDD_UNLOCK_COMPLETE_PROTOCOL_GUID, nullptr, &count, &handles) ==
          EFI_SUCCESS &&
      count) {
    handle = handles[0];
    FreePool(handles);
    void* old = nullptr;
    gBS->HandleProtocol(handle, &HDD_UNLOCK_COMPLETE_PROTOCOL_GUID, &old);
    gBS->ReinstallProtocolInterface(handle, &HDD_UNLOCK_COMPLETE_PROTOCOL_GUID, old, old);
    return;
  }
  gBS->InstallProtocolInterface(&handle, &HDD_UNLOCK_COMPLETE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, nullptr);
}

}  // namespace

void HddPasswordBytes(const CHAR16* text, UINT8 (&bytes)[kHddPasswordBytes]) {
  std::memset(bytes, 0, sizeof(bytes));
  for (UINTN i = 0; text && text[i] && i < kHddPasswordCharacters; ++i) {
    const CHAR16 c = text[i] >= u'a' && text[i] <= u'z' ? static_cast<CHAR16>(text[i] - 0x20) : text[i];
    bytes[i] = static_cast<UINT8>(c);
  }
}

UINT32 HddSecurityEnumerate() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(ByProtocol, &HDD_SECURITY_INTERFACE_GUID, nullptr, &count, &handles) != EFI_SUCCESS)
    count = 0;
  PoolPtr<EFI_HANDLE> found(handles);
  if (SameDriveSet(handles, count)) return gHddDriveCount;

  auto* drives = count ? static_cast<HDD_DRIVE_RECORD*>(PoolAllocZeroed(count * sizeof(HDD_DRIVE_RECORD))) : nullptr;
  if (count && !drives) {
    FreeDrives();
    return 0;
  }
  UINT32 recorded = 0;
  for (UINTN i = 0; i < count; ++i) {
    if (const HDD_DRIVE_RECORD* known = KnownRecord(handles[i])) {
      drives[recorded++] = *known;
    } else if (RecordNewDrive(handles[i], &drives[recorded], recorded)) {
      ++recorded;
    }
  }
  FreeDrives();
  FreePool(gHddDriveHandles);
  gHddDriveHandles = found.Release();
  gHddDriveHandleCount = count;
  if (recorded == 0) {
    FreePool(drives);
    return 0;
  }
  gHddDrives = drives;
  gHddDriveCount = recorded;
  WatchExit();
  return recorded;
}

HDD_DRIVE_RECORD* HddSecurityGetDrive(UINT32 index) {
  if (!gHddDrives) HddSecurityEnumerate();
  return index < gHddDriveCount ? &gHddDrives[index] : nullptr;
}

void HddSecurityGetDriveState(HDD_SECURITY_STATE* state, UINT32 index) {
  gHddSelectedDrive = index;
  const HDD_DRIVE_RECORD* drive = HddSecurityGetDrive(index);
  if (!drive) return;
  UINT16 status = 0;
  if (drive->Interface->GetStatus(drive->Interface, &status) != EFI_SUCCESS) status = 0;
  state->Supported = (status & HddStatus::Supported) != 0;
  state->Enabled = (status & HddStatus::Enabled) != 0;
  state->Locked = (status & HddStatus::Locked) != 0;
  state->Frozen = (status & HddStatus::Frozen) != 0;
  UINT32 flags = 0;
  if (drive->Interface->GetFlags(drive->Interface, &flags) != EFI_SUCCESS) return;
  state->HighSecurity = (flags & HddFlag::HighSecurity) != 0;
  state->MasterUsable = (flags & HddFlag::MasterUsable) != 0;
  state->PromptUser = drive->Locked || drive->UnlockedByMaster || !(flags & HddFlag::HighSecurity);
  if (BoardOffersMaster()) state->ShowMaster = (flags & HddFlag::MasterUsable) != 0;
}

EFI_STRING_ID HddSecuritySelectDrive(UINT32 index) {
  HDD_SECURITY_STATE state{};
  UINTN size = sizeof(state);
  gRT->GetVariable(kHddSecurityStateName, &HDD_SECURITY_STATE_VARIABLE_GUID, nullptr, &size, &state);
  const HDD_DRIVE_RECORD* drive = HddSecurityGetDrive(index);
  HddSecurityGetDriveState(&state, index);
  WriteState(state);
  return drive ? drive->NameStringId : 0;
}

void HddSecurityRefreshState() {
  UINTN size = 0;
  PoolPtr<void> copy(VarCacheGetCopy(VAR_INDEX_HDD_SECURITY, &size));
  if (!copy || size < sizeof(HDD_SECURITY_STATE)) return;
  HddSecurityGetDriveState(static_cast<HDD_SECURITY_STATE*>(copy.Get()), gHddSelectedDrive);
  VarCacheSetValue(VAR_INDEX_HDD_SECURITY, 0, size, copy.Get());
}

EFI_STATUS HddSecurityVerifyPassword(const UINT8* questionOpcode, const CHAR16* text, BOOLEAN unlock) {
  UINTN size = 0;
  const PoolPtr<void> copy(gVarCacheCount > VAR_INDEX_HDD_SECURITY ? VarCacheGetCopy(VAR_INDEX_HDD_SECURITY, &size)
                                                                   : nullptr);
  if (!copy || size < sizeof(HDD_SECURITY_STATE)) return EFI_NOT_FOUND;
  HDD_DRIVE_RECORD* drive = HddSecurityGetDrive(gHddSelectedDrive);
  if (!drive) return EFI_NOT_FOUND;
  HDD_SECURITY_STATE state;
  std::memcpy(&state, copy.Get(), sizeof(state));
  if (!state.Enabled) return EFI_UNSUPPORTED;
  const bool user = IfrGetVarOffset(questionOpcode) == kHddUserPasswordOffset;
  if (!user && !state.MasterUsable) return EFI_UNSUPPORTED;
  if (!unlock) return EFI_SUCCESS;
  return UnlockDrive(text, drive, user ? HddUserPassword : HddMasterPassword) == EFI_SUCCESS ? EFI_SUCCESS
                                                                                             : EFI_UNSUPPORTED;
}

EFI_STATUS HddSecuritySetPassword(const SETUP_CONTROL* control, const CHAR16* text) {
  if (!control || control->VariableIndex != VAR_INDEX_HDD_SECURITY) return EFI_UNSUPPORTED;
  const bool user = IfrGetVarOffset(control->Opcode) == kHddUserPasswordOffset;
  return SetDrivePassword(gHddSelectedDrive, text, user ? HddUserPassword : HddMasterPassword);
}

void HddSecurityUnlockAll() {
  UINTN width = 0, height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* screen = GopSaveScreen(&width, &height);
  if (HddSecurityEnumerate() && !gHddSecurityFrozen) {
    for (UINT32 i = 0; i < gHddDriveCount; ++i) {
      HDD_DRIVE_RECORD& drive = gHddDrives[i];
      if (!drive.Locked || drive.Prompted) continue;
      drive.Prompted = 1;
      PromptUnlock(&drive);
    }
    WriteDriveCountOnly();
  }
  GopRestoreScreen(screen, width, height);
}

void HddSecurityFreezeAll() {
  if (gHddSecurityFrozen) return;
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(ByProtocol, &HDD_SECURITY_INTERFACE_GUID, nullptr, &count, &handles) != EFI_SUCCESS)
    return;
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    void* found = nullptr;
    if (gBS->OpenProtocol(handles[i], &HDD_SECURITY_INTERFACE_GUID, &found, gImageHandle, nullptr,
                          EFI_OPEN_PROTOCOL_GET_PROTOCOL) != EFI_SUCCESS)
      continue;
    auto* security = static_cast<HDD_SECURITY_INTERFACE*>(found);
    if (security->FreezeLock(security) == EFI_SUCCESS) gHddSecurityFrozen = TRUE;
  }
  WipePasswords();
}

void EFIAPI HddSecurityOnDrivesReady(EFI_EVENT event, void* context) {
  EnsureStateVariable();
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(ByProtocol, &HDD_SECURITY_READY_PROTOCOL_GUID, nullptr, &count, &handles) !=
          EFI_SUCCESS ||
      count == 0)
    return;
  const PoolPtr<EFI_HANDLE> ready(handles);
  HddSecurityEnumerate();
  if (AnyLockedNotPrompted())
    HddSecurityUnlockAll();
  else
    WriteDriveCountOnly();
  for (UINT32 i = 0; i < gHddDriveCount; ++i) gBS->ConnectController(gHddDrives[i].Handle, nullptr, nullptr, TRUE);
  for (UINTN i = 0; i < count; ++i) {
    void* tag = nullptr;
    if (gBS->HandleProtocol(handles[i], &HDD_SECURITY_DRIVE_TAG_GUID, &tag) != EFI_SUCCESS)
      gBS->InstallProtocolInterface(&handles[i], &HDD_SECURITY_DRIVE_TAG_GUID, EFI_NATIVE_INTERFACE, nullptr);
  }
  AnnounceUnlockComplete();
}

UINTN WatchHddSecurityReady() {
  if (gReadyEvent) return FALSE;
  if (gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, HddSecurityOnDrivesReady, nullptr, &gReadyEvent) != EFI_SUCCESS)
    return FALSE;
  gBS->RegisterProtocolNotify(&HDD_SECURITY_READY_PROTOCOL_GUID, gReadyEvent, &gReadyRegistration);
  gBS->SignalEvent(gReadyEvent);
  return FALSE;
}
