// The board's adjustments to the setup pages once the form data is built: which pages stand at
// the top level, and the order of the menu tabs for a boot flow.
#pragma once

#include <span>

#include "uefi/base.h"

// A row of the page patch tables and of the menu tab order. A HiiHandle of 0 matches any.
struct MENU_TAB_ORDER_ENTRY {
  EFI_GUID FormSetGuid;
  UINT16 FormId;  // in a group header: the BootFlow value the group is for (0: any)
  UINT8 Reserved[6];
  UINT64 HiiHandle;
};
static_assert(sizeof(MENU_TAB_ORDER_ENTRY) == 32);
static_assert(offsetof(MENU_TAB_ORDER_ENTRY, FormId) == 16);
static_assert(offsetof(MENU_TAB_ORDER_ENTRY, HiiHandle) == 24);

// A row with this GUID opens a group of the tab order source.
constexpr EFI_GUID MENU_TAB_GROUP_GUID = {0x9204ECBE, 0xA665, 0x49D3, {0x86, 0xDE, 0x08, 0x12, 0x99, 0xE2, 0x23, 0xEF}};

// The menu tabs in order, for the menu bar; enabled only when a group was copied.
extern MENU_TAB_ORDER_ENTRY* gMenuTabOrder;
extern UINTN gMenuTabOrderCount;
extern UINT8 gMenuTabOrderEnabled;

// Builds the tab order once from a source table ended by an all-zero GUID: the first group when
// it is for this boot flow, else, for a non-zero flow, a first group meant for any flow.
void BuildMenuTabOrder(std::span<const MENU_TAB_ORDER_ENTRY> source, UINT32 bootFlow);
