// The top and bottom bars' buttons, their tooltips, and the FAQ panel.
#include "gui/pages/advanced/adv_panels.h"

#include "core/hii/hii_strings.h"
#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/common/hii_string_helpers.h"
#include "gui/pages/common/page_template.h"
#include "gui/pages/common/theme.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_object.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/widget_factory.h"
#include "resources/string_ids.h"
#include "textui/hot_keys.h"

PAGE_NODE* gAdvFaqPage = nullptr;
PAGE_NODE* gOroFaqPage = nullptr;

namespace {

// The tooltip box: its size and where it sits below the pointer.
constexpr INT32 kTooltipWidth = 115;
constexpr INT32 kTooltipHeight = 25;
constexpr INT32 kTooltipBelowPointer = 32;
constexpr INT32 kTooltipFitHeight = 57;
constexpr INT32 kTooltipRightMargin = 125;

// The tooltip text, kept between calls and grown when a string needs more.
CHAR16* gTooltipText = nullptr;
UINTN gTooltipTextSize = 0;

// Scan codes of the hot keys the bar buttons stand for.
constexpr UINT16 kScanGeneralHelp = 0x0B;  // F1
constexpr UINT16 kScanOroMode = 0x11;      // F7
constexpr UINT16 kScanMyFavorite = 0x0D;   // F3

// A bar button does what its hot key does: the hot-key table says who answers.
void RunHotKey(UINT16 scanCode) {
  for (const HOT_KEY_ENTRY& entry : gHotKeyTable) {
    if (entry.ScanCode == scanCode && entry.Handler != nullptr) {
      entry.Handler(nullptr, nullptr, nullptr);
      return;
    }
  }
}

UINT32 HoverEvent(void* event) { return *static_cast<const UINT32*>(event); }

// The FAQ panel: a sliding page in the bottom right corner with an image and one line of text.
// The frame and the dashboard each have one, of the same shape under ids of their own.
struct FAQ_IDS {
  UINT32 FirstItem;  // root, background, body, image, text follow in this order
  UINT32 FirstObject;
};
constexpr FAQ_IDS kAdvFaqIds = {28719, 30774};
constexpr FAQ_IDS kOroFaqIds = {45182, 47244};
enum FAQ_PART : UINT32 { FAQ_ROOT, FAQ_BACKGROUND, FAQ_BODY, FAQ_IMAGE, FAQ_TEXT, FAQ_PARTS };
constexpr UINT32 kFaqRootType = 0x10100;
constexpr UINT16 kFaqImageId = 2573;
constexpr UINT32 kTextValueType = 105;

// The item id of a part of the tree being built, for the type-id choice.
FAQ_IDS gFaqBuilding = kAdvFaqIds;

UINT32 FaqItemTypeId(UINT32 itemId) {
  switch (itemId - gFaqBuilding.FirstItem) {
    case FAQ_ROOT: return kFaqRootType;
    case FAQ_IMAGE: return ADV_TYPE_BUTTON;
    case FAQ_TEXT: return kItemStaticText;
    default: return 0;
  }
}

using namespace style;

PAGE_NODE* BuildFaqTree(const FAQ_IDS& ids) {
  const UINT32 item = ids.FirstItem;
  const UINT32 node = ids.FirstObject;
  PAGE_ITEM_TEMPLATE records[] = {
      {0, 0, 0, WIDGET_SLIDING_PAGE, 0, item + FAQ_ROOT, node + FAQ_ROOT},
      {0, 0, 0, WIDGET_IMAGE, item + FAQ_ROOT, item + FAQ_BACKGROUND, node + FAQ_BACKGROUND},
      {0, 0, 0, WIDGET_PAGE_CONTAINER, item + FAQ_ROOT, item + FAQ_BODY, node + FAQ_BODY},
      {0, 0, 0, WIDGET_IMAGE, item + FAQ_BODY, item + FAQ_IMAGE, node + FAQ_IMAGE},
      {0, STR_ADV_FAQ_PANEL, kTextValueType, WIDGET_VALUE_TEXT, item + FAQ_BODY, item + FAQ_TEXT, node + FAQ_TEXT},
  };
  const STYLE_RECORD style[] = {
      Record(node + FAQ_ROOT, ATTR_X, 700),
      Record(node + FAQ_ROOT, ATTR_Y, 609),
      Record(node + FAQ_ROOT, ATTR_WIDTH, 300),
      Record(node + FAQ_ROOT, ATTR_HEIGHT, 100),
      End(node + FAQ_ROOT),
      Record(node + FAQ_BACKGROUND, ATTR_WIDTH, 300),
      Record(node + FAQ_BACKGROUND, ATTR_HEIGHT, 100),
      Record(node + FAQ_BACKGROUND, ATTR_BACKGROUND_COLOR, theme::kFaqPanel),
      End(node + FAQ_BACKGROUND),
      Record(node + FAQ_BODY, ATTR_WIDTH, 300),
      Record(node + FAQ_BODY, ATTR_HEIGHT, 100),
      End(node + FAQ_BODY),
      Record(node + FAQ_IMAGE, ATTR_X, 10),
      Record(node + FAQ_IMAGE, ATTR_Y, 10),
      Record(node + FAQ_IMAGE, ATTR_WIDTH, 81),
      Record(node + FAQ_IMAGE, ATTR_HEIGHT, 81),
      Record(node + FAQ_IMAGE, ATTR_IMAGE_ID_0, kFaqImageId),
      End(node + FAQ_IMAGE),
      Record(node + FAQ_TEXT, ATTR_X, 101),
      Record(node + FAQ_TEXT, ATTR_Y, 10),
      Record(node + FAQ_TEXT, ATTR_WIDTH, 190),
      Record(node + FAQ_TEXT, ATTR_HEIGHT, 81),
      Record(node + FAQ_TEXT, ATTR_WIDGET_VALUE_J, theme::kSmallSize),
      Record(node + FAQ_TEXT, ATTR_TEXT_COLOR, theme::kFaqText),
      End(node + FAQ_TEXT),
      EndOfTable(),
  };
  gFaqBuilding = ids;
  // The style table is copied into each node's attributes, so a local table serves.
  return PageBuildFromTemplate({records, FAQ_PARTS, kFaqRootType, FaqItemTypeId, style});
}

CViewElement* RootView() { return GetRootViewHolder()->TopLevelView; }

CTooltipBox* TooltipBox() { return static_cast<CTooltipBox*>(GetRootViewHolder()->TooltipBox); }

}  // namespace

bool AdvTooltipPlace(INT32 x, INT32 y, INT32 screenWidth, INT32 screenHeight, bool moveLeftToFit, INT32* boxX,
                     INT32* boxY) {
  const bool fits = x + kTooltipWidth < screenWidth && y + kTooltipFitHeight < screenHeight;
  if (!fits && !moveLeftToFit) return false;
  *boxX = fits ? x : screenWidth - kTooltipRightMargin;
  *boxY = y + kTooltipBelowPointer;
  return true;
}

void AdvShowTooltip(const ADV_TOOLTIP& tooltip, UINT32 hoverEvent) {
  CTooltipBox* box = TooltipBox();
  CViewElement* root = RootView();
  if (box == nullptr || box->GetView() == nullptr || root == nullptr) return;
  CViewElement* view = box->GetView();
  if (hoverEvent == ADV_POINTER_LEFT) {
    view->SendToBack();
    view->Invalidate();
    return;
  }
  CViewElement* cursor = GetRenderManager().GetCursorView();
  const INT32 x = cursor != nullptr ? cursor->GetX() : 0;
  const INT32 y = cursor != nullptr ? cursor->GetY() : 0;
  INT32 boxX = 0;
  INT32 boxY = 0;
  if (AdvTooltipPlace(x, y, root->GetWidth(), root->GetHeight(), tooltip.MoveLeftToFit, &boxX, &boxY)) {
    view->SetX(boxX);
    view->SetY(boxY);
    view->SetWidth(kTooltipWidth);
    view->SetHeight(kTooltipHeight);
    view->SetVisible(true);
    if (HiiStringFetchGrow(kOwnStrings, tooltip.StringId, &gTooltipTextSize, &gTooltipText) == EFI_SUCCESS)
      box->SetText(gTooltipText);
  }
  view->BringToFront();
}

namespace {

// A language button of a page: its tooltip, or the language list opened under it.
EFI_STATUS LanguageButton(void* data, void* event, PAGE_NODE* page) {
  if (event != nullptr) {
    AdvShowTooltip({STR_ADV_TIP_LANGUAGE, false}, HoverEvent(event));
    return EFI_SUCCESS;
  }
  gUiCurrentItem = data;
  const EFI_STATUS status = LangListOpen();
  LangListPlaceUnder(PageNodeFindByData(data, page));
  return status;
}

}  // namespace

EFI_STATUS AdvLanguageButton(void* data, void* event, UINT32, UINT32) {
  return LanguageButton(data, event, gAdvFrameRoot);
}

EFI_STATUS OroLanguageButton(void* data, void* event, UINT32, UINT32) {
  return LanguageButton(data, event, gUiCurrentFrame);
}

EFI_STATUS AdvFavoriteButton(void*, void* event, UINT32, UINT32) {
  if (event != nullptr) {
    AdvShowTooltip({STR_ADV_TIP_MY_FAVORITE, false}, HoverEvent(event));
    return EFI_SUCCESS;
  }
  RunHotKey(kScanMyFavorite);
  return EFI_SUCCESS;
}

EFI_STATUS AdvHotKeysButton(void*, void* event, UINT32, UINT32) {
  if (event != nullptr) {
    AdvShowTooltip({STR_ADV_TIP_HOT_KEYS, true}, HoverEvent(event));
    return EFI_SUCCESS;
  }
  RunHotKey(kScanGeneralHelp);
  return EFI_SUCCESS;
}

EFI_STATUS AdvOroModeButton(void*, void*, UINT32, UINT32) {
  RunHotKey(kScanOroMode);
  return EFI_SUCCESS;
}

void AdvBuildFaqPage() {
  if (gAdvFaqPage == nullptr) gAdvFaqPage = BuildFaqTree(kAdvFaqIds);
}

void OroBuildFaqPage() {
  if (gOroFaqPage == nullptr) gOroFaqPage = BuildFaqTree(kOroFaqIds);
}

EFI_STATUS AdvFaqButton(void* data, void* event, UINT32, UINT32) {
  if (gAdvFaqPage == nullptr) return EFI_NOT_READY;
  PageNodeCreateWidgets(gAdvFaqPage);
  PageNodeApplyPass(gAdvFaqPage, PASS_ATTRIBUTES);
  PageNodeForEachPreOrder(gAdvFaqPage, [](PAGE_NODE* node) { node->DirtyLevel = DIRTY_TEXT; });
  PageNodeRefresh(gAdvFaqPage);
  CViewElement* panel = PageNodeView(gAdvFaqPage);
  if (event != nullptr) {
    // The panel shows while the pointer is on the button.
    if (panel != nullptr) HoverEvent(event) == ADV_POINTER_ENTERED ? panel->BringToFront() : panel->SendToBack();
    return EFI_SUCCESS;
  }
  UiShowPage(gAdvFaqPage, nullptr);
  UiShowPage(gAdvFrameRoot, data);
  if (panel != nullptr) panel->BringToFront();
  return EFI_SUCCESS;
}
