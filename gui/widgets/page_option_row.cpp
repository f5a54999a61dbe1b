#include "gui/widgets/page_option_row.h"

#include "core/hooks/actions.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/image_button.h"

CPageOptionRow::CPageOptionRow(CViewElement* parent) : COptionRow(parent, parent->GetWidth()) {
  CActivateCommand* command = NewImageButtonActivateCommand(this);
  SetActivateCommand(command, 0);
  TakeFocusLikeAControl();
  command->Release();  // the row holds it
}

bool CPageOptionRow::OnAction(UINT32 action) {
  if (action == ACTION_NEXT) return false;
  if (action == ACTION_SELECT) {
    Activate();
    return true;
  }
  return COptionRow::OnAction(action);
}
