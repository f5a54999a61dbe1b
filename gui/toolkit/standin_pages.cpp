// Stand-in for the page layer until its pages are in the tree: the resident pages and the setup
// frame are empty, the dialogs answer at once, and Esc leaves setup. Every name here is the
// page layer's (gui/toolkit/page_services.h and the setup core's seam); this file goes when the
// pages come.
#include <span>

#include "core/variables/setup_front_end.h"
#include "gui/toolkit/front_end.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/page_services.h"
#include "gui/toolkit/widget_factory.h"

PAGE_NODE* gFrontPage = nullptr;
PAGE_NODE* gMessageBoxPage = nullptr;
PAGE_NODE* gBootMenuPage = nullptr;
PAGE_NODE* gPasswordDialogPage = nullptr;
PAGE_NODE* gBbsPopupPage = nullptr;
PAGE_NODE* gFileSystemPopupPage = nullptr;
PAGE_NODE* gProgressPage = nullptr;
UINT8 gModalDialogActive = 0;
UINT16 gUpdateFixedAddress[kFixedAddressOctets] = {};

namespace {

// Esc leaves setup: the only way out while there are no pages.
class CLeaveOnEscape final : public CKeyListener {
 public:
  void OnKey(UINT32 action) override {
    constexpr UINT32 kEscapeAction = 13;
    if (action != kEscapeAction) return;
    UiLeaveGraphicalSetup();
    GetInputManager().RequestExit();
  }
};

CLeaveOnEscape gLeaveOnEscape;

}  // namespace

void FpBuildFrontPage() {
  static bool listening = false;
  if (!listening) listening = GetInputManager().AddKeyListener(&gLeaveOnEscape) >= 0;
}
void DlgBuildMessageBoxPage() {}
void FpBuildBootMenuPage() {}
void PwdDlgBuildPage() {}
void FpBuildBbsPopupPage() {}
void DlgBuildFileSystemPopup() {}
void DlgBuildProgressPage() {}
void OroInitDashboard() {}
void FavAddDefaults() {}
void FavInitPages() {}
void OroShowDashboard(UINTN) {}
void OroRefreshSensors(void*) {}
void UiRefreshModeRoots() {}
bool OroDashboardIsShown() { return false; }
bool FanPageIsShown() { return false; }
EFI_STATUS EFIAPI DlgMessageBoxTexts(const CHAR16*, const CHAR16*, UINT32, UINT8* selection) {
  if (selection != nullptr) *selection = 0;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DlgShowPostMenu(EFI_HII_HANDLE, UINT16, UINT16, POST_MENU_ITEM* items, UINT16, UINT16* selection) {
  if (items == nullptr || selection == nullptr) return EFI_INVALID_PARAMETER;
  *selection = 0;
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI DlgProgressCallback(UINT8, const CHAR16*, const CHAR16*, const CHAR16*, UINTN, void**,
                                      POST_HOT_KEY*) {
  return EFI_SUCCESS;
}
void DlgSetMessageBoxText(const MESSAGE_BOX_TEXT*, UINT32) {}
void DlgBindPopupList(PAGE_NODE*, const UI_CONTROL_DESC*) {}
void DlgClearPopupState() {}
void PwdDlgAttachControl(PAGE_NODE*, UI_CONTROL_DESC*) {}
void PwdDlgApplyKey(PAGE_NODE*, UI_CONTROL_DESC*, void*, UINT32) {}
bool VkbIsShowing() { return false; }
bool VkbKeyboardModeOn() { return false; }
bool VkbIsKeyboardPage(const PAGE_NODE*) { return false; }
void VkbToggle() {}
CViewElement* VkbWindowView() { return nullptr; }
BOOLEAN VkbRoutePointer(INT32, INT32) { return FALSE; }
void FlashUtilityStart(UINTN, UINTN, UINTN) {}
