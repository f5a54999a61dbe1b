// The boot-time password prompt: a framed box titled "Enter Password" on the text console, masked
// input of up to 20 characters, a limited number of attempts, and the access level it grants
// for the rest of the boot.
#pragma once

#include "uefi/base.h"
#include "uefi/hii/package.h"

// The level reached is published in this variable for other drivers: 1 byte, 1 for the user's
// level, else 0; boot-service access only.
constexpr EFI_GUID SYSTEM_ACCESS_GUID = {0xE770BB69, 0xBCB4, 0x4D04, {0x9E, 0x97, 0x23, 0xFF, 0x94, 0x56, 0xFE, 0xAC}};
constexpr const CHAR16 kSystemAccessVariableName[] = u"SystemAccess";

// Announced to listeners around the prompt and for its outcome.
constexpr EFI_GUID PASSWORD_PROMPT_STARTED_GUID = {
    0x073E7E01, 0x2611, 0x4E85, {0xB8, 0x96, 0xA3, 0xB6, 0x76, 0x7C, 0xBA, 0x00}};
constexpr EFI_GUID PASSWORD_PROMPT_ENDED_GUID = {
    0xB9B038B0, 0xE2B6, 0x4AAB, {0x94, 0x35, 0x41, 0x65, 0xEC, 0xFE, 0xD0, 0x32}};
constexpr EFI_GUID USER_PASSWORD_ACCEPTED_GUID = {
    0xAB1404CA, 0x4801, 0x4208, {0x98, 0xBF, 0x30, 0xD5, 0x21, 0xDA, 0xD4, 0xD3}};
constexpr EFI_GUID ADMIN_PASSWORD_ACCEPTED_GUID = {
    0x541D5A75, 0x95EE, 0x43C7, {0x9E, 0x5D, 0x23, 0x94, 0xDC, 0x48, 0x62, 0x49}};
constexpr EFI_GUID PASSWORD_REJECTED_GUID = {
    0xD69240C0, 0xDD40, 0x4F2D, {0x98, 0x63, 0x48, 0x48, 0xDA, 0x6E, 0x61, 0x5F}};

constexpr EFI_STRING_ID kEnterPasswordString = 0x13;    // the box title
constexpr EFI_STRING_ID kInvalidPasswordString = 0x14;  // shown after a wrong password
constexpr UINTN kPasswordMaxCharacters = 20;

// Asks for a password until one is accepted or *attempts (the tries left) runs out; each wrong
// password takes one, Esc none. The access level granted (0 when none was) is also stored in
// gAccessLevel and published. The screen under the box is put back afterwards.
UINT32 RunPasswordPrompt(void* reserved, UINTN* attempts);

// Records the access level; for a non-zero level also writes SystemAccess and answers the
// write's status. A level of 0 writes nothing and answers EFI_SUCCESS.
EFI_STATUS SetSystemAccess(UINT32 level);

// Clears the screen and draws the box, centred, with room for an input of width cells; the
// input field's position comes back in column and row.
void DrawPasswordBox(EFI_STRING_ID titleId, UINT16 width, UINT16* column, UINT16* row);
// Reads a masked text of at most maxChars characters into buffer (maxChars + 1 characters of
// room). EFI_SUCCESS on Enter, EFI_ABORTED on Esc (the buffer is then empty).
EFI_STATUS ReadPasswordText(CHAR16* buffer, UINTN maxChars, UINT16 column, UINT16 row);
// Shows a message over the input field; with waitEnter it stays until Enter is pressed and is
// then blanked.
void ShowPasswordMessage(UINT16 width, EFI_STRING_ID messageId, UINT16 column, UINT16 row, BOOLEAN waitEnter);
