// TuiMenuBar: the tab strip of the menu frame, one tab per top-level page, the current page's
// tab (or that of the top-level page above it) highlighted. Left and Right open the neighbouring
// tab's page. Tabs that do not fit are split into groups, and only the current tab's group is
// shown, with arrows telling that more lie to either side.
#include "core/browser/pages.h"
#include "core/browser/question_fields.h"
#include "core/forms/conditions.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/format.h"
#include "core/support/wide_string.h"
#include "textui/control_classes.h"
#include "textui/controls/controls.h"
#include "textui/controls/question.h"
#include "textui/draw.h"
#include "textui/memo.h"
#include "textui/pages/application.h"
#include "textui/screen.h"
#include "textui/text_width.h"

namespace {

constexpr CHAR16 kLeftArrow = 0x25C4;
constexpr CHAR16 kRightArrow = 0x25BA;
constexpr UINT16 kTabPadding = 2;
// The bar of a page that has no tab of its own highlights none.
constexpr UINT16 kNoTab = 0xFFFF;

TuiMenuBar* AsBar(TuiObject* object) { return static_cast<TuiMenuBar*>(object); }

// The pages a tab may stand for: the page list, then the pages the application added past it.
UINT32 ConsideredPages() {
  const UINT32 listed = OffsetListCount(gPageList);
  const UINT32 added = gTuiApplication ? gTuiApplication->PageCount : 0;
  return listed > added ? listed : added;
}

const SETUP_PAGE* ConsideredPage(UINT32 index) {
  if (index < OffsetListCount(gPageList)) return SetupPageAt(index);
  if (gTuiApplication && index < gTuiApplication->PageCount && gTuiApplication->Pages[index]) {
    return &gTuiApplication->Pages[index]->Page;
  }
  return nullptr;
}

bool Usable(const SETUP_PAGE* page) {
  return page && page->HiiHandle != kNoFormSetHandle && page->HiiHandle != kRemovedPageHandle && page->PageNumber != 0;
}

// The top-level page above a page; a chain that loops or names no page ends where it stops.
UINT16 TopLevelOf(const SETUP_PAGE* page) {
  UINT16 number = page->PageNumber;
  for (UINT32 hops = 0; page && page->ParentPageNumber != 0 && hops <= ConsideredPages(); ++hops) {
    const SETUP_PAGE* parent = ConsideredPage(page->ParentPageNumber);
    if (!parent || parent == page) break;
    number = parent->PageNumber;
    page = parent;
  }
  return number;
}

EFI_STATUS CollectTabs(TuiMenuBar* bar) {
  bar->InSubPage = 0;
  FreePoolAndClear(&bar->Tabs);
  bar->TabCount = 0;
  bar->CurrentTab = kNoTab;
  const UINT32 pages = ConsideredPages();
  bar->Tabs = static_cast<TUI_MENU_TAB*>(PoolAllocZeroed((pages + 1) * sizeof(TUI_MENU_TAB)));
  if (!bar->Tabs) return EFI_OUT_OF_RESOURCES;
  const UINT16 own = bar->Control.PageNumber;
  UINT16 ownTopLevel = own;
  for (UINT32 i = 0; i < pages; ++i) {
    const SETUP_PAGE* page = ConsideredPage(i);
    if (!Usable(page)) continue;
    if (page->ParentPageNumber == 0) {
      if (page->Flags & PageFlag::TopLevel) continue;  // a page that asks for no tab
      if (page->PageNumber == own) bar->CurrentTab = bar->TabCount;
      bar->Tabs[bar->TabCount++] = {reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(page->HiiHandle)),
                                    page->PageNumber, page->TitleId};
    } else if (page->PageNumber == own) {
      bar->InSubPage = 1;
      ownTopLevel = TopLevelOf(page);
    }
  }
  for (UINT16 t = 0; bar->InSubPage && t < bar->TabCount; ++t) {
    if (bar->Tabs[t].PageNumber == ownTopLevel) bar->CurrentTab = t;
  }
  return EFI_SUCCESS;
}

EFI_STATUS BarInitialize(TuiObject* object, const void* record) {
  TuiMenuBar* bar = AsBar(object);
  if (!record) {
    CollectTabs(bar);
    return EFI_UNSUPPORTED;
  }
  EFI_STATUS status = gTuiControlMethods.Initialize(object, record);
  if (EFI_ERROR(status)) return status;
  status = CollectTabs(bar);
  if (EFI_ERROR(status)) return status;
  bar->Control.HelpId = IfrGetHelpId(bar->Control.Opcode);
  bar->Focus = 0;
  const TUI_CONTROL_COLORS colors = TuiControlColors();
  bar->Foreground = colors.Item[14];
  bar->Background = colors.Item[15];
  bar->CurrentBackground = colors.Item[3];
  bar->CurrentForeground = colors.Item[4];
  return EFI_SUCCESS;
}

EFI_STATUS BarDestroy(TuiObject* object, BOOLEAN freeObject) {
  if (!object) return EFI_SUCCESS;
  gTuiControlMethods.Destroy(object, FALSE);
  FreePoolAndClear(&AsBar(object)->Tabs);
  if (freeObject) FreePool(object);
  return EFI_SUCCESS;
}

// A tab's title cut with "..." to cells when it is wider.
PoolPtr<CHAR16> CutTitle(const CHAR16* title, UINTN cells) {
  const UINTN length = WideStrLen(title);
  PoolPtr<CHAR16> text(static_cast<CHAR16*>(PoolAllocZeroed((length + 4) * sizeof(CHAR16))));
  if (!text) return text;
  WideStrCopyS(text.Get(), length + 1, title);
  if (TuiTextWidth(title) > cells) WideStrCopyS(text.Get() + TuiFitChars(title, cells > 3 ? cells - 3 : 0), 4, u"...");
  return text;
}

struct BAR_LAYOUT {
  UINT16 First = 0;
  UINT16 Group = 0;
  UINT16 Groups = 0;
  UINT16 Shown = 0;
};

// Splits the tabs into groups that fit the bar, up to the group that holds the current tab.
EFI_STATUS LayOutGroups(TuiMenuBar* bar, BAR_LAYOUT* layout) {
  const UINTN usable = bar->BarWidth > kTabPadding ? bar->BarWidth - kTabPadding : 0;
  UINTN running = 0;
  bool passedCurrent = false;
  for (UINT16 t = 0; t < bar->TabCount; ++t) {
    PoolPtr<CHAR16> title(HiiLoadString(bar->Tabs[t].Handle, bar->Tabs[t].TitleId, nullptr));
    if (!title) return EFI_OUT_OF_RESOURCES;
    UINTN cells = TuiTextWidth(title.Get()) + kTabPadding;
    if (cells > usable) cells = usable;
    running += cells;
    if (running >= usable) {
      ++layout->Groups;
      if (passedCurrent) break;
      layout->First = t;
      layout->Shown = 0;
      running = cells + kTabPadding;
      ++layout->Group;
    }
    ++layout->Shown;
    if (t == bar->CurrentTab) passedCurrent = true;
  }
  return EFI_SUCCESS;
}

void DrawTabs(TuiMenuBar* bar, const BAR_LAYOUT& layout) {
  const UINTN usable = bar->BarWidth > kTabPadding ? bar->BarWidth - kTabPadding : 0;
  UINTN position = 1;
  for (UINT16 k = 0; k < layout.Shown && layout.First + k < bar->TabCount; ++k) {
    const UINT16 t = static_cast<UINT16>(layout.First + k);
    PoolPtr<CHAR16> title(HiiLoadString(bar->Tabs[t].Handle, bar->Tabs[t].TitleId, nullptr));
    if (!title) return;
    const UINTN width = TuiTextWidth(title.Get());
    const bool last = position + width + kTabPadding > usable;
    PoolPtr<CHAR16> shown(CutTitle(title.Get(), last ? (usable > position + 5 ? usable - position - 5 : 0) : width));
    if (!shown) return;
    const UINTN bytes = (WideStrLen(shown.Get()) + 3) * sizeof(CHAR16);
    PoolPtr<CHAR16> text(static_cast<CHAR16*>(PoolAllocZeroed(bytes)));
    if (!text) return;
    WideSPrint(text.Get(), bytes, u" %s ", shown.Get());
    const bool current = t == bar->CurrentTab;
    if (current || !bar->InSubPage) {
      const UINT8 attribute =
          current ? TuiAttribute(bar->CurrentForeground, bar->CurrentBackground) : TuiControlAttribute(bar);
      TuiDrawText(static_cast<UINT16>(bar->Column + position), bar->Row, text.Get(), attribute);
    }
    position += TuiTextWidth(shown.Get()) + kTabPadding;
    if (last) return;
  }
}

EFI_STATUS BarDraw(TuiObject* object) {
  TuiMenuBar* bar = AsBar(object);
  // The whole strip, the two cells past the usable width included.
  const UINTN cleared = UINTN{bar->BarWidth} + kTabPadding;
  PoolPtr<CHAR16> blanks(static_cast<CHAR16*>(PoolAllocZeroed((cleared + 1) * sizeof(CHAR16))));
  if (blanks) {
    for (UINTN i = 0; i < cleared; ++i) blanks.Get()[i] = u' ';
    TuiDrawText(bar->Column, bar->Row, blanks.Get(), TuiControlAttribute(bar));
  }
  const CONTROL_CONDITION condition = ControlGetCondition(&bar->Control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_UNSUPPORTED;
  BAR_LAYOUT layout;
  const EFI_STATUS status = LayOutGroups(bar, &layout);
  if (EFI_ERROR(status)) return status;
  bar->FirstShown = layout.First;
  bar->ShownGroup = layout.Group;
  bar->GroupCount = layout.Groups;
  bar->TabsShown = layout.Shown;
  if (layout.Group > 0 && !bar->InSubPage) {
    const CHAR16 arrow[] = {kLeftArrow, u' ', 0};
    TuiDrawText(bar->Column, bar->Row, arrow, TuiControlAttribute(bar));
  }
  DrawTabs(bar, layout);
  if (layout.Group < layout.Groups && !bar->InSubPage) {
    const CHAR16 arrow[] = {kRightArrow, 0};
    TuiDrawText(static_cast<UINT16>(gTuiScreenColumns - 1), bar->Row, arrow, TuiControlAttribute(bar));
  }
  TuiMarkDirtyRows(bar->Row, bar->Row);
  return condition == CONDITION_GRAYED_OUT ? 3 : EFI_SUCCESS;
}

void Notify(TuiMenuBar* bar, UINT16 tab) {
  auto* record = static_cast<CONTROL_CALLBACK_CONTEXT*>(bar->CallbackCookie);
  if (!bar->Callback || !record || tab >= bar->TabCount) return;
  record->Page.PageIndex = bar->Tabs[tab].PageNumber;
  bar->Callback(bar->CallbackContext, bar, record);
}

EFI_STATUS BarHandleAction(TuiObject* object, TuiActionInput* input) {
  TuiMenuBar* bar = AsBar(object);
  if (input->Kind != TUI_INPUT_KEY || !gTuiApplication || !TuiApplicationCurrentPage()) return EFI_UNSUPPORTED;
  if (PageIsModal(gTuiApplication->CurrentPage)) return EFI_UNSUPPORTED;
  const ACTION_CODE action = TuiInputAction(bar, input, false);
  if (action != ACTION_LEFT && action != ACTION_RIGHT) return EFI_UNSUPPORTED;
  if (bar->InSubPage || bar->TabCount == 0) return EFI_SUCCESS;
  const UINT16 last = static_cast<UINT16>(bar->TabCount - 1);
  UINT16 tab = bar->CurrentTab;
  if (tab >= bar->TabCount) {
    tab = action == ACTION_LEFT ? last : 0;
  } else if (action == ACTION_LEFT) {
    tab = tab == 0 ? last : static_cast<UINT16>(tab - 1);
  } else {
    tab = tab >= last ? 0 : static_cast<UINT16>(tab + 1);
  }
  Notify(bar, tab);
  return EFI_SUCCESS;
}

EFI_STATUS BarSetFocus(TuiControl* control, BOOLEAN focus) {
  control->Focus = focus ? 1 : 0;
  return EFI_SUCCESS;
}

EFI_STATUS BarSetDimensions(TuiControl* control, UINT16 width, UINT16 height) {
  TuiMenuBar* bar = static_cast<TuiMenuBar*>(control);
  const UINT16 usable = width > kTabPadding ? static_cast<UINT16>(width - kTabPadding) : 0;
  bar->BarWidth = static_cast<UINT8>(usable);
  return gTuiControlMethods.SetDimensions(control, usable, height);
}

EFI_STATUS BarSetWidth(TuiMenuBar* bar, UINT16 width) {
  bar->BarWidth = static_cast<UINT8>(width > kTabPadding ? width - kTabPadding : 0);
  return EFI_SUCCESS;
}

EFI_STATUS BarCreate(TuiObject** object) {
  return TuiCreateAs<TuiMenuBar>(object, gTuiControlMethods.Create, &gTuiMenuBarMethods);
}

}  // namespace

TUI_MENU_BAR_METHODS gTuiMenuBarMethods = {
    {
        {
            BarCreate,
            BarDestroy,
            BarInitialize,
            BarDraw,
            BarHandleAction,
            TuiInherit<&gTuiControlMethods, &TUI_OBJECT_METHODS::SetCallback>,
        },
        BarSetFocus,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetPosition>,
        BarSetDimensions,
        TuiInherit<&gTuiControlMethods, &TUI_CONTROL_METHODS::SetAttributes>,
        TuiMethodUnsupported,
    },
    BarSetWidth,
};
