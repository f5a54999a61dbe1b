#include "gui/widgets/option_list.h"

#include <algorithm>

#include "core/hooks/actions.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/option_row.h"
#include "gui/widgets/option_text.h"
#include "gui/widgets/page_services.h"
#include "gui/widgets/scroll_view.h"
#include "gui/widgets/stack_layout.h"

namespace {

// A row tells its list which option it stands for.
class COptionRowActivateCommand final : public CActivateCommand {
 public:
  explicit COptionRowActivateCommand(COptionList* list) : list_(list) {}
  void Invoke(INT32 parameter) override { list_->OnRowActivated(parameter); }

 private:
  COptionList* list_;  // the rows live inside the list
};

constexpr UINT32 kRowNormalText = 0, kRowNormalBackground = 1, kRowFocusedText = 2, kRowFocusedBackground = 3,
                 kRowHoverText = 4, kRowHoverBackground = 5, kRowHoverFocusedText = 6, kRowHoverFocusedBackground = 7;

UINT32 Either(UINT32 preferred, UINT32 fallback) { return preferred != 0 ? preferred : fallback; }

const VALUE_DESC_OPTIONS_RECORD* OptionDescriptor(const CControl& control) {
  const auto* descriptor = static_cast<const VALUE_DESC_OPTIONS_RECORD*>(control.GetValueDescriptor());
  if (descriptor == nullptr || control.GetValueKind() != VALUE_DESC_OPTIONS || descriptor->Options == nullptr)
    return nullptr;
  return descriptor;
}

// The third option is a tag and has no row.
bool TaggedList(const COptionList& list) {
  const VALUE_DESC_OPTIONS_RECORD* options = OptionDescriptor(list);
  return options != nullptr && static_cast<INT32>(options->OptionCount) != list.RowCount();
}

}  // namespace

COptionList::COptionList(CViewElement* parent) : CControl(parent) {
  CViewElement* view = GetView();
  view->SetAuxFlag2(true);
  view->SetAuxFlag3(true);
  view->SetAutoSizePadding(true);
  FrameColor = 0xFFFFFFFF;
  FillColor = kBlack;
  scroll_ = new CScrollView(GetClientView(), SCROLL_VIEW_VERTICAL);
  scroll_->Release();  // the viewport keeps it
  content_ = new CViewElement(scroll_->GetView());
  content_->SetAutoSize(true);
  content_->SetAutoHeight(true);
  layout_ = AttachStackLayout(content_, STACK_VERTICAL, 0, 0);
  scroll_->SetContent(content_);
}

COptionList::~COptionList() = default;

COptionRow* COptionList::Row(INT32 index) const {
  return index >= 0 && index < RowCount() ? rows_[static_cast<UINTN>(index)].Get() : nullptr;
}

// Geometry --------------------------------------------------------------------------------------

void COptionList::OnXChanged() {
  if (scroll_ == nullptr) return;
  const INT32 x = GetClientView()->GetX() + 1;
  scroll_->GetView()->SetX(x);
  content_->SetX(x);
}

void COptionList::OnYChanged() {
  if (scroll_ == nullptr) return;
  const INT32 y = GetClientView()->GetY();
  content_->SetY(y);
  scroll_->GetView()->SetY(y + kMargin);
}

void COptionList::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (scroll_ == nullptr) return;
  if (!content_->GetAutoWidth()) content_->SetWidth(client->GetWidth() - kInset);
  scroll_->GetView()->SetWidth(client->GetWidth() - kInset);
}

void COptionList::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (scroll_ == nullptr) return;
  if (!content_->GetAutoHeight()) content_->SetHeight(client->GetHeight());
  scroll_->GetView()->SetHeight(client->GetHeight() - 2 * kMargin);
}

// Attributes and rows ---------------------------------------------------------------------------

void COptionList::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    const auto colour = attribute->ValueAs<UINT32>();
    switch (attribute->Id) {
      case ATTR_LIST_FITS_ROWS:
        content_->SetAutoHeight(attribute->ValueAs<UINT8>() != 0);
        content_->SetAutoSize(attribute->ValueAs<UINT8>() != 0);
        break;
      case ATTR_LIST_CLOSE_ON_OUTSIDE_RELEASE: closeOnOutsideRelease_ = attribute->ValueAs<UINT8>() != 0; break;
      case ATTR_LIST_COLOUR_FIRST: TextColor = colour; break;
      case ATTR_LIST_COLOUR_FIRST + 1: BackgroundColor = colour; break;
      case ATTR_LIST_COLOUR_FIRST + 2: WidgetColorA = colour; break;
      case ATTR_LIST_COLOUR_FIRST + 3: WidgetColorE = colour; break;
      case ATTR_LIST_COLOUR_FIRST + 4: WidgetColorC = colour; break;
      case ATTR_LIST_COLOUR_FIRST + 5: WidgetColorG = colour; break;
      default:
        if (attribute->Id >= ATTR_LIST_ROW_COLOUR_FIRST && attribute->Id <= ATTR_LIST_COLOUR_LAST)
          rowColours_[attribute->Id - ATTR_LIST_ROW_COLOUR_FIRST] = colour;
        break;
    }
  }
}

void COptionList::SetValueDescriptor(void* descriptor) {
  CControl::SetValueDescriptor(descriptor);
  const VALUE_DESC_OPTIONS_RECORD* options = OptionDescriptor(*this);
  if (options == nullptr) {
    RemoveSurplusRows(0);
    return;
  }
  BuildRows(options->OptionCount, options->Options);
}

void COptionList::BuildRows(UINT32 optionCount, const VALUE_OPTION* options) {
  const CHAR16* third = optionCount > 2 ? options[2].Text : nullptr;
  const UINT32 count = OptionListHasTag(optionCount, third) ? optionCount - 1 : optionCount;
  // Rows of a longer list before must not stay behind, clickable, under the new ones.
  RemoveSurplusRows(count);
  rows_.reserve(count);
  for (UINT32 j = 0; j < count; ++j) {
    COptionRow* row = j < rows_.size() ? rows_[j].Get() : MakeRow(static_cast<INT32>(j));
    StyleRow(row, static_cast<INT32>(j));
    row->SetValueType(options[j].TextType);
    CViewElement* labelView = row->GetLabel()->GetView();
    labelView->SetAutoHeight(true);
    labelView->SetWidth(content_->GetWidth() - kRowIndent);
    labelView->SetX(kRowIndent);
    COLOURED_OPTION coloured{};
    if (ParseColouredOption(options[j].Text, &coloured)) {
      row->ShowText(coloured.Text, coloured.Length);
      if (coloured.Length > 0) {
        row->TextColor = coloured.TextColour;
        row->BackgroundColor = coloured.Background;
        row->OnFocusGained();
        row->OnFocusLost();
      }
    } else {
      row->ShowText(options[j].Text, TextLength(options[j].Text));
    }
  }
  visibleRows_ = std::min<INT32>(kMaxVisibleRows, RowCount());
  if (selected_ >= RowCount()) selected_ = 0;
  if (focusRow_ >= RowCount()) focusRow_ = 0;
  content_->RequestLayout();
  FitHeight();
}

COptionRow* COptionList::MakeRow(INT32 index) {
  auto* row = new COptionRow(content_, content_->GetWidth());
  rows_.emplace_back(row);
  row->Release();  // the view and the array hold it
  auto* command = new COptionRowActivateCommand(this);
  row->SetActivateCommand(command, index);
  command->Release();  // the row holds it
  return row;
}

void COptionList::StyleRow(COptionRow* row, INT32) {
  row->TextColor = Either(rowColours_[kRowNormalText], TextColor);
  row->BackgroundColor = Either(rowColours_[kRowNormalBackground], BackgroundColor);
  row->WidgetColorA = Either(rowColours_[kRowFocusedText], WidgetColorA);
  row->WidgetColorE = Either(rowColours_[kRowFocusedBackground], WidgetColorE);
  row->WidgetColorC = Either(rowColours_[kRowHoverText], WidgetColorC);
  row->WidgetColorG = Either(rowColours_[kRowHoverBackground], WidgetColorG);
  row->WidgetColorD = Either(rowColours_[kRowHoverFocusedText], WidgetColorD);
  row->WidgetColorH = Either(rowColours_[kRowHoverFocusedBackground], WidgetColorH);
  if (WidgetColorB != 0) row->WidgetColorB = WidgetColorB;
  CTextElement* label = row->GetLabel();
  if (static_cast<INT32>(WidgetValueJ) > 0) label->FontSize = static_cast<INT32>(WidgetValueJ);
  label->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  // Every row shows its colours from the start, not only once the focus has passed over it.
  row->UpdateVisualState();
}

void COptionList::RemoveSurplusRows(UINT32 count) {
  while (rows_.size() > count) {
    Ref<COptionRow> row = rows_.back();
    rows_.pop_back();
    row->SetActivateCommand(nullptr, 0);
    if (CViewElement* view = row->GetView(); view != nullptr && view->GetParent() == content_)
      content_->RemoveChild(view);
  }
}

void COptionList::FitHeight() {
  if (!content_->GetAutoHeight()) return;
  INT32 sum = 0;
  for (INT32 j = 0; j < visibleRows_; ++j) sum += Row(j)->GetLabel()->GetView()->GetHeight();
  if (sum > 0) GetView()->SetHeight(sum + kFrame);
}

void COptionList::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  if (value == nullptr || GetValueType() != VALUE_OPTION_TEXT) return;
  const INT32 index = *static_cast<const UINT16*>(value);
  // A value that names no row selects nothing new.
  if (index >= RowCount()) return;
  selected_ = index;
  MoveFocusRow(index);
}

// Focus row and keys ----------------------------------------------------------------------------

void COptionList::MoveFocusRow(INT32 row) {
  if (COptionRow* old = Row(focusRow_)) old->OnFocusLost();
  focusRow_ = row;
  if (COptionRow* now = Row(focusRow_)) now->OnFocusGained();
}

bool COptionList::RowAbove(INT32 row) const {
  const CViewElement* label = Row(row)->GetLabel()->GetView();
  return label->GetAbsoluteY() < GetClientView()->GetAbsoluteY();
}

bool COptionList::RowBelow(INT32 row) const {
  const CViewElement* label = Row(row)->GetLabel()->GetView();
  const CViewElement* client = GetClientView();
  return label->GetAbsoluteY() + label->GetHeight() > client->GetAbsoluteY() + client->GetHeight();
}

void COptionList::ScrollFocusRowIntoView() {
  COptionRow* row = Row(focusRow_);
  if (row == nullptr) return;
  const INT32 margin = static_cast<INT32>(static_cast<float>(kMargin) * gUiScaleY);
  CViewElement* label = row->GetLabel()->GetView();
  if (RowAbove(focusRow_)) {
    ScrollChildIntoViewAnimated(content_, label, GetClientView(), margin, SCROLL_VERTICAL, SCROLL_EDGE_LEADING);
  } else if (RowBelow(focusRow_)) {
    ScrollChildIntoViewAnimated(content_, label, GetClientView(), margin, SCROLL_VERTICAL, SCROLL_EDGE_TRAILING);
  }
}

bool COptionList::OnAction(UINT32 action) {
  const bool empty = RowCount() == 0;
  switch (action) {
    case ACTION_UP:
    case ACTION_DOWN:
    case ACTION_PAGE_UP:
    case ACTION_PAGE_DOWN:
    case ACTION_HOME:
    case ACTION_END:
    case ACTION_PLUS:
    case ACTION_MINUS:
      if (empty) return true;
      break;
    case ACTION_SELECT:
      if (!empty) Row(focusRow_)->Activate();
      return true;
    case ACTION_ESCAPE: Escape(); return true;
    case ACTION_NEXT: return CControl::OnAction(action);
    default: return false;
  }
  switch (action) {
    case ACTION_UP:
      if (focusRow_ > 0) MoveFocusRow(focusRow_ - 1);
      break;
    case ACTION_DOWN:
      if (focusRow_ < LastRow()) MoveFocusRow(focusRow_ + 1);
      break;
    case ACTION_PAGE_UP: PageUp(); break;
    case ACTION_PAGE_DOWN: PageDown(); break;
    case ACTION_HOME: MoveFocusRow(0); break;
    case ACTION_END: MoveFocusRow(LastRow()); break;
    case ACTION_PLUS: Step(1); return true;
    case ACTION_MINUS: Step(-1); return true;
    default: break;
  }
  ScrollFocusRowIntoView();
  return true;
}

void COptionList::PageUp() {
  if (TaggedList(*this) || focusRow_ == 0) return;
  for (INT32 row = focusRow_; row >= 0; --row) {
    if (!RowAbove(row)) continue;
    MoveFocusRow(std::max(0, row - (visibleRows_ - 1)));
    return;
  }
}

void COptionList::PageDown() {
  if (TaggedList(*this)) return;
  for (INT32 row = focusRow_; row <= LastRow(); ++row) {
    if (!RowBelow(row)) continue;
    MoveFocusRow(std::min(LastRow(), row + visibleRows_ - 1));
    return;
  }
}

// Plus and minus pick the next or previous option at once, wrapping at the ends.
void COptionList::Step(INT32 direction) {
  const INT32 count = RowCount();
  const INT32 next = (focusRow_ + direction + count) % count;
  MoveFocusRow(next);
  selected_ = next;
  ScrollFocusRowIntoView();
  CViewElement* view = GetView();
  const bool focusable = view->GetFocusable();
  // A closed popup is not focusable, yet its pick must still reach the page.
  view->SetFocusable(true);
  Ref<CUiObject> self(this);
  Ref<CViewElement> keep(view);
  Row(next)->Activate();
  view->SetFocusable(focusable);
}

void COptionList::Escape() {
  Ref<CUiObject> self(this);
  if (GetCallback() != nullptr && GetView()->GetFocusable()) Report(kEventListCloseRequest, nullptr);
  if (GetView() == nullptr || RowCount() == 0) return;  // the page took the list away
  // The focus look goes back to the selected option, and the keys move on from there.
  MoveFocusRow(selected_);
}

void COptionList::Report(UINT32 code, void* parameter) {
  WIDGET_EVENT event{code};
  InvokeCallback(&event, parameter);
}

void COptionList::OnRowActivated(INT32 index) {
  if (GetCallback() == nullptr || !GetView()->GetFocusable()) return;
  if (gWidgetPageServices.TakePopupChoice != nullptr && gWidgetPageServices.TakePopupChoice(index)) return;
  UINT32 chosen = static_cast<UINT32>(index);
  Report(kEventOptionChosen, &chosen);
}

void COptionList::OnPointerUpElsewhere(INT32, INT32, UINT32, CViewElement*) {
  if (closeOnOutsideRelease_ && GetCallback() != nullptr && GetView()->GetFocusable())
    Report(kEventListCloseRequest, nullptr);
}

void COptionList::OnClick(INT32, INT32, UINT32, CViewElement*) {}

void COptionList::OnFocusGained() {
  CControl::OnFocusGained();
  if (COptionRow* row = Row(focusRow_)) row->OnFocusGained();
}

void COptionList::OnFocusLost() {
  CControl::OnFocusLost();
  if (COptionRow* row = Row(focusRow_)) row->OnFocusLost();
}
