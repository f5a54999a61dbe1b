// The consoles the POST screen needs, watched from the driver's entry on. Each watched protocol
// sets a bit when an instance of it arrives; once Graphics Output, Console Control and Simple Text
// Output have all arrived the POST screen is set up (once), and once console input exists too,
// the logo step runs and the POST key timer starts (once).
#pragma once

#include "uefi/base.h"
#include "uefi/platform/console_ready.h"  // the graphical front end takes its pointer from it
#include "uefi/protocol/console_control.h"
#include "uefi/protocol/graphics_output.h"

namespace ConsoleArrival {
constexpr UINT32 GraphicsOutput = 0x01;
constexpr UINT32 ConsoleControl = 0x02;
constexpr UINT32 TextInput = 0x04;
constexpr UINT32 TextOutput = 0x08;
constexpr UINT32 ConsoleReady = 0x10;
constexpr UINT32 PostScreenNeeds = GraphicsOutput | ConsoleControl | TextOutput;
}  // namespace ConsoleArrival

struct CONSOLE_NOTIFY_RECORD {
  EFI_HANDLE Handle;  // where the protocol was last found
  EFI_EVENT Event;
  UINT32 ArrivalBit;
  const EFI_GUID* Protocol;
  BOOLEAN DevicePathRequired;  // an instance counts only on a handle with a device path
  void* Registration;
  void* Interface;
  void** InterfaceCopy;  // optional global that receives the interface
};

extern UINT32 gConsoleArrival;
// The Graphics Output that the POST graphics use; non-null only when one has a device path.
extern EFI_GRAPHICS_OUTPUT_PROTOCOL* gGraphicsOutput;
// Taken by the POST screen set-up: non-null means the set-up has run.
extern EFI_CONSOLE_CONTROL_PROTOCOL* gConsoleControl;
// The periodic POST key timer, and whether the logo step has started it.
extern EFI_EVENT gPostKeyTimer;
extern UINT8 gPostLogoStarted;
// The watched protocols in order, ended by null.
extern CONSOLE_NOTIFY_RECORD* const gConsoleNotifyTable[];

// Creates a notify event per watched protocol and signals it at once, so that instances already
// installed are seen now; a record that fails is skipped. Then a second watcher for Graphics
// Output; its failure is returned.
EFI_STATUS RegisterConsoleNotifications();
// Closes every event the watchers and the logo step created; for an entry that fails.
void CloseConsoleNotifications();

void EFIAPI OnConsoleProtocolArrival(EFI_EVENT event, void* context);
void EFIAPI OnGraphicsOutputArrival(EFI_EVENT event, void* context);
// Refreshes gGraphicsOutput.
void FindConsoleGraphicsOutput();
// The Key#### hot keys, the POST password gate drawn over the saved screen, then the 0.5 s POST
// key timer, whose first check runs at once.
void PostShowLogoAndStartKeyTimer();
