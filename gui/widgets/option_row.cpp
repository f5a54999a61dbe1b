#include "gui/widgets/option_row.h"

#include "core/support/pool.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/view_element.h"

COptionRow::COptionRow(CViewElement* parent, INT32 width) : CValueText(parent) {
  CViewElement* view = GetView();
  view->SetX(0);
  view->SetY(0);
  view->SetWidth(width);
  view->SetHeight(0);
  GetClientView()->SetAlignOffsetX(0);
  GetClientView()->SetAlignOffsetY(0);
  CTextElement* label = GetLabel();
  label->WordWrap = 0;
  label->ExtraRightInset = kLabelRightInset;
  label->GetView()->SetForegroundColor(kRowTextColour);
  view->SetDrawsContent(false);
  view->SetHitTestable(true);
  view->SetFocusable(true);
}

COptionRow::~COptionRow() {
  if (command_ != nullptr) command_->Release();
}

void COptionRow::SetActivateCommand(CActivateCommand* command, INT32 parameter) {
  if (command != nullptr) command->AddRef();
  if (command_ != nullptr) command_->Release();
  command_ = command;
  parameter_ = parameter;
}

void COptionRow::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CValueText::ApplyAttributes(list);
  CViewElement* labelView = GetLabel()->GetView();
  labelView->SetAutoHeight(true);
  if (const CViewElement* parent = GetView()->GetParent()) labelView->SetWidth(parent->GetWidth());
}

void COptionRow::ShowText(const CHAR16* text, UINT32 length) {
  if (length == 0 || text == nullptr) {
    ShowOwnedText(nullptr);
    return;
  }
  auto* copy = static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16)));
  if (copy == nullptr) return;
  for (UINT32 i = 0; i < length; ++i) copy[i] = text[i];
  ShowOwnedText(copy);
}

void COptionRow::Activate() {
  if (command_ == nullptr) return;
  // The command may close the list that holds this row.
  Ref<CUiObject> self(this);
  CActivateCommand* command = command_;
  command->AddRef();
  command->Invoke(parameter_);
  command->Release();
}

void COptionRow::OnClick(INT32, INT32, UINT32, CViewElement*) { Activate(); }

void COptionRow::OnFocusGained() {
  if (takesFocus_) {
    CValueText::OnFocusGained();
    return;
  }
  SetFocusedFlag(true);
  UpdateVisualState();
}

void COptionRow::OnFocusLost() {
  if (takesFocus_) {
    CValueText::OnFocusLost();
    return;
  }
  SetFocusedFlag(false);
  UpdateVisualState();
}
