// The value item: the remove strip and F4 / Delete requests, the text that sizes the row, and
// the state icon that follows the pointer.
#include "gui/widgets/value_item.h"

#include <gtest/gtest.h>

#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "gui/toolkit/bound_value.h"
#include "tests/host/gui/toolkit/text_fixture.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

std::vector<UINT32> gRequests;

void Record(void* binding, WIDGET_EVENT* event, void* parameter) {
  (void)binding;
  if (event->Code == 9) gRequests.push_back(*static_cast<UINT32*>(parameter));
}

struct ItemScreen : WidgetScreen {
  CValueItem* item;
  ItemScreen() {
    gRequests.clear();
    item = MakeWidget<CValueItem>(page, 0, 0, 200, 30);
    item->SetCallback(Record);
    item->SetBindingData(this);
    item->SetState(CONTROL_NORMAL);
  }
  void Key(UINT16 scan) {
    KEY_RECORD key = {};
    key.ScanCode = scan;
    GetInputManager().SetCurrentKey(key);
    EXPECT_TRUE(item->OnAction(ACTION_LETTER));
  }
};

TEST(ValueItem, TheRightStripRemovesAndF4AndTheAuxButtonOpen) {
  ItemScreen s;
  struct {
    INT32 x;
    bool removes;
  } clicks[] = {{200 - 23, false}, {200 - 22, true}, {200, true}, {20, false}};
  for (const auto& c : clicks) {
    gRequests.clear();
    s.item->OnClick(c.x, 15, 0, s.item->GetView());
    EXPECT_EQ(gRequests, c.removes ? std::vector<UINT32>{ITEM_REQUEST_REMOVE} : std::vector<UINT32>{}) << c.x;
  }
  gRequests.clear();
  EXPECT_TRUE(s.item->OnAction(ACTION_SELECT));  // Enter is taken and does nothing
  s.Key(CValueItem::kScanF4);
  s.Key(CValueItem::kScanDelete);
  s.item->OnAuxButton(20, 15, 0, s.item->GetView());
  s.item->OnAuxButton(195, 15, 0, s.item->GetView());  // on the strip: nothing
  s.item->Activate();
  EXPECT_EQ(gRequests,
            (std::vector<UINT32>{ITEM_REQUEST_OPEN, ITEM_REQUEST_REMOVE, ITEM_REQUEST_OPEN, ITEM_REQUEST_OPEN}));

  gRequests.clear();
  s.item->SetBindingData(NoBindingData());
  s.Key(CValueItem::kScanF4);  // still taken
  s.Key(CValueItem::kScanDelete);
  s.item->SetBindingData(&s);
  s.item->SetState(CONTROL_DISABLED);
  s.item->OnClick(195, 15, 0, s.item->GetView());
  s.item->OnAuxButton(20, 15, 0, s.item->GetView());
  s.item->OnPointerEnter(20, 15, 0, s.item->GetView());
  EXPECT_TRUE(gRequests.empty());
  EXPECT_FALSE(s.item->GetHover());
}

TEST(ValueItem, TheRowIsAsWideAsItsTextAndEveryBindLetsGoOfTheOldText) {
  BuiltinFontTable fonts;
  ItemScreen s;
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddByte(&attributes, ATTR_ITEM_LABEL_AUTO_SIZE, 1);
  s.item->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  s.item->SetValueType(VALUE_TEXT);
  INT32 lastWidth = 0;
  for (const char16_t* text : {u"Boot", u"Boot Option Priorities", u"SATA"}) {
    s.item->Bind(WideStrDup(text), (WideStrLen(text) + 1) * sizeof(CHAR16));
    const CTextElement* shown = s.item->GetText();
    EXPECT_EQ(std::u16string(shown->Text, shown->TextLength), text);
    EXPECT_EQ(s.item->GetView()->GetWidth(), shown->GetView()->GetWidth());
    EXPECT_NE(s.item->GetView()->GetWidth(), lastWidth);
    lastWidth = s.item->GetView()->GetWidth();
  }
}

TEST(ValueItem, TheStateIconFollowsThePointerWithoutAnotherHoverStart) {
  ItemScreen s;
  ATTRIBUTE_RECORD* attributes = nullptr;
  AddShort(&attributes, ATTR_ITEM_STATE_ICON_HOVER, 2620);
  AddShort(&attributes, ATTR_ITEM_STATE_ICON_POINTED, 2621);
  s.item->ApplyAttributes(attributes);
  FreePropertyList(&attributes);
  s.item->OnPointerEnter(20, 15, 0, s.item->GetView());
  EXPECT_TRUE(s.item->GetHover());
  EXPECT_TRUE(s.item->GetStateIconView()->GetVisible());
  EXPECT_FALSE(s.item->IsOverStateIcon());
  s.item->OnPointerEnter(190, 15, 0, s.item->GetView());  // onto the icon: (w-15, w-5] x (h/2-5, h/2+10]
  EXPECT_TRUE(s.item->IsOverStateIcon());
  s.item->OnPointerLeave(300, 15, 0, s.item->GetView());
  EXPECT_FALSE(s.item->IsOverStateIcon());
  EXPECT_FALSE(s.item->GetStateIconView()->GetVisible());
}

}  // namespace
