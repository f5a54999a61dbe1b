// The control base: states and their colours, focus and hover notifications, navigation
// actions, attributes (geometry, colours, payloads, images in list order), ownership of bound
// values and descriptors, scrolling into view, and a control that outlives a callback which
// removed it.
#include "gui/toolkit/control.h"

#include <gtest/gtest.h>

#include <span>

#include "SkBitmap.h"
#include "SkCanvas.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/image_cache.h"
#include "gui/toolkit/image_resource.h"
#include "gui/toolkit/render_manager.h"
#include "tests/host/gui/toolkit/control_fixture.h"
#include "tests/host/textui/logo/logo_images.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GUID kImageFile = {0x0D0E0F10, 0x1112, 0x1314, {0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C}};

// Serves one picture for every image that is asked for and remembers what was asked, so that a
// view's image can be traced back to its (file, id).
struct SERVED_IMAGE {
  EFI_GUID File;
  UINT16 Id;
};
// Requests in the order they came. The cache hands out images without their origin, so
// ViewShownImage searches this record to find it.
std::vector<SERVED_IMAGE> gServed;
// ServeImage hands out a pointer into this buffer and not a copy, so it must not change while a
// caller still uses the data.
std::vector<UINT8> gPicture;

EFI_STATUS EFIAPI ServeImage(const EFI_GUID* file, UINT32 id, void** data, UINTN* size) {
  gServed.push_back({*file, static_cast<UINT16>(id)});
  *data = gPicture.data();
  *size = gPicture.size();
  return EFI_SUCCESS;
}

IMAGE_RESOURCE_PROTOCOL gImageResource = {{}, nullptr, ServeImage, nullptr, nullptr};

// Members are built in the order they are declared, and the tests depend on it: the platform
// first, then the image service, then the view tree from the screen down to the control.
struct ControlScreen {
  Platform platform;
  EFI_HANDLE resources = InstallResources(platform);
  CViewElement* screen = MakeScreen();
  NotifiedOwner* owner = NotifiedOwner::Make(screen);
  CViewElement* holder = MakeView(owner->GetView(), 0, 0, 400, 400);  // an ownerless view between
  TestControl* control = TestControl::Make(holder);

  ~ControlScreen() {
    // The view tree goes before the image cache, because views may still point at cached images.
    screen->Release();
    DestroyImageCache();
  }
  static EFI_HANDLE InstallResources(Platform& platform) {
    // Both globals outlast a test. Clearing the requests here keeps an image served in one test
    // from being matched in the next.
    gServed.clear();
    gPicture = ReadLogoImage("rgb24.bmp");
    EFI_HANDLE handle = nullptr;
    platform.Handles().Install(&handle, &IMAGE_RESOURCE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gImageResource);
    return handle;
  }
  CViewElement* View() const { return control->GetView(); }
};

// The (file, id) whose picture the view shows; false when it shows none.
bool ViewShownImage(const CViewElement* view, EFI_GUID* guid, UINT16* id) {
  // Works backwards from the picture: each recorded request is looked up in the cache again, and
  // the first one that yields the view's own image is the answer. On false the outputs are left
  // untouched, so a caller that ignores the result reads its earlier values.
  if (view->GetImage() == nullptr) return false;
  for (const SERVED_IMAGE& served : gServed) {
    if (GetImageCache()->GetByResource(&served.File, served.Id) != view->GetImage()) continue;
    *guid = served.File;
    *id = served.Id;
    return true;
  }
  return false;
}

// The value is a parameter that is gone after the return, so the record has to take its bytes
// during the call. The three helpers differ only in the payload size they pass: 4, 2 or 1.
void AddWord(ATTRIBUTE_RECORD** list, UINT32 id, UINT32 value) { PageNodeAddAttribute(list, id, 4, &value); }
void AddShort(ATTRIBUTE_RECORD** list, UINT32 id, UINT16 value) { PageNodeAddAttribute(list, id, 2, &value); }
void AddFlag(ATTRIBUTE_RECORD** list, UINT32 id, UINT8 value) { PageNodeAddAttribute(list, id, 1, &value); }

TEST(Control, StartsAsABareHitTestableBox) {
  ControlScreen s;
  CViewElement* view = s.View();
  EXPECT_EQ(s.control->ReferenceCount(), 1);  // the view's alone
  EXPECT_TRUE(view->GetHitTestable());
  EXPECT_FALSE(view->GetAuxFlag2() || view->GetAuxFlag3() || view->GetAutoSizePadding());
  EXPECT_EQ(s.control->GetClientView()->GetParent(), view);
  EXPECT_TRUE(s.control->GetClientView()->GetClipChildren());
  view->SetWidth(120);
  EXPECT_EQ(s.control->GetClientView()->GetWidth(), 120);  // insets 0
  // Image slots start with id 0 and the toolkit's own resource GUID, which is why an id given
  // without a GUID can still be shown.
  EXPECT_EQ(s.control->ImageReference(0).Id, 0);
  EXPECT_EQ(std::memcmp(s.control->ImageReference(9).Guid, &kUiImageResourceGuid, sizeof(EFI_GUID)), 0);
}

TEST(Control, StateDrivesVisibilityEnablingAndFocusRegistration) {
  ControlScreen s;
  CFocusList focus;
  s.View()->SetFocusable(true);
  CViewElement* firstEnabled = nullptr;

  // Hidden clears both visibility and enabling, while disabled clears enabling alone.
  s.control->SetState(CONTROL_HIDDEN);
  EXPECT_FALSE(s.View()->GetVisible());
  EXPECT_FALSE(s.View()->GetEnabled());
  s.control->SetState(CONTROL_DISABLED);
  // Setting the state does not replace this call: the tests update the registration after each
  // change before they ask the focus list.
  s.control->UpdateFocusRegistration();
  EXPECT_TRUE(s.View()->GetVisible());
  focus.Navigate(FOCUS_FIRST_ENABLED, &firstEnabled);
  EXPECT_EQ(firstEnabled, nullptr);  // listed, but not enabled
  EXPECT_EQ(focus.ViewCount(), 1u);

  s.control->SetState(CONTROL_NORMAL);
  s.control->UpdateFocusRegistration();
  EXPECT_TRUE(s.View()->GetVisible() && s.View()->GetEnabled());
  focus.Navigate(FOCUS_FIRST_ENABLED, &firstEnabled);
  EXPECT_EQ(firstEnabled, s.View());
  // A second registration of the same view must not add a second entry.
  EXPECT_EQ(focus.ViewCount(), 1u);
}

TEST(Control, VisualStatePicksTheColoursOfStateHoverAndFocus) {
  ControlScreen s;
  ATTRIBUTE_RECORD* list = nullptr;
  // The low digit of each colour is its index, so a wrong colour in a failure tells which pair was
  // taken.
  for (UINT32 i = 0; i < kControlStateColors; ++i) {
    AddWord(&list, ATTR_STATE_FOREGROUND_FIRST + i, 0xFF000010 + i);
    AddWord(&list, ATTR_STATE_BACKGROUND_FIRST + i, 0xFF000020 + i);
  }
  s.control->ApplyAttributes(list);

  struct CASE {
    INT32 State;
    bool Hover, Focused;
    UINT32 Pair;  // normal, focused, disabled, hover, hover while focused
  };
  // The order of precedence shows in these rows: disabled beats hover and focus together, and
  // hover while focused has a pair of its own rather than taking either one's.
  const CASE cases[] = {{CONTROL_NORMAL, false, false, 0},
                        {CONTROL_NORMAL, false, true, 1},
                        {CONTROL_DISABLED, true, true, 2},
                        {CONTROL_NORMAL, true, false, 3},
                        {CONTROL_NORMAL, true, true, 4}};
  for (const CASE& c : cases) {
    s.control->SetState(c.State);
    // Enter and leave are sent just when the hover state has to change, because it carries over
    // from one case to the next, as from the third to the fourth.
    if (c.Hover != s.control->GetHover())
      c.Hover ? s.control->OnPointerEnter(0, 0, 0, nullptr) : s.control->OnPointerLeave(0, 0, 0, nullptr);
    c.Focused ? s.control->OnFocusGained() : s.control->OnFocusLost();
    s.control->UpdateVisualState();
    EXPECT_EQ(s.control->FrameColor, 0xFF000010 + c.Pair) << c.Pair;
    EXPECT_EQ(s.control->FillColor, 0xFF000020 + c.Pair) << c.Pair;
  }

  // A colour of 0 means "none given": what is shown stays.
  AddWord(&list, ATTR_STATE_FOREGROUND_FIRST + 3, 0);
  s.control->ApplyAttributes(list);
  s.control->OnFocusLost();
  s.control->UpdateVisualState();  // hovering, not focused: the hover foreground is now 0
  // The last case left pair 4 showing, 0x14 and 0x24. Losing focus selects pair 3: its foreground
  // is now 0, so 0x14 stays, while its background moves on to 0x23.
  EXPECT_EQ(s.control->FrameColor, 0xFF000014u);
  EXPECT_EQ(s.control->FillColor, 0xFF000023u);
  FreePropertyList(&list);
}

TEST(Control, NavigationActionsBecomeNotificationsForTheNearestOwner) {
  ControlScreen s;
  const std::pair<UINT32, UINT32> mapped[] = {{1, NOTIFY_MOVE_LEFT}, {2, NOTIFY_MOVE_RIGHT}, {3, NOTIFY_MOVE_UP},
                                              {4, NOTIFY_MOVE_DOWN}, {5, NOTIFY_PAGE_UP},    {6, NOTIFY_PAGE_DOWN},
                                              {7, NOTIFY_MOVE_NEXT}, {18, NOTIFY_HOME},      {19, NOTIFY_END}};
  for (const auto& [action, code] : mapped) {
    s.owner->Codes.clear();
    EXPECT_TRUE(s.control->OnAction(action)) << action;
    EXPECT_EQ(s.owner->Codes, std::vector<UINT32>{code});  // past the ownerless view between
  }
  s.owner->Codes.clear();
  // An action without a mapping must return false and send nothing, so that the caller can tell it
  // was not handled.
  for (UINT32 unmapped : {8u, 9u, 13u, 24u}) EXPECT_FALSE(s.control->OnAction(unmapped)) << unmapped;
  EXPECT_TRUE(s.owner->Codes.empty());
  // The holder between has no owner, so the search climbs past it to the first view that has one.
  EXPECT_EQ(s.control->GetNotifiedAncestor(), s.owner->GetView());
}

TEST(Control, FocusAndHoverAreReportedOnce) {
  ControlScreen s;
  s.control->OnFocusGained();
  EXPECT_TRUE(s.control->GetFocused());
  // The global follows the control's own flag, so both have to change together when focus arrives.
  EXPECT_EQ(gFocusedView, s.View());
  s.control->OnFocusLost();
  s.control->OnPointerEnter(1, 1, 0, nullptr);
  s.control->OnPointerEnter(2, 2, 0, nullptr);  // still inside
  s.control->OnPointerLeave(3, 3, 0, nullptr);
  EXPECT_EQ(s.owner->Codes,
            (std::vector<UINT32>{NOTIFY_FOCUS_GAINED, NOTIFY_FOCUS_LOST, NOTIFY_POINTER_ENTER, NOTIFY_POINTER_LEAVE}));

  // Only reveal and focus notifications travel on through a control.
  s.owner->Codes.clear();
  TestControl* inner = TestControl::Make(s.control->GetClientView());
  // Sent from a control nested in the outer one, whose view has an owner as well. The outer
  // control therefore gets each code first and decides which go further: the move and the pointer
  // entry end there.
  for (UINT32 code : {NOTIFY_REVEAL_FOCUSED, NOTIFY_MOVE_DOWN, NOTIFY_FOCUS_GAINED, NOTIFY_POINTER_ENTER})
    inner->GetView()->NotifyAncestors(code);
  EXPECT_EQ(s.owner->Codes, (std::vector<UINT32>{NOTIFY_REVEAL_FOCUSED, NOTIFY_FOCUS_GAINED}));
}

// Does nothing: the cursor test needs a callback that is not null, not one that acts.
void IgnoreEvent(void*, WIDGET_EVENT*, void*) {}

TEST(Control, TheCursorShowsWhenThePointerIsOverAnActiveItem) {
  ControlScreen s;
  NotifiedOwner* cursor = NotifiedOwner::Make(s.screen);
  GetRenderManager().SetCursorView(cursor->GetView());
  EFI_GUID guid{};
  UINT16 id = 0;

  // Not active yet: no callback, no data.
  s.control->OnPointerEnter(0, 0, 0, nullptr);
  EXPECT_FALSE(ViewShownImage(cursor->GetView(), &guid, &id));
  s.control->OnPointerLeave(0, 0, 0, nullptr);

  int data = 0;
  // Callback, data and focusability are set together here, and the pointer then shows the active
  // cursor. Taking the data away again below is enough to lose it.
  s.control->SetCallback(IgnoreEvent);
  s.control->SetBindingData(&data);
  s.View()->SetFocusable(true);
  s.control->OnPointerEnter(0, 0, 0, nullptr);
  ASSERT_TRUE(ViewShownImage(cursor->GetView(), &guid, &id));
  EXPECT_EQ(id, kCursorImageActive);
  EXPECT_EQ(std::memcmp(&guid, &kUiImageResourceGuid, sizeof(guid)), 0);
  s.control->OnPointerLeave(0, 0, 0, nullptr);
  ViewShownImage(cursor->GetView(), &guid, &id);
  EXPECT_EQ(id, kCursorImageNormal);

  // Data of all ones is bound to nothing.
  s.control->SetBindingData(NoBindingData());
  s.control->OnPointerEnter(0, 0, 0, nullptr);
  ViewShownImage(cursor->GetView(), &guid, &id);
  EXPECT_EQ(id, kCursorImageNormal);
  // The render manager is shared between tests and refers to a view of this screen, so the
  // reference is dropped before the fixture releases the screen.
  GetRenderManager().SetCursorView(nullptr);
  FreeRootViewHolder();
}

TEST(Control, AppliesTheBaseAttributesInListOrder) {
  ControlScreen s;
  ATTRIBUTE_RECORD* list = nullptr;
  AddWord(&list, ATTR_X, 12);
  AddWord(&list, ATTR_Y, 34);
  AddWord(&list, ATTR_WIDTH, 200);
  AddWord(&list, ATTR_HEIGHT, 40);
  AddWord(&list, ATTR_TEXT_COLOR, 0xFF9FA0A0);
  AddWord(&list, ATTR_BACKGROUND_COLOR, 0xFF2B2C2D);
  AddWord(&list, ATTR_ALIGN_OFFSET_X, 7);
  AddFlag(&list, ATTR_ALPHA, 0x80);
  AddFlag(&list, ATTR_FOCUSABLE, 1);
  AddFlag(&list, ATTR_FRAME, 1);
  AddFlag(&list, ATTR_PASS_KEYS_TO_NEXT, 1);
  // The index counts from ATTR_WIDGET_VALUE_L, so this one sets WidgetValues[3]. The payload is
  // read as signed: 0xFFFFFFF6 is -10. Entries that no attribute set stay at -1, as entry 0 shows.
  AddWord(&list, ATTR_WIDGET_VALUE_L + 3, 0xFFFFFFF6);
  AddWord(&list, 1024, 0xFF1CECFE);
  AddWord(&list, 307, 99);  // the widgets' own: not the base's concern
  s.control->ApplyAttributes(list);

  CViewElement* view = s.View();
  EXPECT_EQ(view->GetX(), 12);
  EXPECT_EQ(view->GetY(), 34);
  EXPECT_EQ(view->GetWidth(), 200);
  EXPECT_EQ(view->GetHeight(), 40);
  EXPECT_EQ(s.control->TextColor, 0xFF9FA0A0u);
  EXPECT_EQ(view->GetForegroundColor(), 0xFF9FA0A0u);
  EXPECT_EQ(view->GetBackgroundColor(), 0xFF2B2C2Du);
  EXPECT_EQ(view->GetAlignOffsetX(), 7);
  // The alignment offset is not just stored on the view: it also shifts the client view, which
  // otherwise starts at 0 with no insets.
  EXPECT_EQ(s.control->GetClientView()->GetX(), 7);
  EXPECT_EQ(view->GetAlpha(), 0x80);
  EXPECT_TRUE(view->GetFocusable() && view->GetAuxFlag2() && view->GetPassKeysToNext());
  EXPECT_FALSE(view->GetAuxFlag3());
  EXPECT_EQ(s.control->WidgetValues[0], -1);
  EXPECT_EQ(s.control->WidgetValues[3], -10);
  EXPECT_EQ(s.control->WidgetValueI, 0xFF1CECFEu);
  // The control keeps the caller's list by pointer and makes no copy, so the list has to stay
  // alive for as long as the control may read it.
  EXPECT_EQ(s.control->GetAttributeList(), list);
  FreePropertyList(&list);
}

TEST(Control, ImagesShowInListOrderAndTheLastOneWins) {
  ControlScreen s;
  EFI_GUID guid{};
  UINT16 id = 0;

  // An id before its GUID shows the default file first, then the given one.
  ATTRIBUTE_RECORD* list = nullptr;
  AddShort(&list, ATTR_IMAGE_ID_0, 0x0A02);
  s.control->ApplyAttributes(list);
  ASSERT_TRUE(ViewShownImage(s.View(), &guid, &id));
  EXPECT_EQ(std::memcmp(&guid, &kUiImageResourceGuid, sizeof(guid)), 0);
  EXPECT_EQ(id, 0x0A02);
  // Appended behind the id, and the whole list is then applied again. The id first shows the image
  // with the GUID left from before, and this record then shows it once more with the new one.
  PageNodeAddAttribute(&list, ATTR_IMAGE_GUID_0, sizeof(kImageFile), &kImageFile);
  s.control->ApplyAttributes(list);
  ViewShownImage(s.View(), &guid, &id);
  EXPECT_EQ(id, 0x0A02);  // the cache keeps resource images by id, whatever their file

  // A GUID payload names a firmware-volume file, which no volume here holds: nothing shows, and
  // the control keeps its own copy of the payload.
  PageNodeAddAttribute(&list, ATTR_IMAGE_HOVER, sizeof(kImageFile), &kImageFile);
  s.control->ApplyAttributes(list);
  EXPECT_EQ(s.View()->GetImage(), nullptr);
  const void* payload = s.control->AttributePayload(ATTR_IMAGE_HOVER);
  ASSERT_NE(payload, nullptr);
  // A different address proves the copy. The payload stays valid after the list is freed.
  EXPECT_NE(payload, FindAttribute(list, ATTR_IMAGE_HOVER)->Value());
  EXPECT_EQ(std::memcmp(payload, &kImageFile, sizeof(kImageFile)), 0);

  // Icon slots are only stored; a GUID longer than its buffer is cut to the buffer.
  UINT8 longGuid[80];
  std::memset(longGuid, 0x5A, sizeof(longGuid));
  PageNodeAddAttribute(&list, ATTR_ICON_GUID_FIRST + 2, sizeof(longGuid), longGuid);
  AddShort(&list, ATTR_ICON_ID_FIRST + 2, 77);
  s.control->ApplyAttributes(list);
  // Icon slot 2 is image reference 7, so the icons begin at reference 5.
  EXPECT_EQ(s.control->ImageReference(7).Id, 77);
  // The last byte of the buffer holds the pattern, which shows that the 80-byte GUID filled the
  // buffer to its end and was cut there.
  EXPECT_EQ(reinterpret_cast<const UINT8*>(s.control->ImageReference(7).Guid)[CControl::kImageGuidBufferBytes - 1],
            0x5A);
  EXPECT_EQ(s.View()->GetImage(), nullptr);  // still the hover payload's
  FreePropertyList(&list);
}

struct OPTIONS {
  UINT32 Kind;
  UINT8 Count;
  void* Options;
};

TEST(Control, OwnsItsValueDescriptorAndPayloadsAndFreesThemAll) {
  ControlScreen s;
  // Taken after the fixture is built, so the blocks that belong to the screen and the first
  // control are not counted as left over.
  const UINT64 mark = s.platform.Memory().Mark();
  bool destroyed = false;
  s.control->Destroyed = &destroyed;

  s.control->Bind(PoolAllocZeroed(8), 8);
  // Bind takes ownership of the pool block it is given. Binding another releases the one before,
  // so a caller must not free or reuse a block it has bound.
  s.control->Bind(PoolAllocZeroed(16), 16);  // frees the first
  EXPECT_EQ(s.control->GetBoundLength(), 16u);

  // An option list given under kind 202 is freed as one, even when the kind changed since.
  auto* options = static_cast<OPTIONS*>(PoolAllocZeroed(sizeof(OPTIONS)));
  options->Kind = VALUE_DESC_OPTIONS;
  options->Count = 2;
  options->Options = PoolAllocZeroed(64);
  s.control->SetValueKind(VALUE_DESC_OPTIONS);
  s.control->SetValueDescriptor(options);
  // The kind changes while the option list is still held. Replacing the descriptor below must free
  // the old one under kind 202, or the 64-byte option block inside it would be left behind.
  s.control->SetValueKind(201);
  s.control->SetValueDescriptor(PoolAllocZeroed(8));

  ATTRIBUTE_RECORD* list = nullptr;
  // Ten bytes: eight characters, the written zero and the one that ends the literal.
  PageNodeAddAttribute(&list, ATTR_AUX_PAYLOAD_B, 10, "font-key\0");
  PageNodeAddAttribute(&list, ATTR_IMAGE_NORMAL, sizeof(kImageFile), &kImageFile);
  s.control->ApplyAttributes(list);
  s.control->ApplyAttributes(list);  // replaces, does not add
  s.control->SetAuxText(4, "abc");
  s.control->SetImage2(sizeof(kImageFile), &kImageFile, 0);
  // Freed while the control still holds its payloads, which is possible because it made its own
  // copies of them.
  FreePropertyList(&list);

  // The view held the last reference, so removing it from the holder destroys the control at once
  // and releases what it owns.
  s.holder->RemoveChild(s.View());
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(s.platform.Memory().LiveBlocks(mark).empty()) << s.platform.Memory().DescribeLive(mark);
}

TEST(Control, APasswordBoundAsSuchIsWipedWhateverTheTypeBecomes) {
  ControlScreen s;
  const CHAR16 secret[] = u"Zq8#secret";
  const auto bytes = std::span(reinterpret_cast<const UINT8*>(secret), sizeof(secret) - sizeof(CHAR16));
  void* value = nullptr;
  TextToBoundValue(secret, &value, VALUE_PASSWORD, 0);
  ASSERT_NE(value, nullptr);
  // The type has to be set before Bind, which ties it to the value. The later change to VALUE_TEXT
  // must not turn the release of the password into a plain one.
  s.control->SetValueType(VALUE_PASSWORD);
  s.control->Bind(value, sizeof(secret));
  s.control->SetValueType(VALUE_TEXT);
  // Binding a new value releases the old one, and this is the moment at which the password has to
  // be wiped.
  s.control->Bind(PoolAllocZeroed(8), 8);
  EXPECT_FALSE(s.platform.Memory().Holds(bytes));
}

TEST(Control, WithoutPoolMemoryAControlStillWorksAndShowsNoImage) {
  ControlScreen s;
  // Just pool allocations fail here. The control itself is made with new and so comes into being,
  // but without the buffers it would take from the pool.
  s.platform.Memory().FailAll(true);
  TestControl* starved = TestControl::Make(s.holder);
  ATTRIBUTE_RECORD* list = nullptr;
  // Pool memory is available while the list is built, because the records need it, and is cut off
  // again before they are applied.
  s.platform.Memory().FailAll(false);
  PageNodeAddAttribute(&list, ATTR_IMAGE_GUID_0, sizeof(kImageFile), &kImageFile);
  AddShort(&list, ATTR_IMAGE_ID_0, 5);
  PageNodeAddAttribute(&list, ATTR_IMAGE_NORMAL, sizeof(kImageFile), &kImageFile);
  AddWord(&list, ATTR_WIDTH, 50);
  s.platform.Memory().FailAll(true);
  starved->ApplyAttributes(list);
  starved->SetImage1(sizeof(kImageFile), &kImageFile, 3);
  s.platform.Memory().FailAll(false);

  EFI_GUID guid{};
  UINT16 id = 0;
  EXPECT_FALSE(ViewShownImage(starved->GetView(), &guid, &id));
  EXPECT_EQ(starved->AttributePayload(ATTR_IMAGE_NORMAL), nullptr);
  // The width comes last in the list and needs no memory, so it must still take effect after the
  // image records before it have failed.
  EXPECT_EQ(starved->GetView()->GetWidth(), 50);
  FreePropertyList(&list);
}

TEST(Control, ScrollsAChildIntoTheViewportAtEitherEdge) {
  ControlScreen s;
  CViewElement* viewport = MakeView(s.control->GetClientView(), 0, 50, 300, 200);  // absolute y 50
  CViewElement* content = MakeView(viewport, 0, 0, 300, 1000);
  CViewElement* child = MakeView(content, 0, 400, 300, 30);

  // The content moves and the child stays where it is inside it: 10 - 400 puts the content at y
  // -390, and the child 10 pixels below the viewport's top.
  s.control->ScrollChildIntoViewNow(content, child, viewport, 10, SCROLL_EDGE_LEADING);
  EXPECT_EQ(child->GetAbsoluteY(), viewport->GetAbsoluteY() + 10);
  // At the trailing edge the child has to end at 200 - 10 = 190. It ends at 430 inside the
  // content, so the content moves to 190 - 430 = -240.
  s.control->ScrollChildIntoViewNow(content, child, viewport, 10, SCROLL_EDGE_TRAILING);
  EXPECT_EQ(child->GetAbsoluteY() + child->GetHeight(), viewport->GetAbsoluteY() + viewport->GetHeight() - 10);
  const INT32 before = content->GetY();
  // With neither edge named there is no position to aim for, so the content must not move.
  s.control->ScrollChildIntoViewNow(content, child, viewport, 10, 0);
  EXPECT_EQ(content->GetY(), before);

  // Animated and horizontal: the steps move from the start to the end.
  content->SetX(0);
  child->SetX(500);
  // The content starts at 0 and has to reach 20 - 500 = -480, so a progress of 0.5 gives -240.
  s.control->ScrollChildIntoViewAnimated(content, child, viewport, 20, SCROLL_HORIZONTAL, SCROLL_EDGE_LEADING);
  // The ticker hands the control's animation target the eased progress.
  CAnimationTarget* animation = s.control;
  animation->OnAnimationStep(0, 0.5);
  EXPECT_EQ(content->GetX(), -240);
  animation->OnAnimationStep(0, 1.0);
  EXPECT_EQ(child->GetAbsoluteX(), viewport->GetAbsoluteX() + 20);
  EXPECT_EQ(content->GetY(), before);  // the other axis stays
}

TEST(Control, OutlivesACallbackThatRemovesIt) {
  ControlScreen s;
  // Static because the callback is a plain function pointer: a lambda that captures the holder
  // could not be converted to one.
  static CViewElement* gHolder;
  gHolder = s.holder;
  bool destroyed = false;
  s.control->Destroyed = &destroyed;
  // Removing the view drops the last reference to the control while its own method is still
  // running. InvokeCallback must hold a reference of its own until the callback has returned, or
  // it would go on in freed memory.
  s.control->SetCallback([](void*, WIDGET_EVENT*, void*) { gHolder->RemoveChild(gHolder->GetFirstChild()); });
  WIDGET_EVENT event{9};

  s.control->InvokeCallback(&event, nullptr);
  EXPECT_TRUE(destroyed);  // gone once the dispatch returned, and not a moment before
  EXPECT_EQ(s.holder->GetFirstChild(), nullptr);
}

TEST(Control, ElementPaintsItsBoxAndAPressClimbsWhenNothingIsEnabled) {
  ControlScreen s;
  // A bare element draws its frame and fill; a control draws neither until asked.
  struct BareElement : CUiElement {
    explicit BareElement(CViewElement* parent) : CUiElement(parent) {}
  };
  auto* element = new BareElement(s.owner->GetView());
  // The view keeps the element alive from here on, so the reference from new is given back, as the
  // Make functions do.
  element->Release();
  element->GetView()->SetWidth(60);
  element->GetView()->SetHeight(40);
  element->FillColor = 0xFF00FF00;
  element->FrameColor = 0xFFFF0000;
  element->CornerRadius = 0;
  SkBitmap bitmap;
  bitmap.allocN32Pixels(60, 40);
  bitmap.eraseColor(0);
  SkCanvas canvas(bitmap);
  element->Paint(&canvas);
  EXPECT_EQ(bitmap.getColor(30, 20), 0xFF00FF00u);
  EXPECT_EQ(bitmap.getColor(2, 2), 0u);  // outside the frame inset
  // The insets of a bare element take 60 pixels of width in all: nothing is left of 60, and 40 is
  // left of 100.
  EXPECT_EQ(element->GetClientView()->GetWidth(), 0);
  element->GetView()->SetWidth(100);
  EXPECT_EQ(element->GetClientView()->GetWidth(), 40);

  // Wiped first, because the green left by the element would otherwise pass for something the
  // control had drawn.
  bitmap.eraseColor(0);
  s.View()->SetWidth(60);
  s.View()->SetHeight(40);
  s.control->Paint(&canvas);
  EXPECT_EQ(bitmap.getColor(30, 20), 0u);

  // No drag, resize or fling: the press reaches the nearest owner above.
  s.control->OnPointerDown(5, 5, 1, s.View());
  EXPECT_EQ(s.owner->Presses, 1);
  DRAG_STATE drag{};
  s.control->DragEnabled = true;
  // With dragging enabled the control takes the press itself and begins to track, so the owner's
  // count stays at 1.
  s.control->OnPointerDown(5, 5, 1, s.View());
  s.control->GetDragState(&drag);
  EXPECT_TRUE(drag.Active);
  EXPECT_EQ(s.owner->Presses, 1);
  // Releasing the button ends the tracking, although DragEnabled remains set for the next press.
  s.control->OnPointerUp(5, 5, 1, s.View());
  s.control->GetDragState(&drag);
  EXPECT_FALSE(drag.Active);
}

}  // namespace
