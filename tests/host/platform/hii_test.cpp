/*
 * Checks the platform's HII database, string, font and config routing protocols. The helpers build
 * package lists from the inside out: string blocks, then a package around them, then a list with
 * its end package and total length. AddStrings registers the English and French list that the
 * string tests look up, change and export. The routing tests turn byte blocks into OFFSET, WIDTH
 * and VALUE text and back, and one of them goes through a driver found by device path, whose
 * callbacks work on gStorage.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

// The routing tests spell out this GUID's bytes by hand as "00e0b10a...", so a change here must be
// made in those strings too.
constexpr EFI_GUID kListGuid = {0x0AB1E000, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kOtherListGuid = {0x0AB1E001, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kGuidPackage = {0x6D6D6D6D, 0x1, 0x2, {1, 1, 1, 1, 1, 1, 1, 1}};

using Bytes = std::vector<UINT8>;

// Appends the raw bytes of the value in the host's byte order with no padding between values, so T
// must be a plain type.
template <typename T>
void Put(Bytes& out, T value) {
  const auto* bytes = reinterpret_cast<const UINT8*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutWide(Bytes& out, std::u16string_view text) {
  for (CHAR16 c : text) Put(out, c);
  Put(out, CHAR16{0});
}

// Takes the length from the vector's present size, so it must run after the last byte is added.
// The vector must already begin with room for the package header.
void SetLength(Bytes& package, UINT8 type) {
  auto* header = reinterpret_cast<EFI_HII_PACKAGE_HEADER*>(package.data());
  SetHiiPackageLength(*header, static_cast<UINT32>(package.size()));
  header->Type = type;
}

// A string package: its header for `languages`, then the blocks given.
Bytes StringPackage(const std::string& languages, const Bytes& blocks) {
  Bytes out(offsetof(EFI_HII_STRING_PACKAGE_HDR, Language));
  out.insert(out.end(), languages.begin(), languages.end());
  out.push_back(0);
  // The size includes the language text and its terminator. HdrSize and StringInfoOffset both get
  // it, so the blocks start right after the header: for "en-US" that is 5 + 1 bytes past the
  // Language offset.
  const auto headerSize = static_cast<UINT32>(out.size());
  memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, HdrSize), &headerSize, 4);
  memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, StringInfoOffset), &headerSize, 4);
  out.insert(out.end(), blocks.begin(), blocks.end());
  SetLength(out, EFI_HII_PACKAGE_STRINGS);
  return out;
}

// The length counts the 4-byte header, so a body of {1, 2, 3, 4} makes a package of length 8.
Bytes Package(UINT8 type, const Bytes& body) {
  Bytes out(sizeof(EFI_HII_PACKAGE_HEADER));
  out.insert(out.end(), body.begin(), body.end());
  SetLength(out, type);
  return out;
}

Bytes PackageList(const EFI_GUID& guid, const std::vector<Bytes>& packages) {
  Bytes out;
  Put(out, guid);
  // Holds the place of the total length, which is known once the end package is in and is then
  // copied over these 4 bytes. It counts the list header too, so a list without packages is 16 + 4
  // + 4 = 24 bytes.
  Put(out, UINT32{0});
  for (const Bytes& package : packages) out.insert(out.end(), package.begin(), package.end());
  const Bytes end = Package(EFI_HII_PACKAGE_END, {});
  out.insert(out.end(), end.begin(), end.end());
  const auto length = static_cast<UINT32>(out.size());
  memcpy(out.data() + sizeof(EFI_GUID), &length, 4);
  return out;
}

// A view into the vector, not a copy: it is valid while the vector lives and is not resized.
const EFI_HII_PACKAGE_LIST_HEADER* AsList(const Bytes& bytes) {
  return reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(bytes.data());
}

// English: 1 "Main", 2-3 skipped, 4 "Exit", 5 "A", 6 "B", 7 a duplicate of 1, a font block,
// 8 "Save" in SCSU. French: 1 "Principal".
Bytes EnglishBlocks() {
  Bytes b;
  b.push_back(EFI_HII_SIBT_STRING_UCS2);
  PutWide(b, u"Main");
  // A skip block uses up ids without giving them text, here two of them, so the next string is
  // number 4.
  b.push_back(EFI_HII_SIBT_SKIP2);
  Put(b, UINT16{2});
  // This block type has a font id byte between its type and its text.
  b.push_back(EFI_HII_SIBT_STRING_UCS2_FONT);
  b.push_back(0);
  PutWide(b, u"Exit");
  // One block with a count of 2 and two strings, which take ids 5 and 6.
  b.push_back(EFI_HII_SIBT_STRINGS_UCS2);
  Put(b, UINT16{2});
  PutWide(b, u"A");
  PutWide(b, u"B");
  b.push_back(EFI_HII_SIBT_DUPLICATE);
  Put(b, EFI_STRING_ID{1});
  // The length field, 13, counts the whole block from its first byte. A font block takes no string
  // id, so the text after it is number 8 and not 9.
  const Bytes font = {EFI_HII_SIBT_EXT2, EFI_HII_SIBT_FONT, 13, 0, 1, 19, 0, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), font.begin(), font.end());
  // SCSU stores plain ASCII as one byte per character, and its terminator is a single byte as
  // well.
  b.push_back(EFI_HII_SIBT_STRING_SCSU);
  for (char c : std::string("Save")) b.push_back(static_cast<UINT8>(c));
  b.push_back(0);
  b.push_back(EFI_HII_SIBT_END);
  return b;
}

Bytes FrenchBlocks() {
  Bytes b = {EFI_HII_SIBT_STRING_UCS2};
  PutWide(b, u"Principal");
  b.push_back(EFI_HII_SIBT_END);
  return b;
}

// size is in bytes, 128 for the 64 characters. An error gives an empty string, so a caller that
// must tell it from an empty text passes status.
std::u16string Get(EFI_HII_HANDLE list, EFI_STRING_ID id, const char* language, EFI_STATUS* status = nullptr) {
  CHAR16 text[64] = {};
  UINTN size = sizeof(text);
  const EFI_STATUS result = Platform::Current().Hii().Strings()->GetString(Platform::Current().Hii().Strings(),
                                                                           language, list, id, text, &size, nullptr);
  if (status) *status = result;
  return EFI_ERROR(result) ? u"" : std::u16string(text);
}

class PlatformHiiTest : public testing::Test {
 protected:
  EFI_HII_HANDLE AddStrings() {
    // "fr-FR;fr" names a primary language and then a secondary one, which the language queries
    // report separately.
    const Bytes list =
        PackageList(kListGuid, {StringPackage("en-US", EnglishBlocks()), StringPackage("fr-FR;fr", FrenchBlocks())});
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(database->NewPackageList(database, AsList(list), nullptr, &handle), EFI_SUCCESS);
    return handle;
  }

  // Must stay the first member: the two pointers below are initialised from it, and members are
  // set up in declaration order.
  Platform platform;
  EFI_HII_DATABASE_PROTOCOL* database = platform.Hii().Database();
  EFI_HII_STRING_PROTOCOL* strings = platform.Hii().Strings();
};

}  // namespace

TEST_F(PlatformHiiTest, StringsComeByIdAndLanguage) {
  const EFI_HII_HANDLE list = AddStrings();
  struct CASE {
    EFI_STRING_ID Id;
    const char* Language;
    std::u16string Text;
    EFI_STATUS Status;
  };
  // Id 2 is skipped and id 9 is past the end, so both are NOT_FOUND. "EN-us" shows that case is
  // ignored. A language that lacks the string gives INVALID_LANGUAGE when another language has the
  // id, as with 4 in French, and NOT_FOUND when none has it, as with 9 in German.
  const CASE cases[] = {
      {1, "en-US", u"Main", EFI_SUCCESS},      {2, "en-US", u"", EFI_NOT_FOUND},
      {4, "en-US", u"Exit", EFI_SUCCESS},      {6, "en-US", u"B", EFI_SUCCESS},
      {7, "en-US", u"Main", EFI_SUCCESS},      {8, "en-US", u"Save", EFI_SUCCESS},
      {9, "en-US", u"", EFI_NOT_FOUND},        {1, "EN-us", u"Main", EFI_SUCCESS},
      {1, "fr-FR", u"Principal", EFI_SUCCESS}, {1, "de-DE", u"", EFI_INVALID_LANGUAGE},
      {4, "fr-FR", u"", EFI_INVALID_LANGUAGE}, {9, "de-DE", u"", EFI_NOT_FOUND},
  };
  for (const CASE& c : cases) {
    EFI_STATUS status;
    EXPECT_EQ(Get(list, c.Id, c.Language, &status), c.Text) << c.Id << " " << c.Language;
    EXPECT_EQ(status, c.Status) << c.Id << " " << c.Language;
  }

  CHAR16 small[2];
  UINTN size = sizeof(small);
  // The buffer holds 4 bytes, while "Main" with its terminator needs 5 * 2 = 10, which is written
  // to size.
  EXPECT_EQ(strings->GetString(strings, "en-US", list, 1, small, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof(u"Main"));
  EXPECT_EQ(strings->GetString(strings, "en-US", reinterpret_cast<EFI_HII_HANDLE>(0x99), 1, small, &size, nullptr),
            EFI_NOT_FOUND);

  char languages[32];
  size = sizeof(languages);
  ASSERT_EQ(strings->GetLanguages(strings, list, languages, &size), EFI_SUCCESS);
  // Lists the primary language of each string package; the secondary "fr" is left out.
  EXPECT_STREQ(languages, "en-US;fr-FR");
  size = 3;
  EXPECT_EQ(strings->GetLanguages(strings, list, languages, &size), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof("en-US;fr-FR"));
  size = sizeof(languages);
  ASSERT_EQ(strings->GetSecondaryLanguages(strings, list, "fr-FR", languages, &size), EFI_SUCCESS);
  EXPECT_STREQ(languages, "fr");
  EXPECT_EQ(strings->GetSecondaryLanguages(strings, list, "ja-JP", languages, &size), EFI_INVALID_LANGUAGE);
}

TEST_F(PlatformHiiTest, NewAndChangedStringsSurviveExport) {
  const EFI_HII_HANDLE list = AddStrings();
  EFI_STRING_ID id = 0;
  // English goes up to id 8 and French has just id 1. The new French string still gets 9, so the
  // id cannot clash with a string of the other language.
  ASSERT_EQ(strings->NewString(strings, list, &id, "fr-FR", nullptr, u"Quitter", nullptr), EFI_SUCCESS);
  EXPECT_EQ(id, 9);  // past every id of every language
  ASSERT_EQ(strings->SetString(strings, list, 4, "en-US", u"Leave", nullptr), EFI_SUCCESS);
  EXPECT_EQ(strings->SetString(strings, list, 40, "en-US", u"x", nullptr), EFI_NOT_FOUND);

  UINTN size = 0;
  // A size of 0 with no buffer asks for the size needed, which the vector is then given.
  ASSERT_EQ(database->ExportPackageLists(database, list, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  Bytes exported(size);
  ASSERT_EQ(database->ExportPackageLists(database, list, &size,
                                         reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(exported.data())),
            EFI_SUCCESS);
  // The exported list keeps its GUID, and the database refuses a second list with the same one, so
  // the old list has to go before the new one comes in.
  ASSERT_EQ(database->RemovePackageList(database, list), EFI_SUCCESS);
  EXPECT_EQ(database->RemovePackageList(database, list), EFI_NOT_FOUND);
  EFI_HII_HANDLE again = nullptr;
  ASSERT_EQ(database->NewPackageList(database, AsList(exported), nullptr, &again), EFI_SUCCESS);
  EXPECT_EQ(Get(again, 4, "en-US"), u"Leave");
  EXPECT_EQ(Get(again, 6, "en-US"), u"B");
  EXPECT_EQ(Get(again, 9, "fr-FR"), u"Quitter");
  EFI_STATUS status;
  // The gap left by the skip block must come through the export as a gap, or the later ids would
  // shift.
  Get(again, 3, "en-US", &status);
  EXPECT_EQ(status, EFI_NOT_FOUND);
}

TEST_F(PlatformHiiTest, MalformedListsAreRefused) {
  EFI_HII_HANDLE handle = nullptr;
  Bytes unknownBlock = {0x7E, EFI_HII_SIBT_END};
  Bytes truncated = PackageList(kListGuid, {StringPackage("en-US", EnglishBlocks())});
  // Cuts the 4-byte end package and the last 2 bytes of the string package, its text terminator
  // and its end block. The list length is then set to match, so the damage shows as a package that
  // runs past the list and not as a wrong total.
  truncated.erase(truncated.end() - 6, truncated.end());
  reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(truncated.data())->PackageLength =
      static_cast<UINT32>(truncated.size());
  // One UTF-16 "A" with neither a terminator nor an end block after it.
  Bytes unterminated = {EFI_HII_SIBT_STRING_UCS2, 'A', 0};
  // The last list has a GUID package with a 2-byte body, too short for the 16-byte GUID it must
  // start with.
  const Bytes cases[] = {
      PackageList(kListGuid, {StringPackage("en-US", unknownBlock)}),
      truncated,
      PackageList(kListGuid, {StringPackage("en-US", unterminated)}),
      PackageList(kListGuid, {Package(EFI_HII_PACKAGE_TYPE_GUID, {1, 2})}),
  };
  for (const Bytes& list : cases)
    EXPECT_EQ(database->NewPackageList(database, AsList(list), nullptr, &handle), EFI_INVALID_PARAMETER);
  // A refused list must leave nothing in the database.
  EXPECT_TRUE(platform.Hii().PackageLists().empty());
  AddStrings();
  // Well formed but without packages; it is refused because AddStrings has just registered the
  // same GUID.
  const Bytes same = PackageList(kListGuid, {});
  EXPECT_EQ(database->NewPackageList(database, AsList(same), nullptr, &handle), EFI_INVALID_PARAMETER);
}

namespace {
// One "notify type:package type:length" text per callback. It is a global because OnPackage gets
// no context pointer.
std::vector<std::string> gEvents;
EFI_STATUS EFIAPI OnPackage(UINT8 type, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER* package, EFI_HII_HANDLE,
                            EFI_HII_DATABASE_NOTIFY_TYPE notifyType) {
  gEvents.push_back(std::to_string(notifyType) + ":" + std::to_string(type) + ":" +
                    std::to_string(HiiPackageLength(*package)));
  return EFI_SUCCESS;
}
}  // namespace

TEST_F(PlatformHiiTest, PackageNotificationsFollowTheListsChanges) {
  gEvents.clear();
  EFI_HANDLE notifies[3];
  // The order fixes what notifies holds: entry 1 is the removal notification, which is
  // unregistered below.
  const EFI_HII_DATABASE_NOTIFY_TYPE types[] = {EFI_HII_DATABASE_NOTIFY_NEW_PACK, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK,
                                                EFI_HII_DATABASE_NOTIFY_ADD_PACK};
  for (UINTN i = 0; i < 3; ++i)
    ASSERT_EQ(
        database->RegisterPackageNotify(database, EFI_HII_PACKAGE_FORMS, nullptr, OnPackage, types[i], &notifies[i]),
        EFI_SUCCESS);
  EFI_HANDLE unused;
  // A notification for GUID packages has to say which GUID, so a null one is a bad argument.
  EXPECT_EQ(database->RegisterPackageNotify(database, EFI_HII_PACKAGE_TYPE_GUID, nullptr, OnPackage, types[0], &unused),
            EFI_INVALID_PARAMETER);

  EFI_HANDLE driver = nullptr;
  // Gives the protocol an address to be installed with; this test makes no call through it.
  UINT32 anything = 0;
  gBS->InstallProtocolInterface(&driver, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &anything);
  const Bytes forms = Package(EFI_HII_PACKAGE_FORMS, {1, 2, 3, 4});
  const Bytes guidPackage = [] {
    Bytes body;
    Put(body, kGuidPackage);
    return Package(EFI_HII_PACKAGE_TYPE_GUID, body);
  }();
  const Bytes list = PackageList(kOtherListGuid, {forms, guidPackage});
  EFI_HII_HANDLE handle = nullptr;
  ASSERT_EQ(database->NewPackageList(database, AsList(list), driver, &handle), EFI_SUCCESS);
  // Read as new package (1), forms (2), 8 bytes. The GUID package causes no event because the
  // registrations are for forms.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"1:2:8"}));

  const Bytes update = PackageList(kOtherListGuid, {Package(EFI_HII_PACKAGE_FORMS, {9, 9})});
  ASSERT_EQ(database->UpdatePackageList(database, handle, AsList(update)), EFI_SUCCESS);
  // An update replaces the forms package: the old one of 8 bytes is reported as removed (2), then
  // the new one of 4 + 2 = 6 bytes as added (8).
  EXPECT_EQ(gEvents, (std::vector<std::string>{"1:2:8", "2:2:8", "8:2:6"}));
  database->UnregisterPackageNotify(database, notifies[1]);
  ASSERT_EQ(database->RemovePackageList(database, handle), EFI_SUCCESS);
  // With the removal notification unregistered, dropping the list adds no fourth event.
  EXPECT_EQ(gEvents.size(), 3u);

  ASSERT_EQ(database->NewPackageList(database, AsList(list), driver, &handle), EFI_SUCCESS);
  AddStrings();
  EFI_HII_HANDLE found[4];
  UINTN size = sizeof(found);
  ASSERT_EQ(database->ListPackageLists(database, EFI_HII_PACKAGE_FORMS, nullptr, &size, found), EFI_SUCCESS);
  // Two lists are registered now, but the one from AddStrings has string packages and no forms.
  ASSERT_EQ(size, sizeof(EFI_HII_HANDLE));
  EXPECT_EQ(found[0], handle);
  size = sizeof(found);
  ASSERT_EQ(database->ListPackageLists(database, EFI_HII_PACKAGE_TYPE_GUID, &kGuidPackage, &size, found), EFI_SUCCESS);
  EXPECT_EQ(size, sizeof(EFI_HII_HANDLE));
  size = 0;
  EXPECT_EQ(database->ListPackageLists(database, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, found),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2 * sizeof(EFI_HII_HANDLE));
  EFI_HANDLE owner = nullptr;
  ASSERT_EQ(database->GetPackageListHandle(database, handle, &owner), EFI_SUCCESS);
  EXPECT_EQ(owner, driver);
}

TEST_F(PlatformHiiTest, GlyphsAreNarrowOrWide) {
  EFI_HII_FONT_PROTOCOL* font = platform.Hii().Font();
  // A Latin letter, a Chinese character, a Hangul syllable, a full-width letter and an accented
  // Latin letter; the middle three are twice as wide.
  const CHAR16 chars[] = {u'A', 0x4E2D, 0xAC00, 0xFF21, 0x00E9};
  const UINT16 widths[] = {8, 16, 16, 16, 8};
  for (UINTN i = 0; i < 5; ++i) {
    EFI_IMAGE_OUTPUT* glyph = nullptr;
    UINTN baseline = 0;
    ASSERT_EQ(font->GetGlyph(font, chars[i], nullptr, &glyph, &baseline), EFI_SUCCESS);
    EXPECT_EQ(glyph->Width, widths[i]);
    EXPECT_EQ(glyph->Height, 19);
    // The bitmap is a separate allocation and goes first, since its pointer is read from the
    // glyph.
    gBS->FreePool(glyph->Image.Bitmap);
    gBS->FreePool(glyph);
  }

  EFI_IMAGE_OUTPUT* image = nullptr;
  EFI_HII_ROW_INFO* rows = nullptr;
  UINTN rowCount = 0;
  UINTN columns[8] = {};
  // The literal is split after \x4E2D because a hex escape takes in as many hex digits as follow,
  // and the "b" would be one of them.
  ASSERT_EQ(font->StringToImage(font, 0,
                                u"a\x4E2D"
                                u"b\ncd",
                                nullptr, &image, 0, 0, &rows, &rowCount, columns),
            EFI_SUCCESS);
  // The first row is 8 + 16 + 8 = 32 wide and the second 16, so the image takes 32; two rows of 19
  // give 38. The line break is character 3, so row 1 starts at index 4, and "b" begins at 8 + 16 =
  // 24.
  EXPECT_EQ(image->Width, 32);
  EXPECT_EQ(image->Height, 38);
  ASSERT_EQ(rowCount, 2u);
  EXPECT_EQ(rows[0].LineWidth, 32u);
  EXPECT_EQ(rows[1].StartIndex, 4u);
  EXPECT_EQ(columns[2], 24u);
  gBS->FreePool(rows);
  gBS->FreePool(image->Image.Bitmap);
  gBS->FreePool(image);
}

namespace {

// A driver's storage: 8 bytes behind a Config Access protocol.
UINT8 gStorage[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// Passes on the full request, with its GUID, NAME and PATH part, and leaves the parsing, the
// result string and the progress pointer to BlockToConfig.
EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request, const CHAR16** progress,
                          CHAR16** results) {
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Platform::Current().Hii().ConfigRouting();
  return routing->BlockToConfig(routing, request, gStorage, sizeof(gStorage), results, progress);
}

EFI_STATUS EFIAPI RouteInto(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration,
                            const CHAR16** progress) {
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Platform::Current().Hii().ConfigRouting();
  // Goes in as the size of the buffer and is changed by the call, so it has to be a local
  // variable.
  UINTN size = sizeof(gStorage);
  return routing->ConfigToBlock(routing, configuration, gStorage, &size, progress);
}

EFI_STATUS EFIAPI NoCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION, EFI_QUESTION_ID, UINT8,
                             EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
  return EFI_UNSUPPORTED;
}

}  // namespace

TEST_F(PlatformHiiTest, ConfigurationIsRoutedByDevicePath) {
  // A 20-byte vendor node directly followed by the 4-byte end node. The PATH text below lists the
  // same 24 bytes, so the two must change together.
  struct {
    VENDOR_DEVICE_PATH Vendor;
    EFI_DEVICE_PATH_PROTOCOL End;
  } path = {{{DevicePathType::Hardware, HardwareSubType::Vendor, {20, 0}}, {0xAB}},
            {DevicePathType::End, EndSubType::Entire, {4, 0}}};
  EFI_HII_CONFIG_ACCESS_PROTOCOL access = {Extract, RouteInto, NoCallback};
  EFI_HANDLE driver = nullptr;
  gBS->InstallMultipleProtocolInterfaces(&driver, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path,
                                         &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, &access, nullptr);
  // GUID bytes in memory order, NAME "Ab" as UTF-16 code units, PATH the device path's bytes.
  const std::u16string header =
      u"GUID=00e0b10a0100020003040506070809"
      u"0a&NAME=00410062&PATH="
      u"01041400ab000000000000000000000000000000"
      u"7fff0400";
  const std::u16string request = header + u"&OFFSET=2&WIDTH=3&OFFSET=0&WIDTH=1";
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = platform.Hii().ConfigRouting();
  const CHAR16* progress = nullptr;
  CHAR16* results = nullptr;
  ASSERT_EQ(routing->ExtractConfig(routing, request.c_str(), &progress, &results), EFI_SUCCESS);
  // The answer keeps the order of the request. A value is one number with the lowest address last:
  // bytes 2 to 4 are 33 44 55 and read as 554433.
  EXPECT_EQ(std::u16string(results), header + u"&OFFSET=2&WIDTH=3&VALUE=554433&OFFSET=0&WIDTH=1&VALUE=11");
  EXPECT_EQ(progress, request.c_str() + request.size());
  gBS->FreePool(results);

  const std::u16string change = header + u"&OFFSET=6&WIDTH=2&VALUE=abc";  // a short value: 0x0ABC
  ASSERT_EQ(routing->RouteConfig(routing, change.c_str(), &progress), EFI_SUCCESS);
  // The low byte goes to the lower offset, so 0x0ABC is stored as BC and then 0A.
  EXPECT_EQ(gStorage[6], 0xBC);
  EXPECT_EQ(gStorage[7], 0x0A);

  // Same GUID and NAME, but the path is just an end node. No driver has that path, so the search
  // fails with progress at the start of the request.
  const std::u16string elsewhere =
      u"GUID=00e0b10a0100020003040506070809"
      u"0a&NAME=00410062&PATH=7fff0400";
  EXPECT_EQ(routing->ExtractConfig(routing, elsewhere.c_str(), &progress, &results), EFI_NOT_FOUND);
  EXPECT_EQ(progress, elsewhere.c_str());
}

TEST_F(PlatformHiiTest, BlockAndConfigConvertEachOther) {
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = platform.Hii().ConfigRouting();
  const UINT8 block[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  CHAR16* config = nullptr;
  const CHAR16* progress = nullptr;
  struct CASE {
    std::u16string Request;
    EFI_STATUS Status;
    std::u16string Config;
    UINTN ProgressAt;
  };
  // Offset 1 and width 2 take AD BE, written as "bead", and progress stops at the end, 16
  // characters in. Offset 3 and width 2 would need a fifth byte of a 4-byte block. For "&BOGUS"
  // progress stays at the "&" before it, again 16, and a bad first element leaves it at 0.
  const CASE cases[] = {
      {u"OFFSET=1&WIDTH=2", EFI_SUCCESS, u"OFFSET=1&WIDTH=2&VALUE=bead", 16},
      {u"OFFSET=3&WIDTH=2", EFI_DEVICE_ERROR, u"", 0},
      {u"OFFSET=1&WIDTH=2&BOGUS", EFI_INVALID_PARAMETER, u"", 16},
      {u"OFFSET=x&WIDTH=2", EFI_INVALID_PARAMETER, u"", 0},
  };
  for (const CASE& c : cases) {
    config = nullptr;
    EXPECT_EQ(routing->BlockToConfig(routing, c.Request.c_str(), block, sizeof(block), &config, &progress), c.Status)
        << PlatformNarrowText(c.Request.c_str());
    if (c.Status == EFI_SUCCESS) {
      EXPECT_EQ(std::u16string(config), c.Config);
      gBS->FreePool(config);
    }
    // The progress after a read past the block is deliberately not checked.
    if (c.Status != EFI_DEVICE_ERROR) {
      EXPECT_EQ(progress - c.Request.c_str(), static_cast<INTN>(c.ProgressAt));
    }
  }

  UINT8 out[4] = {};
  UINTN size = 2;
  const std::u16string response = u"OFFSET=1&WIDTH=2&VALUE=bead&OFFSET=0&WIDTH=1&VALUE=de";
  // The response reaches offset 1 + 2 = 3, so 2 bytes are too few and size comes back as the
  // length needed. After a success it holds an index instead, so the two results must not be mixed
  // up.
  EXPECT_EQ(routing->ConfigToBlock(routing, response.c_str(), out, &size, &progress), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 3u);
  size = sizeof(out);
  ASSERT_EQ(routing->ConfigToBlock(routing, response.c_str(), out, &size, &progress), EFI_SUCCESS);
  EXPECT_EQ(size, 2u);  // the index of the last byte written
  EXPECT_EQ(memcmp(out, block, 3), 0);
  // Three hex digits do not fit in one byte. A value with fewer digits than its width is accepted,
  // one with more is not.
  const std::u16string tooLong = u"OFFSET=0&WIDTH=1&VALUE=abc";
  EXPECT_EQ(routing->ConfigToBlock(routing, tooLong.c_str(), out, &size, &progress), EFI_INVALID_PARAMETER);
}

TEST_F(PlatformHiiTest, AltConfigPicksTheAskedSection) {
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = platform.Hii().ConfigRouting();
  const std::u16string hdr =
      u"GUID=00e0b10a0100020003040506070809"
      u"0a&NAME=0041&PATH=7fff0400";
  // Three sections under one header: the current values without ALTCFG, then the alternatives 0000
  // and 0001. The values 01, 05 and 07 differ, so the result shows which section was picked.
  const std::u16string response = hdr + u"&OFFSET=0&WIDTH=1&VALUE=01&" + hdr +
                                  u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=05&" + hdr +
                                  u"&ALTCFG=0001&OFFSET=0&WIDTH=1&VALUE=07";
  CHAR16* result = nullptr;
  const UINT16 manufacturing = 1;
  ASSERT_EQ(routing->GetAltConfig(routing, response.c_str(), &kListGuid, u"A", nullptr, &manufacturing, &result),
            EFI_SUCCESS);
  // Id 1 selects the section marked 0001, and the ALTCFG element itself is dropped from the
  // result.
  EXPECT_EQ(std::u16string(result), hdr + u"&OFFSET=0&WIDTH=1&VALUE=07");
  gBS->FreePool(result);
  // Null for GUID, name and path matches any header, and a null id asks for the current values,
  // not an alternative.
  ASSERT_EQ(routing->GetAltConfig(routing, response.c_str(), nullptr, nullptr, nullptr, nullptr, &result), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(result), hdr + u"&OFFSET=0&WIDTH=1&VALUE=01");
  gBS->FreePool(result);
  const UINT16 missing = 2;
  EXPECT_EQ(routing->GetAltConfig(routing, response.c_str(), nullptr, nullptr, nullptr, &missing, &result),
            EFI_NOT_FOUND);
}
