// The version line of the driver's strings, brought up to date from the platform's firmware
// version before setup shows it.
#pragma once

#include "uefi/base.h"

// The platform's firmware version service. Only its first function is used: it answers an item of
// the version record as text into the caller's buffer (size in and out, in bytes).
constexpr EFI_GUID FIRMWARE_VERSION_PROTOCOL_GUID = {
    0x17843A87, 0x5EC9, 0x4AD4, {0xBE, 0x5E, 0xE9, 0xEE, 0xEA, 0x70, 0x65, 0x25}};

struct FIRMWARE_VERSION_PROTOCOL {
  EFI_STATUS(EFIAPI* GetItem)(UINT32 item, CHAR16* text, UINTN* size);
};

// The item that answers "M.mm.bbbb yyyy": major digit, two minor digits, four build digits and
// the four digits of the year, at characters 0, 2-3, 5-8 and 10-13.
constexpr UINT32 kFirmwareVersionItem = 18;
// The driver's string that holds the version line.
constexpr UINT16 kVersionLineString = 4;

// Writes the platform's version and year into the version line of every setup language. A
// language is left as it was when the service is missing or its answer or the line is too short;
// a language whose line cannot be read ends the walk. A line that is still a format (numbers
// only) is filled with the sign-on numbers first.
void RefreshVersionStrings();

// The version line of the POST screen: the board's sign-on text, or without a valid sign-on
// record the driver's version line, filled with the sign-on numbers. The sign-on record is a
// freeform section of the sign-on file in any firmware volume. An empty line when the text has
// a directive other than a number or does not fit.
void FormatSignOnLine(CHAR16* line, UINTN capacity);
// Formats the title line (with the build year) and the version line (with the sign-on numbers
// and the year) of every setup language in place, before setup is shown. The text-mode pages
// define it.
void PublishVersionStrings();
