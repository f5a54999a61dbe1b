// Configuration strings of the HII varstores (UEFI 2.10, section 35.2.1) that the setup core
// reaches through HII Config Routing.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// The ConfigHdr of a variable's store as new pool text: "GUID=" the GUID's bytes in memory order,
// "&NAME=" the name four digits a character, "&PATH=" the device path of the driver that owns the
// record's form set, all lower-case hex. *size: the text's bytes with its terminator.
EFI_STATUS ConfigHdrBuild(const SETUP_VARIABLE& record, CHAR16** text, UINTN* size);
