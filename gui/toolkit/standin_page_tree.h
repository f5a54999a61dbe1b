// Stand-in for what the page tree calls of the page-event handler, the mirroring of setup
// controls and the on-screen keyboard until those are in the tree; their own headers replace
// this one at merge.
#pragma once

#include "gui/toolkit/control.h"

struct PAGE_NODE;

// The callback of every widget whose node asks for one.
void UiOnPageEvent(void* bindingData, WIDGET_EVENT* event, void* parameter);
// A new pool buffer with the node's content and its length in bytes.
EFI_STATUS PageNodeGetContent(void* descriptor, void** content, UINTN* length);
// The node's value descriptor (of the node's value kind), or null.
EFI_STATUS PageNodeBuildValueDescriptor(PAGE_NODE* node, void** descriptor);
CONTROL_STATE UiControlState(const void* descriptor);

bool VkbIsShowing();
bool VkbKeyboardModeOn();
// The message box, the password dialog, the file-system popup and the front page.
bool VkbIsKeyboardPage(const PAGE_NODE* tree);
void VkbToggle();
// The keyboard window's view, or null.
CViewElement* VkbWindowView();
