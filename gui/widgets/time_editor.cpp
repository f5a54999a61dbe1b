#include "gui/widgets/time_editor.h"

void CTimeEditor::LoadFields(const EFI_TIME& time) {
  fields_[TIME_HOUR] = time.Hour;
  fields_[TIME_MINUTE] = time.Minute;
  fields_[TIME_SECOND] = time.Second;
}

void CTimeEditor::StoreFields(EFI_TIME* time) const {
  time->Hour = static_cast<UINT8>(fields_[TIME_HOUR]);
  time->Minute = static_cast<UINT8>(fields_[TIME_MINUTE]);
  time->Second = static_cast<UINT8>(fields_[TIME_SECOND]);
}

// Only the ends wrap: a value outside the range steps by one and stays outside.
void CTimeEditor::StepField(UINT32 column, bool up) {
  const INT32 last = column == TIME_HOUR ? kLastHour : kLastMinute;
  INT32& value = fields_[column];
  if (up) {
    value = value == last ? 0 : value + 1;
  } else {
    value = value == 0 ? last : value - 1;
  }
}

const CHAR16* CTimeEditor::FieldFormat(UINT32 column) const { return column == TIME_SECOND ? u"%02d" : u" %02d "; }
