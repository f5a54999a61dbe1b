// The update index: the server's text list of firmware releases for this board. Each record is
// three tagged lines, "<version>", "<release-date>" (day/month/year) and "<path>" (folders and
// file name separated by '\' or '/'), each line ended by CR LF.
#pragma once

#include <cstddef>
#include <string_view>

#include "uefi/base.h"

struct HTTP_CONTEXT;

constexpr UINTN kUpdateIndexEntryCount = 20;
// The version that an index without a usable record reports: below every released firmware.
constexpr UINT64 kUpdateIndexBaselineVersion = 315;

struct UPDATE_INDEX_ENTRY {
  CHAR16* Module_name;  // not filled by the parser
  CHAR16* Name;         // the archive's file name
  UINT64 Version;
  UINT16 ReleaseYear;  // two digits: year - 2000
  UINT8 ReleaseMonth;
  UINT8 ReleaseDay;
  UINT8 Reserved[12];
  CHAR16* ROMPath;  // the folder on the server, without a trailing separator
};
static_assert(offsetof(UPDATE_INDEX_ENTRY, Name) == 8);
static_assert(offsetof(UPDATE_INDEX_ENTRY, Version) == 16);
static_assert(offsetof(UPDATE_INDEX_ENTRY, ReleaseYear) == 24);
static_assert(offsetof(UPDATE_INDEX_ENTRY, ReleaseMonth) == 26);
static_assert(offsetof(UPDATE_INDEX_ENTRY, ReleaseDay) == 27);
static_assert(offsetof(UPDATE_INDEX_ENTRY, ROMPath) == 40);
static_assert(sizeof(UPDATE_INDEX_ENTRY) == 48);

// Parses the first Length bytes of Text (it may stop earlier at a zero byte) into a new array of
// kUpdateIndexEntryCount entries (*Entries, null when the pool has no room). Entry n holds the
// n-th complete record; entry 0 then describes the newest complete record that names a file (the
// first of equal versions wins), or has the baseline version and no name when there is none.
// Each entry owns its texts. Context, when given, receives the number of complete records.
UINT8 AnalyzeIdx(HTTP_CONTEXT* Context, const CHAR8* Text, UINTN Length, UPDATE_INDEX_ENTRY** Entries);

// Frees the entries and every text they hold. Null does nothing.
void FreeUpdateIndex(UPDATE_INDEX_ENTRY* Entries);

// The "<path>" line after its tag (without the line feed): the path starts at the first '\', or
// the first '/' when the line has none; it fills the entry's ROMPath and Name, which stay null
// when the line names no file.
void GetPath(std::string_view Line, UPDATE_INDEX_ENTRY* Entry);
// Cuts a path at its last Separator into new texts: the folder before it, the name after it
// (without the line's CR). Both null when the pool has no room.
void GetPathSplit(std::string_view Path, char Separator, CHAR16** Folder, CHAR16** Name);
