// Small owners and listeners for the view tests: an object that records what its view hands
// it, and a layout that counts its calls.
#pragma once

#include <string>
#include <vector>

#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/ui_object.h"
#include "gui/toolkit/view_element.h"

// An object that owns one view, made as the widgets make theirs: the view is appended to the
// parent and the creator's reference is dropped, so the tree alone keeps the object.
class RecordingObject : public CUiObject {
 public:
  static RecordingObject* Make(CViewElement* parent, std::vector<std::string>* log = nullptr, std::string name = "") {
    auto* object = new RecordingObject(parent, log, std::move(name));
    object->Release();
    return object;
  }

  RecordingObject(CViewElement* parent, std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {
    auto* view = new CViewElement(parent);
    view->SetOwner(this);
    view->SetEnabled(true);
  }

  bool HandlesPress = true;
  bool ConsumesActions = false;
  bool* Destroyed = nullptr;
  // Runs inside the next press, then is cleared; tests use it to destroy the object mid-call.
  void (*DuringPress)(RecordingObject* self) = nullptr;

  void OnPointerDown(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override {
    if (!HandlesPress) return CUiObject::OnPointerDown(x, y, buttons, hit);
    Record("press " + std::to_string(x) + "," + std::to_string(y));
    if (auto during = DuringPress) {
      DuringPress = nullptr;
      during(this);
      Record("after");  // touches the object after it may have been removed
    }
  }
  bool OnAction(UINT32 action) override {
    Record("action " + std::to_string(action));
    return ConsumesActions;
  }
  void OnFocusGained() override { Record("gained"); }
  void OnFocusLost() override { Record("lost"); }
  void OnXChanged() override { Record("x"); }
  void OnTimer(INT32 parameter) override { Record("timer " + std::to_string(parameter)); }
  void OnSelectedChanged() override { Record("selected"); }

 protected:
  ~RecordingObject() override {
    if (Destroyed != nullptr) *Destroyed = true;
  }

 private:
  void Record(const std::string& event) {
    if (log_ != nullptr) log_->push_back(name_.empty() ? event : name_ + ": " + event);
  }
  std::vector<std::string>* log_;
  std::string name_;
};

class CountingLayout final : public CLayout {
 public:
  void Relayout(CViewElement*) override { ++Relayouts; }
  void OnChildAdded(CViewElement*, CViewElement*) override { ++Added; }
  void OnChildRemoved(CViewElement*, const CViewElement*) override { ++Removed; }
  void AddRef() override { ++References; }
  void Release() override { --References; }
  int Relayouts = 0;
  int Added = 0;
  int Removed = 0;
  int References = 0;
};

// A screen-sized root that the render manager measures against.
inline CViewElement* MakeScreen(INT32 width = 1024, INT32 height = 768) {
  auto* screen = new CViewElement();
  screen->SetWidth(width);
  screen->SetHeight(height);
  GetRenderManager().SetRootView(screen);
  GetRenderManager().ClearDirty();
  return screen;
}

inline CViewElement* MakeView(CViewElement* parent, INT32 x, INT32 y, INT32 width, INT32 height) {
  auto* view = new CViewElement(parent);
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  return view;
}
