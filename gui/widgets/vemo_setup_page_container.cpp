#include "gui/widgets/vemo_setup_page_container.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/horizontal_list_container.h"

const UI_CLASS_DESCRIPTOR kVemoSetupPageContainerClass = {u"CVemoSetupPageContainer"};

CVemoSetupPageContainer::CVemoSetupPageContainer(CViewElement* parent) : CPageContainer(parent) {
  SetClassDescriptor(&kVemoSetupPageContainerClass);
}

CUiObject* CVemoSetupPageContainer::FindTabStrip() const {
  for (CViewElement* child = GetView()->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CUiObject* owner = child->GetOwner();
    if (owner != nullptr && owner->IsClass(&kHorizontalListContainerClass)) return owner;
  }
  return nullptr;
}

// The setting is the deepest view of the default-child chain, below the page that holds it.
void CVemoSetupPageContainer::ReportFocusedSetting() {
  CViewElement* page = GetView()->GetDefaultChild();
  if (page == nullptr || page->GetOwner() == nullptr || !page->GetOwner()->IsClass(&kPageContainerClass)) return;
  CViewElement* deepest = page;
  while (deepest->GetDefaultChild() != nullptr) deepest = deepest->GetDefaultChild();
  auto* setting = static_cast<CControl*>(deepest->GetOwner());
  if (GetCallback() == nullptr || setting == nullptr) return;
  WIDGET_EVENT event{kPageEventFocusChanged};
  InvokeCallback(&event, setting->GetBindingData());
}

void CVemoSetupPageContainer::OnNotify(UINT32 code) {
  if (IsRootView()) return;
  Ref<CUiObject> hold(this);
  switch (code) {
    case NOTIFY_MOVE_LEFT:
    case NOTIFY_MOVE_RIGHT:
      if (CUiObject* strip = FindTabStrip()) strip->OnAction(code == NOTIFY_MOVE_LEFT ? ACTION_LEFT : ACTION_RIGHT);
      return;
    case NOTIFY_MOVE_NEXT: PassOn(code); return;
    case NOTIFY_FOCUS_GAINED:
      RecordFocusPath(true);
      ReportFocusedSetting();
      return;
    default: return;
  }
}
