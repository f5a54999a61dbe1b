#include "gui/widgets/date_editor.h"

INT32 DaysInMonth(INT32 month, INT32 year) {
  constexpr INT32 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr INT32 kFebruary = 2;
  if (month < 1 || month > 12) return 0;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == kFebruary && leap ? 29 : kDays[month - 1];
}

void CDateEditor::LoadFields(const EFI_TIME& time) {
  fields_[DATE_DAY] = time.Day;
  fields_[DATE_MONTH] = time.Month;
  fields_[DATE_YEAR] = time.Year;
}

// A day past the month's end (31 February after a month step) is cut to the month's length:
// the clock would refuse the date without a word.
void CDateEditor::StoreFields(EFI_TIME* time) const {
  INT32 day = fields_[DATE_DAY];
  const INT32 last = DaysInMonth(fields_[DATE_MONTH], fields_[DATE_YEAR]);
  if (last != 0 && day > last) day = last;
  time->Day = static_cast<UINT8>(day);
  time->Month = static_cast<UINT8>(fields_[DATE_MONTH]);
  time->Year = static_cast<UINT16>(fields_[DATE_YEAR]);
}

void CDateEditor::StepField(UINT32 column, bool up) {
  INT32& value = fields_[column];
  if (column == DATE_DAY) {
    const INT32 last = DaysInMonth(fields_[DATE_MONTH], fields_[DATE_YEAR]);
    if (last == 0) {
      value += up ? 1 : -1;
    } else if (up) {
      value = value >= last ? 1 : value + 1;
    } else {
      value = value <= 1 ? last : value - 1;
    }
  } else if (column == DATE_MONTH) {
    value = up ? (value == 12 ? 1 : value + 1) : (value == 1 ? 12 : value - 1);
  } else {
    value = up ? (value == kLastYear ? kFirstYear : value + 1) : (value == kFirstYear ? kLastYear : value - 1);
  }
}

const CHAR16* CDateEditor::FieldFormat(UINT32 column) const { return column == DATE_YEAR ? u"%04d" : u" %02d "; }
