// The Internet update's sequencing that does not draw: the network stack settings, the typed
// fixed addresses, the download path, the progress tick and the link's tear-down after a
// failure. The boxes go through internet_update_view.h.
#pragma once

#include "uefi/base.h"
#include "update/net/internet_update_view.h"
#include "update/net/ppp/pppoe.h"

constexpr EFI_GUID NETWORK_STACK_VARIABLE_GUID = {
    0xD1405D16, 0x7AFC, 0x4695, {0xBB, 0x12, 0x41, 0x45, 0x9D, 0x36, 0x95, 0xA2}};
constexpr const CHAR16 kNetworkStackVariableName[] = u"NetworkStackVar";

#pragma pack(push, 1)
struct NETWORK_STACK_CONFIG {
  UINT8 Enabled;  // 1: the firmware's network stack is loaded
  UINT8 Reserved[7];
};
#pragma pack(pop)
static_assert(sizeof(NETWORK_STACK_CONFIG) == 8);

// The bytes of the Setup variable that decide whether the network drivers run.
namespace SetupNetworkByte {
constexpr UINTN VariableSize = 439;
constexpr UINTN BootFilter = 422;     // 1: the network drivers are filtered out
constexpr UINTN OptionRomMode = 428;  // 6: the network drivers run whatever the filter
constexpr UINT8 Filtered = 1;
constexpr UINT8 NetworkEnabled = 6;
}  // namespace SetupNetworkByte

// The fixed addresses typed on the page: four octets each of the IP address, the subnet mask,
// the default gateway and the primary DNS server.
constexpr UINTN kFixedAddressCount = 4;
constexpr UINTN kFixedFieldCount = 4 * kFixedAddressCount;
extern UINT16 gUpdateFixedAddress[kFixedFieldCount];

// TRUE when the network stack is enabled. Otherwise the user is asked; Yes enables it, asks for
// the flash utility at the next boot and makes a cold reset. A variable that could not be read
// is never written, and a failed write makes no reset: FALSE is returned.
BOOLEAN InternetUpdateCheckNetworkStack();

// Stores an edit box's value: 223 at most for the first octet of the IP address, the gateway
// and the DNS server (no class D or E address), 255 for every other octet.
void InternetUpdateStoreFixedField(UINTN Field, UINT64 Value);
// The address of one row, 0 to 3, as the page shows it.
EFI_IPv4_ADDRESS InternetUpdateFixedAddress(UINTN Row);

// The number of handles on which a fixed address can be set: those of the older IPv4 Config
// protocol, or where the platform has none of them, of IPv4 Config 2. EFI_NOT_FOUND when there
// are none of either.
EFI_STATUS InternetUpdateCountIpConfigHandles(UINTN* Count);

// The archive's path for the request line: folder "/" name with every backslash made a slash.
// Refused (EFI_INVALID_PARAMETER) when longer than kInternetUpdateMaxPath characters or holding a
// blank, a control character or a character beyond ASCII.
constexpr UINTN kInternetUpdateMaxPath = 99;
EFI_STATUS InternetUpdateBuildDownloadPath(const CHAR16* Folder, const CHAR16* Name,
                                           CHAR8 (&Path)[kInternetUpdateMaxPath + 1]);

// The download's progress: the 100-ms timer only raises a flag at its TPL; the download's
// receive loop calls InternetUpdatePumpProgress at its own, which shows the percent.
void EFIAPI InternetUpdateProgressTick(EFI_EVENT Event, void* Context);
void InternetUpdatePumpProgress();

// The link state that a failure display tears down.
enum class NetConnection : UINT8 { Dhcp = 1, Pppoe = 2, Fixed = 3 };
struct NET_LINK_STATE {
  NetConnection ConnectionType;
  BOOLEAN Connected;
  NetConnection ConnectedType;
  NET_PPPOE_PROTOCOL* Pppoe;
  PPPOE_SERVICE* PppoeService;  // null once stopped
  // The handle buffers of the DeviceHandle calls: DHCP, PPPoE, DNS, HTTP.
  EFI_HANDLE* DeviceHandles[4];
  UINTN DeviceCounts[4];
};

// The failure display's tear-down: kinds Connection, Index and Download stop the link (a PPPoE
// service once: its pointer is cleared), every kind frees the handle buffers and clears them,
// and a made connection is forgotten. Then the view shows the failure.
void InternetUpdateShowFailure(NET_LINK_STATE* State, NetFailure Kind);
