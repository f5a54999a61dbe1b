// Reading and writing the HII varstores behind setup variables through configuration strings
// (UEFI 2.10, section 35.2.1): a ConfigHdr and an OFFSET/WIDTH block for buffer stores, or a
// name for name/value stores, sent to HII Config Routing or to the owner's Config Access.
#pragma once

#include "core/forms/records.h"
#include "uefi/base.h"

// "GUID=...&NAME=...&PATH=..." of a variable's store as a new pool string; *size in bytes,
// terminator included. The status of the failing lookup when the owner or its path is missing.
EFI_STATUS ConfigHdrBuild(const SETUP_VARIABLE& record, CHAR16** header, UINTN* size);
// The same into buffer (*size bytes); EFI_BUFFER_TOO_SMALL with the size needed. A null name
// leaves "&NAME=" empty.
EFI_STATUS ConfigHdrFormat(CHAR16* buffer, UINTN* size, const SETUP_VARIABLE& record, const CHAR16* name,
                           EFI_HANDLE owner);
// Appends "&OFFSET=<offset>&WIDTH=<width>" to the pool string *text, which is replaced.
EFI_STATUS ConfigAppendOffsetWidth(CHAR16** text, UINTN* size, UINTN offset, UINTN width);

// Reads width bytes at offset of the store into a new pool buffer of exactly width bytes: a
// shorter answer is padded with zeros, a longer one cut.
EFI_STATUS VarStoreExtract(const SETUP_VARIABLE& record, void** buffer, UINTN offset, UINTN width);
// Writes size bytes of data as the whole store.
EFI_STATUS VarStoreRoute(const SETUP_VARIABLE& record, const void* data, UINTN unused, UINTN size);

// Sends the configuration string that an ACTION question names in QuestionConfig to HII Config
// Routing. EFI_UNSUPPORTED for no control or no opcode; a question naming no string does nothing.
EFI_STATUS ActionQuestionRouteConfig(const SETUP_CONTROL* control);

// EFI_NOT_FOUND unless results has GUID=, NAME=, PATH= (and for a buffer store OFFSET=,
// WIDTH=, VALUE=) in this order.
EFI_STATUS ConfigResultsCheck(const CHAR16* results, bool nameValue);
// Decodes the leading hex digits of text as a little-endian number into the pool buffer
// *buffer of *size bytes, which is replaced by a larger one when it is too small.
EFI_STATUS ConfigHexToBuffer(UINT8** buffer, UINTN* size, const CHAR16* text);
// A name/value store's value: a number for stores of 8 bytes or fewer, else UTF-16 text four
// digits a character. *size is at least storeSize afterwards.
EFI_STATUS ConfigValueToBuffer(UINT8** buffer, UINTN* size, const CHAR16* text, UINTN storeSize);
