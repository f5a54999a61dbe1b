/*
 * Publishes an expansion card's forms in the HII database and serves the form browser's requests
 * for them. CardFormsInstall finds the database and routing protocols, puts a device path and the
 * Config Access functions on one handle and registers the package list there. After that the
 * browser drives the code: ExtractConfig hands settings out as text, RouteConfig takes them back,
 * and Callback reacts to single questions. The settings are the byte block gCardConfig and the
 * name/value setting gCardRetries, while gCardHiiHandle records whether the forms are published.
 */
#include "board/driver2/card_forms.h"

#include <cstring>

#include "core/support/hex_text.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/protocol/form_browser2.h"
#include "uefi/protocol/hii_config_access.h"
#include "uefi/protocol/hii_config_routing.h"
#include "uefi/protocol/hii_database.h"

// Starts with a link width of 4 lanes and zero in the other bytes. The browser addresses this
// block by byte offset, so its layout must agree with the forms.
CARD_CONFIG gCardConfig = {0, {}, 4, {}, 0, {}};
UINT8 gCardRetries = 3;
EFI_HII_HANDLE gCardHiiHandle = nullptr;
UINTN gCardFormsReplaced = 0;
UINT16 gCardWidthSeenByBrowser = 0;

namespace {

constexpr EFI_GUID kCardDevicePathGuid = {0xD41E7A60, 0x95B2, 0x4C38, {0xA1, 0x7F, 0x0E, 0x63, 0xB8, 0x2C, 0x54, 0x9D}};
constexpr CHAR16 kRetriesName[] = u"Retries";

#pragma pack(push, 1)
struct CARD_DEVICE_PATH {
  VENDOR_DEVICE_PATH Vendor;
  EFI_DEVICE_PATH_PROTOCOL End;
};
#pragma pack(pop)

// Node lengths are two bytes, low byte first; both nodes are shorter than 256 bytes, so the high
// byte is 0.
CARD_DEVICE_PATH gCardDevicePath = {
    {{DevicePathType::Hardware, HardwareSubType::Vendor, {sizeof(VENDOR_DEVICE_PATH), 0}}, kCardDevicePathGuid},
    {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}}};

// Null at first, which makes the install call create a new handle and store it here.
EFI_HANDLE gCardHandle = nullptr;
// Kept so that Callback can publish the same list again. This is the caller's pointer and not a
// copy, so the list has to stay in memory as long as callbacks can arrive.
const EFI_HII_PACKAGE_LIST_HEADER* gCardPackageList = nullptr;
EFI_HII_DATABASE_PROTOCOL* gDatabase = nullptr;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gRouting = nullptr;

bool StartsWith(const CHAR16* text, const CHAR16* key) {
  for (; *key; ++text, ++key) {
    if (*text != *key) return false;
  }
  return true;
}

// Returns the first place where the key occurs, matching case exactly. Null or empty text gives
// null.
const CHAR16* Find(const CHAR16* text, const CHAR16* key) {
  for (; text && *text; ++text) {
    if (StartsWith(text, key)) return text;
  }
  return nullptr;
}

UINTN Length(const CHAR16* text) {
  UINTN n = 0;
  while (text[n]) ++n;
  return n;
}

CHAR16 HexDigit(UINT8 nibble) { return static_cast<CHAR16>(nibble < 10 ? u'0' + nibble : u'a' + nibble - 10); }

// A name/value request ("...&Retries") is answered "...&Retries=03".
EFI_STATUS ExtractRetries(const CHAR16* request, CHAR16** results) {
  const UINTN length = Length(request);
  CHAR16* answer = nullptr;
  // The 4 extra characters are the equals sign, two hex digits and the terminator. The pool buffer
  // passes to the caller, who frees it.
  const EFI_STATUS status =
      gBS->AllocatePool(EfiBootServicesData, (length + 4) * sizeof(CHAR16), reinterpret_cast<void**>(&answer));
  if (EFI_ERROR(status)) return status;
  std::memcpy(answer, request, length * sizeof(CHAR16));
  answer[length] = u'=';
  // High digit first: 3 becomes "03" and 0x1F becomes "1f".
  answer[length + 1] = HexDigit(gCardRetries >> 4);
  answer[length + 2] = HexDigit(gCardRetries & 0xF);
  answer[length + 3] = 0;
  *results = answer;
  return EFI_SUCCESS;
}

UINT8 HexValue(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return static_cast<UINT8>(c - u'0');
  if (c >= u'a' && c <= u'f') return static_cast<UINT8>(c - u'a' + 10);
  if (c >= u'A' && c <= u'F') return static_cast<UINT8>(c - u'A' + 10);
  // Lies outside the digit range 0 to 15, so it can mark a character that is no hex digit.
  return 0xFF;
}

// The last two hex digits of a name/value setting are its byte.
void RouteRetries(const CHAR16* value) {
  UINT8 byte = 0;
  // Each digit pushes the earlier ones up by four bits and the cast drops what leaves the byte:
  // "0005" gives 5 and "123" gives 0x23. The value ends at the next ampersand or at the end of the
  // text. A character that is no hex digit returns early and leaves gCardRetries as it was.
  for (; *value && *value != u'&'; ++value) {
    const UINT8 digit = HexValue(*value);
    if (digit == 0xFF) return;
    byte = static_cast<UINT8>(byte << 4 | digit);
  }
  gCardRetries = byte;
}

EFI_STATUS EFIAPI ExtractConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request, const CHAR16** progress,
                                CHAR16** results) {
  if (!progress || !results || !request) return EFI_INVALID_PARAMETER;
  *progress = request;
  // An offset marks a request for the byte block, which the routing protocol turns into text.
  // Requests without one are tried as name/value requests.
  if (Find(request, u"&OFFSET=")) {
    return gRouting->BlockToConfig(gRouting, request, reinterpret_cast<const UINT8*>(&gCardConfig), sizeof(gCardConfig),
                                   results, progress);
  }
  const CHAR16* name = Find(request, u"&Retries");
  // The 1 stands for the ampersand, so the index is 8, just behind "&Retries". The request has to
  // end there; a longer name such as "&RetriesMax" is not answered.
  if (name && name[1 + Length(kRetriesName)] == 0) return ExtractRetries(request, results);
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI RouteConfig(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration,
                              const CHAR16** progress) {
  if (!configuration || !progress) return EFI_INVALID_PARAMETER;
  *progress = configuration;
  if (Find(configuration, u"&VALUE=")) {
    // ConfigToBlock takes the block's size through this pointer and writes to it, so it gets a
    // local copy.
    UINTN size = sizeof(gCardConfig);
    return gRouting->ConfigToBlock(gRouting, configuration, reinterpret_cast<UINT8*>(&gCardConfig), &size, progress);
  }
  if (const CHAR16* value = Find(configuration, u"&Retries=")) {
    RouteRetries(value + Length(u"&Retries="));
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

constexpr CHAR16 kCardConfigName[] = u"CardConfig";
constexpr EFI_GUID kCardStoreGuid = {0x8F1D6A52, 0x3C4B, 0x4E87, {0xB0, 0xA9, 0x6C, 0x2E, 0x7D, 0x41, 0xF5, 0x98}};

// The link width in the browser's copy of the card's settings, as a driver asks for it while
// its callback runs; 0 when the browser does not answer.
UINT16 BrowserLinkWidth() {
  EFI_FORM_BROWSER2_PROTOCOL* browser = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&browser)))) {
    return 0;
  }
  CHAR16 results[128] = {};
  UINTN size = sizeof(results);
  // TRUE asks the browser to hand over its current data, including edits not yet saved, which
  // gCardConfig does not show.
  if (EFI_ERROR(browser->BrowserCallback(browser, &size, results, TRUE, &kCardStoreGuid, kCardConfigName))) return 0;
  const CHAR16* value = Find(results, u"&VALUE=");
  if (!value) return 0;
  UINT8 bytes[sizeof(CARD_CONFIG)] = {};
  UINTN length = sizeof(bytes);
  // Anything short of the full 16 bytes counts as no answer, so the link width at offset 4 is not
  // taken from bytes that were not delivered.
  if (EFI_ERROR(HexTextToBytes(bytes, &length, value + Length(u"&VALUE="), nullptr)) || length < sizeof(bytes)) {
    return 0;
  }
  CARD_CONFIG config;
  std::memcpy(&config, bytes, sizeof(config));
  return config.LinkWidth;
}

// The card negotiates only powers of two: a width in between is rounded down.
UINT16 NegotiableWidth(UINT64 lanes) {
  // Doubles while the next power still fits: 6 lanes give 4, 40 lanes stop at the limit of 16, and
  // 0 lanes still give 1.
  UINT16 width = 1;
  while (width * 2u <= lanes && width < 16) width = static_cast<UINT16>(width * 2);
  return width;
}

EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action, EFI_QUESTION_ID question,
                           UINT8, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request) {
  if (request) *request = EFI_BROWSER_ACTION_REQUEST_NONE;
  if (action != EFI_BROWSER_ACTION_CHANGING && action != EFI_BROWSER_ACTION_CHANGED) return EFI_UNSUPPORTED;
  switch (question) {
    case kCardExtraFeaturesQuestion: return EFI_SUCCESS;
    case kCardLinkWidthQuestion:
      // While the change is pending the value can still be replaced, so the rounded width goes
      // back through the same pointer. The later "changed" call is accepted without further work.
      if (action == EFI_BROWSER_ACTION_CHANGING && value) {
        gCardWidthSeenByBrowser = BrowserLinkWidth();
        value->u16 = NegotiableWidth(value->u16);
      }
      return EFI_SUCCESS;
    case kCardReplaceFormsQuestion:
      if (action != EFI_BROWSER_ACTION_CHANGING || !gCardHiiHandle) return EFI_SUCCESS;
      ++gCardFormsReplaced;
      // Replaces the packages under the existing handle, so gCardHiiHandle stays valid.
      return gDatabase->UpdatePackageList(gDatabase, gCardHiiHandle, gCardPackageList);
    case kCardRemoveFormsQuestion: {
      if (action != EFI_BROWSER_ACTION_CHANGING || !gCardHiiHandle) return EFI_SUCCESS;
      const EFI_HII_HANDLE handle = gCardHiiHandle;
      // Cleared before the removal, so a callback that comes in during or after it finds no forms
      // and does nothing.
      gCardHiiHandle = nullptr;
      return gDatabase->RemovePackageList(gDatabase, handle);
    }
    default: return EFI_UNSUPPORTED;
  }
}

EFI_HII_CONFIG_ACCESS_PROTOCOL gCardConfigAccess = {ExtractConfig, RouteConfig, Callback};

}  // namespace

EFI_STATUS CardFormsInstall(const EFI_HII_PACKAGE_LIST_HEADER* packageList) {
  EFI_STATUS status =
      gBS->LocateProtocol(&EFI_HII_DATABASE_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&gDatabase));
  if (!EFI_ERROR(status)) {
    status = gBS->LocateProtocol(&EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, nullptr, reinterpret_cast<void**>(&gRouting));
  }
  if (EFI_ERROR(status)) return status;
  status = gBS->InstallMultipleProtocolInterfaces(&gCardHandle, &EFI_DEVICE_PATH_PROTOCOL_GUID, &gCardDevicePath,
                                                  &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, &gCardConfigAccess, nullptr);
  if (EFI_ERROR(status)) return status;
  // The list pointer and the Config Access protocol have to be in place before the forms are
  // registered, since the browser may use them from that moment on.
  gCardPackageList = packageList;
  return gDatabase->NewPackageList(gDatabase, packageList, gCardHandle, &gCardHiiHandle);
}
