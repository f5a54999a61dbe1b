// The language list: a small option list opened under a language button. Choosing a language
// stores it at once and shows every page again in it.
#include "core/hii/language_list.h"

#include <cstring>
#include <iterator>

#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/advanced/adv_panels.h"
#include "gui/pages/common/page_template.h"
#include "gui/pages/common/theme.h"
#include "gui/pages/common/ui_language.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/view_element.h"
#include "gui/toolkit/widget_factory.h"

PAGE_NODE* gLanguagePage = nullptr;

namespace {

// The language variable's place in the variable list.
constexpr UINT32 kLanguageVariable = 1;
constexpr UINTN kLanguageIndexWidth = 2;

enum LANGUAGE_ITEM : UINT32 { LANG_ITEM_ROOT = 0, LANG_ITEM_LIST = 1 };
enum LANGUAGE_NODE : UINT32 { LANG_NODE_ROOT = 2, LANG_NODE_LIST = 3 };
constexpr UINT32 kRootType = 0x10100;
constexpr UINT32 kListType = 0x1002A;
constexpr UINT32 kOptionTextType = 106;
constexpr UINT32 kOptionListKind = 202;
constexpr INT32 kListBelowButton = 3;

PAGE_ITEM_TEMPLATE gLanguageTemplate[] = {
    {0, 0, 0, WIDGET_PAGE_CONTAINER, 0, LANG_ITEM_ROOT, LANG_NODE_ROOT},
    {0, 0, kOptionTextType, WIDGET_OPTION_LIST, LANG_ITEM_ROOT, LANG_ITEM_LIST, LANG_NODE_LIST},
    {},
};

UINT32 LanguageItemTypeId(UINT32 itemId) { return itemId == LANG_ITEM_LIST ? kListType : kRootType; }

using namespace style;
const STYLE_RECORD kLanguageStyle[] = {
    Record(LANG_NODE_ROOT, ATTR_WIDTH, 250),
    Record(LANG_NODE_ROOT, ATTR_HEIGHT, 300),
    End(LANG_NODE_ROOT),
    Record(LANG_NODE_LIST, ATTR_WIDTH, 250),
    Record(LANG_NODE_LIST, ATTR_HEIGHT, 300),
    Record(LANG_NODE_LIST, ATTR_WIDGET_VALUE_J, theme::kRowSize),
    Record(LANG_NODE_LIST, ATTR_TEXT_COLOR, theme::kValue),
    Record(LANG_NODE_LIST, ATTR_BACKGROUND_COLOR, theme::kBand),
    Record(LANG_NODE_LIST, ATTR_WIDGET_COLOR_G, theme::kAccent),
    End(LANG_NODE_LIST),
    EndOfTable(),
};

// The list index of the language the cached language variable names, else the first.
UINT32 CurrentLanguageIndex() {
  if (OffsetListCount(gVariableList) <= kLanguageVariable) return 0;
  UINTN size = 0;
  const PoolPtr<char> code(static_cast<char*>(VarCacheGetCopy(kLanguageVariable, &size)));
  if (!code) return 0;
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    const char* entry = gLanguageList[i].Code;
    const UINTN length = std::strlen(entry);
    if (length <= size && std::memcmp(code.Get(), entry, length) == 0 && (length == size || code.Get()[length] == 0))
      return i;
  }
  return 0;
}

// Takes the language code the cache now holds as the one the front end shows.
void AdoptCachedLanguage() {
  UINTN size = 0;
  const PoolPtr<char> code(static_cast<char*>(VarCacheGetCopy(kLanguageVariable, &size)));
  if (!code || size == 0) return;
  char chosen[kUiLanguageBytes] = {};
  std::memcpy(chosen, code.Get(), size < kUiLanguageBytes - 1 ? size : kUiLanguageBytes - 1);
  if (std::strcmp(chosen, gUiLanguage) != 0) std::memcpy(gUiLanguage, chosen, kUiLanguageBytes);
}

}  // namespace

void LangListBuildPage() {
  gLanguagePage = PageBuildFromTemplate(
      {gLanguageTemplate, std::size(gLanguageTemplate) - 1, kRootType, LanguageItemTypeId, kLanguageStyle});
  if (gLanguagePage == nullptr) return;
  PageNodeForEachPreOrder(gLanguagePage, [](PAGE_NODE* node) { node->ValueKind = kOptionListKind; });
  if (PAGE_NODE* list = PageNodeFindByItemId(gLanguagePage, LANG_ITEM_LIST)) {
    PageItemRecord(list)->Activate = LangListCallback;
    list->CallbackFlag = 1;
  }
}

EFI_STATUS LangListOpen() {
  if (gLanguagePage != nullptr) {
    GetInputManager().ClearFocus();
    GetInputManager().ClearHover();
    PageNodeDestroyWidgets(gLanguagePage);
    PageTemplateTreeFree(gLanguagePage);
    gLanguagePage = nullptr;
  }
  LangListBuildPage();
  if (gLanguagePage == nullptr) return EFI_OUT_OF_RESOURCES;
  UiShowPage(gLanguagePage, nullptr);
  return EFI_SUCCESS;
}

void LangListPlaceUnder(const PAGE_NODE* button) {
  CViewElement* list = PageNodeView(gLanguagePage);
  CViewElement* anchor = PageNodeView(button);
  if (list == nullptr || anchor == nullptr) return;
  list->SetX(anchor->GetAbsoluteX());
  list->SetY(anchor->GetAbsoluteY() + anchor->GetHeight() + kListBelowButton);
}

EFI_STATUS LangListCallback(void*, void* parameter, UINT32, UINT32 event) {
  if (parameter == nullptr) return EFI_INVALID_PARAMETER;
  if (event == kLangListFill) {
    auto* fill = static_cast<LANG_LIST_FILL*>(parameter);
    for (UINT32 i = 0; i < gLanguageCount && fill->Items != nullptr; ++i) fill->Items[i] = gLanguageList[i].Name;
    fill->Count = gLanguageCount;
    fill->Current = CurrentLanguageIndex();
    return EFI_SUCCESS;
  }

  const UINT32 chosen = *static_cast<const UINT32*>(parameter);
  if (chosen >= gLanguageCount) return EFI_INVALID_PARAMETER;
  const UINT16 index = static_cast<UINT16>(chosen);
  VarCacheSetValue(kLanguageVariable, 0, kLanguageIndexWidth, &index);
  VarCacheSetValueSilent(kLanguageVariable, 0, kLanguageIndexWidth, &index);
  AdoptCachedLanguage();

  // Every text of the page on screen is fetched again, in the new language.
  PAGE_NODE* root = gUiCurrentFrame;
  UiShowPage(root, root == gAdvFrameRoot ? gAdvSavedData : gUiCurrentItem);
  PageNodeDetectChanges(root);
  PageNodeRefresh(root);
  return EFI_SUCCESS;
}
