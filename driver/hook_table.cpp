// The hook table: for each hook, the handlers of the layers above the setup core that run there,
// in call order. A hook whose handlers are not part of the driver yet keeps an empty list (so
// that nothing runs, not even its default) and names the roles that will fill it.
#include <iterator>

#include "boot/device_names/device_names.h"
#include "boot/drive_security/hdd_security.h"
#include "boot/menus/boot_menus.h"
#include "boot/platform_hooks/edid_mode.h"
#include "boot/platform_hooks/legacy_region.h"
#include "boot/platform_hooks/platform_hooks.h"
#include "boot/post/post_hooks.h"
#include "boot/secure_boot/secure_boot_keys.h"
#include "boot/secure_boot/setup_hooks.h"
#include "core/hooks/hooks.h"
#include "textui/controls/controls.h"

namespace {

constexpr HOOK_FUNCTION kNone[] = {DoNothing};
constexpr HOOK_FUNCTION kDriverEntry[] = {HandleOsIndications, InstallPlatformStatus};
constexpr HOOK_FUNCTION kKeyToAction[] = {MapKeyToAction};
constexpr HOOK_FUNCTION kPostKeyCheck[] = {PollPostHotKeys, CallPostKeyHook};
constexpr HOOK_FUNCTION kReservedPointer[] = {ReturnZero};
constexpr HOOK_FUNCTION kEncodePassword[] = {PasswordEncode};
constexpr HOOK_FUNCTION kControlColors[] = {GetControlColors};
constexpr HOOK_FUNCTION kMouseToAction[] = {MapMouseToAction};
constexpr HOOK_FUNCTION kBootDevicePopup[] = {BootDevicePopup};
constexpr HOOK_FUNCTION kBbsPopup[] = {ShowBbsPopup};
constexpr HOOK_FUNCTION kPostPassword[] = {CheckUserPasswordGate, WatchHddSecurityReady};
// Then the OS loader check.
constexpr HOOK_FUNCTION kSetupEnter[] = {CheckSetupPassword, DecorateBootOptionNames};
constexpr HOOK_FUNCTION kLoadDefaults[] = {LoadDefaultsHandler};
constexpr HOOK_FUNCTION kSetupDataReady[] = {PatchSetupPageLinks, TuiInstallAltControlMethods};  // then the CPU variant
// The large-screen prompt and logo clearing come in between and after.
constexpr HOOK_FUNCTION kQuietBootScreen[] = {DrawPostScreen, RunPendingReset, DrawLargeScreenLogo,
                                              SignalConsoleInReady};
constexpr HOOK_FUNCTION kPostScreenDrawn[] = {SignalConsoleInReady};
constexpr HOOK_FUNCTION kBeforeLegacyBoot[] = {SetGraphicsModeFromEdid, ClearLegacyBlock};
// Then the OS loader when asked.
constexpr HOOK_FUNCTION kBeforeEfiBoot[] = {SetGraphicsModeFromEdid, CopyTablesToLegacyRegion, CallBootHookBefore};
constexpr HOOK_FUNCTION kAfterLegacyBoot[] = {DeleteLastBoot, RetryLegacyBoot};
constexpr HOOK_FUNCTION kAfterEfiBoot[] = {CallBootHookAfter};
// Then the ATA feature set on qualifying drives.
constexpr HOOK_FUNCTION kBeforeReset[] = {ClearCmosFlag};
constexpr HOOK_FUNCTION kChangesSaved[] = {IncrementUpdateCount};
constexpr HOOK_FUNCTION kDefaultsLoaded[] = {ScanSecureBootKeys, SetTpmPcrBitmap};
constexpr HOOK_FUNCTION kChangesDiscarded[] = {ScanSecureBootKeys};
// Then the front-end service installed.
constexpr HOOK_FUNCTION kSetupUiStart[] = {ApplyCsmDefaults};

// Entries whose own signature differs from their hook's handler shape.
constexpr HOOK_PLAIN kPostPasswordEntry = +[]() -> UINTN { return HookPostPassword(); };
constexpr HOOK_KEY kKeyToActionEntry = +[](KEY_RECORD* key) { return HookMapKeyToAction(key); };

constexpr HOOK_TABLE_ENTRY kHookRows[] = {
    // The quiet-boot screen, its enter-setup prompt cleared, a pending reset, the large-screen
    // logo, the console-in ready signal, the large-screen logo cleared.
    {HOOK_QUIET_BOOT_SCREEN, HookEntry<HOOK_QUIET_BOOT_SCREEN, DrawPostScreen>, kQuietBootScreen},
    {HOOK_POST_PASSWORD, kPostPasswordEntry, kPostPassword},
    {HOOK_SETUP_ENTER, HookEntry<HOOK_SETUP_ENTER>, kSetupEnter},
    {HOOK_BOOT_PROCEED, HookEntry<HOOK_BOOT_PROCEED>, kNone},
    {HOOK_DRIVER_ENTRY, HookEntry<HOOK_DRIVER_ENTRY, HandleOsIndications>, kDriverEntry},
    {HOOK_BOOT_FLOW_START, HookEntry<HOOK_BOOT_FLOW_START>, kNone},
    {HOOK_KEY_TO_ACTION, kKeyToActionEntry, kKeyToAction},
    {HOOK_POST_KEY_CHECK, HookPostKeyCheck, kPostKeyCheck},
    {HOOK_BEFORE_LEGACY_BOOT, HookEntry<HOOK_BEFORE_LEGACY_BOOT>, kBeforeLegacyBoot},
    {HOOK_AFTER_LEGACY_BOOT, HookEntry<HOOK_AFTER_LEGACY_BOOT>, kAfterLegacyBoot},
    {HOOK_BEFORE_EFI_BOOT, HookEntry<HOOK_BEFORE_EFI_BOOT>, kBeforeEfiBoot},
    {HOOK_AFTER_EFI_BOOT, HookEntry<HOOK_AFTER_EFI_BOOT>, kAfterEfiBoot},
    {HOOK_CHANGES_SAVED, HookEntry<HOOK_CHANGES_SAVED>, kChangesSaved},
    {HOOK_DEFAULTS_LOADED, HookEntry<HOOK_DEFAULTS_LOADED>, kDefaultsLoaded},
    {HOOK_POST_WAIT, HookEntry<HOOK_POST_WAIT>, kNone},
    {HOOK_RESERVED_10, HookEntryWithPointer<HOOK_RESERVED_10, ReturnZero>, kReservedPointer},
    {HOOK_RESERVED_11, HookEntryWithPointer<HOOK_RESERVED_11, ReturnZero>, kReservedPointer},
    {HOOK_RESERVED_12, HookEntryWithPointer<HOOK_RESERVED_12, ReturnZero>, kReservedPointer},
    {HOOK_RESERVED_13, HookEntryWithPointer<HOOK_RESERVED_13, ReturnZero>, kReservedPointer},
    {HOOK_ENCODE_PASSWORD, HookEntryWithArgs<HOOK_ENCODE_PASSWORD, PasswordEncode>, kEncodePassword},
    {HOOK_CONTROL_COLORS, HookGetControlColors, kControlColors},
    {HOOK_INPUT_REJECTED, HookEntry<HOOK_INPUT_REJECTED>, kNone},
    {HOOK_USER_DEFAULTS_RESTORED, HookEntry<HOOK_USER_DEFAULTS_RESTORED>, kNone},
    {HOOK_DEFAULTS_BUILT, HookEntry<HOOK_DEFAULTS_BUILT>, kNone},
    {HOOK_CHANGES_DISCARDED, HookEntry<HOOK_CHANGES_DISCARDED>, kChangesDiscarded},
    {HOOK_VALUE_CHANGED, HookEntry<HOOK_VALUE_CHANGED>, kNone},
    {HOOK_BOOT_DEVICE_POPUP, HookEntry<HOOK_BOOT_DEVICE_POPUP, BootMenuShow>, kBootDevicePopup},
    {HOOK_BBS_POPUP, HookEntry<HOOK_BBS_POPUP, BootMenuBootSelection>, kBbsPopup},
    {HOOK_LOAD_DEFAULTS, HookEntryWithArgs<HOOK_LOAD_DEFAULTS>, kLoadDefaults},
    {HOOK_BEFORE_RESET, HookEntry<HOOK_BEFORE_RESET>, kBeforeReset},
    {HOOK_MOUSE_TO_ACTION, HookMapMouseToAction, kMouseToAction},
    {HOOK_BOOT_OPTION_START, HookEntry<HOOK_BOOT_OPTION_START>, kNone},
    {HOOK_POST_SCREEN_READY, HookEntry<HOOK_POST_SCREEN_READY>, kNone},
    // The setup page links patched, the alternative text-mode control methods, the CPU variant
    // cached (two handlers).
    {HOOK_SETUP_DATA_READY, HookEntry<HOOK_SETUP_DATA_READY>, kSetupDataReady},
    {HOOK_POST_SCREEN_DRAWN, HookEntry<HOOK_POST_SCREEN_DRAWN>, kPostScreenDrawn},
    {HOOK_RESERVED_24, HookEntryWithArgs<HOOK_RESERVED_24>, kNone},
    {HOOK_LOGO_DISMISSED, HookEntry<HOOK_LOGO_DISMISSED>, kNone},
    {HOOK_SETUP_UI_START, HookEntry<HOOK_SETUP_UI_START>, kSetupUiStart},
    {HOOK_RESERVED_27, HookEntry<HOOK_RESERVED_27>, {}},
};
static_assert(HookTableIsWellFormed(kHookRows));
static_assert(std::size(kHookRows) == kHookIdCount);

}  // namespace

const HOOK_TABLE gHookTable = kHookRows;
