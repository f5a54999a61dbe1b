#include "gui/widgets/multi_line_editor.h"

#include <algorithm>
#include <cstring>

#include "SkPaint.h"
#include "core/hooks/actions.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/text_layout.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/edit_box.h"
#include "gui/widgets/page_services.h"

namespace {

constexpr CHAR16 kLineBreak = u'\n';
constexpr CHAR16 kEnter = u'\r';

}  // namespace

CMultiLineEditor::CMultiLineEditor(CViewElement* parent) : CControl(parent) {
  label_ = new CTextElement(GetClientView());
  label_->Release();  // its view keeps it
  label_->FontSize = static_cast<INT32>(gUiScaleY * kFontSize);
  label_->VerticalPlacement = 0;
  // The caret shows while the editor has the focus; a field that waits for it shows none.
  label_->CaretVisible = 0;
  label_->LineSpacingFactor = 1.0f;
  label_->LineSpacingExtra = kLineExtra;
  FrameColor = 0;
}

CMultiLineEditor::~CMultiLineEditor() {
  label_ = nullptr;  // gone with the views, before the control
  FreeBuffers();
  FreePoolAndClear(&displayText_);
}

CViewElement* CMultiLineEditor::GetClientContainer() { return label_->GetView(); }

void CMultiLineEditor::FreeBuffers() {
  if (label_ != nullptr) label_->SetText(displayText_, TextLength(displayText_));
  FreePoolAndClear(&edit_);
  FreePoolAndClear(&undo_);
  length_ = 0;
}

void CMultiLineEditor::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  CControl::ApplyAttributes(list);
  INT32 rightInset = 0;
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    const auto word = attribute->ValueAs<INT32>();
    if (attribute->Id == ATTR_EDITOR_TEXT_VERTICAL_ALIGN) label_->VerticalPlacement = attribute->ValueAs<UINT8>();
    if (attribute->Id == ATTR_EDITOR_ALIGN_OFFSET) rightInset += 2 * word;
    if (attribute->Id == ATTR_EDITOR_LABEL_X) {
      label_->GetView()->SetX(word);
      rightInset += 2 * word;
    }
  }
  label_->ExtraRightInset = rightInset;
  label_->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  if (WidgetValueJ != 0) label_->FontSize = static_cast<INT32>(WidgetValueJ);
  if (TextColor != 0) label_->GetView()->SetForegroundColor(TextColor);
  if (BackgroundColor == 0) BackgroundColor = GetView()->GetBackgroundColor();
}

void CMultiLineEditor::SetValueType(UINT32 type) {
  CControl::SetValueType(type);
  if (GetValueDescriptor() != nullptr) EntryLengthLimits(GetValueDescriptor(), type, &minLength_, &maxLength_, &base_);
}

void CMultiLineEditor::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  FreeBuffers();
  if (value != nullptr) {
    CHAR16* text = nullptr;
    BoundValueToText(value, &text, GetValueType(), base_);
    LabelTakeText(label_, &displayText_, text);
    if (maxLength_ != 0) {
      const UINTN bytes = (UINTN{maxLength_} + 1) * sizeof(CHAR16);
      edit_ = static_cast<CHAR16*>(PoolAllocZeroed(bytes));
      undo_ = static_cast<CHAR16*>(PoolAllocZeroed(bytes));
      if (undo_ == nullptr) FreePoolAndClear(&edit_);
    }
    if (edit_ != nullptr) {
      length_ = static_cast<UINT16>(TextLength(displayText_, maxLength_));
      std::memcpy(edit_, displayText_, length_ * sizeof(CHAR16));
    }
  }
  // The caret keeps its place, but never past the new text.
  caret_ = std::min(caret_, length_);
  Refresh();
  CViewElement* view = GetView();
  const CViewElement* labelView = label_->GetView();
  if (labelView->GetAutoHeight()) view->SetHeight(labelView->GetHeight() + 2 * GetClientInsetY());
  if (labelView->GetAutoWidth()) view->SetWidth(labelView->GetWidth() + 2 * GetClientInsetX());
}

// Lines ---------------------------------------------------------------------------------------------

float CMultiLineEditor::LineHeight() const {
  return static_cast<float>(label_->FontSize) * label_->LineSpacingFactor + label_->LineSpacingExtra;
}

float CMultiLineEditor::Measure(UINT32 start, UINT32 end) const {
  if (edit_ == nullptr || end <= start) return 0;
  SkPaint paint;
  label_->PreparePaint(&paint);
  return static_cast<float>(TextLayoutMeasure(edit_ + start, end - start, paint));
}

TEXT_LINES CMultiLineEditor::Lines() const {
  TEXT_LINES lines;
  SkPaint paint;
  label_->PreparePaint(&paint);
  const CViewElement* labelView = label_->GetView();
  const float width = static_cast<float>(labelView->GetWidth() - 2 * label_->InsetX - label_->ExtraRightInset);
  UINT32 at = 0;
  lines.Starts.push_back(0);
  while (edit_ != nullptr && at < length_ && width > 0) {
    const auto taken = static_cast<UINT32>(TextLayoutBreakLine(edit_ + at, length_ - at, paint, width));
    UINT32 end = at + taken;
    const bool broken = end > at && edit_[end - 1] == kLineBreak;
    lines.Ends.push_back(broken ? end - 1 : end);
    at = end;
    if (at < length_ || broken) lines.Starts.push_back(at);
  }
  if (lines.Ends.size() < lines.Starts.size()) lines.Ends.push_back(length_);
  return lines;
}

UINT32 CMultiLineEditor::CountedLines() const {
  if (edit_ == nullptr || length_ == 0) return 0;
  // A closing line break has opened a line of its own.
  return static_cast<UINT32>(Lines().Starts.size());
}

UINT32 CMultiLineEditor::LineOfCaret(const TEXT_LINES& lines) const {
  UINT32 line = 0;
  for (UINT32 i = 0; i < lines.Starts.size(); ++i) {
    if (lines.Starts[i] <= caret_) line = i;
  }
  return line;
}

// The index in the line whose left part is nearest to x.
UINT16 CMultiLineEditor::HitTestLine(const TEXT_LINES& lines, UINT32 line, float x) const {
  const UINT32 start = lines.Starts[line];
  const UINT32 end = lines.Ends[line];
  UINT32 best = start;
  float bestDistance = x < 0 ? -x : x;
  for (UINT32 i = start + 1; i <= end; ++i) {
    const float distance = Measure(start, i) - x;
    const float magnitude = distance < 0 ? -distance : distance;
    if (magnitude < bestDistance) {
      best = i;
      bestDistance = magnitude;
    }
  }
  return static_cast<UINT16>(best);
}

void CMultiLineEditor::MoveVertically(bool up) {
  const TEXT_LINES lines = Lines();
  const UINT32 line = LineOfCaret(lines);
  if (up ? line == 0 : line + 1 >= lines.Starts.size()) return;
  const float x = Measure(lines.Starts[line], caret_);
  caret_ = HitTestLine(lines, up ? line - 1 : line + 1, x);
}

// Keys ------------------------------------------------------------------------------------------------

void CMultiLineEditor::Refresh() {
  if (edit_ == nullptr) return;
  edit_[length_] = 0;
  caret_ = std::min(caret_, length_);
  label_->CaretIndex = caret_;
  label_->SetText(edit_, length_);
}

bool CMultiLineEditor::Insert(CHAR16 c) {
  if (edit_ == nullptr || length_ >= maxLength_) return false;
  std::memcpy(undo_, edit_, (UINTN{maxLength_} + 1) * sizeof(CHAR16));
  if (c == kEnter) c = kLineBreak;
  std::memmove(edit_ + caret_ + 1, edit_ + caret_, (length_ - caret_) * sizeof(CHAR16));
  edit_[caret_] = c;
  ++length_;
  ++caret_;
  return true;
}

bool CMultiLineEditor::HandleKey(UINT32 action, bool* inserted) {
  switch (action) {
    case ACTION_LEFT:
      if (length_ != 0 && caret_ > 0) --caret_;
      return true;
    case ACTION_RIGHT:
      if (caret_ < length_) ++caret_;
      return true;
    case ACTION_UP:
    case ACTION_DOWN: MoveVertically(action == ACTION_UP); return true;
    case ACTION_BACKSPACE:
      if (edit_ != nullptr && caret_ > 0) {
        std::memmove(edit_ + caret_ - 1, edit_ + caret_, (length_ - caret_) * sizeof(CHAR16));
        --length_;
        --caret_;
      }
      return true;
    case ACTION_NEXT: return false;
    default: break;
  }
  if (GetKeyScanCode() == 0) *inserted = Insert(GetKeyChar());
  return true;
}

bool CMultiLineEditor::OnAction(UINT32 action) {
  bool inserted = false;
  if (!HandleKey(action, &inserted)) return false;
  if (edit_ == nullptr) return true;
  Refresh();
  if (inserted && CountedLines() > kMaxLines) UndoInsertion();
  return true;
}

// A tenth line is refused: the insertion is taken back and the page says why.
void CMultiLineEditor::UndoInsertion() {
  --caret_;
  --length_;
  std::memcpy(edit_, undo_, (UINTN{maxLength_} + 1) * sizeof(CHAR16));
  Refresh();
  if (gWidgetPageServices.ShowMessagePage != nullptr)
    gWidgetPageServices.ShowMessagePage(kStringWarningTitle, kStringLineLimit);
}

// Pointer and focus -----------------------------------------------------------------------------------

void CMultiLineEditor::OnClick(INT32 x, INT32 y, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  if (edit_ != nullptr && length_ != 0) {
    const TEXT_LINES lines = Lines();
    const float height = LineHeight();
    caret_ = length_;
    for (UINT32 line = 0; line < lines.Starts.size(); ++line) {
      if (static_cast<float>(line + 1) * height < static_cast<float>(y - kClickSlackY)) continue;
      caret_ = HitTestLine(lines, line, static_cast<float>(x - kClickSlackX));
      break;
    }
  }
  Refresh();
  if (gWidgetPageServices.ShowEntryKeyboard != nullptr) gWidgetPageServices.ShowEntryKeyboard(ENTRY_KEYBOARD_TEXT);
  UpdateVisualState();
}

void CMultiLineEditor::OnPointerUpElsewhere(INT32, INT32, UINT32, CViewElement*) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return;
  const bool keyboardWindow =
      gWidgetPageServices.EntryKeyboardWindowShowing != nullptr && gWidgetPageServices.EntryKeyboardWindowShowing();
  if (!keyboardWindow && gWidgetPageServices.HideEntryKeyboard != nullptr) gWidgetPageServices.HideEntryKeyboard();
}

void CMultiLineEditor::OnFocusGained() {
  CControl::OnFocusGained();
  label_->CaretVisible = 1;
  label_->GetView()->Invalidate();
  UpdateVisualState();
}

// The text goes back into the bound value, never past the storage the page gave.
void CMultiLineEditor::OnFocusLost() {
  CControl::OnFocusLost();
  auto* storage = static_cast<CHAR16*>(GetBoundValue());
  const UINTN room = GetBoundLength() / sizeof(CHAR16);
  if (edit_ != nullptr && length_ != 0 && storage != nullptr && room != 0) {
    const UINTN copied = std::min<UINTN>(length_, room - 1);
    std::memcpy(storage, edit_, copied * sizeof(CHAR16));
    storage[copied] = 0;
  }
  label_->CaretVisible = 0;
  label_->GetView()->Invalidate();
  UpdateVisualState();
  if (gWidgetPageServices.HideEntryKeyboard != nullptr) gWidgetPageServices.HideEntryKeyboard();
}

void CMultiLineEditor::OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverStart(this, x, y, buttons, hit);
}
void CMultiLineEditor::OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  ControlHoverEnd(this, x, y, buttons, hit);
}
void CMultiLineEditor::SetState(INT32 state) { ControlSetStateCommon(this, state); }

void CMultiLineEditor::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  if (label_ != nullptr && !label_->GetView()->GetAutoWidth()) label_->GetView()->SetWidth(client->GetWidth());
}

void CMultiLineEditor::OnHeightChanged() {
  CViewElement* client = GetClientView();
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  if (label_ != nullptr && !label_->GetView()->GetAutoHeight()) label_->GetView()->SetHeight(client->GetHeight());
}

void CMultiLineEditor::UpdateVisualState() {
  UINT32 background = BackgroundColor;
  UINT32 text = TextColor;
  bool normal = false;
  if (GetState() == CONTROL_DISABLED) {
    background = WidgetColorF;
    text = WidgetColorB;
  } else if (GetFocused()) {
    background = WidgetColorE;
    text = WidgetColorA;
  } else {
    normal = true;
  }
  ApplyBackground(GetView(), background, normal);
  ApplyTextColour(label_->GetView(), text);
}
