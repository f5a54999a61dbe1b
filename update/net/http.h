// The update's HTTP client: one TCP4 connection to port 80 of the update server, on which the
// index and then the archive are fetched.
#pragma once

#include "uefi/base.h"
#include "uefi/protocol/ip4_config.h"
#include "uefi/protocol/tcp4.h"

struct UPDATE_INDEX_ENTRY;
// The station's address settings with its route table (declared with the DHCP link).
struct HTTP_CONTEXT {
  EFI_IP4_IPCONFIG_DATA* RouteConfig;  // routes to install after configuration, or null
  void* Session;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  UPDATE_INDEX_ENTRY* IdexDataptr;  // the update index; entry 0 is the newest release
  UINT32 IndexRecordCount;          // complete records in the index
  EFI_TCP4_CONFIG_DATA* Tcp4CfgData;
};
