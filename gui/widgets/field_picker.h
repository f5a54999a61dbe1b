// The common part of the date and time editors. Closed, the bound value shows as one line (the
// face). The select action opens a picker of three columns, each a value label between an
// increment and a decrement button, with Set and Cancel below: Set writes the edited fields
// back and reports them, Cancel, Escape and a release elsewhere close without writing. The
// page hears when the picker opens and closes, so that it can pause its refresh meanwhile.
#pragma once

#include "gui/toolkit/control.h"

class CFreePlacementLayout;
class CTextButton;
class CTextElement;

enum FIELD_PICKER_ATTRIBUTE : UINT32 {
  ATTR_PICKER_FACE_VERTICAL_ALIGN = 312,
  ATTR_PICKER_FACE_X = 333,
  ATTR_PICKER_FACE_RIGHT_INSET = 334,
  ATTR_PICKER_LABEL_WIDTH = 527,
  ATTR_PICKER_LABEL_HEIGHT = 528,
};

// The event the picker reports around its opening, with one of the parameters below.
constexpr UINT32 kEventPicker = 23;
constexpr UINT32 PICKER_OPENED = 3001;
constexpr UINT32 PICKER_CLOSED = 3002;

class CFieldPicker : public CControl {
 public:
  static constexpr UINT32 kColumns = 3;
  static constexpr float kFontSize = 20.0f;
  static constexpr INT32 kFaceWidth = 300;
  static constexpr UINT32 kLabelColour = 0xFF404040;
  static constexpr INT32 kSetTextX = 30;
  static constexpr INT32 kCancelTextX = 15;
  static constexpr UINTN kLabelTextChars = 6;
  static constexpr INT32 kStepButtonWidth = 60;
  static constexpr INT32 kStepButtonHeight = 24;
  static constexpr INT32 kWordButtonWidth = 100;
  static constexpr INT32 kWordButtonHeight = 32;

  // The buttons whose images the attributes set, and the states of each.
  static constexpr UINT32 kIncrementButtons = 0, kDecrementButtons = 1, kSetButton = 2, kCancelButton = 3;
  static constexpr UINT32 kButtonGroups = 4;
  static constexpr UINT32 kImageNormal = 0, kImageHover = 1, kImageFocused = 2;
  static constexpr UINT32 kImageStates = 3;

  void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnClick(INT32, INT32, UINT32, CViewElement*) override {}
  void OnPointerEnter(INT32, INT32, UINT32, CViewElement*) override {}
  void OnPointerLeave(INT32, INT32, UINT32, CViewElement*) override {}
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;
  // The editor keeps the page's descriptor pointer and never frees it.
  void SetValueDescriptor(void* descriptor) override { descriptor_ = descriptor; }
  CViewElement* GetClientContainer() override;
  void UpdateVisualState() override;

  void OpenPicker();
  void ClosePicker();
  void OnSetButton(WIDGET_EVENT* event);
  void OnCancelButton(WIDGET_EVENT* event);
  void Step(UINT32 column, bool up);

  bool IsOpen() const { return open_; }
  INT32 Field(UINT32 column) const { return fields_[column]; }
  CTextElement* GetFace() const { return face_; }
  CViewElement* GetPanel() const { return panel_; }
  CTextElement* GetValueLabel(UINT32 column) const { return labels_[column]; }
  const CHAR16* GetLabelText(UINT32 column) const { return labelTexts_[column]; }
  CTextButton* GetIncrementButton(UINT32 column) const { return increment_[column]; }
  CTextButton* GetDecrementButton(UINT32 column) const { return decrement_[column]; }
  CTextButton* GetSetButton() const { return set_; }
  CTextButton* GetCancelButton() const { return cancel_; }
  // The column whose label holds the highlight, or kColumns when none does.
  UINT32 HighlightedColumn() const { return highlighted_; }

 protected:
  CFieldPicker(CViewElement* parent, UINT32 faceColour);
  ~CFieldPicker() override;

  // What a picker of dates or times does with its three fields.
  virtual void LoadFields(const EFI_TIME& time) = 0;
  virtual void StoreFields(EFI_TIME* time) const = 0;
  virtual void StepField(UINT32 column, bool up) = 0;
  virtual const CHAR16* FieldFormat(UINT32 column) const = 0;

  INT32 fields_[kColumns] = {};

 private:
  void MakeButtons();
  void ApplyPickerAttribute(const ATTRIBUTE_RECORD& attribute);
  void ApplyImageName(UINT32 group, UINT32 state, const ATTRIBUTE_RECORD& attribute);
  void ApplyImageResource(UINT32 image);
  void ShowLabel(UINT32 column);
  void Highlight(UINT32 column);
  void MoveHighlight(bool forward);
  void SwapSetAndCancel(CViewElement* focused);
  void Close();
  void Report(UINT32 code, void* parameter);
  void ReportPicker(UINT32 what);
  void SetButtonText(CTextButton* button, CHAR16** text, const CHAR16* words, INT32 x);
  bool IsPickerView(const CViewElement* view) const;
  UINT32 ColumnOf(const CViewElement* view) const;
  void ForEachButton(void (*action)(CTextButton* button, UINT32 group, void* context), void* context);

  CTextElement* face_ = nullptr;  // kept by its view
  CHAR16* valueText_ = nullptr;
  bool open_ = false;
  CViewElement* panel_ = nullptr;  // kept by the client view
  CFreePlacementLayout* layout_ = nullptr;
  INT32 lastPanelHeight_ = -1;
  CTextButton* increment_[kColumns] = {};
  CTextButton* decrement_[kColumns] = {};
  CTextButton* set_ = nullptr;
  CTextButton* cancel_ = nullptr;
  CTextElement* labels_[kColumns] = {};
  CHAR16* labelTexts_[kColumns] = {};
  // The value labels, then Set and Cancel: the views that take the focus while the picker is open.
  static constexpr UINT32 kFocusRunLength = kColumns + 2;
  CViewElement* focusRun_[kFocusRunLength] = {};
  CHAR16* setText_ = nullptr;
  CHAR16* cancelText_ = nullptr;
  UINT16 imageIds_[kButtonGroups * kImageStates] = {};
  EFI_GUID imageFiles_[kButtonGroups * kImageStates] = {};
  void* descriptor_ = nullptr;
  UINT32 highlighted_ = kColumns;
};
