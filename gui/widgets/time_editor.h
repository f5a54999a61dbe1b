// The time editor: hour, minute and second columns over the bound EFI_TIME-shaped record (only
// Hour, Minute and Second are read and written; the face may show hours and minutes only).
#pragma once

#include "gui/widgets/field_picker.h"

enum TIME_COLUMN : UINT32 { TIME_HOUR = 0, TIME_MINUTE = 1, TIME_SECOND = 2 };

class CTimeEditor : public CFieldPicker {
 public:
  static constexpr INT32 kLastHour = 23;
  static constexpr INT32 kLastMinute = 59;
  static constexpr UINT32 kFaceColour = 0xFF404040;

  explicit CTimeEditor(CViewElement* parent) : CFieldPicker(parent, kFaceColour) {}

 protected:
  ~CTimeEditor() override = default;
  void LoadFields(const EFI_TIME& time) override;
  void StoreFields(EFI_TIME* time) const override;
  void StepField(UINT32 column, bool up) override;
  const CHAR16* FieldFormat(UINT32 column) const override;
};
