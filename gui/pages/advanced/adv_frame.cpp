// The frame template and the frame's construction.
#include "gui/pages/advanced/adv_frame.h"

#include <algorithm>
#include <iterator>

#include "core/variables/board_item_control.h"
#include "gui/pages/advanced/adv_panels.h"
#include "gui/pages/common/page_template.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/widget_factory.h"
#include "resources/string_ids.h"
#include "runtime/efi_globals.h"
#include "uefi/runtime_services.h"

namespace {

// String ids of the frame's own texts.
enum ADV_FRAME_STRING : UINT32 {
  STR_FIRMWARE_VERSION_LINE = 4,
};

constexpr UINT32 kTextValueType = 105;

// The frame, in child order. Handlers that belong to other pages are wired by those pages.
const PAGE_ITEM_TEMPLATE kFrameTemplate[] = {
    {0, 0, 0, WIDGET_PAGE_CONTAINER, 0, ADV_ITEM_ROOT, ADV_NODE_ROOT},
    {0, 0, 0, WIDGET_PAGE_CONTAINER, ADV_ITEM_ROOT, 28673, ADV_NODE_GROUND},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_ROOT, 28674, ADV_NODE_LOGO},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_ROOT, 28675, 30723},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_ROOT, ADV_ITEM_LOGO_ALT, 30724},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_ROOT, 28677, 30725},
    {0, STR_FIRMWARE_VERSION_LINE, kTextValueType, WIDGET_VALUE_TEXT, ADV_ITEM_ROOT, ADV_ITEM_VERSION,
     ADV_NODE_VERSION},
    {0, 0, 0, WIDGET_SETUP_PAGE, ADV_ITEM_ROOT, ADV_ITEM_SETUP_PAGES, ADV_NODE_SETUP_PAGES},
    {0, 0, 0, WIDGET_HORIZONTAL_LIST, ADV_ITEM_SETUP_PAGES, ADV_ITEM_TAB_STRIP, ADV_NODE_TAB_STRIP},
    {0, 0, 0, WIDGET_PAGE_CONTAINER, ADV_ITEM_SETUP_PAGES, ADV_ITEM_PAGE_AREA, ADV_NODE_PAGE_AREA},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_SETUP_PAGES, ADV_ITEM_HELP_ICON, ADV_NODE_HELP_ICON},
    {0, 0, kTextValueType, WIDGET_VALUE_TEXT, ADV_ITEM_SETUP_PAGES, ADV_ITEM_HELP, ADV_NODE_HELP},
    {0, 0, 0, WIDGET_PAGE_CONTAINER, ADV_ITEM_ROOT, ADV_ITEM_TOP_BAR, ADV_NODE_TOP_BAR},
    {0, 0, 0, WIDGET_PAGE_CONTAINER, ADV_ITEM_TOP_BAR, 28680, ADV_NODE_CLOCK_HOLDER},
    {0, 0, 0, WIDGET_CLOCK_DISPLAY, 28680, ADV_ITEM_CLOCK, ADV_NODE_CLOCK},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_TOP_BAR, 28682, 30730},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_TOP_BAR, 28683, 30731},
    {0, 0, 0, WIDGET_HORIZONTAL_LIST, ADV_ITEM_TOP_BAR, ADV_ITEM_TOP_BUTTONS, ADV_NODE_TOP_BUTTONS},
    {0, STR_LANGUAGE_NAME, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_TOP_BUTTONS, ADV_ITEM_LANGUAGE,
     ADV_NODE_LANGUAGE},
    {0, STR_ADV_MY_FAVORITE, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_TOP_BUTTONS, ADV_ITEM_MY_FAVORITE,
     ADV_NODE_MY_FAVORITE},
    {0, STR_ADV_AERIO, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_TOP_BUTTONS, ADV_ITEM_AERIO, ADV_NODE_AERIO},
    {0, STR_ADV_HOT_KEYS, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_TOP_BUTTONS, ADV_ITEM_HOT_KEYS,
     ADV_NODE_HOT_KEYS},
    {0, 0, 0, WIDGET_FREE_PLACEMENT, ADV_ITEM_ROOT, ADV_ITEM_BOTTOM_BAR, ADV_NODE_BOTTOM_BAR},
    {0, STR_ADV_LAST_MODIFIED, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_BOTTOM_BAR, ADV_ITEM_LAST_MODIFIED,
     ADV_NODE_LAST_MODIFIED},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_BOTTOM_BAR, ADV_ITEM_BAR_SEPARATOR, ADV_NODE_BAR_SEPARATOR},
    {0, STR_ADV_ORO_MODE, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_BOTTOM_BAR, ADV_ITEM_ORO_MODE,
     ADV_NODE_ORO_MODE},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_BOTTOM_BAR, ADV_ITEM_BAR_SEPARATOR, ADV_NODE_BAR_SEPARATOR},
    {0, STR_ADV_FAQ, kTextValueType, WIDGET_TEXT_BUTTON, ADV_ITEM_BOTTOM_BAR, ADV_ITEM_FAQ, ADV_NODE_FAQ},
    {0, 0, 0, WIDGET_PAGE_CONTAINER, ADV_ITEM_ROOT, ADV_ITEM_MONITOR, ADV_NODE_MONITOR},
    {0, 0, 0, WIDGET_FREE_PLACEMENT, ADV_ITEM_MONITOR, ADV_ITEM_MONITOR_INNER, ADV_NODE_MONITOR_INNER},
    {0, 0, 0, WIDGET_FREE_PLACEMENT, ADV_ITEM_MONITOR_INNER, ADV_ITEM_MONITOR_TITLE_ROW, ADV_NODE_MONITOR_HEADING_ROW},
    {0, 0, 0, WIDGET_IMAGE, ADV_ITEM_MONITOR_TITLE_ROW, 28707, ADV_NODE_MONITOR_ICON},
    {0, STR_ADV_HARDWARE_MONITOR, kTextValueType, WIDGET_VALUE_TEXT, ADV_ITEM_MONITOR_TITLE_ROW, ADV_ITEM_MONITOR_TITLE,
     ADV_NODE_MONITOR_TITLE},
    {},
};
constexpr UINT32 kFrameTemplateCapacity = std::size(kFrameTemplate);

UINT32 FrameItemTypeId(UINT32 itemId) {
  switch (itemId) {
    case ADV_ITEM_ROOT: return ADV_TYPE_ROOT;
    case ADV_ITEM_VERSION:
    case ADV_ITEM_MONITOR_TITLE: return kItemStaticText;
    case ADV_ITEM_SETUP_PAGES:
    case ADV_ITEM_PAGE_AREA: return ADV_TYPE_PAGES;
    case ADV_ITEM_TAB_STRIP: return ADV_TYPE_TAB_STRIP;
    case ADV_ITEM_CLOCK:
    case ADV_ITEM_LAST_MODIFIED:
    case ADV_ITEM_ORO_MODE: return ADV_TYPE_BUTTON;
    case ADV_ITEM_LANGUAGE:
    case ADV_ITEM_MY_FAVORITE:
    case ADV_ITEM_AERIO:
    case ADV_ITEM_HOT_KEYS:
    case ADV_ITEM_FAQ: return ADV_TYPE_CALLBACK_BUTTON;
    case ADV_ITEM_MONITOR: return ADV_TYPE_MONITOR_PANEL;
    default: return 0;
  }
}

// The callbacks of the frame's own buttons; the others' pages add theirs.
void WireFrameButtons(PAGE_NODE* root) {
  struct WIRING {
    UINT32 ItemId;
    UI_ITEM_CALLBACK Callback;
  };
  static constexpr WIRING kWiring[] = {
      {ADV_ITEM_LANGUAGE, AdvLanguageButton},
      {ADV_ITEM_HOT_KEYS, AdvHotKeysButton},
      {ADV_ITEM_FAQ, AdvFaqButton},
      {ADV_ITEM_ORO_MODE, AdvOroModeButton},
  };
  for (const WIRING& wiring : kWiring) {
    PAGE_NODE* node = PageNodeFindByItemId(root, wiring.ItemId);
    if (UI_ITEM_RECORD* record = PageItemRecord(node)) {
      record->Activate = wiring.Callback;
      node->CallbackFlag = 1;
    }
  }
}

// Byte of SIBoardItemControl that hides the frame's second logo when it is non-zero.
constexpr UINTN kHideAltLogoByte = 9;

// A variable too short to hold the byte counts as absent.
bool AdvBoardHidesAltLogo() {
  UINT8 items[kBoardItemControlSize] = {};
  UINTN size = sizeof(items);
  if (gRT->GetVariable(const_cast<CHAR16*>(kBoardItemControlName), &BOARD_ITEM_CONTROL_VARIABLE_GUID, nullptr, &size,
                       items) != EFI_SUCCESS)
    return false;
  return size > kHideAltLogoByte && items[kHideAltLogoByte] != 0;
}

// A page of the setup core's own form set with the FormId, built alone.
void BuildPageOfForm(UINT16 formId) {
  const SETUP_PAGE* page = UiFindPageById(formId);
  if (page != nullptr) AdvBuildPageRange(page->PageNumber, page->PageNumber + 1U);
}

}  // namespace

void AdvBuildFrameTree() {
  // A board that hides the second logo takes it out of a copy: the frame is built again for
  // every session, and the static table must still hold every record then.
  PAGE_ITEM_TEMPLATE records[kFrameTemplateCapacity];
  std::copy(std::begin(kFrameTemplate), std::end(kFrameTemplate), records);
  UINT32 count = kFrameTemplateCapacity;
  if (AdvBoardHidesAltLogo()) {
    const UINT32 removed[] = {ADV_ITEM_LOGO_ALT};
    PageTemplateRemoveItems(records, &count, removed, 1);
  }
  PAGE_TEMPLATE_BUILD build{records, count - 1, ADV_TYPE_ROOT, FrameItemTypeId, nullptr};
  PAGE_NODE* root = PageBuildFromTemplate(build);
  if (root == nullptr) return;
  WireFrameButtons(root);
  PageNodeApplyStyleTable(root, kAdvFrameStyle);
  gAdvFrameRoot = root;
}

void AdvBuildFrame() {
  gAdvPageTreeOps = ADV_PAGE_TREE_OPS{AdvBuildPageRange, AdvOpenPageNumber, AdvFindBoundTab};
  gAdvCurrentTab = nullptr;
  gAdvPreviousTab = nullptr;
  AdvBuildFrameTree();
  if (gAdvFrameRoot == nullptr) return;
  AdvBuildTabStrip();
  AdvBuildFaqPage();
  AdvBuildMonitorPanel();
  BuildPageOfForm(gAdvStartPage);
  for (const UINT16* formId = gAdvPrebuiltPages; *formId != kAdvPrebuiltEnd; ++formId) BuildPageOfForm(*formId);
  gAdvFavoritesDepth = 0;
  gAdvNavKind = ADV_NAV_FORWARD;
}

bool AdvFrameIsShown() { return gAdvFrameRoot != nullptr && gUiLastShownTree == gAdvFrameRoot; }
