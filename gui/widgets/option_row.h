// One row of an option list: a value text that runs its command when it is activated. The
// list moves the row's focus look itself; the row never takes the keyboard focus from it.
#pragma once

#include "gui/widgets/activate_command.h"
#include "gui/widgets/value_text.h"

class COptionRow : public CValueText {
 public:
  static constexpr INT32 kLabelRightInset = 10;
  static constexpr UINT32 kRowTextColour = 0xFFFFFFFF;

  COptionRow(CViewElement* parent, INT32 width);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  // Holds the command (one reference more) and the parameter it is run with.
  virtual void SetActivateCommand(CActivateCommand* command, INT32 parameter);
  // Shows part of an option text, copied; a length of 0 leaves the row empty.
  void ShowText(const CHAR16* text, UINT32 length);

  INT32 GetParameter() const { return parameter_; }

 protected:
  ~COptionRow() override;
  // A row on a page takes the keyboard focus as any control does, and its ancestors hear of it.
  void TakeFocusLikeAControl() { takesFocus_ = true; }

 private:
  bool takesFocus_ = false;
  CActivateCommand* command_ = nullptr;
  INT32 parameter_ = 0;
};
