#include "gui/toolkit/standin_render.h"

#include <unordered_map>

#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/ui_object.h"
#include "gui/toolkit/view_element.h"

namespace {

struct SHOWN_IMAGE {
  EFI_GUID Guid;
  UINT16 Id;
};

std::unordered_map<const CViewElement*, SHOWN_IMAGE>& ShownImages() {
  static auto* images = new std::unordered_map<const CViewElement*, SHOWN_IMAGE>();
  return *images;
}

void ForgetShownImage(CViewElement* view) { ShownImages().erase(view); }

}  // namespace

void ViewSetImageFromCache(CViewElement* view, const EFI_GUID* guid, UINT16 id) {
  if (view == nullptr || guid == nullptr) return;
  RegisterViewForgetter(ForgetShownImage);
  ShownImages()[view] = SHOWN_IMAGE{*guid, id};
  view->Invalidate();
}

bool ViewShownImage(const CViewElement* view, EFI_GUID* guid, UINT16* id) {
  const auto found = ShownImages().find(view);
  if (found == ShownImages().end()) return false;
  *guid = found->second.Guid;
  *id = found->second.Id;
  return true;
}

CViewElement* RenderCursorView() {
  CUiObject* cursor = GetRootViewHolder()->CursorImage;
  return cursor != nullptr ? cursor->GetView() : nullptr;
}
#include "gui/toolkit/view_element.h"

void SetCursorView(CViewElement* view) { GetRenderManager().SetCursorView(view); }

void MoveCursorView(INT32 x, INT32 y) {
  CViewElement* cursor = GetRenderManager().GetCursorView();
  if (cursor == nullptr) return;
  cursor->SetX(x);
  cursor->SetY(y);
}

void FlushDirtyObjectList() {}
