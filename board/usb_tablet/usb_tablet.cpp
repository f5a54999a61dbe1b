#include "board/usb_tablet/usb_tablet.h"

#include "board/usb_tablet/tablet_report.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/boot_services.h"
#include "uefi/platform/console_ready.h"
#include "uefi/protocol/usb_io.h"

namespace {

constexpr UINT8 kHidInterfaceClass = 3;
constexpr UINT8 kEndpointIn = 0x80;
constexpr UINT8 kTransferTypeMask = 0x03;
constexpr UINT8 kTransferInterrupt = 0x03;
constexpr UINTN kDefaultPollMs = 10;
constexpr UINT32 kLoggedMoves = 4;
constexpr UINT32 kLogSize = 16;
constexpr UINT64 kLogPeriod = 1000000;  // 100 ms in 100 ns units

struct Tablet {
  CONSOLE_READY_PROTOCOL Protocol;
  TabletState State;
  // Written by the interrupt callback, taken in by Refresh.
  volatile bool Pending = false;
  TABLET_REPORT Latest = {};
  INT32 PendingWheel = 0;
  EFI_USB_IO_PROTOCOL* Device = nullptr;
  EFI_EVENT Arrival = nullptr;
  void* Registration = nullptr;
  UINT32 Reports = 0;
  TABLET_REPORT Log[16] = {};
  volatile UINT32 Logged = 0;
  EFI_EVENT LogTimer = nullptr;
};

Tablet gTablet;

// Runs at the controller's callback level, which Refresh raises to: keep the report for it.
EFI_STATUS EFIAPI OnReport(void* data, UINTN length, void*, UINT32 status) {
  if (status != EFI_USB_NOERROR || data == nullptr) return EFI_SUCCESS;
  const auto report = ParseTabletReport(Bytes(static_cast<const UINT8*>(data), length));
  if (!report) return EFI_SUCCESS;
  gTablet.Latest = *report;
  gTablet.PendingWheel += report->Wheel;
  gTablet.Pending = true;
  const UINT32 logged = gTablet.Logged;
  if (logged < kLogSize) {
    gTablet.Log[logged] = *report;
    gTablet.Logged = logged + 1;
  }
  return EFI_SUCCESS;
}

// The log cannot be written at the callback's level; a slow timer writes what arrived: the
// first reports and every button or wheel report, so that a run shows them without a flood.
void EFIAPI WriteReportLog(EFI_EVENT, void*) {
  const EFI_TPL old = gBS->RaiseTPL(TPL_NOTIFY);
  TABLET_REPORT reports[kLogSize];
  const UINT32 count = gTablet.Logged;
  for (UINT32 i = 0; i < count; ++i) reports[i] = gTablet.Log[i];
  gTablet.Logged = 0;
  gBS->RestoreTPL(old);
  for (UINT32 i = 0; i < count; ++i) {
    const TABLET_REPORT& report = reports[i];
    if (++gTablet.Reports > kLoggedMoves && report.Buttons == 0 && report.Wheel == 0) continue;
    DebugPrint(DebugLevel::Info, "board: tablet report x %d y %d buttons %x wheel %d\n", report.X, report.Y,
               report.Buttons, report.Wheel);
  }
}

EFI_STATUS EFIAPI Unsupported(CONSOLE_READY_PROTOCOL*) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI Nothing(CONSOLE_READY_PROTOCOL*) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI SetNothing(CONSOLE_READY_PROTOCOL*, UINT32) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI Refresh(CONSOLE_READY_PROTOCOL*) {
  const EFI_TPL old = gBS->RaiseTPL(TPL_NOTIFY);
  const bool pending = gTablet.Pending;
  TABLET_REPORT report = gTablet.Latest;
  report.Wheel = static_cast<INT8>(gTablet.PendingWheel);
  gTablet.PendingWheel = 0;
  gTablet.Pending = false;
  gBS->RestoreTPL(old);
  if (!pending) return EFI_SUCCESS;
  gTablet.State.Apply(report);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetRange(CONSOLE_READY_PROTOCOL*, INT32 left, INT32 top, INT32 right, INT32 bottom) {
  gTablet.State.SetRange(left, top, right, bottom);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetState(CONSOLE_READY_PROTOCOL*, INT32* x, INT32* y, UINT32* code) {
  if (x == nullptr || y == nullptr) return EFI_INVALID_PARAMETER;
  *x = gTablet.State.X();
  *y = gTablet.State.Y();
  if (code != nullptr) *code = gTablet.State.PeekCode();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetButton(CONSOLE_READY_PROTOCOL*, UINT32* code) {
  if (code == nullptr) return EFI_INVALID_PARAMETER;
  *code = gTablet.State.TakeCode();
  return EFI_SUCCESS;
}

BOOLEAN EFIAPI HoldsRefresh(CONSOLE_READY_PROTOCOL*, void*) { return FALSE; }
EFI_STATUS EFIAPI OnLoopPass(CONSOLE_READY_PROTOCOL*, void*) { return EFI_SUCCESS; }

bool FindInterruptIn(EFI_USB_IO_PROTOCOL* usb, UINT8 endpoints, EFI_USB_ENDPOINT_DESCRIPTOR* found) {
  for (UINT8 index = 0; index < endpoints; ++index) {
    EFI_USB_ENDPOINT_DESCRIPTOR endpoint{};
    if (usb->UsbGetEndpointDescriptor(usb, index, &endpoint) != EFI_SUCCESS) continue;
    if ((endpoint.EndpointAddress & kEndpointIn) && (endpoint.Attributes & kTransferTypeMask) == kTransferInterrupt) {
      *found = endpoint;
      return true;
    }
  }
  return false;
}

// Takes up the first HID interface with an interrupt IN endpoint whose reports parse as a
// tablet's. Keyboards are HID too, so the first device that answers is kept only when it
// is a pointer: the interface protocol says so for boot devices; the tablet reports as none.
void TryAttach(EFI_HANDLE handle) {
  if (gTablet.Device != nullptr) return;
  void* interface = nullptr;
  if (gBS->HandleProtocol(handle, &EFI_USB_IO_PROTOCOL_GUID, &interface) != EFI_SUCCESS) return;
  auto* usb = static_cast<EFI_USB_IO_PROTOCOL*>(interface);
  EFI_USB_INTERFACE_DESCRIPTOR descriptor{};
  if (usb->UsbGetInterfaceDescriptor(usb, &descriptor) != EFI_SUCCESS) return;
  constexpr UINT8 kBootKeyboardProtocol = 1;
  if (descriptor.InterfaceClass != kHidInterfaceClass || descriptor.InterfaceProtocol == kBootKeyboardProtocol) return;
  EFI_USB_ENDPOINT_DESCRIPTOR endpoint{};
  if (!FindInterruptIn(usb, descriptor.NumEndpoints, &endpoint)) return;
  const UINTN interval = endpoint.Interval != 0 ? endpoint.Interval : kDefaultPollMs;
  const EFI_STATUS status = usb->UsbAsyncInterruptTransfer(usb, endpoint.EndpointAddress, TRUE, interval,
                                                           endpoint.MaxPacketSize, OnReport, nullptr);
  DebugPrint(DebugLevel::Info, "board: tablet on endpoint %x, %d-byte reports: %r\n", endpoint.EndpointAddress,
             endpoint.MaxPacketSize, status);
  if (status == EFI_SUCCESS) gTablet.Device = usb;
}

void AttachAll(EFI_LOCATE_SEARCH_TYPE search, void* key) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (gBS->LocateHandleBuffer(search, &EFI_USB_IO_PROTOCOL_GUID, key, &count, &handles) != EFI_SUCCESS) return;
  for (UINTN i = 0; i < count; ++i) TryAttach(handles[i]);
  gBS->FreePool(handles);
}

void EFIAPI OnUsbArrival(EFI_EVENT, void*) { AttachAll(ByRegisterNotify, gTablet.Registration); }

}  // namespace

EFI_STATUS InstallUsbTablet() {
  CONSOLE_READY_PROTOCOL& protocol = gTablet.Protocol;
  protocol.Reserved0 = protocol.Reserved5 = protocol.Reserved7 = protocol.Reserved10 = protocol.Reserved11 =
      Unsupported;
  protocol.Reserved13 = protocol.Reserved14 = protocol.Reserved15 = protocol.Reserved17 = Unsupported;
  protocol.Reserved18 = Unsupported;
  protocol.Refresh = Refresh;
  protocol.SetRange = SetRange;
  protocol.Show = Nothing;
  protocol.Hide = Nothing;
  protocol.GetState = GetState;
  protocol.SetCursorStyle = SetNothing;
  protocol.GetButton = GetButton;
  protocol.Stop = Nothing;
  protocol.SetMode = SetNothing;
  protocol.HoldsRefresh = HoldsRefresh;
  protocol.OnLoopPass = OnLoopPass;

  AttachAll(ByProtocol, nullptr);
  if (gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, WriteReportLog, nullptr, &gTablet.LogTimer) ==
      EFI_SUCCESS) {
    gBS->SetTimer(gTablet.LogTimer, TimerPeriodic, kLogPeriod);
  }
  if (gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnUsbArrival, nullptr, &gTablet.Arrival) == EFI_SUCCESS) {
    gBS->RegisterProtocolNotify(&EFI_USB_IO_PROTOCOL_GUID, gTablet.Arrival, &gTablet.Registration);
  }
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status =
      gBS->InstallProtocolInterface(&handle, &CONSOLE_READY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &protocol);
  DebugPrint(DebugLevel::Info, "board: pointer source: %r\n", status);
  return status;
}
