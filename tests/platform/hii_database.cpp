// The HII Database and HII String services.
#include <string.h>

#include <algorithm>

#include "tests/platform/hii.h"
#include "tests/platform/platform.h"
#include "tests/platform/platform_reader.h"

namespace {

// Handles are numbers made from a base plus a counter times kValueStep, not addresses of objects,
// so nothing here may dereference them. With nextHandle_ at 3, a list gets kHiiHandleBase + 0x30.
// The separate base for notify handles keeps the two kinds from being mistaken for one another.
constexpr UINTN kHiiHandleBase = 0x00B1100000000000ull;
constexpr UINTN kNotifyHandleBase = 0x00B1200000000000ull;
constexpr UINTN kValueStep = 0x10;
// The header size is taken up to Language rather than with sizeof, because the language text
// starts at that member and runs on for as long as it needs.
constexpr UINTN kStringHeaderFixedSize = offsetof(EFI_HII_STRING_PACKAGE_HDR, Language);
constexpr UINT8 kSeparator = ';';

PlatformHii& Hii() { return Platform::Current().Hii(); }
PlatformMemory& Memory() { return Platform::Current().Memory(); }

// Compares whole language codes, folding only ASCII letters: "en-US" equals "en-us" ('U' is 85,
// plus 32 gives 'u', 117), but "en" does not equal "en-US". The size test comes first because
// std::equal walks b without knowing its end.
bool SameLanguage(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// Cuts a list at its first separator, so "en-US;en" gives "en-US". Without a separator find
// returns npos and the whole text comes back. The result is a view into the argument, which has to
// outlive it.
std::string_view PrimaryOf(std::string_view languages) { return languages.substr(0, languages.find(kSeparator)); }

// Overwrites the first bytes of out instead of inserting, so out must already hold at least
// sizeof(EFI_HII_PACKAGE_HEADER) bytes. This lets callers reserve the space and fill it once the
// length is known.
void PutHeader(std::vector<UINT8>& out, UINT8 type, UINTN length) {
  EFI_HII_PACKAGE_HEADER header{};
  SetHiiPackageLength(header, static_cast<UINT32>(length));
  header.Type = type;
  const auto* bytes = reinterpret_cast<const UINT8*>(&header);
  std::copy(bytes, bytes + sizeof(header), out.begin());
}

template <typename T>
void Append(std::vector<UINT8>& out, const T& value) {
  // The object's bytes are copied as they lie in memory, so T has to be a plain value in the byte
  // order of the package, such as UINT8 or UINT16.
  const auto* bytes = reinterpret_cast<const UINT8*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void AppendWide(std::vector<UINT8>& out, const std::u16string& text) {
  for (CHAR16 c : text) Append(out, c);
  Append(out, CHAR16{0});
}

// SCSU text of the single-byte form: bytes stand for U+0000 to U+00FF. The standard's window
// and mode switches (bytes below 0x20 other than tab, line feed and carriage return) are not
// taken.
bool ReadScsu(PlatformReader& in, std::u16string* text) {
  for (;;) {
    const UINT8 b = in.Read<UINT8>();
    // Text that runs out before its zero byte is a failure, not a short string.
    if (!in.Ok()) return false;
    if (b == 0) return true;
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
    *text += static_cast<CHAR16>(b);
  }
}

// --- service entries

EFI_STATUS EFIAPI NewPackageListService(const EFI_HII_DATABASE_PROTOCOL*, const EFI_HII_PACKAGE_LIST_HEADER* list,
                                        EFI_HANDLE driver, EFI_HII_HANDLE* handle) {
  // The protocol pointer is ignored here and in the entries below: each call that needs state
  // looks up the PlatformHii of the current Platform, so a table keeps working when the current
  // Platform changes.
  return Hii().NewPackageList(list, driver, handle);
}
EFI_STATUS EFIAPI RemovePackageListService(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE handle) {
  return Hii().RemovePackageList(handle);
}
EFI_STATUS EFIAPI UpdatePackageListService(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE handle,
                                           const EFI_HII_PACKAGE_LIST_HEADER* list) {
  return Hii().UpdatePackageList(handle, list);
}
EFI_STATUS EFIAPI ListPackageListsService(const EFI_HII_DATABASE_PROTOCOL*, UINT8 type, const EFI_GUID* guid,
                                          UINTN* length, EFI_HII_HANDLE* handles) {
  return Hii().ListPackageLists(type, guid, length, handles);
}
EFI_STATUS EFIAPI ExportPackageListsService(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE handle, UINTN* size,
                                            EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  return Hii().ExportPackageLists(handle, size, buffer);
}
EFI_STATUS EFIAPI RegisterPackageNotifyService(const EFI_HII_DATABASE_PROTOCOL*, UINT8 type, const EFI_GUID* guid,
                                               EFI_HII_DATABASE_NOTIFY notify, EFI_HII_DATABASE_NOTIFY_TYPE notifyType,
                                               EFI_HANDLE* handle) {
  return Hii().RegisterPackageNotify(type, guid, notify, notifyType, handle);
}
EFI_STATUS EFIAPI UnregisterPackageNotifyService(const EFI_HII_DATABASE_PROTOCOL*, EFI_HANDLE handle) {
  return Hii().UnregisterPackageNotify(handle);
}
// This platform carries no keyboard layout packages.
EFI_STATUS EFIAPI FindKeyboardLayoutsService(const EFI_HII_DATABASE_PROTOCOL*, UINT16* length, EFI_GUID*) {
  // The length pointer is the only argument looked at. It is set to zero so that a caller sees an
  // empty result along with EFI_NOT_FOUND.
  if (!length) return EFI_INVALID_PARAMETER;
  *length = 0;
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI GetKeyboardLayoutService(const EFI_HII_DATABASE_PROTOCOL*, const EFI_GUID*, UINT16* length,
                                           EFI_HII_KEYBOARD_LAYOUT*) {
  // Nothing is written through length here; the pointer only decides which error is returned.
  return length ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI SetKeyboardLayoutService(const EFI_HII_DATABASE_PROTOCOL*, const EFI_GUID* guid) {
  return guid ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI GetPackageListHandleService(const EFI_HII_DATABASE_PROTOCOL*, EFI_HII_HANDLE list,
                                              EFI_HANDLE* driver) {
  return Hii().GetPackageListHandle(list, driver);
}

EFI_STATUS EFIAPI NewStringService(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list, EFI_STRING_ID* id,
                                   const CHAR8* language, const CHAR16* languageName, const CHAR16* text,
                                   const EFI_FONT_INFO*) {
  // The font argument is dropped, since strings are stored as text alone; GetString reports the
  // system font for all of them.
  return Hii().NewString(list, id, language, languageName, text);
}
EFI_STATUS EFIAPI GetStringService(const EFI_HII_STRING_PROTOCOL*, const CHAR8* language, EFI_HII_HANDLE list,
                                   EFI_STRING_ID id, CHAR16* text, UINTN* size, EFI_FONT_INFO** fontInfo) {
  return Hii().GetString(language, list, id, text, size, fontInfo);
}
EFI_STATUS EFIAPI SetStringService(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list, EFI_STRING_ID id,
                                   const CHAR8* language, const CHAR16* text, const EFI_FONT_INFO*) {
  return Hii().SetString(list, id, language, text);
}
EFI_STATUS EFIAPI GetLanguagesService(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list, CHAR8* languages,
                                      UINTN* size) {
  return Hii().GetLanguages(list, languages, size);
}
EFI_STATUS EFIAPI GetSecondaryLanguagesService(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE list,
                                               const CHAR8* primary, CHAR8* languages, UINTN* size) {
  return Hii().GetSecondaryLanguages(list, primary, languages, size);
}

}  // namespace

EFI_HII_DATABASE_PROTOCOL PlatformHii::DatabaseTable() {
  // The initializer is positional, so the entries must stay in the member order of
  // EFI_HII_DATABASE_PROTOCOL. Two entries with the same signature could be swapped without the
  // compiler noticing.
  return EFI_HII_DATABASE_PROTOCOL{
      NewPackageListService,          RemovePackageListService,   UpdatePackageListService,
      ListPackageListsService,        ExportPackageListsService,  RegisterPackageNotifyService,
      UnregisterPackageNotifyService, FindKeyboardLayoutsService, GetKeyboardLayoutService,
      SetKeyboardLayoutService,       GetPackageListHandleService};
}

EFI_HII_STRING_PROTOCOL PlatformHii::StringTable() {
  return EFI_HII_STRING_PROTOCOL{NewStringService, GetStringService, SetStringService, GetLanguagesService,
                                 GetSecondaryLanguagesService};
}

PlatformHii::PlatformHii()
    : database_(DatabaseTable()), strings_(StringTable()), font_(FontTable()), routing_(RoutingTable()) {}

// A null handle matches nothing, so callers may pass one on unchecked and get nullptr. The pointer
// refers into lists_: look it up again after any call that can change the database, above all
// after Notify.
PlatformHii::PACKAGE_LIST* PlatformHii::Find(EFI_HII_HANDLE handle) {
  for (PACKAGE_LIST& list : lists_)
    if (handle && list.Handle == handle) return &list;
  return nullptr;
}

const PlatformHii::PACKAGE_LIST* PlatformHii::Find(EFI_HII_HANDLE handle) const {
  // The cast is sound because the other overload only searches; the result becomes const again on
  // return.
  return const_cast<PlatformHii*>(this)->Find(handle);
}

std::vector<EFI_HII_HANDLE> PlatformHii::PackageLists() const {
  std::vector<EFI_HII_HANDLE> handles;
  for (const PACKAGE_LIST& list : lists_) handles.push_back(list.Handle);
  return handles;
}

// A direct lookup for tests, without buffers or status codes. An unknown handle, language or id
// each give nullopt, while a string that exists but is empty gives an empty text.
std::optional<std::u16string> PlatformHii::String(EFI_HII_HANDLE handle, EFI_STRING_ID id,
                                                  std::string_view language) const {
  const PACKAGE_LIST* list = Find(handle);
  const STRING_PACKAGE* strings = list ? FindLanguage(*list, language) : nullptr;
  if (!strings || !strings->Strings.count(id)) return std::nullopt;
  return strings->Strings.at(id);
}

// --- parsing and building packages

bool PlatformHii::ParseStrings(std::span<const UINT8> package, STRING_PACKAGE* strings) {
  // Fills strings by appending, so the caller must pass a fresh STRING_PACKAGE and drop it when
  // the result is false, as it may then be partly filled.
  PlatformReader in(package);
  in.Skip(sizeof(EFI_HII_PACKAGE_HEADER));
  const UINT32 headerSize = in.Read<UINT32>();
  const UINT32 blocksAt = in.Read<UINT32>();
  in.Skip(sizeof(EFI_HII_STRING_PACKAGE_HDR::LanguageWindow));
  strings->LanguageName = in.Read<EFI_STRING_ID>();
  // Reads up to the zero byte or the end of the package. The whole list is kept, secondary
  // languages included; PrimaryOf picks out the first one when needed.
  for (char c = static_cast<char>(in.Read<UINT8>()); in.Ok() && c; c = static_cast<char>(in.Read<UINT8>()))
    strings->Languages += c;
  // The language text must end within the header size, and the blocks may not start before the
  // header ends. For "en-US" the fixed part of 46 bytes plus 6 for the text gives 52, so a header
  // size of 51 is refused.
  if (!in.Ok() || in.Offset() > headerSize || blocksAt < headerSize) return false;
  in.Seek(blocksAt);

  // Ids are not stored in the package: they follow from the order of the blocks, starting at 1.
  // The blocks UCS2 "A", SKIP2 2, UCS2 "B", END give "A" id 1 and "B" id 4, and LastId becomes 4.
  EFI_STRING_ID id = 1;
  auto readUcs2 = [&](UINTN count) {
    // The test of in.Ok() stops a large count from looping on after the data has run out. The
    // check after the switch then turns this into a failure.
    for (UINTN i = 0; i < count && in.Ok(); ++i) strings->Strings[id++] = in.ReadWideString();
  };
  auto readScsu = [&](UINTN count) {
    for (UINTN i = 0; i < count; ++i) {
      std::u16string text;
      if (!ReadScsu(in, &text)) return false;
      strings->Strings[id++] = text;
    }
    return true;
  };
  for (;;) {
    const UINT8 type = in.Read<UINT8>();
    if (!in.Ok()) return false;
    switch (type) {
      // LastId also covers ids skipped at the end that have no text, so it can be greater than the
      // highest key in Strings. A package with no blocks but END gets 0.
      case EFI_HII_SIBT_END: strings->LastId = static_cast<EFI_STRING_ID>(id - 1); return true;
      case EFI_HII_SIBT_STRING_UCS2: readUcs2(1); break;
      // The skipped byte is the font identifier, which is not kept. The comma operator makes sure
      // that it is skipped before the text is read.
      case EFI_HII_SIBT_STRING_UCS2_FONT: in.Skip(1), readUcs2(1); break;
      case EFI_HII_SIBT_STRINGS_UCS2: readUcs2(in.Read<UINT16>()); break;
      case EFI_HII_SIBT_STRINGS_UCS2_FONT: in.Skip(1), readUcs2(in.Read<UINT16>()); break;
      case EFI_HII_SIBT_STRING_SCSU:
        if (!readScsu(1)) return false;
        break;
      case EFI_HII_SIBT_STRING_SCSU_FONT:
        in.Skip(1);
        if (!readScsu(1)) return false;
        break;
      case EFI_HII_SIBT_STRINGS_SCSU:
        if (!readScsu(in.Read<UINT16>())) return false;
        break;
      case EFI_HII_SIBT_STRINGS_SCSU_FONT:
        in.Skip(1);
        if (!readScsu(in.Read<UINT16>())) return false;
        break;
      case EFI_HII_SIBT_DUPLICATE: {
        const EFI_STRING_ID original = in.Read<EFI_STRING_ID>();
        // A duplicate of an id without text stores nothing, but the block still uses up an id;
        // otherwise the ids of all later strings would shift by one.
        if (strings->Strings.count(original)) strings->Strings[id] = strings->Strings[original];
        ++id;
        break;
      }
      // A skip leaves a gap: the ids are passed over without an entry in Strings.
      case EFI_HII_SIBT_SKIP1: id = static_cast<EFI_STRING_ID>(id + in.Read<UINT8>()); break;
      case EFI_HII_SIBT_SKIP2: id = static_cast<EFI_STRING_ID>(id + in.Read<UINT16>()); break;
      // Extensions (font declarations among them) take no id; their length covers the block.
      case EFI_HII_SIBT_EXT1: {
        in.Skip(1);
        const UINT8 length = in.Read<UINT8>();
        // The length counts the block's own header, which has been read by now. The test keeps the
        // subtraction below from wrapping to a huge skip. A length of 10 with a header of 3 bytes
        // skips 7.
        if (length < sizeof(EFI_HII_SIBT_EXT1_BLOCK)) return false;
        in.Skip(length - sizeof(EFI_HII_SIBT_EXT1_BLOCK));
        break;
      }
      case EFI_HII_SIBT_EXT2: {
        in.Skip(1);
        const UINT16 length = in.Read<UINT16>();
        if (length < sizeof(EFI_HII_SIBT_EXT2_BLOCK)) return false;
        in.Skip(length - sizeof(EFI_HII_SIBT_EXT2_BLOCK));
        break;
      }
      case EFI_HII_SIBT_EXT4: {
        in.Skip(1);
        const UINT32 length = in.Read<UINT32>();
        if (length < sizeof(EFI_HII_SIBT_EXT4_BLOCK)) return false;
        in.Skip(length - sizeof(EFI_HII_SIBT_EXT4_BLOCK));
        break;
      }
      default: return false;
    }
    // Catches a block cut short by the end of the package, for the cases that do not check their
    // own reads.
    if (!in.Ok()) return false;
  }
}

// Writes the reverse of ParseStrings, using UCS-2 text and two-byte skips whatever blocks the
// package first came with. Ids and texts survive; font identifiers and extension blocks do not,
// and the language window is left zero.
std::vector<UINT8> PlatformHii::BuildStrings(const STRING_PACKAGE& strings) {
  std::vector<UINT8> out(kStringHeaderFixedSize);
  out.insert(out.end(), strings.Languages.begin(), strings.Languages.end());
  out.push_back(0);
  // The size so far serves both as the header size and as the offset of the blocks, since the
  // blocks follow the language text directly.
  const UINT32 headerSize = static_cast<UINT32>(out.size());
  memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, HdrSize), &headerSize, sizeof(headerSize));
  memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, StringInfoOffset), &headerSize, sizeof(headerSize));
  memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, LanguageName), &strings.LanguageName, sizeof(EFI_STRING_ID));
  EFI_STRING_ID next = 1;
  for (const auto& [id, text] : strings.Strings) {
    // Gaps must be written out because a reader counts ids by position. With ids 1 and 4, next is
    // 2 when 4 comes up, so a skip of 2 is written. This needs Strings to iterate by ascending id.
    if (id > next) {
      out.push_back(EFI_HII_SIBT_SKIP2);
      Append(out, static_cast<UINT16>(id - next));
    }
    out.push_back(EFI_HII_SIBT_STRING_UCS2);
    AppendWide(out, text);
    next = static_cast<EFI_STRING_ID>(id + 1);
  }
  // Keeps trailing ids without text. If the last text has id 4 and LastId is 6, next is 5 and the
  // skip is 6 + 1 - 5 = 2, so parsing the result gives LastId 6 again.
  if (strings.LastId >= next) {
    out.push_back(EFI_HII_SIBT_SKIP2);
    Append(out, static_cast<UINT16>(strings.LastId + 1 - next));
  }
  out.push_back(EFI_HII_SIBT_END);
  // The header comes last because the package length is known only now; its place was reserved
  // when out was created.
  PutHeader(out, EFI_HII_PACKAGE_STRINGS, out.size());
  return out;
}

// An unedited string package goes out byte for byte as it came in. NewString and SetString clear
// Original, and that is what makes the package get rebuilt from its strings here.
std::vector<UINT8> PlatformHii::PackageBytes(const PACKAGE& package) {
  if (!package.Strings) return package.Bytes;
  return package.Strings->Original.empty() ? BuildStrings(*package.Strings) : package.Strings->Original;
}

// Appends one PACKAGE for each package before the end package, which is not stored. On false,
// packages may hold the ones read so far, so callers parse into a local vector and touch the
// database only after success.
bool PlatformHii::ParseList(const EFI_HII_PACKAGE_LIST_HEADER* list, std::vector<PACKAGE>* packages) {
  const UINT32 total = list->PackageLength;
  if (total < sizeof(EFI_HII_PACKAGE_LIST_HEADER)) return false;
  PlatformReader in(std::span<const UINT8>(reinterpret_cast<const UINT8*>(list), total));
  in.Skip(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  for (;;) {
    const UINTN start = in.Offset();
    const auto header = in.Read<EFI_HII_PACKAGE_HEADER>();
    const UINT32 length = HiiPackageLength(header);
    // A length below the header size would let the loop stand still or step backwards. A list
    // without an end package also fails here, when the next header can't be read.
    if (!in.Ok() || length < sizeof(EFI_HII_PACKAGE_HEADER)) return false;
    if (header.Type == EFI_HII_PACKAGE_END) return true;
    // The length includes the header, so the reader goes back to take the package whole. The bytes
    // are then copied, and the database keeps no pointer into the caller's list.
    in.Seek(start);
    const std::span<const UINT8> bytes = in.ReadBytes(length);
    if (!in.Ok()) return false;
    PACKAGE package{header.Type, {}, std::vector<UINT8>(bytes.begin(), bytes.end()), std::nullopt};
    if (header.Type == EFI_HII_PACKAGE_TYPE_GUID) {
      if (length < sizeof(EFI_HII_GUID_PACKAGE_HDR)) return false;
      memcpy(&package.Guid, bytes.data() + sizeof(EFI_HII_PACKAGE_HEADER), sizeof(EFI_GUID));
    }
    if (header.Type == EFI_HII_PACKAGE_STRINGS) {
      STRING_PACKAGE strings{};
      if (!ParseStrings(bytes, &strings)) return false;
      // Kept so that PackageBytes can return the package unchanged until a string is edited.
      strings.Original = package.Bytes;
      package.Strings = std::move(strings);
    }
    packages->push_back(std::move(package));
  }
}

// --- the database

void PlatformHii::Notify(const PACKAGE_LIST& list, const PACKAGE& package, EFI_HII_DATABASE_NOTIFY_TYPE type) {
  // Everything the calls need is copied first, and the loop runs over a copy of notifies_, because
  // a notify function may call back into the database. One registered during the loop is not
  // called for this event; one unregistered during it still is.
  const EFI_HII_HANDLE handle = list.Handle;
  const std::vector<UINT8> bytes = PackageBytes(package);
  const UINT8 packageType = package.Type;
  const EFI_GUID guid = package.Guid;
  for (const NOTIFY& notify : std::vector<NOTIFY>(notifies_)) {
    if (notify.NotifyType != type || notify.Type != packageType) continue;
    // The GUID takes part in the match for GUID packages only; for other types the function is
    // given a null GUID.
    if (packageType == EFI_HII_PACKAGE_TYPE_GUID && !(notify.Guid == guid)) continue;
    notify.Function(packageType, packageType == EFI_HII_PACKAGE_TYPE_GUID ? &guid : nullptr,
                    reinterpret_cast<const EFI_HII_PACKAGE_HEADER*>(bytes.data()), handle, type);
  }
}

EFI_STATUS PlatformHii::NewPackageList(const EFI_HII_PACKAGE_LIST_HEADER* list, EFI_HANDLE driver,
                                       EFI_HII_HANDLE* handle) {
  if (!list || !handle) return EFI_INVALID_PARAMETER;
  // A package list GUID can be in the database once; adding it again is an error, not an update.
  for (const PACKAGE_LIST& existing : lists_)
    if (existing.Guid == list->PackageListGuid) return EFI_INVALID_PARAMETER;
  std::vector<PACKAGE> packages;
  if (!ParseList(list, &packages)) return EFI_INVALID_PARAMETER;
  // Comes after parsing and before any change, so a refused allocation leaves the database as it
  // was and uses up no handle number.
  if (!Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  const auto newHandle = reinterpret_cast<EFI_HII_HANDLE>(kHiiHandleBase + kValueStep * nextHandle_++);
  lists_.push_back(PACKAGE_LIST{newHandle, list->PackageListGuid, driver, std::move(packages)});
  *handle = newHandle;
  // The handle is stored and the list is in place before the first notification, so a notify
  // function can already use it. The loop walks a copy, since such a function may add or remove
  // lists.
  const PACKAGE_LIST copy = lists_.back();
  for (const PACKAGE& package : copy.Packages) Notify(copy, package, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::RemovePackageList(EFI_HII_HANDLE handle) {
  PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  // Notifications go out while the list is still in the database, so a notify function can still
  // read its strings.
  const PACKAGE_LIST copy = *list;
  for (const PACKAGE& package : copy.Packages) Notify(copy, package, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  // Erases by handle rather than through the pointer found earlier, which may be stale after the
  // notifications. If a notify function has already removed the list, this does nothing.
  std::erase_if(lists_, [handle](const PACKAGE_LIST& l) { return l.Handle == handle; });
  return EFI_SUCCESS;
}

// Each type of package in the update replaces the packages of that type (for GUID packages,
// of that GUID) in the list.
EFI_STATUS PlatformHii::UpdatePackageList(EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* update) {
  if (!update) return EFI_INVALID_PARAMETER;
  if (!Find(handle)) return EFI_NOT_FOUND;
  std::vector<PACKAGE> incoming;
  if (!ParseList(update, &incoming)) return EFI_INVALID_PARAMETER;
  // True if the update holds a package that takes the place of old. An update with one string
  // package thus drops all string packages of the list, in whatever language, and leaves its other
  // types alone.
  auto replaced = [&incoming](const PACKAGE& old) {
    for (const PACKAGE& fresh : incoming)
      if (fresh.Type == old.Type && (old.Type != EFI_HII_PACKAGE_TYPE_GUID || fresh.Guid == old.Guid)) return true;
    return false;
  };
  // Removal is announced from a copy taken before the change, so notify functions get the old
  // contents.
  const PACKAGE_LIST before = *Find(handle);
  for (const PACKAGE& old : before.Packages)
    if (replaced(old)) Notify(before, old, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  // The notify functions may have changed lists_, so the earlier lookup can't be relied on.
  PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_SUCCESS;  // a notify function removed it
  std::erase_if(list->Packages, replaced);
  // New packages go to the end, so an update can change the order of the list. They are copied,
  // not moved, because the notifications below still need them.
  list->Packages.insert(list->Packages.end(), incoming.begin(), incoming.end());
  const PACKAGE_LIST after = *list;
  for (const PACKAGE& fresh : incoming) Notify(after, fresh, EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::ListPackageLists(UINT8 type, const EFI_GUID* guid, UINTN* length,
                                         EFI_HII_HANDLE* handles) const {
  if (!length) return EFI_INVALID_PARAMETER;
  // A GUID must be given for GUID packages and must be null for any other type,
  // EFI_HII_PACKAGE_TYPE_ALL included.
  if ((type == EFI_HII_PACKAGE_TYPE_GUID) != (guid != nullptr)) return EFI_INVALID_PARAMETER;
  std::vector<EFI_HII_HANDLE> found;
  for (const PACKAGE_LIST& list : lists_) {
    const bool has = type == EFI_HII_PACKAGE_TYPE_ALL ||
                     std::any_of(list.Packages.begin(), list.Packages.end(), [&](const PACKAGE& p) {
                       return p.Type == type && (type != EFI_HII_PACKAGE_TYPE_GUID || p.Guid == *guid);
                     });
    if (has) found.push_back(list.Handle);
  }
  // No match is an error rather than an empty result, even when all lists were asked for.
  if (found.empty()) return EFI_NOT_FOUND;
  const UINTN needed = found.size() * sizeof(EFI_HII_HANDLE);
  if (*length < needed) {
    *length = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  // Checked after the size, so a caller may pass null handles with a length of 0 to learn the size
  // needed.
  if (!handles) return EFI_INVALID_PARAMETER;
  std::copy(found.begin(), found.end(), handles);
  *length = needed;
  return EFI_SUCCESS;
}

UINTN PlatformHii::ExportSize(const PACKAGE_LIST& list) const {
  // The fixed part is the list header plus the closing end package. This must agree with what
  // ExportPackageLists writes, which uses it for both the buffer size and PackageLength.
  UINTN size = sizeof(EFI_HII_PACKAGE_LIST_HEADER) + sizeof(EFI_HII_PACKAGE_HEADER);
  for (const PACKAGE& package : list.Packages) size += PackageBytes(package).size();
  return size;
}

EFI_STATUS PlatformHii::ExportPackageLists(EFI_HII_HANDLE handle, UINTN* size, EFI_HII_PACKAGE_LIST_HEADER* buffer) {
  if (!size) return EFI_INVALID_PARAMETER;
  if (handle && !Find(handle)) return EFI_NOT_FOUND;
  std::vector<const PACKAGE_LIST*> chosen;
  // A null handle selects all lists, which are written one after another. With an empty database
  // needed stays 0 and the call succeeds without a buffer.
  for (const PACKAGE_LIST& list : lists_)
    if (!handle || list.Handle == handle) chosen.push_back(&list);
  UINTN needed = 0;
  for (const PACKAGE_LIST* list : chosen) needed += ExportSize(*list);
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!buffer && needed) return EFI_INVALID_PARAMETER;
  std::vector<UINT8> out;
  std::vector<PACKAGE_LIST> exported;
  for (const PACKAGE_LIST* list : chosen) {
    const UINTN start = out.size();
    out.resize(start + sizeof(EFI_HII_PACKAGE_LIST_HEADER));
    EFI_HII_PACKAGE_LIST_HEADER header{list->Guid, static_cast<UINT32>(ExportSize(*list))};
    memcpy(out.data() + start, &header, sizeof(header));
    for (const PACKAGE& package : list->Packages) {
      const std::vector<UINT8> bytes = PackageBytes(package);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    std::vector<UINT8> end(sizeof(EFI_HII_PACKAGE_HEADER));
    PutHeader(end, EFI_HII_PACKAGE_END, end.size());
    out.insert(out.end(), end.begin(), end.end());
    // Copies are kept because the pointers in chosen may go stale once notify functions run.
    exported.push_back(*list);
  }
  if (needed) memcpy(buffer, out.data(), needed);
  *size = needed;
  // Sent only after the buffer is complete, so a call that merely asks for the size notifies
  // nobody.
  for (const PACKAGE_LIST& list : exported)
    for (const PACKAGE& package : list.Packages) Notify(list, package, EFI_HII_DATABASE_NOTIFY_EXPORT_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::RegisterPackageNotify(UINT8 type, const EFI_GUID* guid, EFI_HII_DATABASE_NOTIFY notify,
                                              EFI_HII_DATABASE_NOTIFY_TYPE notifyType, EFI_HANDLE* handle) {
  if (!notify || !handle) return EFI_INVALID_PARAMETER;
  if ((type == EFI_HII_PACKAGE_TYPE_GUID) != (guid != nullptr)) return EFI_INVALID_PARAMETER;
  // Exactly one notify type is accepted; a combination of two fits no case and is refused.
  switch (notifyType) {
    case EFI_HII_DATABASE_NOTIFY_NEW_PACK:
    case EFI_HII_DATABASE_NOTIFY_REMOVE_PACK:
    case EFI_HII_DATABASE_NOTIFY_EXPORT_PACK:
    case EFI_HII_DATABASE_NOTIFY_ADD_PACK: break;
    default: return EFI_INVALID_PARAMETER;
  }
  if (!Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  const auto id = reinterpret_cast<EFI_HANDLE>(kNotifyHandleBase + kValueStep * nextNotify_++);
  // The empty GUID stands in for types other than GUID packages and is never compared, because
  // Notify looks at Guid for that type only.
  notifies_.push_back(NOTIFY{id, type, guid ? *guid : EFI_GUID{}, notify, notifyType});
  *handle = id;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::UnregisterPackageNotify(EFI_HANDLE handle) {
  const UINTN before = notifies_.size();
  std::erase_if(notifies_, [handle](const NOTIFY& n) { return n.Handle == handle; });
  // An unchanged count means that no registration had this handle.
  return notifies_.size() == before ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS PlatformHii::GetPackageListHandle(EFI_HII_HANDLE handle, EFI_HANDLE* driver) const {
  const PACKAGE_LIST* list = Find(handle);
  if (!list || !driver) return EFI_INVALID_PARAMETER;
  *driver = list->Driver;
  return EFI_SUCCESS;
}

// --- strings

const PlatformHii::STRING_PACKAGE* PlatformHii::FindLanguage(const PACKAGE_LIST& list,
                                                             std::string_view language) const {
  // Only the primary language is compared: a package for "en-US;en" is found by "en-US" but not by
  // "en". If two packages share a language, the first one is returned.
  for (const PACKAGE& package : list.Packages)
    if (package.Strings && SameLanguage(PrimaryOf(package.Strings->Languages), language)) return &*package.Strings;
  return nullptr;
}

bool PlatformHii::HasString(const PACKAGE_LIST& list, EFI_STRING_ID id) {
  for (const PACKAGE& package : list.Packages)
    if (package.Strings && package.Strings->Strings.count(id)) return true;
  return false;
}

// UEFI 2.10 tells an id the list has only in other languages (EFI_INVALID_LANGUAGE) from one it
// does not have at all (EFI_NOT_FOUND).
EFI_STATUS PlatformHii::GetString(const CHAR8* language, EFI_HII_HANDLE handle, EFI_STRING_ID id, CHAR16* text,
                                  UINTN* size, EFI_FONT_INFO** fontInfo) const {
  // Null text is allowed with a size of 0, to ask for the length. The copy below is not reached
  // then, since at least the two bytes of the terminator are needed.
  if (!language || id == 0 || !size || (!text && *size)) return EFI_INVALID_PARAMETER;
  const PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  const STRING_PACKAGE* strings = FindLanguage(*list, language);
  if (!strings || !strings->Strings.count(id)) return HasString(*list, id) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
  const std::u16string& found = strings->Strings.at(id);
  // Sizes are in bytes and include the terminator: "Hi" needs (2 + 1) * 2 = 6.
  const UINTN needed = (found.size() + 1) * sizeof(CHAR16);
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  memcpy(text, found.c_str(), needed);
  *size = needed;
  if (fontInfo) {
    // The strings carry no font of their own: they use the system font.
    void* info = nullptr;
    // The font info is a new pool allocation on each call that asks for it, and it passes to the
    // caller.
    if (Memory().AllocatePool(EfiBootServicesData, sizeof(EFI_FONT_INFO), &info) != EFI_SUCCESS)
      return EFI_OUT_OF_RESOURCES;
    *static_cast<EFI_FONT_INFO*>(info) = EFI_FONT_INFO{EFI_HII_FONT_STYLE_NORMAL, kGlyphHeight, {0}};
    *fontInfo = static_cast<EFI_FONT_INFO*>(info);
  }
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::NewString(EFI_HII_HANDLE handle, EFI_STRING_ID* id, const CHAR8* language,
                                  const CHAR16* languageName, const CHAR16* text) {
  if (!id || !language || !text) return EFI_INVALID_PARAMETER;
  PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  // The new id is one past every id of the list, so it is free in every language.
  EFI_STRING_ID last = 0;
  PACKAGE* target = nullptr;
  for (PACKAGE& package : list->Packages) {
    if (!package.Strings) continue;
    // The highest id is taken over all languages, not just the target. With LastId 5 in English
    // and 3 in French, a new French string gets id 6, and ids 4 and 5 stay gaps in the French
    // package.
    last = std::max(last, package.Strings->LastId);
    if (SameLanguage(PrimaryOf(package.Strings->Languages), language)) target = &package;
  }
  // One past 0xFFFF would wrap to 0, which GetString and SetString refuse as an id.
  if (last == 0xFFFF) return EFI_OUT_OF_RESOURCES;
  if (!Memory().TakeAllocation()) return EFI_OUT_OF_RESOURCES;
  if (!target) {
    // Bytes and Original both start out empty, so PackageBytes builds this package from its
    // strings. The pointer to it is taken after push_back, which may move the packages.
    list->Packages.push_back(PACKAGE{EFI_HII_PACKAGE_STRINGS, {}, {}, STRING_PACKAGE{language, 0, {}, 0, {}}});
    target = &list->Packages.back();
    // A name for the language is its first string, as the standard lays out new packages.
    if (languageName) {
      // In a list without strings the name gets id 1 and the new text id 2.
      target->Strings->Strings[++last] = languageName;
      target->Strings->LanguageName = last;
      target->Strings->LastId = last;
    }
  }
  const auto newId = static_cast<EFI_STRING_ID>(last + 1);
  target->Strings->Strings[newId] = text;
  target->Strings->LastId = newId;
  // The stored bytes no longer match the strings. Without this, an export would leave out the new
  // text.
  target->Strings->Original.clear();
  *id = newId;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::SetString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR8* language, const CHAR16* text) {
  if (!language || !text || id == 0) return EFI_INVALID_PARAMETER;
  PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  for (PACKAGE& package : list->Packages) {
    if (!package.Strings || !SameLanguage(PrimaryOf(package.Strings->Languages), language)) continue;
    // Ids up to LastId may be set even if they have no text yet, which fills a gap; LastId
    // therefore never needs to change here. New ids come from NewString only.
    if (id > package.Strings->LastId) return EFI_NOT_FOUND;
    package.Strings->Strings[id] = text;
    package.Strings->Original.clear();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

namespace {

// Expects size to be non-null, and out to be non-null unless *size is 0. Since needed is at least
// 1 for the terminator, a size of 0 returns before the copy.
EFI_STATUS ReturnLanguages(const std::string& joined, CHAR8* out, UINTN* size) {
  const UINTN needed = joined.size() + 1;
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  memcpy(out, joined.c_str(), needed);
  *size = needed;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS PlatformHii::GetLanguages(EFI_HII_HANDLE handle, CHAR8* languages, UINTN* size) const {
  if (!size || (!languages && *size)) return EFI_INVALID_PARAMETER;
  const PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  std::string joined;
  // Lists the primary language of each string package in package order. Packages for "en-US;en"
  // and "fr-FR" give "en-US;fr-FR", 12 bytes with the terminator. Two packages of one language
  // list it twice.
  for (const PACKAGE& package : list->Packages) {
    if (!package.Strings) continue;
    if (!joined.empty()) joined += static_cast<char>(kSeparator);
    joined += PrimaryOf(package.Strings->Languages);
  }
  return ReturnLanguages(joined, languages, size);
}

EFI_STATUS PlatformHii::GetSecondaryLanguages(EFI_HII_HANDLE handle, const CHAR8* primary, CHAR8* languages,
                                              UINTN* size) const {
  if (!primary || !size || (!languages && *size)) return EFI_INVALID_PARAMETER;
  const PACKAGE_LIST* list = Find(handle);
  if (!list) return EFI_NOT_FOUND;
  const STRING_PACKAGE* strings = FindLanguage(*list, primary);
  if (!strings) return EFI_INVALID_LANGUAGE;
  const size_t separator = strings->Languages.find(kSeparator);
  // Returns what follows the first separator: "en-US;en;en-GB" gives "en;en-GB", 9 bytes with the
  // terminator. A package with no secondary languages succeeds with an empty text of size 1.
  return ReturnLanguages(separator == std::string::npos ? "" : strings->Languages.substr(separator + 1), languages,
                         size);
}
