// Around the setup pages: the top bar's buttons and their tooltips, the bottom bar, the
// hardware-monitor panel, the FAQ panel and the language list that the language button opens.
#pragma once

#include "gui/toolkit/page_node.h"
#include "gui/toolkit/page_services.h"

// What a button callback's event points to: pointer entered or left. A null event is activation.
enum ADV_HOVER_EVENT : UINT32 { ADV_POINTER_ENTERED = 0, ADV_POINTER_LEFT = 1 };

// Top-bar and bottom-bar callbacks (descriptor, event pointer or null, type id, event code).
EFI_STATUS AdvLanguageButton(void* data, void* event, UINT32 typeId, UINT32 code);
// The dashboard's language button: the same list, under the dashboard's button.
EFI_STATUS OroLanguageButton(void* data, void* event, UINT32 typeId, UINT32 code);
EFI_STATUS AdvFavoriteButton(void* data, void* event, UINT32 typeId, UINT32 code);
EFI_STATUS AdvHotKeysButton(void* data, void* event, UINT32 typeId, UINT32 code);
EFI_STATUS AdvFaqButton(void* data, void* event, UINT32 typeId, UINT32 code);
EFI_STATUS AdvOroModeButton(void* data, void* event, UINT32 typeId, UINT32 code);

// The tooltip box at the pointer with one of the driver's strings, or hidden again.
struct ADV_TOOLTIP {
  UINT16 StringId;
  bool MoveLeftToFit;  // shown also where it would not fit, moved left to stay on the screen
};
void AdvShowTooltip(const ADV_TOOLTIP& tooltip, UINT32 hoverEvent);
// The tooltip's box: at the pointer (x, y), or false when it is not shown there.
bool AdvTooltipPlace(INT32 x, INT32 y, INT32 screenWidth, INT32 screenHeight, bool moveLeftToFit, INT32* boxX,
                     INT32* boxY);

// The FAQ panels of the frame and of the dashboard, built once.
extern PAGE_NODE* gAdvFaqPage;
extern PAGE_NODE* gOroFaqPage;
void AdvBuildFaqPage();
void OroBuildFaqPage();

// The hardware-monitor panel: built under the frame's panel node, then one reading re-read per
// page-timer tick and the panel repainted after each pass over all of them.
void AdvBuildMonitorPanel();
extern UINT32 gMonitorRefreshPos;
// Refreshes are held while this answers true (the pointer source's hold).
extern bool (*gAdvRefreshesHeld)();

// The language list: opened under a language button; choosing a language retitles every page.
extern PAGE_NODE* gLanguagePage;
EFI_STATUS LangListOpen();
void LangListBuildPage();
// Event kLangListFill asks for the items (parameter: LANG_LIST_FILL); any other event is a choice
// (parameter: the chosen index, UINT32).
constexpr UINT32 kLangListFill = 0xFFFFFFFF;
struct LANG_LIST_FILL {
  const CHAR16** Items;  // gLanguageCount entries, filled in list order
  UINT32 Count;
  UINT32 Current;
};
EFI_STATUS LangListCallback(void* data, void* parameter, UINT32 typeId, UINT32 event);
// Places the list's root view under a button's view.
void LangListPlaceUnder(const PAGE_NODE* button);
