// Controls on a small screen for the control and page-tree tests: an owner that records the
// notifications its view receives, and a plain control class as the widget factory builds them.
#pragma once

#include <string>
#include <vector>

#include "gui/toolkit/control.h"
#include "gui/toolkit/view_element.h"
#include "tests/host/gui/toolkit/view_fixture.h"

// An owning ancestor: records every notification that reaches it.
class NotifiedOwner : public CUiObject {
 public:
  static NotifiedOwner* Make(CViewElement* parent) {
    auto* owner = new NotifiedOwner(parent);
    owner->Release();
    return owner;
  }
  void OnNotify(UINT32 code) override { Codes.push_back(code); }
  void OnPointerDown(INT32, INT32, UINT32, CViewElement*) override { ++Presses; }
  std::vector<UINT32> Codes;
  int Presses = 0;

 private:
  explicit NotifiedOwner(CViewElement* parent) {
    auto* view = new CViewElement(parent);
    view->SetOwner(this);
    view->SetWidth(400);
    view->SetHeight(400);
  }
};

// The plainest widget: the control base and nothing of its own.
class TestControl : public CControl {
 public:
  explicit TestControl(CViewElement* parent) : CControl(parent) {}
  static TestControl* Make(CViewElement* parent) {
    auto* control = new TestControl(parent);
    control->Release();
    return control;
  }
  bool* Destroyed = nullptr;

 protected:
  ~TestControl() override {
    if (Destroyed != nullptr) *Destroyed = true;
  }
};
