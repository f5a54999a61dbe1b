// Dynamic option lists: the boot-order, driver-order, BBS-priority and language questions have
// no fixed options in their forms. When the front end expands such a list control into one row a
// position, each row's options are written afresh from the live tables, the row's position being
// the default, and every option's text is published as an HII string.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// Option flags written: the option at the question's default position carries the default flag.
constexpr UINT8 kListOptionFlags = 0x01;
constexpr UINT8 kListDefaultOptionFlags = 0x11;
// The driver's own string of the "Disabled" option.
constexpr EFI_STRING_ID kDisabledStringId = 6;

// One option a boot option that is not hidden, in table order (its option number the value),
// then "Disabled" (gBootDisabledValue). defaultIndex counts table positions, hidden ones
// included, so a hidden option at that position leaves no option marked default.
EFI_STATUS FillBootOptionOptions(SETUP_CONTROL* question, UINTN defaultIndex);
// The same over the driver options; "Disabled" carries gDriverDisabledValue.
EFI_STATUS FillDriverOptionOptions(SETUP_CONTROL* question, UINTN defaultIndex);
// One option a device of gCurrentLegacyGroup (its BBS index the value), then "Disabled". A one-of
// question first moves its storage to the group's entries in LegacyDevOrder, so that position k
// edits the group's entry k. EFI_NOT_READY without a current group.
EFI_STATUS FillLegacyDeviceOptions(SETUP_CONTROL* question, UINTN defaultIndex);
// One option a language of the setup (its position the value). The question then takes all its
// strings from the driver's own package: the language names, and copies of its prompt and help.
EFI_STATUS FillLanguageOptions(SETUP_CONTROL* question);

// The EQ_ID_VAL or EQ_ID_VAL_LIST of the control's condition that tests a special variable, and
// that variable's index; null when none does.
const UINT8* IfrFindSpecialCondition(const SETUP_CONTROL* control, UINT32* variableIndex);

// The string of the name of the boot (driver) option at a table position, in the form set of
// hiiHandle. Filling a list again adds no strings while the names stay as they were.
EFI_STRING_ID BootOptionStringId(EFI_HII_HANDLE hiiHandle, UINTN index);
EFI_STRING_ID DriverOptionStringId(EFI_HII_HANDLE hiiHandle, UINTN index);

// Forgets the cached string ids of both tables; the strings stay in their form sets.
void OptionStringIdsFree();
