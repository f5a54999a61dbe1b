// The options of a one-of value as a vertical, scrolling list of rows: the focus row moves with
// the keys, the selected option is the one the bound value names, and a pick is reported to
// the page (or taken by the modal dialog that shows the list). The popup of the drop-down and
// of the list popups.
#pragma once

#include <vector>

#include "gui/toolkit/control.h"

class COptionRow;
class CScrollView;
class CStackLayout;

enum OPTION_LIST_ATTRIBUTE : UINT32 {
  ATTR_LIST_FITS_ROWS = 390,
  ATTR_LIST_CLOSE_ON_OUTSIDE_RELEASE = 408,
  ATTR_LIST_COLOUR_FIRST = 1010,      // list text, list background, focused, hover (pairs)
  ATTR_LIST_ROW_COLOUR_FIRST = 1016,  // row normal, focused, hover, hover-focused (text, background)
  ATTR_LIST_COLOUR_LAST = 1023,
};

// Events of the list.
constexpr UINT32 kEventOptionChosen = 9;
constexpr UINT32 kEventListCloseRequest = 13;

class COptionList : public CControl {
 public:
  static constexpr INT32 kMaxVisibleRows = 10;
  static constexpr INT32 kMargin = 3;
  static constexpr INT32 kFrame = 8;  // the list is this much higher than its rows
  static constexpr INT32 kInset = 4;  // the content is this much narrower than the client
  static constexpr INT32 kRowIndent = 10;
  static constexpr UINT32 kRowColourCount = 8;
  static constexpr UINT32 kBlack = 0xFF000000;

  explicit COptionList(CViewElement* parent);

  void OnPointerUpElsewhere(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetValueDescriptor(void* descriptor) override;
  CViewElement* GetClientContainer() override { return content_; }

  // A row was activated: the pick goes to the modal dialog or to the callback.
  void OnRowActivated(INT32 index);
  // The focus look moves from the focus row to the row (no scrolling).
  void MoveFocusRow(INT32 row);
  void ScrollFocusRowIntoView();

  INT32 SelectedIndex() const { return selected_; }
  INT32 FocusRow() const { return focusRow_; }
  INT32 VisibleRows() const { return visibleRows_; }
  INT32 RowCount() const { return static_cast<INT32>(rows_.size()); }
  COptionRow* Row(INT32 index) const;
  CViewElement* GetContent() const { return content_; }
  CScrollView* GetScrollView() const { return scroll_; }
  // The last row that the keys reach: the tag option is not one.
  INT32 LastRow() const { return RowCount() - 1; }

 protected:
  ~COptionList() override;

 private:
  void BuildRows(UINT32 optionCount, const struct VALUE_OPTION* options);
  COptionRow* MakeRow(INT32 index);
  void StyleRow(COptionRow* row, INT32 index);
  void RemoveSurplusRows(UINT32 count);
  void FitHeight();
  void Step(INT32 direction);
  void PageUp();
  void PageDown();
  void Escape();
  bool RowAbove(INT32 row) const;
  bool RowBelow(INT32 row) const;
  void Report(UINT32 code, void* parameter);

  INT32 selected_ = 0;
  INT32 focusRow_ = 0;
  INT32 visibleRows_ = kMaxVisibleRows;
  CViewElement* content_ = nullptr;  // kept by the viewport
  CScrollView* scroll_ = nullptr;    // kept by its view
  CStackLayout* layout_ = nullptr;   // kept by the content
  std::vector<Ref<COptionRow>> rows_;
  UINT32 rowColours_[kRowColourCount] = {};
  bool closeOnOutsideRelease_ = false;
};
