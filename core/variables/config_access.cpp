#include "core/variables/config_access.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/browser/browser_context.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/device_path.h"
#include "core/support/hex_text.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "uefi/device_path.h"
#include "uefi/hii/ifr.h"
#include "uefi/protocol/hii_config_access.h"

namespace {

// A driver's store of network settings that must never be written from setup.
constexpr CHAR16 kNeverRoutedName[] = u"UndiNVData";
constexpr EFI_GUID kNeverRoutedGuid = {0xA31ABB16, 0xC627, 0x475B, {0x98, 0x8E, 0x7E, 0xE0, 0x77, 0x67, 0x40, 0xF3}};

constexpr UINTN kFirstHeaderBytes = 50;
constexpr UINTN kMaxNumberBytes = 8;  // longer name/value values are text

void AppendHex(std::u16string& text, UINT64 value) {
  CHAR16 digits[17];
  UINTN n = 0;
  do {
    digits[n++] = u"0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value);
  while (n) text.push_back(digits[--n]);
}

// Bytes in memory order, two lower-case digits each.
void AppendBytesLower(std::u16string& text, const UINT8* bytes, UINTN count) {
  for (UINTN i = 0; i < count; ++i) {
    text.push_back(u"0123456789abcdef"[bytes[i] >> 4]);
    text.push_back(u"0123456789abcdef"[bytes[i] & 0xF]);
  }
}

// The record's name, terminated even when the record fills it.
std::u16string RecordName(const SETUP_VARIABLE& record) {
  const CHAR16* end = std::find(record.Name, record.Name + kVariableNameCharacters, u'\0');
  return std::u16string(record.Name, end);
}

EFI_STATUS OwnerOf(const SETUP_VARIABLE& record, EFI_HANDLE* owner) {
  EFI_STATUS status = HiiLocateProtocols();
  if (EFI_ERROR(status)) return status;
  return gHiiDatabase->GetPackageListHandle(gHiiDatabase, reinterpret_cast<EFI_HII_HANDLE>(record.HiiHandle), owner);
}

// A pool copy of text; null when the pool has no room.
CHAR16* PoolText(const std::u16string& text) {
  return static_cast<CHAR16*>(PoolDuplicate(text.c_str(), (text.size() + 1) * sizeof(CHAR16)));
}

// The record's position in the variable list; the list's count for a record outside it.
UINT32 VariableIndexOf(const SETUP_VARIABLE& record) {
  const UINT32 count = OffsetListCount(gVariableList);
  for (UINT32 i = 0; i < count; ++i) {
    if (SetupVariableAt(i) == &record) return i;
  }
  return count;
}

bool IsHexDigit(CHAR16 c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The value bytes of a buffer store, last byte first, two upper-case digits a byte.
std::u16string BufferValueText(const UINT8* data, UINTN size) {
  std::u16string text(2 * size, u'0');
  UINTN length = 0;
  BytesToHexTextReversed(text.data(), &length, data, size, 2 * size);
  return text;
}

// The pool buffer of exactly width bytes: decoded bytes first, zeros after.
EFI_STATUS FitToWidth(UINT8* decoded, UINTN decodedSize, UINTN width, void** buffer) {
  auto* fitted = static_cast<UINT8*>(PoolAllocZeroed(width ? width : 1));
  if (!fitted) return EFI_OUT_OF_RESOURCES;
  if (decoded) std::memcpy(fitted, decoded, std::min(decodedSize, width));
  *buffer = fitted;
  return EFI_SUCCESS;
}

EFI_STATUS ExtractByName(const SETUP_VARIABLE& record, const CHAR16* request, CHAR16** results) {
  EFI_HANDLE owner = nullptr;
  EFI_STATUS status = OwnerOf(record, &owner);
  if (EFI_ERROR(status)) return status;
  void* access = nullptr;
  status = gBS->HandleProtocol(owner, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, &access);
  if (EFI_ERROR(status)) return status;
  auto* configAccess = static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL*>(access);
  const CHAR16* progress = nullptr;
  return configAccess->ExtractConfig(configAccess, request, &progress, results);
}

}  // namespace

EFI_STATUS ConfigHdrFormat(CHAR16* buffer, UINTN* size, const SETUP_VARIABLE& record, const CHAR16* name,
                           EFI_HANDLE owner) {
  void* path = nullptr;
  const EFI_STATUS status = gBS->HandleProtocol(owner, &EFI_DEVICE_PATH_PROTOCOL_GUID, &path);
  if (EFI_ERROR(status)) return status;
  const UINTN pathSize = DevicePathSize(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path));
  const UINTN nameLength = WideStrLen(name);
  const UINTN needed = (pathSize + 2 * nameLength) * 4 + 100;
  if (!buffer || *size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::u16string header(u"GUID=");
  AppendBytesLower(header, reinterpret_cast<const UINT8*>(&record.Guid), sizeof(EFI_GUID));
  header += u"&NAME=";
  for (UINTN i = 0; i < nameLength; ++i) {
    for (int shift = 12; shift >= 0; shift -= 4) header.push_back(u"0123456789abcdef"[(name[i] >> shift) & 0xF]);
  }
  header += u"&PATH=";
  AppendBytesLower(header, static_cast<const UINT8*>(path), pathSize);
  std::memcpy(buffer, header.c_str(), (header.size() + 1) * sizeof(CHAR16));
  *size = (header.size() + 1) * sizeof(CHAR16);
  return EFI_SUCCESS;
}

EFI_STATUS ConfigHdrBuild(const SETUP_VARIABLE& record, CHAR16** header, UINTN* size) {
  *header = nullptr;
  EFI_HANDLE owner = nullptr;
  EFI_STATUS status = OwnerOf(record, &owner);
  if (EFI_ERROR(status)) return status;
  const std::u16string name = RecordName(record);
  // A name/value store's ConfigHdr has no name: each request names its value.
  const CHAR16* headerName = (record.StoreFlags & StoreFlag::NameValue) ? nullptr : name.c_str();
  UINTN bytes = kFirstHeaderBytes;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto* buffer = static_cast<CHAR16*>(PoolAllocZeroed(bytes));
    if (!buffer) return EFI_OUT_OF_RESOURCES;
    status = ConfigHdrFormat(buffer, &bytes, record, headerName, owner);
    if (status == EFI_SUCCESS) {
      *header = buffer;
      *size = bytes;
      return EFI_SUCCESS;
    }
    FreePool(buffer);
    if (status != EFI_BUFFER_TOO_SMALL) return status;
  }
  return status;
}

EFI_STATUS ConfigAppendOffsetWidth(CHAR16** text, UINTN* size, UINTN offset, UINTN width) {
  std::u16string joined(*text);
  joined += u"&OFFSET=";
  AppendHex(joined, offset);
  joined += u"&WIDTH=";
  AppendHex(joined, width);
  CHAR16* copy = PoolText(joined);
  if (!copy) return EFI_OUT_OF_RESOURCES;
  FreePool(*text);
  *text = copy;
  *size = (joined.size() + 1) * sizeof(CHAR16);
  return EFI_SUCCESS;
}

EFI_STATUS ConfigResultsCheck(const CHAR16* results, bool nameValue) {
  if (!results || WideStrnCmp(results, u"GUID=", 5) != 0) return EFI_NOT_FOUND;
  const CHAR16* at = results;
  for (const CHAR16* key : {u"&NAME=", u"&PATH=", u"&OFFSET=", u"&WIDTH=", u"&VALUE="}) {
    if (nameValue && WideStrCmp(key, u"&OFFSET=") == 0) break;
    at = WideStrFind(at, key);
    if (!at) return EFI_NOT_FOUND;
    at += WideStrLen(key);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConfigHexToBuffer(UINT8** buffer, UINTN* size, const CHAR16* text) {
  UINTN needed = *size;
  EFI_STATUS status = HexTextToBytes(*buffer, &needed, text, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  auto* larger = static_cast<UINT8*>(PoolAllocZeroed(needed));
  if (!larger) return EFI_OUT_OF_RESOURCES;
  FreePool(*buffer);
  *buffer = larger;
  *size = needed;
  return HexTextToBytes(*buffer, &needed, text, nullptr);
}

EFI_STATUS ConfigValueToBuffer(UINT8** buffer, UINTN* size, const CHAR16* text, UINTN storeSize) {
  if (storeSize <= kMaxNumberBytes) return ConfigHexToBuffer(buffer, size, text);
  UINTN digits = 0;
  while (IsHexDigit(text[digits])) ++digits;
  const UINTN needed = std::max(storeSize, (digits + 3) / 4 * sizeof(CHAR16));
  if (*size < needed) {
    auto* larger = static_cast<UINT8*>(PoolAllocZeroed(needed));
    if (!larger) return EFI_OUT_OF_RESOURCES;
    FreePool(*buffer);
    *buffer = larger;
    *size = needed;
  }
  UINTN bytes = *size;
  return HexTextToWideString(reinterpret_cast<CHAR16*>(*buffer), &bytes, text, nullptr);
}

EFI_STATUS VarStoreExtract(const SETUP_VARIABLE& record, void** buffer, UINTN offset, UINTN width) {
  *buffer = nullptr;
  const bool nameValue = record.StoreFlags & StoreFlag::NameValue;
  CHAR16* header = nullptr;
  UINTN size = 0;
  EFI_STATUS status = ConfigHdrBuild(record, &header, &size);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<CHAR16> ownedHeader(header);
  const std::u16string name = RecordName(record);
  std::u16string request(header);
  if (nameValue) {
    request += u"&" + name;
  } else {
    request += u"&OFFSET=";
    AppendHex(request, offset);
    request += u"&WIDTH=";
    AppendHex(request, width);
  }

  CHAR16* results = nullptr;
  {
    // The driver answers as for a callback of this form set.
    BrowserContextSwitch(reinterpret_cast<EFI_HII_HANDLE>(record.HiiHandle), VariableIndexOf(record));
    const FlagScope routing(gInConfigRouting);
    const CHAR16* progress = nullptr;
    status = nameValue ? ExtractByName(record, request.c_str(), &results)
                       : gHiiConfigRouting->ExtractConfig(gHiiConfigRouting, request.c_str(), &progress, &results);
    BrowserContextSwitch(nullptr, 0);
  }
  const PoolPtr<CHAR16> ownedResults(results);
  if (EFI_ERROR(status)) return status;
  status = ConfigResultsCheck(results, nameValue);
  if (EFI_ERROR(status)) return status;

  const std::u16string key = nameValue ? u"&" + name + u"=" : std::u16string(u"&VALUE=");
  const CHAR16* value = WideStrFind(results, key.c_str());
  if (!value) return EFI_NOT_FOUND;
  value += key.size();
  UINT8* decoded = nullptr;
  UINTN decodedSize = 0;
  status = nameValue ? ConfigValueToBuffer(&decoded, &decodedSize, value, width)
                     : ConfigHexToBuffer(&decoded, &decodedSize, value);
  const PoolPtr<UINT8> ownedDecoded(decoded);
  if (EFI_ERROR(status)) return status;
  return FitToWidth(decoded, decodedSize, width, buffer);
}

EFI_STATUS VarStoreRoute(const SETUP_VARIABLE& record, const void* data, UINTN /*unused*/, UINTN size) {
  const std::u16string name = RecordName(record);
  if (name == kNeverRoutedName && record.Guid == kNeverRoutedGuid) return EFI_SUCCESS;
  if (!data) return EFI_INVALID_PARAMETER;
  CHAR16* header = nullptr;
  UINTN headerSize = 0;
  EFI_STATUS status = ConfigHdrBuild(record, &header, &headerSize);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<CHAR16> ownedHeader(header);
  std::u16string configuration(header);
  const auto* bytes = static_cast<const UINT8*>(data);
  if (record.StoreFlags & StoreFlag::NameValue) {
    CHAR16* value = nullptr;
    UINTN valueSize = 0;
    status = ConfigValueToHexText(&value, &valueSize, bytes, size);
    if (EFI_ERROR(status)) return status;
    const PoolPtr<CHAR16> ownedValue(value);
    configuration += u"&" + name + u"=" + value + u"&";
  } else {
    configuration += u"&OFFSET=0&WIDTH=";
    AppendHex(configuration, size);
    configuration += u"&VALUE=" + BufferValueText(bytes, size);
  }
  const FlagScope routing(gInConfigRouting);
  const CHAR16* progress = nullptr;
  return gHiiConfigRouting->RouteConfig(gHiiConfigRouting, configuration.c_str(), &progress);
}

EFI_STATUS ActionQuestionRouteConfig(const SETUP_CONTROL* control) {
  if (!control || !control->Opcode) return EFI_UNSUPPORTED;
  const UINT8* opcode = control->Opcode;
  // Only the long form of ACTION carries a QuestionConfig string.
  if (opcode[0] != EFI_IFR_ACTION_OP || (opcode[1] & kIfrLengthMask) != sizeof(EFI_IFR_ACTION)) return EFI_SUCCESS;
  EFI_STRING_ID id = 0;
  std::memcpy(&id, opcode + offsetof(EFI_IFR_ACTION, QuestionConfig), sizeof(id));
  if (id == 0 || id == 0xFFFF) return EFI_SUCCESS;
  const PoolPtr<CHAR16> configuration(HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(control->HiiHandle), id, nullptr));
  if (!configuration || configuration.Get()[0] == 0) return EFI_SUCCESS;
  if (!gHiiConfigRouting) return EFI_NOT_READY;
  const FlagScope routing(gInConfigRouting);
  const CHAR16* progress = nullptr;
  return gHiiConfigRouting->RouteConfig(gHiiConfigRouting, configuration.Get(), &progress);
}
