// The object base: who keeps an object alive, how its view is attached and let go, class
// identity, unhandled pointer events climbing the tree, and the root view holder.
#include "gui/toolkit/ui_object.h"

#include <gtest/gtest.h>

#include "tests/host/gui/toolkit/view_fixture.h"

namespace {

const UI_CLASS_DESCRIPTOR kListClass{u"CVerticalListContainer"};
const UI_CLASS_DESCRIPTOR kPageClass{u"CPageContainer"};

TEST(UiObject, LivesExactlyAsLongAsItsView) {
  CViewElement* screen = MakeScreen();
  bool destroyed = false;
  RecordingObject* object = RecordingObject::Make(screen);
  object->Destroyed = &destroyed;
  EXPECT_EQ(object->ReferenceCount(), 1);  // the view's
  EXPECT_EQ(object->GetView()->GetParent(), screen);

  // Someone else holding the view keeps both alive after the parent drops it.
  {
    Ref<CViewElement> hold(object->GetView());
    screen->RemoveChild(object->GetView());
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  screen->Release();
}

TEST(UiObject, SetViewOrReleaseStoresOrReleases) {
  CViewElement* screen = MakeScreen();
  RecordingObject* object = RecordingObject::Make(screen);
  CViewElement* own = object->GetView();

  // A non-null view replaces the stored one and never releases.
  auto* other = new CViewElement();
  object->SetViewOrRelease(other);
  EXPECT_EQ(object->GetView(), other);
  EXPECT_EQ(object->ReferenceCount(), 1);
  object->SetViewOrRelease(own);

  // Null while a view is attached drops the view's reference and forgets the view.
  object->AddRef();
  object->SetViewOrRelease(nullptr);
  EXPECT_EQ(object->ReferenceCount(), 1);
  EXPECT_EQ(object->GetView(), nullptr);

  // Null with no view attached only stores null.
  object->SetViewOrRelease(nullptr);
  EXPECT_EQ(object->ReferenceCount(), 1);

  own->SetOwner(nullptr);
  object->Release();
  other->Release();
  screen->Release();
}

TEST(UiObject, IsClassComparesTheDescriptorRecord) {
  CViewElement* screen = MakeScreen();
  RecordingObject* object = RecordingObject::Make(screen);
  EXPECT_FALSE(object->IsClass(nullptr));  // never set, even against null
  EXPECT_FALSE(object->IsClass(&kListClass));

  object->SetClassDescriptor(&kListClass);
  EXPECT_TRUE(object->IsClass(&kListClass));
  EXPECT_EQ(object->GetClassDescriptor(), &kListClass);
  // A record with the same name text is another class.
  const UI_CLASS_DESCRIPTOR lookalike{kListClass.Name};
  EXPECT_FALSE(object->IsClass(&lookalike));
  EXPECT_FALSE(object->IsClass(&kPageClass));
  screen->Release();
}

// A label (an owner that does not take presses) inside a plain view inside a row: the press
// reaches the row with the label's coordinates unchanged.
TEST(UiObject, UnhandledPressClimbsToTheNearestHandlingOwner) {
  std::vector<std::string> log;
  CViewElement* screen = MakeScreen();
  RecordingObject* row = RecordingObject::Make(screen, &log, "row");
  CViewElement* plain = MakeView(row->GetView(), 10, 10, 100, 20);
  RecordingObject* label = RecordingObject::Make(plain, &log, "label");
  label->HandlesPress = false;

  label->GetView()->OnPointerDown(3, 4, 1, label->GetView());
  EXPECT_EQ(log, (std::vector<std::string>{"row: press 3,4"}));

  // From an object whose view has no parent the event is dropped.
  auto* orphan = new RecordingObject(nullptr, &log, "orphan");
  orphan->HandlesPress = false;
  CViewElement* lone = orphan->GetView();
  lone->OnPointerDown(0, 0, 1, lone);
  EXPECT_EQ(log.size(), 1u);
  lone->Release();
  orphan->Release();
  screen->Release();
}

TEST(UiObject, DestroyedInsideItsOwnPressLivesUntilThePressReturns) {
  std::vector<std::string> log;
  CViewElement* screen = MakeScreen();
  bool destroyed = false;
  RecordingObject* button = RecordingObject::Make(screen, &log);
  button->Destroyed = &destroyed;
  button->DuringPress = [](RecordingObject* self) {
    CViewElement* view = self->GetView();
    view->GetParent()->RemoveChild(view);
  };

  button->GetView()->OnPointerDown(1, 1, 1, button->GetView());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(log, (std::vector<std::string>{"press 1,1", "after"}));
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
  screen->Release();
}

TEST(RootViewHolder, IsOneObjectThatFreesTheWholeTree) {
  CRootViewHolder* holder = GetRootViewHolder();
  EXPECT_EQ(GetRootViewHolder(), holder);
  EXPECT_EQ(holder->ReferenceCount(), 1);

  holder->TopLevelView = MakeScreen();
  auto* pages = new CViewElement(holder->TopLevelView);
  pages->SetOwner(holder);
  bool destroyed = false;
  RecordingObject::Make(pages)->Destroyed = &destroyed;

  FreeRootViewHolder();
  EXPECT_TRUE(destroyed);
  EXPECT_NE(GetRootViewHolder(), nullptr);
  FreeRootViewHolder();
}

}  // namespace
