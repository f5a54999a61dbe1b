// The page tree: links and searches, template record removal, the widget factory, the binding
// passes, refresh by dirty level, showing pages (found again by their whole data pointer), a
// widget that rebuilds its own page from its callback, and freeing a shown tree.
#include "gui/toolkit/page_node.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include "core/forms/records.h"
#include "core/support/pool.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/page_events.h"
#include "gui/toolkit/page_services.h"
#include "gui/toolkit/pointer_router.h"
#include "gui/toolkit/view_timer.h"
#include "tests/host/gui/toolkit/control_fixture.h"
#include "tests/platform/platform.h"

namespace {

class TestContainer : public TestControl {
 public:
  using TestControl::TestControl;
  CViewElement* GetClientContainer() override { return GetClientView(); }
};

// A container that records what climbs to it from its rows.
class RecordingContainer : public TestContainer {
 public:
  using TestContainer::TestContainer;
  void OnNotify(UINT32 code) override { Log.push_back("notify " + std::to_string(code)); }
  bool OnAction(UINT32 action) override {
    Log.push_back("action " + std::to_string(action));
    return true;
  }
  void OnPointerDown(INT32 x, INT32 y, UINT32, CViewElement*) override {
    Log.push_back("press " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> Log;
};

int gConstructed = 0;
template <typename T>
CControl* Construct(CViewElement* parent) {
  ++gConstructed;
  return new T(parent);
}

constexpr WIDGET_CLASS kTestClasses[] = {
    {WIDGET_VALUE_TEXT, Construct<TestControl>},       {WIDGET_TEXT_BUTTON, Construct<TestControl>},
    {WIDGET_DATE_EDITOR, Construct<TestControl>},      {WIDGET_EDIT_BOX, Construct<TestControl>},
    {WIDGET_PAGE_CONTAINER, Construct<TestContainer>}, {WIDGET_FREE_PLACEMENT, Construct<TestContainer>},
    {WIDGET_SETUP_PAGE, Construct<TestContainer>},     {WIDGET_VERTICAL_LIST, Construct<RecordingContainer>},
};

// The page root view as the front-end start leaves it, and the pointer router's focus list.
struct PageScreen {
  Platform platform;
  CViewElement* screen = MakeScreen();
  CFocusList& focus = *GetPointerEventRouter().GetFocusList();

  PageScreen() {
    WidgetFactorySetClasses(kTestClasses);
    CRootViewHolder* holder = GetRootViewHolder();
    holder->TopLevelView = screen;
    auto* pages = new CViewElement(screen);
    pages->SetOwner(holder);
    pages->SetWidth(1024);
    pages->SetHeight(768);
  }
  ~PageScreen() { FreeRootViewHolder(); }
  CViewElement* Pages() const { return GetRootViewHolder()->GetView(); }
};

PAGE_NODE* Node(PAGE_NODE* parent, UINT32 widgetType, void* data = nullptr, UINT32 nodeId = 0) {
  PAGE_NODE* node = PageNodeNew();
  node->WidgetType = widgetType;
  node->Data = data != nullptr ? data : NoBindingData();
  node->NodeId = nodeId;
  if (parent != nullptr) PageNodeAppendChild(parent, node);
  return node;
}

UI_CONTROL_DESC* SetupDesc(UINT32 typeId, SETUP_CONTROL* control) {
  auto* desc = static_cast<UI_CONTROL_DESC*>(PoolAllocZeroed(sizeof(UI_CONTROL_DESC)));
  desc->Kind = UI_DESC_CONTROL;
  desc->TypeId = typeId;
  desc->Target = control;
  return desc;
}

TEST(PageNode, LinksAndSearches) {
  Platform platform;
  PAGE_NODE* root = Node(nullptr, WIDGET_PAGE_CONTAINER, nullptr, 7);
  PAGE_NODE* a = Node(root, WIDGET_FREE_PLACEMENT, nullptr, 1);
  PAGE_NODE* a1 = Node(a, WIDGET_VALUE_TEXT, nullptr, 7);
  PAGE_NODE* b = PageNodeNew();
  b->NodeId = 7;
  EXPECT_EQ(PageNodeAppendChild(root, b), a);
  EXPECT_EQ(b->Previous, a);
  EXPECT_EQ(PageNodeAppendChild(a1, PageNodeNew()), nullptr);

  // The start node is never compared, even when its id matches; pre-order finds a1 before b.
  EXPECT_EQ(PageNodeFindById(root, 7), a1);
  EXPECT_EQ(PageNodeFindById(a1, 7), nullptr);
  int data = 0;
  a->Data = &data;
  EXPECT_EQ(PageNodeFindByData(&data, a), a);  // here the start node counts
  EXPECT_EQ(PageNodeFindByData(&data, root), a);

  PageNodeRemoveChild(root, a);
  EXPECT_EQ(root->FirstChild, b);
  EXPECT_EQ(b->Previous, nullptr);
  EXPECT_EQ(a->Parent, nullptr);
  PageNodeFreeTree(a);
  PageNodeFreeTree(root);
}

TEST(PageNode, RemovesTemplateRecordsInPlace) {
  PAGE_ITEM_TEMPLATE items[11] = {};
  for (UINT32 i = 0; i < 10; ++i) items[i] = PAGE_ITEM_TEMPLATE{i, 0, 0, 1001, 0, 100 + i, i};
  items[6].ItemId = 103;  // listed twice: both go
  UINT32 count = 11;
  const UINT32 ids[] = {103, 108};
  ASSERT_EQ(PageTemplateRemoveItems(items, &count, ids, 2), EFI_SUCCESS);
  EXPECT_EQ(count, 8u);
  const UINT32 kept[] = {100, 101, 102, 104, 105, 107, 109};
  for (UINT32 i = 0; i < 7; ++i) EXPECT_EQ(items[i].ItemId, kept[i]);
  for (UINT32 i = 7; i < 11; ++i) EXPECT_EQ(items[i].Handler, 0u) << i;

  // The listed example: two of ten records, capacity eleven.
  PAGE_ITEM_TEMPLATE ten[11] = {};
  for (UINT32 i = 0; i < 10; ++i) ten[i].ItemId = i + 1;
  count = 11;
  const UINT32 two[] = {2, 5};
  ASSERT_EQ(PageTemplateRemoveItems(ten, &count, two, 2), EFI_SUCCESS);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(ten[8].ItemId, 0u);

  UINT32 zero = 0;
  EXPECT_EQ(PageTemplateRemoveItems(ten, &zero, two, 2), EFI_UNSUPPORTED);
  EXPECT_EQ(PageTemplateRemoveItems(nullptr, &count, two, 2), EFI_UNSUPPORTED);
}

TEST(PageNode, FactoryBuildsRegisteredClassesKeptByTheirParentView) {
  PageScreen s;
  PAGE_NODE* node = Node(nullptr, WIDGET_VALUE_TEXT);
  CControl* widget = WidgetFactoryCreate(node, s.Pages());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->ReferenceCount(), 1);
  EXPECT_EQ(widget->GetView()->GetParent(), s.Pages());
  node->WidgetType = WIDGET_FAN_CURVE_CHART;  // no class given for it
  EXPECT_EQ(WidgetFactoryCreate(node, s.Pages()), nullptr);
  node->WidgetType = 4242;
  EXPECT_EQ(WidgetFactoryCreate(node, s.Pages()), nullptr);
  PageNodeFreeTree(node);
}

TEST(PageNode, WidgetsGoIntoTheirParentsClientViewAndBareViews) {
  PageScreen s;
  int pageData = 0;
  PAGE_NODE* page = Node(nullptr, WIDGET_PAGE_CONTAINER, &pageData);
  PAGE_NODE* row = Node(page, WIDGET_FREE_PLACEMENT);
  PAGE_NODE* label = Node(row, WIDGET_VALUE_TEXT);
  PAGE_NODE* overlay = Node(page, WIDGET_VIEW);
  PAGE_NODE* onOverlay = Node(overlay, WIDGET_TEXT_BUTTON);

  PageNodeCreateWidgets(page);
  EXPECT_EQ(page->Widget->GetView()->GetParent(), s.Pages());
  EXPECT_EQ(row->Widget->GetView()->GetParent(), static_cast<TestContainer*>(page->Widget)->GetClientView());
  EXPECT_EQ(label->Widget->GetView()->GetParent(), row->Widget->GetClientContainer());
  ASSERT_NE(overlay->BareView, nullptr);
  EXPECT_EQ(overlay->BareView->GetParent(), nullptr);
  EXPECT_EQ(overlay->BareView->GetWidth(), 1024);
  EXPECT_EQ(onOverlay->Widget->GetView()->GetParent(), overlay->BareView);
  EXPECT_EQ(page->Widget->GetView()->GetId(), static_cast<UINT32>(reinterpret_cast<UINTN>(&pageData)));

  // A second pass makes nothing new.
  const int before = gConstructed;
  PageNodeCreateWidgets(page);
  EXPECT_EQ(gConstructed, before);
  PageNodeFreeTree(page);
}

TEST(PageNode, PassesBindAttributesValuesFocusAndState) {
  PageScreen s;
  SETUP_CONTROL submenu{};
  submenu.Type = CTRL_SUBMENU;
  SETUP_CONTROL date{};
  date.Type = CTRL_DATE;
  SETUP_CONTROL readOnly{};
  readOnly.Type = CTRL_ONE_OF;
  readOnly.Flags = CF_READ_ONLY;
  SETUP_CONTROL text{};
  text.Type = CTRL_TEXT;

  PAGE_NODE* page = Node(nullptr, WIDGET_PAGE_CONTAINER);
  PAGE_NODE* overlay = Node(page, WIDGET_VIEW);
  struct CASE {
    UINT32 TypeId;
    SETUP_CONTROL* Control;
    UINT32 Widget;
    bool Focusable;
  };
  const CASE cases[] = {
      {UI_TYPE_PROMPT, &submenu, WIDGET_TEXT_BUTTON, true},     {UI_TYPE_PROMPT, &date, WIDGET_VALUE_TEXT, false},
      {UI_TYPE_VALUE, &date, WIDGET_DATE_EDITOR, true},         {UI_TYPE_VALUE, &readOnly, WIDGET_EDIT_BOX, false},
      {UI_TYPE_VALUE, &text, WIDGET_VALUE_TEXT, false},         {UI_TYPE_HELP, &submenu, WIDGET_VALUE_TEXT, false},
      {UI_TYPE_PLAIN_ITEM, &readOnly, WIDGET_VALUE_TEXT, true},
  };
  std::vector<PAGE_NODE*> nodes;
  for (const CASE& c : cases) nodes.push_back(Node(overlay, c.Widget, SetupDesc(c.TypeId, c.Control)));

  // A live monitor value (type 117) binds its text like any other value type; its content here
  // is the fixed text of a page-path item, and a read-only control shows disabled.
  auto* monitor = static_cast<UI_CONTROL_DESC*>(nodes[1]->Data);
  UI_ITEM_DESC pathItem{UI_DESC_ITEM, 0x10080, nullptr};
  nodes[1]->Data = &pathItem;
  nodes[1]->ValueType = 117;
  nodes[3]->ValueType = 117;
  const UINT32 width = 260;
  PageNodeAddAttribute(&nodes[1]->Attributes, ATTR_WIDTH, 4, &width);

  PageNodeCreateWidgets(page);
  PageNodeApplyPass(page, PASS_ATTRIBUTES);
  PageNodeApplyPass(page, PASS_VALUES);

  for (size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(nodes[i]->Widget->GetView()->GetFocusable(), cases[i].Focusable) << i;
  CControl* value = nodes[1]->Widget;
  EXPECT_EQ(value->GetBindingData(), &pathItem);
  EXPECT_EQ(nodes[4]->Widget->GetCallback(), UiOnPageEvent);  // a setup value text always reports
  EXPECT_EQ(nodes[0]->Widget->GetCallback(), nullptr);
  EXPECT_EQ(value->GetView()->GetWidth(), 260);
  EXPECT_EQ(value->GetValueType(), 117u);
  ASSERT_NE(value->GetBoundValue(), nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value->GetBoundValue())), u"Setup");
  EXPECT_EQ(nodes[3]->Widget->GetState(), CONTROL_DISABLED);
  EXPECT_FALSE(nodes[3]->Widget->GetView()->GetEnabled());

  // The bare view takes no pass, so a callback flag on it does nothing; its children do.
  overlay->CallbackFlag = 1;
  nodes[0]->CallbackFlag = 1;
  PageNodeApplyPass(page, PASS_ATTRIBUTES);
  EXPECT_EQ(nodes[0]->Widget->GetCallback(), UiOnPageEvent);
  // Descriptors are shared: they outlive the tree.
  std::vector<void*> descriptors{monitor};
  for (PAGE_NODE* node : nodes)
    if (node->Data != &pathItem) descriptors.push_back(node->Data);
  PageNodeFreeTree(page);
  for (void* descriptor : descriptors) FreePool(descriptor);
}

TEST(PageNode, RefreshActsOnEachDirtyLevel) {
  PageScreen s;
  PAGE_NODE* page = Node(nullptr, WIDGET_PAGE_CONTAINER);
  SETUP_CONTROL control{};
  control.Type = CTRL_ONE_OF;
  UI_CONTROL_DESC* desc = SetupDesc(UI_TYPE_PLAIN_ITEM, &control);
  PAGE_NODE* item = Node(page, WIDGET_VALUE_TEXT, desc);
  PageNodeCreateWidgets(page);
  PageNodeApplyPass(page, PASS_VALUES);

  // Levels that mean nothing are only cleared; the control turned read-only meanwhile.
  control.Flags = CF_READ_ONLY;
  for (UINT8 level : {3, 5, 6}) {
    item->DirtyLevel = level;
    PageNodeRefresh(page);
    EXPECT_EQ(item->DirtyLevel, DIRTY_CLEAN);
    EXPECT_EQ(item->Widget->GetState(), CONTROL_NORMAL) << int(level);
  }
  item->DirtyLevel = DIRTY_STATE;
  PageNodeRefresh(page);
  EXPECT_EQ(item->Widget->GetState(), CONTROL_DISABLED);

  // A rebuild replaces the widgets of the subtree and binds them again.
  control.Flags = 0;
  CControl* old = item->Widget;
  bool destroyed = false;
  static_cast<TestControl*>(old)->Destroyed = &destroyed;
  page->DirtyLevel = DIRTY_REBUILD;
  item->DirtyLevel = DIRTY_STATE;
  PageNodeRefresh(page);
  EXPECT_TRUE(destroyed);
  ASSERT_NE(item->Widget, nullptr);
  EXPECT_EQ(item->Widget->GetBindingData(), desc);
  EXPECT_EQ(item->DirtyLevel, DIRTY_STATE);  // the rebuild does not visit the children again
  EXPECT_EQ(page->Widget->GetView()->GetParent(), s.Pages());
  PageNodeFreeTree(page);
  FreePool(desc);
}

PAGE_NODE* gRebuiltTree = nullptr;
void RebuildOwnPage(void*, WIDGET_EVENT*, void*) {
  gRebuiltTree->DirtyLevel = DIRTY_REBUILD;
  PageNodeRefresh(gRebuiltTree);
}

TEST(PageNode, AWidgetMayRebuildItsOwnPageFromItsCallback) {
  PageScreen s;
  PAGE_NODE* page = Node(nullptr, WIDGET_PAGE_CONTAINER);
  PAGE_NODE* button = Node(page, WIDGET_TEXT_BUTTON);
  UiShowPage(page, nullptr);
  CControl* widget = button->Widget;
  bool destroyed = false;
  static_cast<TestControl*>(widget)->Destroyed = &destroyed;
  widget->SetCallback(RebuildOwnPage);
  gRebuiltTree = page;

  WIDGET_EVENT event{9};
  widget->InvokeCallback(&event, nullptr);
  widget = nullptr;
  EXPECT_TRUE(destroyed);
  EXPECT_NE(button->Widget, nullptr);
  EXPECT_EQ(PageNodeView(page)->GetParent(), s.Pages());
  PageNodeFreeTree(page);
}

TEST(PageNode, ShowingAPageAgainKeepsTheFocusAndAnotherPageClearsIt) {
  PageScreen s;
  int dataA = 0, dataB = 0;
  PAGE_NODE* a = Node(nullptr, WIDGET_PAGE_CONTAINER, &dataA);
  PAGE_NODE* first = Node(a, WIDGET_TEXT_BUTTON);
  PAGE_NODE* second = Node(a, WIDGET_TEXT_BUTTON);
  PAGE_NODE* b = Node(nullptr, WIDGET_PAGE_CONTAINER, &dataB);
  PAGE_NODE* onB = Node(b, WIDGET_TEXT_BUTTON);
  int itemA = 0, itemB = 0;
  second->Data = &itemA;
  onB->Data = &itemB;
  for (PAGE_NODE* node : {first, second, onB}) PageNodeAddAttribute(&node->Attributes, ATTR_FOCUSABLE, 1, "\x01");

  UiShowPage(a, &itemA);
  EXPECT_EQ(gUiLastShownTree, a);
  EXPECT_EQ(GetRenderManager().GetCurrentPageView(), PageNodeView(a));
  CViewElement* focused = nullptr;
  s.focus.Navigate(FOCUS_FOCUSED, &focused);
  EXPECT_EQ(focused, second->Widget->GetView());

  UiShowPage(a, nullptr);  // the same page: the focus stays
  focused = nullptr;
  s.focus.Navigate(FOCUS_FOCUSED, &focused);
  EXPECT_EQ(focused, second->Widget->GetView());

  UiShowPage(b, nullptr);  // another page: the focus starts again on it
  s.focus.Navigate(FOCUS_FOCUSED, &focused);
  EXPECT_EQ(focused, onB->Widget->GetView());
  EXPECT_EQ(s.Pages()->GetLastChild(), PageNodeView(b));

  // Shown again, page a is found on screen (not built twice) and brought to the front, and the
  // page timer follows it.
  CControl* widgetOfA = a->Widget;
  UiShowPage(a, nullptr);
  EXPECT_EQ(a->Widget, widgetOfA);
  EXPECT_EQ(s.Pages()->GetLastChild(), PageNodeView(a));
  CViewTimerService* timers = GetViewTimerService(0);
  bool followed = false;
  for (UINT32 i = 0; i < kViewTimerEntries; ++i) {
    const auto& timer = timers->ViewTimer(i);
    if (timer.Active && timer.View == PageNodeView(a) && timer.Interval == 10) followed = true;
    EXPECT_FALSE(timer.Active && timer.View == PageNodeView(b));
  }
  EXPECT_TRUE(followed);
  PageNodeFreeTree(a);
  PageNodeFreeTree(b);
  EXPECT_EQ(gUiLastShownTree, nullptr);
}

TEST(PageNode, KeysAndPressesOnARowReachItsList) {
  PageScreen s;
  PAGE_NODE* page = Node(nullptr, WIDGET_PAGE_CONTAINER);
  PAGE_NODE* list = Node(page, WIDGET_VERTICAL_LIST);
  PAGE_NODE* rows[2] = {Node(list, WIDGET_TEXT_BUTTON), Node(list, WIDGET_TEXT_BUTTON)};
  for (PAGE_NODE* row : rows) PageNodeAddAttribute(&row->Attributes, ATTR_FOCUSABLE, 1, "\x01");
  const UINT32 height = 30;
  PageNodeAddAttribute(&rows[1]->Attributes, ATTR_Y, 4, &height);
  PageNodeAddAttribute(&rows[1]->Attributes, ATTR_HEIGHT, 4, &height);
  UiShowPage(page, nullptr);
  auto* container = static_cast<RecordingContainer*>(list->Widget);

  // The first row holds the focus: Down and Tab become notifications for the list, Enter is
  // not the row's to take and climbs to the list itself.
  GetInputManager().DispatchAction(4);
  GetInputManager().DispatchAction(7);
  GetInputManager().DispatchAction(9);
  // A press on the second row, which handles none, climbs to the list unchanged.
  rows[1]->Widget->GetView()->OnPointerDown(3, 4, 1, rows[1]->Widget->GetView());
  EXPECT_EQ(container->Log,
            (std::vector<std::string>{"notify 65537", "notify 36873", "notify 36877", "action 9", "press 3,4"}));
  PageNodeFreeTree(page);
}

// Two data records whose addresses agree in their low 32 bits.
void* MapAt(UINTN address) {
  void* page = mmap(reinterpret_cast<void*>(address), 4096, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  return page == MAP_FAILED ? nullptr : page;
}

TEST(PageNode, PagesAreFoundByTheirWholeDataPointer) {
  PageScreen s;
  void* low = MapAt(0x0000'3000'0000'0000);
  void* high = MapAt(0x0000'3001'0000'0000);
  ASSERT_TRUE(low != nullptr && high != nullptr);
  *static_cast<UINT32*>(low) = UI_DESC_ITEM;
  *static_cast<UINT32*>(high) = UI_DESC_ITEM;
  PAGE_NODE* a = Node(nullptr, WIDGET_SETUP_PAGE, low);
  PAGE_NODE* b = Node(nullptr, WIDGET_SETUP_PAGE, high);

  UiShowPage(a, nullptr);
  UiShowPage(b, nullptr);
  ASSERT_NE(b->Widget, nullptr);  // built, not mistaken for page a
  EXPECT_NE(PageNodeView(a), PageNodeView(b));
  EXPECT_EQ(PageNodeView(a)->GetId(), PageNodeView(b)->GetId());
  EXPECT_EQ(s.Pages()->GetLastChild(), PageNodeView(b));
  PageNodeFreeTree(a);
  PageNodeFreeTree(b);
  munmap(low, 4096);
  munmap(high, 4096);
}

TEST(PageNode, FreeingAShownTreeRemovesItsWidgetsAndLeavesNothing) {
  PageScreen s;
  const UINT64 mark = s.platform.Memory().Mark();
  PAGE_NODE* page = Node(nullptr, WIDGET_PAGE_CONTAINER);
  PAGE_NODE* panel = Node(page, WIDGET_FREE_PLACEMENT, SetupDesc(UI_TYPE_PANEL, nullptr));  // owned by the tree
  Node(panel, WIDGET_VALUE_TEXT);
  Node(page, WIDGET_VIEW);
  PageNodeAddAttribute(&panel->Attributes, ATTR_HEIGHT, 4, "\x20\0\0\0");
  UiShowPage(page, nullptr);
  CViewElement* view = PageNodeView(page);
  ASSERT_EQ(view->GetParent(), s.Pages());

  PageNodeFreeTree(page);
  EXPECT_EQ(s.Pages()->GetFirstChild(), nullptr);
  EXPECT_TRUE(s.platform.Memory().LiveBlocks(mark).empty()) << s.platform.Memory().DescribeLive(mark);
}

}  // namespace
