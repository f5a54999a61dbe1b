// The date editor: day, month and year columns over the bound EFI_TIME-shaped record (only
// Year, Month and Day are read and written).
#pragma once

#include "gui/widgets/field_picker.h"

enum DATE_COLUMN : UINT32 { DATE_DAY = 0, DATE_MONTH = 1, DATE_YEAR = 2 };

// Days of the month in the Gregorian calendar; 0 for a month outside 1-12.
INT32 DaysInMonth(INT32 month, INT32 year);

class CDateEditor : public CFieldPicker {
 public:
  static constexpr INT32 kFirstYear = 1990;
  static constexpr INT32 kLastYear = 2100;
  static constexpr UINT32 kFaceColour = 0xFFFFFFFF;

  explicit CDateEditor(CViewElement* parent) : CFieldPicker(parent, kFaceColour) {}

 protected:
  ~CDateEditor() override = default;
  void LoadFields(const EFI_TIME& time) override;
  void StoreFields(EFI_TIME* time) const override;
  void StepField(UINT32 column, bool up) override;
  const CHAR16* FieldFormat(UINT32 column) const override;
};
