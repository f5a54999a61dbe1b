// The HII services (UEFI 2.10, chapters 33 to 35): the database of package lists with package
// notifications, strings by id and language over the string packages, a font whose glyphs are
// 8 pixels wide (16 for the wide East Asian ranges), and configuration routing to the Config
// Access instances of drivers.
//
// The font has no shapes: each glyph is drawn as an outlined box, so that a test can see where
// text went and how wide it is, never what it says.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "uefi/protocol/hii_config_access.h"
#include "uefi/protocol/hii_config_routing.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/protocol/hii_font.h"
#include "uefi/protocol/hii_string.h"

class PlatformHii {
 public:
  static constexpr UINT16 kGlyphHeight = EFI_GLYPH_HEIGHT;
  static constexpr UINT16 kNarrowWidth = EFI_GLYPH_WIDTH;
  static constexpr UINT16 kWideWidth = 2 * EFI_GLYPH_WIDTH;
  static constexpr UINT16 kBaseline = 15;

  PlatformHii();
  // The protocol tables of the three service groups (hii_database.cpp, hii_font.cpp, hii_config.cpp).
  static EFI_HII_DATABASE_PROTOCOL DatabaseTable();
  static EFI_HII_STRING_PROTOCOL StringTable();
  static EFI_HII_FONT_PROTOCOL FontTable();
  static EFI_HII_CONFIG_ROUTING_PROTOCOL RoutingTable();
  PlatformHii(const PlatformHii&) = delete;
  PlatformHii& operator=(const PlatformHii&) = delete;

  EFI_HII_DATABASE_PROTOCOL* Database() { return &database_; }
  EFI_HII_STRING_PROTOCOL* Strings() { return &strings_; }
  EFI_HII_FONT_PROTOCOL* Font() { return &font_; }
  EFI_HII_CONFIG_ROUTING_PROTOCOL* ConfigRouting() { return &routing_; }

  // --- for tests
  std::vector<EFI_HII_HANDLE> PackageLists() const;
  std::optional<std::u16string> String(EFI_HII_HANDLE list, EFI_STRING_ID id, std::string_view language) const;
  static UINT16 GlyphWidth(CHAR16 c);

  // --- the services
  EFI_STATUS NewPackageList(const EFI_HII_PACKAGE_LIST_HEADER* list, EFI_HANDLE driver, EFI_HII_HANDLE* handle);
  EFI_STATUS RemovePackageList(EFI_HII_HANDLE handle);
  EFI_STATUS UpdatePackageList(EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* list);
  EFI_STATUS ListPackageLists(UINT8 type, const EFI_GUID* guid, UINTN* length, EFI_HII_HANDLE* handles) const;
  EFI_STATUS ExportPackageLists(EFI_HII_HANDLE handle, UINTN* size, EFI_HII_PACKAGE_LIST_HEADER* buffer);
  EFI_STATUS RegisterPackageNotify(UINT8 type, const EFI_GUID* guid, EFI_HII_DATABASE_NOTIFY notify,
                                   EFI_HII_DATABASE_NOTIFY_TYPE notifyType, EFI_HANDLE* handle);
  EFI_STATUS UnregisterPackageNotify(EFI_HANDLE handle);
  EFI_STATUS GetPackageListHandle(EFI_HII_HANDLE list, EFI_HANDLE* driver) const;

  EFI_STATUS NewString(EFI_HII_HANDLE list, EFI_STRING_ID* id, const CHAR8* language, const CHAR16* languageName,
                       const CHAR16* text);
  EFI_STATUS GetString(const CHAR8* language, EFI_HII_HANDLE list, EFI_STRING_ID id, CHAR16* text, UINTN* size,
                       EFI_FONT_INFO** fontInfo) const;
  EFI_STATUS SetString(EFI_HII_HANDLE list, EFI_STRING_ID id, const CHAR8* language, const CHAR16* text);
  EFI_STATUS GetLanguages(EFI_HII_HANDLE list, CHAR8* languages, UINTN* size) const;
  EFI_STATUS GetSecondaryLanguages(EFI_HII_HANDLE list, const CHAR8* primary, CHAR8* languages, UINTN* size) const;

  EFI_STATUS StringToImage(EFI_HII_OUT_FLAGS flags, const CHAR16* text, const EFI_FONT_DISPLAY_INFO* info,
                           EFI_IMAGE_OUTPUT** blt, UINTN x, UINTN y, EFI_HII_ROW_INFO** rows, UINTN* rowCount,
                           UINTN* columns) const;
  EFI_STATUS GetGlyph(CHAR16 c, const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** blt, UINTN* baseline) const;
  EFI_STATUS GetFontInfo(EFI_FONT_HANDLE* handle, const EFI_FONT_DISPLAY_INFO* in, EFI_FONT_DISPLAY_INFO** out) const;

  EFI_STATUS ExtractConfig(const CHAR16* request, const CHAR16** progress, CHAR16** results) const;
  EFI_STATUS RouteConfig(const CHAR16* configuration, const CHAR16** progress) const;
  EFI_STATUS BlockToConfig(const CHAR16* request, const UINT8* block, UINTN blockSize, CHAR16** config,
                           const CHAR16** progress) const;
  EFI_STATUS ConfigToBlock(const CHAR16* response, UINT8* block, UINTN* blockSize, const CHAR16** progress) const;
  EFI_STATUS GetAltConfig(const CHAR16* response, const EFI_GUID* guid, const CHAR16* name,
                          const EFI_DEVICE_PATH_PROTOCOL* path, const UINT16* altCfgId, CHAR16** result) const;

 private:
  struct STRING_PACKAGE {
    std::string Languages;  // as stored: the primary language, then ';'-separated secondary ones
    EFI_STRING_ID LanguageName;
    std::map<EFI_STRING_ID, std::u16string> Strings;
    EFI_STRING_ID LastId;         // the highest id the package's blocks cover, skipped ones included
    std::vector<UINT8> Original;  // the package as given, exported as it was until it changes
  };
  struct PACKAGE {
    UINT8 Type;
    EFI_GUID Guid;  // for GUID packages
    std::vector<UINT8> Bytes;
    std::optional<STRING_PACKAGE> Strings;
  };
  struct PACKAGE_LIST {
    EFI_HII_HANDLE Handle;
    EFI_GUID Guid;
    EFI_HANDLE Driver;
    std::vector<PACKAGE> Packages;
  };
  struct NOTIFY {
    EFI_HANDLE Handle;
    UINT8 Type;
    EFI_GUID Guid;
    EFI_HII_DATABASE_NOTIFY Function;
    EFI_HII_DATABASE_NOTIFY_TYPE NotifyType;
  };

  PACKAGE_LIST* Find(EFI_HII_HANDLE handle);
  const PACKAGE_LIST* Find(EFI_HII_HANDLE handle) const;
  static bool ParseList(const EFI_HII_PACKAGE_LIST_HEADER* list, std::vector<PACKAGE>* packages);
  static bool ParseStrings(std::span<const UINT8> package, STRING_PACKAGE* strings);
  static std::vector<UINT8> BuildStrings(const STRING_PACKAGE& strings);
  static std::vector<UINT8> PackageBytes(const PACKAGE& package);
  void Notify(const PACKAGE_LIST& list, const PACKAGE& package, EFI_HII_DATABASE_NOTIFY_TYPE type);
  UINTN ExportSize(const PACKAGE_LIST& list) const;
  const STRING_PACKAGE* FindLanguage(const PACKAGE_LIST& list, std::string_view language) const;
  // Whether any string package of the list has the id, in whatever language.
  static bool HasString(const PACKAGE_LIST& list, EFI_STRING_ID id);
  EFI_HANDLE DriverOfPath(std::span<const UINT8> path) const;
  EFI_STATUS Route(const CHAR16* request, const CHAR16** progress, CHAR16** results, bool extract) const;

  // The services reach this object through the platform; there is one of each protocol.
  EFI_HII_DATABASE_PROTOCOL database_;
  EFI_HII_STRING_PROTOCOL strings_;
  EFI_HII_FONT_PROTOCOL font_;
  EFI_HII_CONFIG_ROUTING_PROTOCOL routing_;
  std::vector<PACKAGE_LIST> lists_;
  std::vector<NOTIFY> notifies_;
  UINT64 nextHandle_ = 1;
  UINT64 nextNotify_ = 1;
};
