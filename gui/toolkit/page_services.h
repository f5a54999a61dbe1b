// What the toolkit core calls of the pages above it: the builders of the resident pages and of
// the setup frame, the dialogs that stand in for the POST display members while the front end
// runs, the Advanced Mode frame's page operations, the on-screen keyboard and the flash utility.
// The page layer (gui/pages/) defines every name here; the toolkit declares them so that it can
// call up without including the pages.
//
// Trees are kept by their builders; the toolkit only shows and refreshes them.
#pragma once

#include "core/forms/records.h"
#include "core/post/post_display.h"
#include "gui/toolkit/page_node.h"
#include "textui/message_box.h"

// The record of a front-end item (the Record of its UI_ITEM_DESC), filled by its page builder.
// Callbacks get the item's descriptor, the widget's parameter, the item type and the event.
using UI_ITEM_CALLBACK = EFI_STATUS (*)(void* descriptor, void* parameter, UINT32 typeId, UINT32 event);
struct UI_ITEM_RECORD {
  // By item type: a string id of the driver's own strings, a value, a text or a page key.
  UINT64 Head;
  UI_ITEM_CALLBACK Activate;      // callback 1
  UI_ITEM_CALLBACK ValueChanged;  // callback 2
  UI_ITEM_CALLBACK Other;         // callback 3
  // The setup control whose condition an item that shows a control's text follows.
  const SETUP_CONTROL* Control;
  // Called after a value item stored a new value.
  UI_ITEM_CALLBACK Changed;
  // The buffer that text and value items copy their parameter into (allocated on first use).
  void* Buffer;
  UINTN BufferSize;
};

// The record of an item that shows a page's title: Head holds the page's FormId.
struct UI_PAGE_TITLE_RECORD : UI_ITEM_RECORD {
  EFI_GUID FormSetGuid;
};

// The resident page trees, each built by its builder below into its global.
extern PAGE_NODE* gFrontPage;
extern PAGE_NODE* gMessageBoxPage;
extern PAGE_NODE* gBootMenuPage;
extern PAGE_NODE* gPasswordDialogPage;
extern PAGE_NODE* gBbsPopupPage;
extern PAGE_NODE* gFileSystemPopupPage;
extern PAGE_NODE* gProgressPage;

void FpBuildFrontPage();
void DlgBuildMessageBoxPage();
void FpBuildBootMenuPage();
void PwdDlgBuildPage();
// Prepares the boot menu and lists its entries; the chosen entry goes to gBootMenuSelection.
void FpBuildBbsPopupPage();
void DlgBuildFileSystemPopup();
void DlgBuildProgressPage();
// Frees a page tree: children first, widgets destroyed, shared data kept.
void PageTreeFree(PAGE_NODE* tree);

// The first entry's builders, called in this order (FavAddDefaults only while the user has not
// deleted every favourite). AdvBuildFrame sets gAdvFrameRoot and the tab list.
void BoardInfoInit();
void OroInitDashboard();
void AdvBuildFrame();
void FavAddDefaults();
void FavInitPages();

// The Advanced Mode frame, and its tab nodes in menu order; the navigation skips the excluded
// ones.
extern PAGE_NODE* gAdvFrameRoot;
extern PAGE_NODE** gUiPageTabList;
extern UINTN gUiPageTabCount;
extern PAGE_NODE** gUiPageTabExclusions;
extern UINTN gUiPageTabExclusionCount;
// The page id of the page that a session opens on.
extern UINT16 gAdvStartPage;

// The tab node of a page key, or null.
PAGE_NODE* AdvFindTabByMenuKey(UINT16 pageKey);
void AdvHideAllTabPages();
void AdvFocusMenuTab(UINT16 pageKey);
// The row callback of setup rows: on focus it shows the item's help and makes it the page's
// current item.
void AdvShowItemHelp(void* descriptor, void* parameter, UINT32 size, UINT32 event);
// One hardware-monitor text per page-timer tick.
void AdvRefreshMonitorPanel(UINTN unused);

// The Oro Mode dashboard: shown instead of the frame when the user chose it.
void OroShowDashboard(UINTN unused);
// One sensor step of the dashboard panel of that item, per page-timer tick.
void OroRefreshSensors(void* descriptor);
// Refreshes the frame, the dashboard, the fan-control page and the favourites page.
void UiRefreshModeRoots();
// Whether a root is shown: the frame, the dashboard, the fan-control page.
bool AdvFrameIsShown();
bool OroDashboardIsShown();
bool FanPageIsShown();

// Dialogs. While a dialog runs its modal loop gModalDialogActive is 1.
extern UINT8 gModalDialogActive;
// Put into the POST display protocol while the front end runs (members 4, 13 and 15).
EFI_STATUS EFIAPI DlgMessageBoxTexts(const CHAR16* title, const CHAR16* message, UINT32 boxType, UINT8* selection);
EFI_STATUS EFIAPI DlgShowPostMenu(EFI_HII_HANDLE hiiHandle, UINT16 titleId, UINT16 legendId, POST_MENU_ITEM* items,
                                  UINT16 itemCount, UINT16* selection);
EFI_STATUS EFIAPI DlgProgressCallback(UINT8 action, const CHAR16* title, const CHAR16* message, const CHAR16* footer,
                                      UINTN percent, void** box, POST_HOT_KEY* key);
// Puts the texts and the action into the message-box page; the caller shows gMessageBoxPage.
void DlgSetMessageBoxText(const MESSAGE_BOX_TEXT* text, UINT32 action);
// Binds a question's options to the file-system popup's option list.
void DlgBindPopupList(PAGE_NODE* popup, const UI_CONTROL_DESC* descriptor);
// Forgets the file-system popup's choice and entries.
void DlgClearPopupState();

// The password dialog: a PASSWORD question attached to it, and the keys typed into it (event 12
// removes the last character).
void PwdDlgAttachControl(PAGE_NODE* tree, UI_CONTROL_DESC* descriptor);
void PwdDlgApplyKey(PAGE_NODE* tree, UI_CONTROL_DESC* descriptor, void* parameter, UINT32 event);

// The on-screen keyboard.
bool VkbIsShowing();
bool VkbKeyboardModeOn();
// The message box, the password dialog, the file-system popup and the front page.
bool VkbIsKeyboardPage(const PAGE_NODE* tree);
void VkbToggle();
// The keyboard window's view, or null.
CViewElement* VkbWindowView();
// TRUE when the position lies on the keyboard and the keyboard took the pointer.
BOOLEAN VkbRoutePointer(INT32 x, INT32 y);

// Runs the flash utility page until it is left (the arguments are not used).
void FlashUtilityStart(UINTN unused1, UINTN unused2, UINTN unused3);

// The four fixed addresses of the Internet update page, four octets each.
constexpr UINTN kFixedAddressOctets = 16;
extern UINT16 gUpdateFixedAddress[kFixedAddressOctets];
