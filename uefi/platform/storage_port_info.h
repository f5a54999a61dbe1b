// The storage driver's description of the processor-side storage controller: which of the
// processor's bridges it hangs off and the controller's PCI vendor and device id.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID STORAGE_PORT_INFO_PROTOCOL_GUID = {
    0xDB4A79AC, 0x5BBB, 0x4625, {0xA6, 0x9E, 0xFE, 0xBF, 0x9D, 0x6D, 0x95, 0xEB}};

#pragma pack(push, 1)
struct STORAGE_PORT_INFO_RECORD {
  UINT8 Reserved[28];
  UINT8 BridgeIndex;  // 0xFF: none
  UINT8 Reserved2[8];
  UINT8 ControllerId[4];  // vendor id in the low half, device id in the high half
};
#pragma pack(pop)
static_assert(offsetof(STORAGE_PORT_INFO_RECORD, BridgeIndex) == 28);
static_assert(offsetof(STORAGE_PORT_INFO_RECORD, ControllerId) == 37);

struct STORAGE_PORT_INFO_PROTOCOL {
  UINT8 Reserved[24];
  const STORAGE_PORT_INFO_RECORD* Record;
};
static_assert(offsetof(STORAGE_PORT_INFO_PROTOCOL, Record) == 24);
