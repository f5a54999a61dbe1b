// The ordered scroll container: an entry dragged over its neighbours swaps with them, the drop
// reports the keys in the order on screen (whatever their values) and the focus order follows;
// the keys walk the focus along the entries and scroll them into view.
#include "gui/widgets/ordered_scroll_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "core/support/pool.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/pointer_router.h"
#include "gui/widgets/ordered_scroll_layout.h"
#include "gui/widgets/scroll_view.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

constexpr INT32 kMargin = 5;
constexpr INT32 kGap = 4;
constexpr INT32 kRow = 40;
// Distance from the top of one entry to the top of the next: 40 + 4 = 44.
constexpr INT32 kSlot = kRow + kGap;

struct Report {
  int Count = 0;
  std::vector<UINT16> Keys;
};
// Both globals outlive a test, so the OrderedScreen constructor resets them. gEntries must equal
// the number of entries in the list at the time of a drop.
Report gReport;
UINTN gEntries = 0;

// The reported keys come as a bare array without a length, so gEntries says how many to copy. A
// wrong event code returns at the ASSERT, before the count goes up, so such a call is not counted
// as a report.
void RecordOrder(void* binding, WIDGET_EVENT* event, void* parameter) {
  (void)binding;
  ASSERT_EQ(event->Code, 9u);
  ++gReport.Count;
  const auto* keys = static_cast<const UINT16*>(parameter);
  gReport.Keys.assign(keys, keys + gEntries);
}

struct OrderedScreen : WidgetScreen {
  COrderedScrollContainer* list;
  std::vector<TestRow*> rows;

  // Entries keyed by the given values, bound as a page binds them.
  OrderedScreen(std::vector<UINT16> keys, INT32 height = 600, bool horizontal = false) {
    gReport = {};
    gEntries = keys.size();
    list = MakeWidget<COrderedScrollContainer>(page, 0, 0, horizontal ? 600 : 300, horizontal ? 100 : height);
    list->SetClientInsets(0, 0);
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddInt(&attributes, 340, horizontal ? 1 : 0);
    AddInt(&attributes, 346, kMargin);
    AddInt(&attributes, 347, kGap);
    // The rows go in before the attributes, so margin, gap and direction have to be applied to
    // entries that already exist.
    for (size_t i = 0; i < keys.size(); ++i)
      rows.push_back(TestRow::Make(list->GetClientContainer(), horizontal ? kRow : 200, horizontal ? 60 : kRow,
                                   "e" + std::to_string(i)));
    list->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    list->SetCallback(RecordOrder);
    list->SetBindingData(this);
    Bind(keys);
    GetDirtyObjectList().Flush();
  }
  void Bind(const std::vector<UINT16>& keys) {
    // Two bytes precede the keys and each key takes two, so twelve keys need 26 bytes. The count
    // is stored in a UINT8, which limits a record to 255 keys.
    const UINTN length = 2 + 2 * keys.size();
    auto* record = static_cast<ORDERED_LIST_VALUE*>(PoolAllocZeroed(length));
    record->Count = static_cast<UINT8>(keys.size());
    std::copy(keys.begin(), keys.end(), record->Keys);
    list->Bind(record, length);
  }
  // The index is the order of creation, not the place on screen: Entry(9) stays the same row
  // wherever it has been dragged.
  CViewElement* Entry(size_t i) const { return rows[i]->GetView(); }
  // A press brings the entry to the front; then the pointer moves it, one flush per move.
  void Grab(size_t i) {
    Entry(i)->BringToFront();
    GetDirtyObjectList().Flush();
  }
  // Here x and y are only the position asked for. The list may hold the entry in its column or
  // inside the margins, so tests read the result back from the view.
  void MoveTo(size_t i, INT32 x, INT32 y) {
    Entry(i)->SetX(x);
    Entry(i)->SetY(y);
    GetDirtyObjectList().Flush();
  }
  void Drop() { list->OnPointerUp(0, 0, 0, nullptr); }
  std::vector<CViewElement*> ChildOrder() const {
    std::vector<CViewElement*> order;
    for (CViewElement* c = list->GetContentView()->GetFirstChild(); c != nullptr; c = c->GetNextSibling())
      order.push_back(c);
    return order;
  }
  // Walks the order by focusing each view and asking for the next, so it moves the real focus. The
  // size limit lets in one view more than there are rows: a ring that wraps round still ends, and
  // its surplus view makes the comparison fail.
  std::vector<CViewElement*> FocusOrder() {
    std::vector<CViewElement*> order;
    CViewElement* view = nullptr;
    focus.Navigate(FOCUS_FIRST, &view);
    while (view != nullptr && order.size() <= rows.size()) {
      order.push_back(view);
      focus.SetFocus(view);
      CViewElement* next = nullptr;
      focus.Navigate(FOCUS_NEXT_ENABLED, &next);
      view = next;
    }
    return order;
  }
};

// Resting position of place i along the list: place 0 is at 5, place 2 at 5 + 88 = 93 and place 9
// at 5 + 396 = 401.
INT32 SlotY(int i) { return kMargin + i * kSlot; }

// Twelve boot options, Boot0000 among them: one dragged diagonally from the tenth place to the
// third comes to rest there and the rest keep their order.
TEST(OrderedScrollContainer, ADiagonalDragOfOneOfTwelveGivesThatPermutation) {
  const std::vector<UINT16> keys = {3, 7, 0, 1, 11, 4, 2, 9, 10, 5, 8, 6};
  OrderedScreen s(keys);
  // Twelve rows, eleven gaps and a margin at both ends: 480 + 44 + 10 = 534. No gap follows the
  // last row.
  EXPECT_EQ(s.list->GetContentView()->GetHeight(), SlotY(12) - kGap + kMargin);

  s.Grab(9);
  // Steps of 10 are shorter than a slot, so the entry passes its neighbours one at a time. The
  // thirtieth step reaches 101, and the move after the loop covers the last 8 to 93.
  for (INT32 step = 1; SlotY(9) - 10 * step >= SlotY(2); ++step) {
    s.MoveTo(9, 7 * step, SlotY(9) - 10 * step);
    EXPECT_EQ(s.Entry(9)->GetX(), 0) << "a vertical list keeps the entry in its column";
  }
  s.MoveTo(9, 90, SlotY(2));
  s.Drop();

  EXPECT_EQ(s.Entry(9)->GetY(), SlotY(2));
  EXPECT_EQ(gReport.Count, 1);
  // Key 5 goes from index 9 to index 2, and the seven keys it passed each move down one place.
  const std::vector<UINT16> expected = {3, 7, 5, 0, 1, 11, 4, 2, 9, 10, 8, 6};
  EXPECT_EQ(gReport.Keys, expected);
  EXPECT_EQ(s.list->Keys(), expected);
  std::vector<CViewElement*> order;
  for (int i : {0, 1, 9, 2, 3, 4, 5, 6, 7, 8, 10, 11}) order.push_back(s.Entry(i));
  EXPECT_EQ(s.ChildOrder(), order);
  EXPECT_EQ(s.FocusOrder(), order);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i]->GetY(), SlotY(static_cast<int>(i)));

  // The next drag starts from the new order: the first entry goes down one place.
  s.Grab(0);
  // 24 below its place, more than half a row or half a slot, is enough for one swap. The keys 3
  // and 7 change places.
  s.MoveTo(0, 0, SlotY(0) + kRow / 2 + 4);
  s.Drop();
  EXPECT_EQ(gReport.Keys, (std::vector<UINT16>{7, 3, 5, 0, 1, 11, 4, 2, 9, 10, 8, 6}));
}

// Pointer states handed out one per read.
class ScriptedPointer final : public CPointerSource {
 public:
  std::deque<POINTER_STATE> States;
  EFI_STATUS GetState(POINTER_STATE* state) override {
    if (States.empty()) return EFI_NOT_READY;
    *state = States.front();
    States.pop_front();
    return EFI_SUCCESS;
  }
};

// The same drag as a person makes it: pressed on the entry, moved diagonally through the
// pointer router and the entry's drag tracker, one main-loop pass per pointer report.
TEST(OrderedScrollContainer, ThePointerDragsAnEntryDiagonallyAndTheDropReportsThePermutation) {
  const std::vector<UINT16> keys = {3, 7, 0, 1, 11, 4, 2, 9, 10, 5, 8, 6};
  OrderedScreen s(keys);
  ScriptedPointer pointer;
  CInputManager& input = GetInputManager();
  input.SetPointerSource(&pointer);
  GetPointerEventRouter().SetHitTestRoot(s.page);
  // The press lands on the middle of the tenth entry: 401 + 20 = 421.
  const INT32 pressX = 50, pressY = SlotY(9) + kRow / 2;
  pointer.States.push_back({pressX, pressY, true, false, false, false, false});
  // Each position is worked out from the press, so rounding does not add up: step 1 moves 308 / 30
  // = 10 up, step 30 exactly 308.
  for (INT32 step = 1; step <= 30; ++step)
    pointer.States.push_back(
        {pressX + 3 * step, pressY - step * (SlotY(9) - SlotY(2)) / 30, true, false, false, false, false});
  // The button is released where the last held state was, so the drop itself adds no movement.
  pointer.States.push_back({pressX + 90, pressY - (SlotY(9) - SlotY(2)), false, false, false, false, false});
  while (!pointer.States.empty()) {
    input.PollPointer();
    GetDirtyObjectList().Flush();
    EXPECT_EQ(s.Entry(9)->GetX(), 0);
  }
  // The source is a local object, so the shared input manager must let go of it before the test
  // returns.
  input.SetPointerSource(nullptr);

  EXPECT_EQ(gReport.Count, 1);
  EXPECT_EQ(gReport.Keys, (std::vector<UINT16>{3, 7, 5, 0, 1, 11, 4, 2, 9, 10, 8, 6}));
  std::vector<UINT16> sorted = gReport.Keys;
  std::sort(sorted.begin(), sorted.end());
  std::vector<UINT16> all = keys;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(sorted, all) << "every entry once";
}

// With three entries the places are 5, 49 and 93. Asking for -100 gives 5 and 5000 gives 93, while
// 30 is only 19 above the entry's own place and is kept as it is.
TEST(OrderedScrollContainer, TheDraggedEntryStaysInsideTheMarginsAndGoesHomeWithoutASwap) {
  struct Case {
    const char* name;
    size_t entry;
    INT32 y;
    INT32 expectedY;  // while dragged
  } cases[] = {
      {"before the first place", 1, -100, kMargin},
      {"past the last place", 1, 5000, SlotY(2)},
      {"less than half a row", 1, SlotY(1) - kRow / 2 + 1, SlotY(1) - kRow / 2 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderedScreen s({10, 20, 30});
    s.Grab(c.entry);
    s.MoveTo(c.entry, 0, c.y);
    EXPECT_EQ(s.Entry(c.entry)->GetY(), c.expectedY);
  }
  OrderedScreen s({10, 20, 30});
  s.Grab(1);
  s.MoveTo(1, 50, SlotY(1) - kRow / 2 + 1);
  s.Drop();
  EXPECT_EQ(s.Entry(1)->GetY(), SlotY(1));
  // This screen's constructor cleared the report, so these keys show that a drop without a swap
  // still reports the unchanged order.
  EXPECT_EQ(gReport.Keys, (std::vector<UINT16>{10, 20, 30}));
}

TEST(OrderedScrollContainer, WithoutBindingDataTheOrderIsAppliedButNotReported) {
  OrderedScreen s({10, 20, 30});
  s.list->SetBindingData(NoBindingData());
  s.Grab(1);
  s.MoveTo(1, 0, SlotY(0));
  s.Drop();
  EXPECT_EQ(gReport.Count, 0);
  EXPECT_EQ(s.ChildOrder(), (std::vector<CViewElement*>{s.Entry(1), s.Entry(0), s.Entry(2)}));
}

// The removed rows are taken out of the vector too, so that Entry(0) then means the row with key
// 20. gEntries drops to 2 to match the shorter report.
TEST(OrderedScrollContainer, RemovedEntriesLeaveTheOrderAndAShortRecordNamesOnlyWhatItHolds) {
  OrderedScreen s({10, 20, 30, 40});
  s.Grab(3);
  CViewElement* content = s.list->GetContentView();
  content->RemoveChild(s.Entry(3));  // the dragged one
  s.rows.pop_back();
  content->RemoveChild(s.Entry(0));
  s.rows.erase(s.rows.begin());
  gEntries = 2;
  EXPECT_EQ(s.Entry(0)->GetY(), SlotY(0));  // the rest closed up
  s.Drop();
  EXPECT_EQ(gReport.Keys, (std::vector<UINT16>{20, 30}));

  // The count says three keys, the bytes hold one.
  auto* record = static_cast<ORDERED_LIST_VALUE*>(PoolAllocZeroed(4));
  record->Count = 3;
  record->Keys[0] = 77;
  // Four bytes are the two before the keys and one key. The first entry takes 77 and the second
  // keeps its old key 30.
  s.list->Bind(record, 4);
  EXPECT_EQ(s.Entry(0)->GetId(), 77u);
  EXPECT_EQ(s.Entry(1)->GetId(), 30u);
}

TEST(OrderedScrollContainer, KeysWalkTheEntriesAndScrollTheHiddenOnesIntoSight) {
  // The view is 132 high and the content 270. The second entry ends at 89 and needs no scrolling,
  // but the fourth ends at 177 and does.
  OrderedScreen s({1, 2, 3, 4, 5, 6}, 3 * kSlot);
  GetInputManager().SetFocus(s.Entry(0));
  s.Key(ACTION_DOWN);
  EXPECT_EQ(s.Focused(), s.Entry(1));
  EXPECT_EQ(s.list->GetContentView()->GetY(), 0);  // already in sight
  s.Key(ACTION_DOWN);
  s.Key(ACTION_DOWN);
  s.FinishReveal(s.list);
  EXPECT_EQ(s.Focused(), s.Entry(3));
  const CViewElement* client = s.list->GetClientView();
  // A revealed entry keeps one gap to the edge: the content moves up by 49, which puts the fourth
  // entry at 88 to 128 of 132.
  EXPECT_EQ(s.Entry(3)->GetAbsoluteY() + kRow + kGap, client->GetAbsoluteY() + client->GetHeight());

  s.Key(ACTION_HOME);
  s.FinishReveal(s.list);
  EXPECT_EQ(s.Focused(), s.Entry(0));
  // The same gap applies at the top, so the first entry comes to rest 4 below the edge and not at
  // its margin of 5.
  EXPECT_EQ(s.Entry(0)->GetAbsoluteY(), client->GetAbsoluteY() + kGap);
  s.Key(ACTION_END);
  s.FinishReveal(s.list);
  EXPECT_EQ(s.Focused(), s.Entry(5));
}

// A container that records the notifications that reach it from the list below.
class Ancestor : public CControl {
 public:
  explicit Ancestor(CViewElement* parent) : CControl(parent) {}
  // Records the code without calling the base class, so CControl does not act on what the list
  // passes up.
  void OnNotify(UINT32 code) override { Codes.push_back(code); }
  std::vector<UINT32> Codes;
};

TEST(OrderedScrollContainer, AHorizontalListTakesLeftAndRightAndPassesUpAndDown) {
  WidgetScreen s;
  auto* outer = MakeWidget<Ancestor>(s.page, 0, 0, 800, 400);
  auto* list = MakeWidget<COrderedScrollContainer>(outer->GetClientView(), 0, 0, 600, 100);
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddInt(&attributes, 340, 1);
  list->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  TestRow* a = TestRow::Make(list->GetClientContainer(), 50, 50, "a");
  TestRow* b = TestRow::Make(list->GetClientContainer(), 50, 50, "b");
  // Margin and gap are not set here, and the second entry starts right where the first, 50 wide,
  // ends.
  EXPECT_EQ(b->GetView()->GetX(), 50);
  GetInputManager().SetFocus(a->GetView());
  list->GetView()->Notify(NOTIFY_MOVE_RIGHT);
  EXPECT_EQ(s.Focused(), b->GetView());
  // Clears whatever arrived earlier, as the next check compares the whole list of codes.
  outer->Codes.clear();
  list->GetView()->Notify(NOTIFY_MOVE_DOWN);
  list->GetView()->Notify(NOTIFY_MOVE_UP);
  EXPECT_EQ(outer->Codes, (std::vector<UINT32>{NOTIFY_MOVE_DOWN, NOTIFY_MOVE_UP}));
  EXPECT_EQ(s.Focused(), b->GetView());
  list->GetView()->Notify(NOTIFY_MOVE_RIGHT);  // past the last entry: the ancestors decide
  EXPECT_EQ(outer->Codes.back(), NOTIFY_MOVE_RIGHT);
}

}  // namespace
