/*
 * Shows a bound value as text and, when opened, lets the user edit its fields in a panel with step
 * buttons, value labels, Set and Cancel. Opening copies the bound record into an EFI_TIME and
 * loads the fields from it; Set merges the fields into a newly read copy, writes that back and
 * reports it. Set, Cancel, escape and a pointer release elsewhere all end in Close, which tells
 * the page that the picker has closed. The page may release the control or take its views away
 * during a report, so the methods that open and close hold a reference and look at the view again.
 */
#include "gui/widgets/field_picker.h"

#include <cstring>

#include "core/hooks/actions.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/focus_list.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/view_element.h"
#include "gui/widgets/control_looks.h"
#include "gui/widgets/free_placement_layout.h"
#include "gui/widgets/text_button.h"
#include "gui/widgets/widget_values.h"

namespace {

// The attributes that give the buttons their images: by name, or by file and id.
struct PICKER_IMAGE_ATTRIBUTES {
  UINT32 Name;
  UINT32 File;
  UINT32 Id;
};
// Rows are button groups and columns are image states. The place in this table, group *
// kImageStates + state, is also the index into imageFiles_ and imageIds_.
constexpr PICKER_IMAGE_ATTRIBUTES kImageAttributes[CFieldPicker::kButtonGroups][CFieldPicker::kImageStates] = {
    {{519, 565, 582}, {521, 567, 584}, {522, 568, 585}},
    {{523, 569, 586}, {525, 571, 588}, {526, 573, 589}},
    {{529, 574, 590}, {531, 576, 592}, {532, 577, 593}},
    {{533, 578, 594}, {535, 580, 596}, {536, 581, 597}},
};

// A button's close request: closes the picker as Set and Cancel do, without writing.
constexpr UINT32 kEventPickerCloses = 13;

// The bytes of the bound record that the editor reads and writes: never past its storage.
UINTN RecordBytes(UINTN boundLength) {
  // A length of 0 counts as a whole EFI_TIME of 16 bytes. A length of 4 stays 4, and 20 is cut to
  // 16.
  return boundLength != 0 && boundLength < sizeof(EFI_TIME) ? boundLength : sizeof(EFI_TIME);
}

// Events of the layout's panel make the editor fit its height again.
constexpr UINT64 kPanelLayoutEvents = 18;

class CPanelHeightListener final : public CEventListenerNode {
 public:
  explicit CPanelHeightListener(CFieldPicker* picker) : picker_(picker) {}

 protected:
  void Update() override { picker_->OnHeightChanged(); }

 private:
  CFieldPicker* picker_;  // the panel, which holds this listener, dies with the editor
};

// The callback receives the picker but not which button was pressed, so column and direction are
// built into a separate function for each button.
template <UINT32 Column, bool Up>
void OnStepButton(void* self, WIDGET_EVENT* event, void*) {
  if (event->Code == kEventActivated) static_cast<CFieldPicker*>(self)->Step(Column, Up);
}

void OnSet(void* self, WIDGET_EVENT* event, void*) { static_cast<CFieldPicker*>(self)->OnSetButton(event); }
void OnCancel(void* self, WIDGET_EVENT* event, void*) { static_cast<CFieldPicker*>(self)->OnCancelButton(event); }

constexpr WIDGET_CALLBACK kIncrementCallbacks[] = {OnStepButton<0, true>, OnStepButton<1, true>, OnStepButton<2, true>};
constexpr WIDGET_CALLBACK kDecrementCallbacks[] = {OnStepButton<0, false>, OnStepButton<1, false>,
                                                   OnStepButton<2, false>};

CTextButton* MakeButton(CViewElement* panel, CFieldPicker* picker, WIDGET_CALLBACK callback, INT32 width,
                        INT32 height) {
  auto* button = new CTextButton(panel);
  button->Release();  // its view keeps it
  // The callbacks cast this pointer straight back to CFieldPicker, so it has to be the picker
  // itself.
  button->SetBindingData(picker);
  button->SetCallback(callback);
  CViewElement* view = button->GetView();
  view->SetHitTestable(true);
  // Big enough to hit until the page's style gives the artwork's size.
  view->SetWidth(width);
  view->SetHeight(height);
  return button;
}

CTextElement* MakeLabel(CViewElement* parent, UINT32 colour) {
  auto* label = new CTextElement(parent);
  label->Release();  // its view keeps it
  label->FontSize = static_cast<INT32>(gUiScaleY * CFieldPicker::kFontSize);
  label->VerticalPlacement = 1;
  label->MultiLine = 0;
  label->WordWrap = 0;
  label->GetView()->SetForegroundColor(colour);
  return label;
}

}  // namespace

CFieldPicker::CFieldPicker(CViewElement* parent, UINT32 faceColour) : CControl(parent) {
  CViewElement* client = GetClientView();
  face_ = MakeLabel(client, faceColour);
  CViewElement* faceView = face_->GetView();
  faceView->SetAutoHeight(true);
  faceView->SetWidth(kFaceWidth);
  faceView->SetVisible(true);

  panel_ = new CViewElement(client);
  layout_ = CFreePlacementLayout::Create();
  panel_->SetLayout(layout_);
  layout_->Release();  // the panel keeps it
  // The picker starts closed, with only the face showing.
  panel_->SetVisible(false);
  MakeButtons();
  // With a file preset in each slot, an image id alone is enough to choose a picture from the
  // common resources.
  for (EFI_GUID& file : imageFiles_) file = kUiImageResourceGuid;
}

// The panel's children in order: the increments, the value labels, the decrements, Set, Cancel.
void CFieldPicker::MakeButtons() {
  for (UINT32 column = 0; column < kColumns; ++column)
    increment_[column] = MakeButton(panel_, this, kIncrementCallbacks[column], kStepButtonWidth, kStepButtonHeight);
  for (UINT32 column = 0; column < kColumns; ++column) {
    labels_[column] = MakeLabel(panel_, kLabelColour);
    labels_[column]->HorizontalPlacement = 1;  // under the middle of its arrows
    CViewElement* view = labels_[column]->GetView();
    // The labels have no size until the label width and height attributes supply one.
    view->SetWidth(0);
    view->SetHeight(0);
    view->SetFocusable(true);
    focusRun_[column] = view;
  }
  for (UINT32 column = 0; column < kColumns; ++column)
    decrement_[column] = MakeButton(panel_, this, kDecrementCallbacks[column], kStepButtonWidth, kStepButtonHeight);
  set_ = MakeButton(panel_, this, OnSet, kWordButtonWidth, kWordButtonHeight);
  cancel_ = MakeButton(panel_, this, OnCancel, kWordButtonWidth, kWordButtonHeight);
  // The focus run lists the labels from left to right, then Set, then Cancel. OpenPicker and
  // ClosePicker insert and remove it as a whole.
  focusRun_[kColumns] = set_->GetView();
  focusRun_[kColumns + 1] = cancel_->GetView();
}

// The views, and with them the labels and buttons, are gone before the control.
CFieldPicker::~CFieldPicker() {
  // The labels point into these buffers without owning them, so the buffers must outlast the
  // labels.
  FreePoolAndClear(&valueText_);
  for (CHAR16*& text : labelTexts_) FreePoolAndClear(&text);
  FreePoolAndClear(&setText_);
  FreePoolAndClear(&cancelText_);
  descriptor_ = nullptr;
}

CViewElement* CFieldPicker::GetClientContainer() { return face_->GetView(); }

// The group is passed along so that an action can pick out its own buttons. The action is a plain
// function pointer, so whatever it needs must travel through context.
void CFieldPicker::ForEachButton(void (*action)(CTextButton* button, UINT32 group, void* context), void* context) {
  for (UINT32 column = 0; column < kColumns; ++column) {
    action(increment_[column], kIncrementButtons, context);
    action(decrement_[column], kDecrementButtons, context);
  }
  action(set_, kSetButton, context);
  action(cancel_, kCancelButton, context);
}

// Attributes ----------------------------------------------------------------------------------------

void CFieldPicker::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  // The base class goes first, because the code after the loop reads colours and widget values as
  // the control's own members.
  CControl::ApplyAttributes(list);
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next)
    ApplyPickerAttribute(*attribute);
  const auto* font = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
  if (font != nullptr) face_->FontKey = font;
  // Zero means that no size was given and leaves the scaled default from MakeLabel.
  if (WidgetValueJ != 0) face_->FontSize = static_cast<INT32>(WidgetValueJ);
  if (BackgroundColor != 0) {
    face_->GetView()->SetBackgroundColor(BackgroundColor);
    for (CTextElement* label : labels_) label->GetView()->SetBackgroundColor(BackgroundColor);
  }
  CViewElement* view = GetView();
  face_->GetView()->SetWidth(view->GetWidth());
  // Parameters 1 and 3 use the horizontal scale, 2 and 4 the vertical one. All four must be set
  // before the layout is requested.
  layout_->SetParam1(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_1], gUiScaleX));
  layout_->SetParam2(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_2], gUiScaleY));
  layout_->SetParam3(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_3], gUiScaleX));
  layout_->SetParam4(ScaleWidgetValue(WidgetValues[WIDGET_VALUE_LAYOUT_4], gUiScaleY));
  panel_->RequestLayout();
  // With automatic height the panel's content decides the size, and the listener passes later
  // changes on to OnHeightChanged. Otherwise client and panel take the fixed height of the view.
  if (view->GetAutoHeight()) {
    panel_->SetAutoHeight(true);
    auto* listener = new CPanelHeightListener(this);
    panel_->AddListener(listener, kPanelLayoutEvents);
    listener->Release();  // the panel keeps it
    OnHeightChanged();
  } else {
    GetClientView()->SetHeight(view->GetHeight());
    panel_->SetHeight(view->GetHeight());
  }
}

// The switch handles the style of the Set and Cancel words, the face and the label sizes, and
// returns. Ids it does not know are looked up in the image table.
void CFieldPicker::ApplyPickerAttribute(const ATTRIBUTE_RECORD& attribute) {
  const UINT32 id = attribute.Id;
  const auto word = attribute.ValueAs<UINT32>();
  CTextButton* words[] = {set_, cancel_};
  switch (id) {
    case ATTR_TEXT_COLOR:
      for (CTextButton* button : words) {
        // The button keeps the colour for its own use, and its label is recoloured directly as
        // well.
        button->TextColor = word;
        button->GetLabel()->GetView()->SetForegroundColor(word);
      }
      return;
    case ATTR_BACKGROUND_COLOR:
      for (CTextButton* button : words) button->BackgroundColor = word;
      return;
    case ATTR_AUX_PAYLOAD_B:
      for (CTextButton* button : words)
        button->GetLabel()->FontKey = static_cast<const EFI_GUID*>(AttributePayload(ATTR_AUX_PAYLOAD_B));
      return;
    case ATTR_WIDGET_VALUE_J:
      for (CTextButton* button : words) {
        button->WidgetValueJ = word;
        if (word != 0) button->GetLabel()->FontSize = static_cast<INT32>(word);
      }
      return;
    case ATTR_PICKER_FACE_VERTICAL_ALIGN: face_->VerticalPlacement = attribute.ValueAs<UINT8>(); return;
    case ATTR_WIDGET_COLOR_A:
      for (CTextButton* button : words) button->WidgetColorA = word;
      return;
    case ATTR_WIDGET_COLOR_A + 1:
      for (CTextButton* button : words) button->WidgetColorB = word;
      return;
    case ATTR_WIDGET_COLOR_A + 2:
      for (CTextButton* button : words) button->WidgetColorC = word;
      return;
    case ATTR_PICKER_FACE_X: face_->GetView()->SetX(static_cast<INT32>(word)); return;
    case ATTR_PICKER_FACE_RIGHT_INSET: face_->ExtraRightInset = static_cast<INT32>(word); return;
    case ATTR_PICKER_LABEL_WIDTH:
      for (CTextElement* label : labels_) label->GetView()->SetWidth(static_cast<INT32>(word));
      return;
    case ATTR_PICKER_LABEL_HEIGHT:
      for (CTextElement* label : labels_) label->GetView()->SetHeight(static_cast<INT32>(word));
      return;
    default: break;
  }
  for (UINT32 group = 0; group < kButtonGroups; ++group) {
    for (UINT32 state = 0; state < kImageStates; ++state) {
      const PICKER_IMAGE_ATTRIBUTES& names = kImageAttributes[group][state];
      const UINT32 image = group * kImageStates + state;
      if (id == names.Name) {
        ApplyImageName(group, state, attribute);
      } else if (id == names.File) {
        // At most one GUID is copied; a shorter payload replaces only the leading bytes and leaves
        // the rest of the earlier file name.
        std::memcpy(&imageFiles_[image], attribute.Value(),
                    attribute.Length < sizeof(EFI_GUID) ? attribute.Length : sizeof(EFI_GUID));
        ApplyImageResource(image);
      } else if (id == names.Id) {
        imageIds_[image] = attribute.ValueAs<UINT16>();
        ApplyImageResource(image);
      }
    }
  }
}

// One image on its way through ForEachButton. By name, Payload is the attribute's value and Id is
// 0; by resource, Payload is the file's GUID and Id the picture in it.
struct IMAGE_TO_BUTTONS {
  UINT32 Group;
  UINT32 State;
  UINT16 Length;
  const void* Payload;
  UINT16 Id;
};

void GiveImage(CTextButton* button, UINT32 group, void* context) {
  const auto* image = static_cast<const IMAGE_TO_BUTTONS*>(context);
  // Each button is visited, so this test is what limits an image to its group. An increment image
  // thus reaches the increment button of each column.
  if (group != image->Group) return;
  if (image->State == CFieldPicker::kImageNormal) button->SetImage1(image->Length, image->Payload, image->Id);
  if (image->State == CFieldPicker::kImageHover) button->SetHoverImage(image->Length, image->Payload, image->Id);
  if (image->State == CFieldPicker::kImageFocused) button->SetFocusedImage(image->Length, image->Payload, image->Id);
}

void CFieldPicker::ApplyImageName(UINT32 group, UINT32 state, const ATTRIBUTE_RECORD& attribute) {
  IMAGE_TO_BUTTONS image{group, state, attribute.Length, attribute.Value(), 0};
  ForEachButton(GiveImage, &image);
}

void CFieldPicker::ApplyImageResource(UINT32 index) {
  // File and id arrive as separate attributes in either order. While the id is 0 nothing is
  // loaded; once it is there, a later file attribute loads the image again.
  if (imageIds_[index] == 0) return;
  // Undoes the flat index: with three states, index 5 is group 1, state 2.
  IMAGE_TO_BUTTONS image{index / kImageStates, index % kImageStates, sizeof(EFI_GUID), &imageFiles_[index],
                         imageIds_[index]};
  ForEachButton(GiveImage, &image);
}

// Value and geometry ------------------------------------------------------------------------------

void CFieldPicker::Bind(void* value, UINTN length) {
  CControl::Bind(value, length);
  CHAR16* text = nullptr;
  // The text is allocated for the caller. LabelTakeText takes it over into valueText_, and an
  // empty one is freed here, which leaves the face's earlier text in place.
  if (value != nullptr) BoundValueToText(value, &text, GetValueType(), kBaseSignedDecimal);
  const bool empty = TextLength(text) == 0;
  if (value != nullptr) {
    if (empty) {
      FreePool(text);
    } else {
      LabelTakeText(face_, &valueText_, text);
    }
  }
  CViewElement* view = GetView();
  const CViewElement* faceView = face_->GetView();
  const bool nothing = value == nullptr || empty;
  // An automatic dimension shrinks to 0 when there is nothing to show. Otherwise the inset counts
  // on both sides: a face 20 high with an inset of 3 gives 26.
  if (faceView->GetAutoHeight()) view->SetHeight(nothing ? 0 : faceView->GetHeight() + 2 * GetClientInsetY());
  if (faceView->GetAutoWidth()) view->SetWidth(nothing ? 0 : faceView->GetWidth() + 2 * GetClientInsetX());
}

void CFieldPicker::OnWidthChanged() {
  CViewElement* client = GetClientView();
  client->SetWidth(GetView()->GetWidth() - 2 * GetClientInsetX());
  // A face with automatic width keeps its own measure, and in that case the panel's width is left
  // alone too.
  if (face_ == nullptr || face_->GetView()->GetAutoWidth()) return;
  face_->GetView()->SetWidth(client->GetWidth());
  panel_->SetWidth(client->GetWidth());
}

void CFieldPicker::OnHeightChanged() {
  CViewElement* client = GetClientView();
  if (face_ == nullptr) {
    client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
    return;
  }
  // While open with automatic height, the size comes from the layout's extent and not from the
  // view.
  if (open_ && panel_->GetAutoHeight()) {
    const INT32 extent = layout_->Extent() < 0 ? 0 : layout_->Extent();
    // Setting the panel's height can lead back here through its listener; an unchanged extent ends
    // that round.
    if (extent == lastPanelHeight_) return;
    lastPanelHeight_ = extent;
    client->SetHeight(extent);
    panel_->SetHeight(extent);
    return;
  }
  client->SetHeight(GetView()->GetHeight() - 2 * GetClientInsetY());
  // With a fixed height, face and panel both follow the client while open. While closed, only a
  // face without automatic height is stretched.
  if (open_) {
    face_->GetView()->SetHeight(client->GetHeight());
    panel_->SetHeight(client->GetHeight());
  } else if (!face_->GetView()->GetAutoHeight()) {
    face_->GetView()->SetHeight(client->GetHeight());
  }
}

// Opening and closing -------------------------------------------------------------------------------

void CFieldPicker::Report(UINT32 code, void* parameter) {
  WIDGET_EVENT event{code};
  InvokeCallback(&event, parameter);
}

// The page receives the address of a parameter that lives only as long as this call, so it must
// read the value during the callback.
void CFieldPicker::ReportPicker(UINT32 what) { Report(kEventPicker, &what); }

void CFieldPicker::SetButtonText(CTextButton* button, CHAR16** text, const CHAR16* words, INT32 x) {
  // The label has to let go of the old text before its buffer is freed.
  button->GetLabel()->SetText(nullptr, 0);
  FreePoolAndClear(text);
  // The extra zeroed character ends the copied text. If the allocation fails, the button stays
  // without words.
  const UINT32 length = TextLength(words);
  *text = static_cast<CHAR16*>(PoolAllocZeroed((length + 1) * sizeof(CHAR16)));
  if (*text == nullptr) return;
  std::memcpy(*text, words, length * sizeof(CHAR16));
  CViewElement* labelView = button->GetLabel()->GetView();
  labelView->SetX(x);
  labelView->SetAutoSize(true);
  button->GetLabel()->VerticalPlacement = 1;
  button->SetText(*text);
  // Centring comes last, because the label has its height only after automatic sizing and the new
  // text: a button 30 high and a label 16 high give y 7.
  labelView->SetY((button->GetView()->GetHeight() - labelView->GetHeight()) / 2);
}

void CFieldPicker::ShowLabel(UINT32 column) {
  auto* text = static_cast<CHAR16*>(PoolAllocZeroed(kLabelTextChars * sizeof(CHAR16)));
  if (text == nullptr) return;  // the label keeps what it shows
  // The limit is one less than the buffer, so its last zeroed character remains as the terminator.
  WideFormat(text, kLabelTextChars - 1, FieldFormat(column), fields_[column]);
  LabelTakeText(labels_[column], &labelTexts_[column], text);
}

void CFieldPicker::OpenPicker() {
  auto show = [](CTextButton* button, UINT32, void*) { button->SetState(CONTROL_NORMAL); };
  ForEachButton(show, nullptr);
  for (CTextElement* label : labels_) label->GetView()->SetVisible(true);
  panel_->SetVisible(true);
  // Starts from zeros, so a short record leaves the remaining members 0, and with no bound value
  // the fields are loaded from an all-zero time.
  EFI_TIME time{};
  if (const void* value = GetBoundValue()) std::memcpy(&time, value, RecordBytes(GetBoundLength()));
  LoadFields(time);
  for (UINT32 column = 0; column < kColumns; ++column) ShowLabel(column);
  SetButtonText(set_, &setText_, u"Set", kSetTextX);
  SetButtonText(cancel_, &cancelText_, u"Cancel", kCancelTextX);
  // The run joins the focus list after its views are shown and before Highlight gives the focus to
  // one of them.
  InsertFocusRun(GetView(), focusRun_);
  // The plain colour goes on all labels first, since Highlight then recolours the first one.
  for (CTextElement* label : labels_) label->GetView()->SetForegroundColor(TextColor != 0 ? TextColor : kLabelColour);
  Highlight(0);
}

void CFieldPicker::ClosePicker() {
  auto hide = [](CTextButton* button, UINT32, void*) { button->SetState(CONTROL_HIDDEN); };
  ForEachButton(hide, nullptr);
  for (CTextElement* label : labels_) label->GetView()->SetVisible(false);
  panel_->SetVisible(false);
  // The focus returns to the picker's own view before the run is removed, so it doesn't stay on a
  // view that has left the list.
  GetInputManager().SetFocus(GetView());
  RemoveFocusRun(GetView(), focusRun_);
  // kColumns stands for no highlighted column; Highlight then has no old label to restore.
  highlighted_ = kColumns;
}

// Closes without writing, and tells the page. An editor that its page took off the screen
// meanwhile has no views left to hide, but the page still hears that its pause is over.
void CFieldPicker::Close() {
  Ref<CUiObject> keep(this);
  // Cleared first, because UpdateVisualState does nothing while the picker is open and the
  // returning focus should be able to recolour the face.
  open_ = false;
  if (GetView() != nullptr) {
    ClosePicker();
    face_->GetView()->SetVisible(true);
  }
  ReportPicker(PICKER_CLOSED);
}

// The column must be below kColumns, as it indexes labels_ directly. The old label loses its
// padding and colour before the new one gains them and the focus.
void CFieldPicker::Highlight(UINT32 column) {
  if (highlighted_ < kColumns) {
    CViewElement* old = labels_[highlighted_]->GetView();
    old->SetAutoSizePadding(false);
    old->SetForegroundColor(TextColor);
  }
  highlighted_ = column;
  CViewElement* now = labels_[column]->GetView();
  now->SetAutoSizePadding(true);
  now->SetForegroundColor(WidgetColorA);
  GetInputManager().SetFocus(now);
}

void CFieldPicker::MoveHighlight(bool forward) {
  const UINT32 from = highlighted_ < kColumns ? highlighted_ : 0;
  // Adding kColumns - 1 steps back without going below zero: with three columns, 0 backwards gives
  // 2.
  Highlight(forward ? (from + 1) % kColumns : (from + kColumns - 1) % kColumns);
}

void CFieldPicker::SwapSetAndCancel(CViewElement* focused) {
  GetInputManager().SetFocus(focused == set_->GetView() ? cancel_->GetView() : set_->GetView());
}

// The column comes from the caller, so a step button changes its own field while the highlight
// stays where it is.
void CFieldPicker::Step(UINT32 column, bool up) {
  if (column >= kColumns) return;
  StepField(column, up);
  ShowLabel(column);
}

void CFieldPicker::OnSetButton(WIDGET_EVENT* event) {
  // Activation writes and reports before closing; a close request from the button only closes.
  if (event->Code != kEventActivated && event->Code != kEventPickerCloses) return;
  Ref<CUiObject> keep(this);
  // Without a bound value there is nothing to write or report, and the picker just closes.
  if (event->Code == kEventActivated && GetBoundValue() != nullptr) {
    EFI_TIME time{};
    const UINTN bytes = RecordBytes(GetBoundLength());
    // The record is read again, not kept from opening, so the parts that StoreFields does not
    // touch keep their current contents. Only as many bytes as were read are written back.
    std::memcpy(&time, GetBoundValue(), bytes);
    StoreFields(&time);
    std::memcpy(GetBoundValue(), &time, bytes);
    Report(event->Code, GetBoundValue());
  }
  Close();
}

void CFieldPicker::OnCancelButton(WIDGET_EVENT* event) {
  if (event->Code != kEventActivated && event->Code != kEventPickerCloses) return;
  Ref<CUiObject> keep(this);
  // The null parameter tells the page this is a cancel; Set passes the bound value here.
  if (event->Code == kEventActivated) Report(event->Code, nullptr);
  Close();
}

// Input -----------------------------------------------------------------------------------------------

UINT32 CFieldPicker::ColumnOf(const CViewElement* view) const {
  // Returns kColumns when the view is none of the labels, so callers test for a result below
  // kColumns.
  for (UINT32 column = 0; column < kColumns; ++column) {
    if (view == labels_[column]->GetView()) return column;
  }
  return kColumns;
}

bool CFieldPicker::OnAction(UINT32 action) {
  Ref<CUiObject> keep(this);
  if (!open_) {
    // A closed picker leaves escape unhandled.
    if (action == ACTION_ESCAPE) return false;
    if (action != ACTION_SELECT) return CControl::OnAction(action);
    if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN) return false;
    // Must run before open_ is set, as it has no effect afterwards.
    UpdateVisualState();
    open_ = true;
    ReportPicker(PICKER_OPENED);
    // The report may have made the page detach the view, so the view is tested again before
    // anything touches it.
    if (GetView() == nullptr) {
      Close();  // the page took the editor away: its pause must end all the same
      return true;
    }
    face_->GetView()->SetVisible(false);
    // With open_ set, this now fits client and panel for editing. The view then takes the panel's
    // height, so the order of these two lines matters.
    OnHeightChanged();
    GetView()->SetHeight(panel_->GetHeight());
    OpenPicker();
    return true;
  }
  // This range test relies on the four arrow actions having consecutive values.
  if (action >= ACTION_LEFT && action <= ACTION_DOWN) {
    CViewElement* focused = nullptr;
    // Asks for the real focus and not highlighted_, since the focus may have moved on to Set or
    // Cancel.
    NavigateFocus(FOCUS_FOCUSED, &focused);
    if (focused == nullptr) return false;
    const UINT32 column = ColumnOf(focused);
    const bool onButtons = focused == set_->GetView() || focused == cancel_->GetView();
    // On the two word buttons any arrow goes to the other one. On a label, left and right change
    // the column with wrap-around, and up and down step its value.
    if (onButtons) {
      SwapSetAndCancel(focused);
    } else if (column < kColumns && (action == ACTION_LEFT || action == ACTION_RIGHT)) {
      MoveHighlight(action == ACTION_RIGHT);
    } else if (column < kColumns) {
      Step(column, action == ACTION_UP);
    }
    return true;
  }
  // A select that arrives here takes the same path as the Set button: write, report, close.
  if (action == ACTION_SELECT) {
    WIDGET_EVENT event{kEventActivated};
    OnSetButton(&event);
    return true;
  }
  // Escape sends only the closing report, without the cancel event of the Cancel button.
  if (action == ACTION_ESCAPE) {
    Close();
    return true;
  }
  return false;
}

bool CFieldPicker::IsPickerView(const CViewElement* view) const {
  if (view == GetView() || view == panel_ || ColumnOf(view) < kColumns) return true;
  for (UINT32 column = 0; column < kColumns; ++column) {
    if (view == increment_[column]->GetView() || view == decrement_[column]->GetView()) return true;
  }
  return view == set_->GetView() || view == cancel_->GetView();
}

void CFieldPicker::OnPointerUpElsewhere(INT32, INT32, UINT32, CViewElement* hit) {
  if (GetState() == CONTROL_DISABLED || GetState() == CONTROL_HIDDEN || hit == nullptr || !open_) return;
  // A release on one of the picker's own views is left to that view; elsewhere it closes the
  // picker and the edits are dropped.
  if (IsPickerView(hit)) return;
  Close();
}

// State and looks ---------------------------------------------------------------------------------

void CFieldPicker::OnFocusGained() {
  CControl::OnFocusGained();
  UpdateVisualState();
}

void CFieldPicker::OnFocusLost() {
  CControl::OnFocusLost();
  UpdateVisualState();
}

void CFieldPicker::SetState(INT32 state) {
  CControl::SetState(state);
  GetView()->SetVisible(state != CONTROL_HIDDEN);
  // A hidden control is not recoloured; the colour is worked out when a later state shows it
  // again.
  if (state != CONTROL_HIDDEN) UpdateVisualState();
}

void CFieldPicker::UpdateVisualState() {
  // Opening moves the focus to a label, and recolouring on such a change would wipe out the
  // highlight.
  if (open_) return;
  UINT32 colour = 0;
  // Disabled comes before hover, and hover before focus. A colour of 0 means unset and passes to
  // the next test, so a disabled control without WidgetColorB still takes WidgetColorC under the
  // pointer.
  if (GetState() == CONTROL_DISABLED && WidgetColorB != 0) {
    colour = WidgetColorB;
  } else if (GetHover() && WidgetColorC != 0) {
    colour = WidgetColorC;
  } else if (GetFocused() && WidgetColorA != 0) {
    colour = WidgetColorA;
  } else {
    colour = TextColor;
  }
  ApplyTextColour(face_->GetView(), colour);
  for (CTextElement* label : labels_) ApplyTextColour(label->GetView(), colour);
}
