#include "update/update_index.h"

#include <span>
#include <string_view>

#include "core/support/pool.h"
#include "runtime/debug.h"
#include "update/net/http.h"

namespace {

using Text = std::string_view;

constexpr Text kVersionTag = "<version>";
constexpr Text kReleaseDateTag = "<release-date>";
constexpr Text kPathTag = "<path>";
// Decimal values stop growing here rather than wrap.
constexpr UINT64 kDecimalLimit = 0xFFFFFFFFFFFFull;

// The rest of the line that starts at Offset, without its line feed.
Text LineAt(Text text, UINTN offset) {
  const Text rest = text.substr(offset);
  return rest.substr(0, rest.find('\n'));
}

Text SkipBlanks(Text value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return value;
}

// The leading decimal digits of a value (after blanks); 0 when it has none.
UINT64 DecimalValue(Text value) {
  value = SkipBlanks(value);
  UINT64 number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<UINT64>(c - '0');
    if (number > kDecimalLimit) number = kDecimalLimit;
  }
  return number;
}

// A new UTF-16 copy of an ASCII text, each byte widened; null when the pool has no room.
CHAR16* Widen(Text text) {
  auto* wide = static_cast<CHAR16*>(PoolAllocZeroed((text.size() + 1) * sizeof(CHAR16)));
  if (!wide) return nullptr;
  for (UINTN i = 0; i < text.size(); ++i) wide[i] = static_cast<UINT8>(text[i]);
  return wide;
}

void ReadReleaseDate(Text line, UPDATE_INDEX_ENTRY* entry) {
  const UINTN firstSlash = line.find('/');
  const UINTN secondSlash = firstSlash == Text::npos ? Text::npos : line.find('/', firstSlash + 1);
  const auto day = static_cast<UINT8>(DecimalValue(line.substr(0, firstSlash)));
  const auto month =
      firstSlash == Text::npos ? UINT8{0} : static_cast<UINT8>(DecimalValue(line.substr(firstSlash + 1)));
  const UINT64 year = secondSlash == Text::npos ? 0 : DecimalValue(line.substr(secondSlash + 1));
  entry->ReleaseDay = day;
  entry->ReleaseMonth = month;
  // The low byte of the year plus 48, kept to a byte: year - 2000 for 2000 to 2207.
  entry->ReleaseYear = static_cast<UINT8>((year & 0xFF) + 48);
  DebugPrint(DebugLevel::Info, "Day=%d    ", day);
  DebugPrint(DebugLevel::Info, "Month=%d    ", month);
  DebugPrint(DebugLevel::Info, "Year=%d\n", static_cast<UINT32>(year));
}

// A new copy of a UTF-16 text; null for null or when the pool has no room.
CHAR16* Duplicate(const CHAR16* text) {
  if (!text) return nullptr;
  UINTN length = 0;
  while (text[length]) ++length;
  return static_cast<CHAR16*>(PoolDuplicate(text, (length + 1) * sizeof(CHAR16)));
}

// Entry 0 becomes a copy of the newest record, with texts of its own, or the baseline when no
// record names a file.
void PromoteNewest(UPDATE_INDEX_ENTRY* entries, UINTN newest) {
  if (newest == 0) return;
  FreePoolAndClear(&entries[0].Name);
  FreePoolAndClear(&entries[0].ROMPath);
  if (newest == kUpdateIndexEntryCount) {
    entries[0] = {};
    entries[0].Version = kUpdateIndexBaselineVersion;
    return;
  }
  entries[0] = entries[newest];
  entries[0].Name = Duplicate(entries[newest].Name);
  entries[0].ROMPath = Duplicate(entries[newest].ROMPath);
  if (!entries[0].Name || !entries[0].ROMPath) {
    FreePoolAndClear(&entries[0].Name);
    FreePoolAndClear(&entries[0].ROMPath);
  }
}

}  // namespace

void GetPathSplit(Text path, char separator, CHAR16** folder, CHAR16** name) {
  if (!path.empty() && path.back() == '\r') path.remove_suffix(1);
  const UINTN cut = path.rfind(separator);
  *folder = Widen(path.substr(0, cut));
  *name = Widen(path.substr(cut + 1));
  if (!*folder || !*name) FreePoolAndClear(folder), FreePoolAndClear(name);
}

void GetPath(Text line, UPDATE_INDEX_ENTRY* entry) {
  UINTN start = line.find('\\');
  char separator = '\\';
  if (start == Text::npos) start = line.find('/'), separator = '/';
  if (start == Text::npos) {
    DebugPrint(DebugLevel::Info, "GetPath: can't find symbol\n");
    return;
  }
  CHAR16* folder = nullptr;
  CHAR16* name = nullptr;
  GetPathSplit(line.substr(start), separator, &folder, &name);
  if (name && name[0] == 0) FreePoolAndClear(&folder), FreePoolAndClear(&name);
  if (!name) return;
  DebugPrint(DebugLevel::Info, "Rom path is %s\n", folder);
  DebugPrint(DebugLevel::Info, "Rom name is %s\n", name);
  entry->ROMPath = folder;
  entry->Name = name;
}

UINT8 AnalyzeIdx(HTTP_CONTEXT* Context, const CHAR8* Text, UINTN Length, UPDATE_INDEX_ENTRY** Entries) {
  static const char kRule[] = "==============================================\n";
  DebugPrint(DebugLevel::Info, kRule);
  DebugPrint(DebugLevel::Info, "AnalyzeIdx\n");
  DebugPrint(DebugLevel::Info, kRule);
  auto* entries =
      static_cast<UPDATE_INDEX_ENTRY*>(PoolAllocZeroed(kUpdateIndexEntryCount * sizeof(UPDATE_INDEX_ENTRY)));
  *Entries = entries;
  if (!entries) return 0;
  entries[0].Version = kUpdateIndexBaselineVersion;
  DebugPrint(DebugLevel::Info, "(**Dataptr).Version :%04d\n", static_cast<UINT32>(entries[0].Version));

  ::Text text(Text, Length);
  text = text.substr(0, text.find('\0'));

  // Entry n keeps record n; only a whole record with a file name may become the newest one.
  UINTN newest = kUpdateIndexEntryCount;
  UINT32 records = 0;
  UINTN position = 0;
  while (records < kUpdateIndexEntryCount) {
    UPDATE_INDEX_ENTRY record = {};
    const UINTN version = text.find(kVersionTag, position);
    if (version == ::Text::npos) {
      DebugPrint(DebugLevel::Info, "can't find <version>\n");
      break;
    }
    record.Version = DecimalValue(LineAt(text, version + kVersionTag.size()));
    DebugPrint(DebugLevel::Info, "Version=%04d\n", static_cast<UINT32>(record.Version));

    const UINTN date = text.find(kReleaseDateTag, version);
    if (date == ::Text::npos) {
      DebugPrint(DebugLevel::Info, "can't find <release-date>\n");
      break;
    }
    ReadReleaseDate(SkipBlanks(LineAt(text, date + kReleaseDateTag.size())), &record);

    const UINTN path = text.find(kPathTag, date);
    if (path == ::Text::npos) {
      DebugPrint(DebugLevel::Info, "can't find <path>\n");
      break;
    }
    GetPath(LineAt(text, path + kPathTag.size()), &record);
    position = path;

    if (record.Name && (newest == kUpdateIndexEntryCount || record.Version > entries[newest].Version)) {
      newest = records;
      DebugPrint(DebugLevel::Info, "Now version is :%04d\n", static_cast<UINT32>(record.Version));
    }
    entries[records++] = record;
  }
  PromoteNewest(entries, newest);
  if (Context) Context->IndexRecordCount = records;
  return 0;
}

void FreeUpdateIndex(UPDATE_INDEX_ENTRY* Entries) {
  if (!Entries) return;
  for (UINTN i = 0; i < kUpdateIndexEntryCount; ++i) {
    FreePool(Entries[i].Name);
    FreePool(Entries[i].ROMPath);
  }
  FreePool(Entries);
}
