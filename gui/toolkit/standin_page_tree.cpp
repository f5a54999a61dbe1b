#include "gui/toolkit/standin_page_tree.h"

#include "core/support/pool.h"
#include "gui/toolkit/page_node.h"

void UiOnPageEvent(void*, WIDGET_EVENT*, void*) {}

// Until the mirroring is here, a setup descriptor's content is the text it carries.
EFI_STATUS PageNodeGetContent(void* descriptor, void** content, UINTN* length) {
  auto* control = static_cast<UI_CONTROL_DESC*>(descriptor);
  if (control == nullptr || control->Kind != UI_DESC_CONTROL || control->Text == nullptr) return EFI_NOT_FOUND;
  *content = PoolDuplicate(control->Text, control->TextLength);
  if (*content == nullptr) return EFI_OUT_OF_RESOURCES;
  *length = control->TextLength;
  return EFI_SUCCESS;
}

EFI_STATUS PageNodeBuildValueDescriptor(PAGE_NODE*, void** descriptor) {
  *descriptor = nullptr;
  return EFI_NOT_FOUND;
}

CONTROL_STATE UiControlState(const void* descriptor) {
  const auto* control = static_cast<const UI_CONTROL_DESC*>(descriptor);
  if (control == nullptr || control->Kind != UI_DESC_CONTROL) return CONTROL_NORMAL;
  return static_cast<CONTROL_STATE>(control->State);
}

bool VkbIsShowing() { return false; }
bool VkbKeyboardModeOn() { return false; }
bool VkbIsKeyboardPage(const PAGE_NODE*) { return false; }
void VkbToggle() {}
CViewElement* VkbWindowView() { return nullptr; }
