// The reference board's driver: the stand-ins for platform services that the emulator's
// stock firmware does not have. It is dispatched from the board's volume before the product.
#include "board/flash/boot_state.h"
#include "board/images/image_resource.h"
#include "board/net/pppoe_shim.h"
#include "board/standins/board_identity.h"
#include "board/standins/console_control.h"
#include "board/standins/debug_route.h"
#include "board/standins/key_code_input.h"
#include "board/standins/platform_peers.h"
#include "board/standins/secure_drive.h"
#include "board/standins/setup_forms.h"
#include "board/standins/stock_boot_logo.h"
#include "board/standins/variable_shadow.h"
#include "board/usb_tablet/usb_tablet.h"
#include "runtime/debug.h"
#include "runtime/image_entry.h"

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const EFI_STATUS route = InstallDebugRoute();
  DebugPrint(DebugLevel::Info, "board: driver started (debug route %r)\n", route);
  InstallVariableShadow();
  InstallConsoleControl();
  InstallKeyCodeInput();
  InstallUsbTablet();
  PublishSetupForms();
  InstallDefaultStores();
  InstallFirmwareVersion();
  SetDisplayModeDefault();
  RemoveStockBootLogoTables();
  InstallSecureDrive();
  InstallLegacyBios();
  InstallRepairableController();
  InstallKeyService();
  InstallTpmSetup();
  InstallRegisterAccess();
  InstallImageResource();
  InstallPppoeShim();
  InstallBoardBootState();
  return EFI_SUCCESS;
}
