// Special controls of the text-mode setup pages: entries that stand for boot options, legacy
// groups, drives or driver health rather than for a stored value, and entries that start a
// program (a shell, a tool) from a firmware volume or from the file systems.
#include "textui/controls/special_controls.h"

#include <optional>

#include "boot/drive_security/hdd_security.h"
#include "boot/health/driver_health.h"
#include "boot/launch/boot_launch.h"
#include "boot/legacy/legacy_groups.h"
#include "boot/options/boot_options.h"
#include "core/browser/question_values.h"
#include "core/browser/special_controls.h"
#include "core/hii/hii_strings.h"
#include "core/post/boot_flow.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"
#include "resources/string_ids.h"
#include "runtime/efi_globals.h"
#include "textui/message_box.h"
#include "textui/pages/application.h"
#include "textui/pages/layout.h"
#include "textui/screen.h"

namespace {

// The console while a program starts: white on black, no cursor.
constexpr UINTN kLaunchAttribute = 0x0F;

constexpr const CHAR16 kLaunchWarning[] =
    u"The Secure Boot is enabled to prevent untrusted operating systems from loading during the system start-up. "
    u"To launch the EFI shell, please disable the secure boot option or acquire digital signature for  the EFI "
    u"shell file and store it in a USB flash drive.";

// What setup does before it starts a program, decided once per activation.
enum class LAUNCH_GATE {
  Launch,   // the console is reset and the program may start
  Saved,    // changes waited for a reset: the save prompt ran instead
  Blocked,  // the boot flow keeps this boot in setup
};

struct SPECIAL_RUN {
  const SETUP_CONTROL& Control;
  const SETUP_VARIABLE& Record;
  UINT16 Value;
  std::optional<LAUNCH_GATE> Gate;
  TUI_SCREEN_BUFFER* Page = nullptr;  // the screen before the console was reset
  bool TriedFile = false;             // a firmware-volume or file-path launch was made
  bool Started = false;               // and one of them succeeded
};

void ResetConsole() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gST ? gST->ConOut : nullptr;
  if (!out) return;
  out->EnableCursor(out, FALSE);
  out->SetAttribute(out, kLaunchAttribute);
  out->ClearScreen(out);
}

// Changes that need a reset are saved first, and setup ends when they were; a boot flow that
// keeps this boot in setup starts nothing. Otherwise the page is kept and the console cleared.
LAUNCH_GATE OpenLaunchGate(SPECIAL_RUN& run) {
  if (run.Gate) return *run.Gate;
  if (gResetRequired) {
    const BOOLEAN saved = SaveChangesWithPrompt();
    if (gTuiApplication) gTuiApplication->Exit = saved ? 1 : 0;
    run.Gate = LAUNCH_GATE::Saved;
  } else if (gBootBlockedByFlow) {
    run.Gate = LAUNCH_GATE::Blocked;
  } else {
    if (gTuiApplication) gTuiApplication->PageChanged = 1;
    run.Page = TuiSaveScreen();
    ResetConsole();
    run.Gate = LAUNCH_GATE::Launch;
  }
  return *run.Gate;
}

void RunSpecialAction(UINT16 value) {
  for (const SPECIAL_ACTION_ENTRY* entry = gSpecialActionTable; entry->Value != kSpecialActionEnd; ++entry) {
    if (entry->Value != value) continue;
    if (entry->Handler) entry->Handler(gSpecialActionTable);
    return;
  }
}

void SelectBootGroup(UINT16 value) {
  SelectLegacyGroup(value);
  if (!gCurrentLegacyGroup) return;
  const UINT16 devices = gCurrentLegacyGroup->DeviceCount;
  VarCacheSetValue(VAR_INDEX_SELECTED_BOOT_OPTION, 0, sizeof(devices), &devices);
}

// The drive's state goes into a copy of the cached IDESecDev, which is stored back whole.
void ShowDriveState(UINT16 drive) {
  if (OffsetListCount(gVariableList) <= VAR_INDEX_HDD_SECURITY) return;
  UINTN size = 0;
  const PoolPtr<void> copy(VarCacheGetCopy(VAR_INDEX_HDD_SECURITY, &size));
  if (!copy || size < sizeof(HDD_SECURITY_STATE)) return;
  HddSecurityGetDriveState(static_cast<HDD_SECURITY_STATE*>(copy.Get()), drive);
  VarCacheSetValue(VAR_INDEX_HDD_SECURITY, 0, size, copy.Get());
}

BOOLEAN RunKind(SPECIAL_RUN& run) {
  switch (SpecialRecordKind(run.Record)) {
    case SPECIAL_BOOT_OPTION:
      if (OpenLaunchGate(run) == LAUNCH_GATE::Launch) BootListBootEntry(run.Value, true);
      return TRUE;
    case SPECIAL_ACTION: RunSpecialAction(run.Value); return TRUE;
    case SPECIAL_LEGACY_GROUP:
      ConfigAccessNotifyChanged(reinterpret_cast<EFI_HII_HANDLE>(run.Control.HiiHandle), run.Value,
                                reinterpret_cast<UINT64>(&run.Record));
      return FALSE;
    case SPECIAL_BOOT_SELECT: SelectBootGroup(run.Value); return FALSE;
    case SPECIAL_HDD_SECURITY: ShowDriveState(run.Value); return FALSE;
    case SPECIAL_DRIVER_HEALTH_LIST: DriverHealthSelectDriver(run.Value); return FALSE;
    case SPECIAL_DRIVER_HEALTH_ITEM: {
      // A driver that needs configuring points the item at its form; the page shows the copy.
      SETUP_CONTROL item = run.Control;
      DriverHealthRunAction(&item, run.Value);
      return FALSE;
    }
    default: return FALSE;
  }
}

// TRUE when the save prompt ran or the file started.
BOOLEAN BootFirmwareFile(SPECIAL_RUN& run) {
  switch (OpenLaunchGate(run)) {
    case LAUNCH_GATE::Saved: return TRUE;
    case LAUNCH_GATE::Blocked: return FALSE;
    case LAUNCH_GATE::Launch: break;
  }
  run.TriedFile = true;
  run.Started = BootFvFile(&run.Record.Guid) == EFI_SUCCESS;
  return run.Started;
}

// The record's paths in turn until one starts. The text may fill the name field without a
// terminator.
BOOLEAN BootFilePaths(SPECIAL_RUN& run) {
  const CHAR16* text = run.Record.Name;
  UINTN at = 0;
  while (at < kVariableNameCharacters && text[at]) {
    CHAR16 path[kVariableNameCharacters + 1] = {};
    UINTN length = 0;
    for (; at < kVariableNameCharacters && text[at] && text[at] != kSpecialPathSeparator; ++at)
      path[length++] = text[at];
    if (at < kVariableNameCharacters && text[at] == kSpecialPathSeparator) ++at;
    if (length == 0) continue;
    switch (OpenLaunchGate(run)) {
      case LAUNCH_GATE::Saved: return TRUE;
      case LAUNCH_GATE::Blocked: return FALSE;
      case LAUNCH_GATE::Launch: break;
    }
    run.TriedFile = true;
    if (BootFilePath(path) == EFI_SUCCESS) {
      run.Started = true;
      return TRUE;
    }
  }
  return FALSE;
}

void ShowLaunchWarning() {
  // Stored once at run time in every language of the driver's own strings.
  static EFI_STRING_ID message = 0;
  if (message == 0 || message == kNoStringId) message = HiiStoreStringAllLanguages(kOwnStrings, 0, kLaunchWarning);
  if (message == kNoStringId) return;
  MESSAGE_BOX_TEXT text{};
  text.TitleId = STR_TUI_WARNING;
  text.HiiHandle = kOwnStrings;
  text.MessageId = message;
  TuiShowMessageBox(&text, TUI_BOX_OK);
}

// After the console was reset: the layout again, and the page as it was, repainted whole; under
// a warning when a program was to start and none did.
void ReturnToPage(SPECIAL_RUN& run) {
  if (run.Gate != LAUNCH_GATE::Launch) return;
  TuiApplyScreenLayout();
  if (run.Page) TuiRestoreScreen(run.Page);
  run.Page = nullptr;
  if (run.TriedFile && !run.Started) ShowLaunchWarning();
}

}  // namespace

BOOLEAN RunSpecialControlAction(const SETUP_CONTROL* control) {
  const SETUP_VARIABLE* record = nullptr;
  const UINT16 value = ControlGetSpecialValue(control, &record);
  if (value == kNotSpecialValue || !record) return FALSE;
  SPECIAL_RUN run{*control, *record, value};
  const UINT32 flags = SpecialRecordFlags(*record);
  BOOLEAN done = FALSE;
  if (flags & SpecialFlag::RunsKind) done = RunKind(run);
  if (flags & SpecialFlag::BootsFvFile) done = BootFirmwareFile(run) || done;
  if ((flags & SpecialFlag::BootsFilePaths) && !done) done = BootFilePaths(run);
  ReturnToPage(run);
  return done;
}
