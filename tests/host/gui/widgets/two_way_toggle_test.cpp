// The two-way toggle: clicks on the other segment and Enter ask for the other value, the
// pictures follow look and value, and the labels name the two segments.
#include "gui/widgets/two_way_toggle.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/support/pool.h"
#include "resources/image_ids.h"
#include "tests/host/gui/toolkit/text_fixture.h"
#include "tests/host/gui/widgets/artwork_fixture.h"
#include "tests/host/gui/widgets/widget_fixture.h"

namespace {

struct Notice {
  UINT32 Code;
  INT32 Value;
};
std::vector<Notice> gNotices;

void Record(void* binding, WIDGET_EVENT* event, void* parameter) {
  (void)binding;
  gNotices.push_back({event->Code, parameter != nullptr ? *static_cast<INT32*>(parameter) : -1});
}

struct ToggleScreen : WidgetScreen {
  CTwoWayToggle* toggle;
  // The attributes are made once the platform is up.
  explicit ToggleScreen(std::function<ATTRIBUTE_RECORD*()> style = [] { return nullptr; }) {
    gNotices.clear();
    toggle = MakeWidget<CTwoWayToggle>(page, 10, 10, 80, 24);
    ATTRIBUTE_RECORD* attributes = style();
    toggle->ApplyAttributes(attributes);
    FreePropertyList(&attributes);
    toggle->SetFocusable(true);
    toggle->SetCallback(Record);
    toggle->SetBindingData(this);
  }
  void Bind(bool value) {
    auto* cell = static_cast<UINT8*>(PoolAllocZeroed(1));
    *cell = value ? 1 : 0;
    toggle->Bind(cell, 1);
    toggle->SetState(toggle->GetState());
  }
};

std::u16string LabelText(const CTextElement* label) { return std::u16string(label->Text, label->TextLength); }

TEST(TwoWayToggle, OnlyAClickOnTheOtherSegmentAsksAndTheValueStays) {
  ToggleScreen s;
  struct {
    bool value;
    INT32 x;
    bool asks;
  } cases[] = {{true, 60, true}, {true, 20, false}, {true, 40, false}, {false, 20, true}, {false, 60, false}};
  for (const auto& c : cases) {
    gNotices.clear();
    s.Bind(c.value);
    s.toggle->OnClick(c.x, 12, 0, s.toggle->GetView());
    ASSERT_EQ(gNotices.size(), c.asks ? 1u : 0u) << c.value << " at " << c.x;
    if (c.asks) {
      EXPECT_EQ(gNotices[0].Code, 9u);
      EXPECT_EQ(gNotices[0].Value, c.value ? 0 : 1);
    }
    EXPECT_EQ(s.toggle->GetValue(), c.value);  // the page binds the new value, the toggle does not
  }
  gNotices.clear();
  s.Bind(true);
  EXPECT_TRUE(s.toggle->OnAction(9));
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0].Value, 0);
}

TEST(TwoWayToggle, PointerNoticesOnlyWhileEnabledAndBound) {
  ToggleScreen s;
  s.toggle->OnPointerEnter(5, 5, 0, s.toggle->GetView());
  s.toggle->OnPointerEnter(6, 5, 0, s.toggle->GetView());  // already hovered
  s.toggle->OnPointerLeave(90, 5, 0, s.toggle->GetView());
  s.toggle->OnPointerEnter(5, 5, 0, s.toggle->GetView());  // accepted again after the leave
  ASSERT_EQ(gNotices.size(), 3u);
  EXPECT_EQ(gNotices[0].Code, 28u);
  EXPECT_EQ(gNotices[0].Value, 0);
  EXPECT_EQ(gNotices[1].Code, 29u);
  EXPECT_EQ(gNotices[1].Value, 1);

  gNotices.clear();
  s.toggle->OnPointerLeave(90, 5, 0, s.toggle->GetView());
  s.toggle->SetState(CONTROL_DISABLED);
  s.toggle->OnPointerEnter(5, 5, 0, s.toggle->GetView());
  s.toggle->OnClick(5, 5, 0, s.toggle->GetView());
  EXPECT_EQ(gNotices.size(), 1u);  // only the leave before it was disabled
  EXPECT_FALSE(s.toggle->GetHover());

  s.toggle->SetState(CONTROL_NORMAL);
  s.toggle->SetBindingData(NoBindingData());
  gNotices.clear();
  s.toggle->OnPointerEnter(5, 5, 0, s.toggle->GetView());
  EXPECT_TRUE(gNotices.empty());
  s.toggle->Activate();  // a request needs no binding data
  EXPECT_EQ(gNotices.size(), 1u);
}

TEST(TwoWayToggle, TheModeNamesTheSegments) {
  struct {
    UINT8 mode;
    const char16_t* left;
    const char16_t* right;
  } cases[] = {{1, u"On", u"Off"}, {2, u"PWM", u"DC"}};
  BuiltinFontTable fonts;
  for (const auto& c : cases) {
    ToggleScreen s([&c] {
      ATTRIBUTE_RECORD* attributes = nullptr;
      AddByte(&attributes, ATTR_TOGGLE_MODE, c.mode);
      return attributes;
    });
    EXPECT_EQ(LabelText(s.toggle->GetLeftLabel()), c.left);
    EXPECT_EQ(LabelText(s.toggle->GetRightLabel()), c.right);
    s.Bind(true);  // the labels made before stay
    EXPECT_EQ(LabelText(s.toggle->GetLeftLabel()), c.left);
    // The labels sit over the middles of the two halves.
    const CViewElement* left = s.toggle->GetLeftLabel()->GetView();
    ASSERT_GT(left->GetWidth(), 0);
    EXPECT_NEAR(left->GetX() + left->GetWidth() / 2, 80 / 4, 1);
    const CViewElement* right = s.toggle->GetRightLabel()->GetView();
    EXPECT_NEAR(right->GetX() + right->GetWidth() / 2, 3 * 80 / 4, 1);
  }
  ToggleScreen s([] {
    ATTRIBUTE_RECORD* attributes = nullptr;
    AddByte(&attributes, ATTR_TOGGLE_MODE, 0);
    return attributes;
  });
  EXPECT_FALSE(s.toggle->GetLeftLabel()->GetView()->GetVisible());
  EXPECT_FALSE(s.toggle->GetRightLabel()->GetView()->GetVisible());
}

// Every look given by id, as the pages give the artwork.
ATTRIBUTE_RECORD* ToggleArtwork() {
  ATTRIBUTE_RECORD* attributes = nullptr;
  const UINT16 ids[] = {IMG_TOGGLE_ON,       IMG_TOGGLE_OFF,       IMG_TOGGLE_ON_DISABLED, IMG_TOGGLE_OFF_DISABLED,
                        IMG_TOGGLE_ON_FOCUS, IMG_TOGGLE_OFF_FOCUS, IMG_TOGGLE_ON_HOVER,    IMG_TOGGLE_OFF_HOVER,
                        IMG_TOGGLE_ON_FOCUS, IMG_TOGGLE_OFF_FOCUS};  // 549-558: hover-focused as focused
  for (UINT32 i = 0; i < 10; ++i) AddShort(&attributes, ATTR_TOGGLE_ID_FIRST + i, ids[i]);
  return attributes;
}

TEST(TwoWayToggle, ThePictureFollowsLookAndValue) {
  ToggleScreen s(ToggleArtwork);
  Artwork artwork(s.platform);
  const CViewElement* image = s.toggle->GetImageView();
  struct {
    const char* look;
    void (*set)(CTwoWayToggle*);
    UINT16 on, off;
  } cases[] = {
      {"normal", [](CTwoWayToggle*) {}, IMG_TOGGLE_ON, IMG_TOGGLE_OFF},
      {"focused", [](CTwoWayToggle* t) { t->OnFocusGained(); }, IMG_TOGGLE_ON_FOCUS, IMG_TOGGLE_OFF_FOCUS},
      {"hover", [](CTwoWayToggle* t) { t->OnPointerEnter(1, 1, 0, t->GetView()); }, IMG_TOGGLE_ON_HOVER,
       IMG_TOGGLE_OFF_HOVER},
      {"disabled", [](CTwoWayToggle* t) { t->SetState(CONTROL_DISABLED); }, IMG_TOGGLE_ON_DISABLED,
       IMG_TOGGLE_OFF_DISABLED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    s.toggle->SetState(CONTROL_NORMAL);
    s.toggle->OnFocusLost();
    s.toggle->OnPointerLeave(200, 1, 0, s.toggle->GetView());
    c.set(s.toggle);
    s.Bind(true);
    EXPECT_TRUE(Shows(image, c.on));
    s.Bind(false);
    EXPECT_TRUE(Shows(image, c.off));
  }
}

}  // namespace
