// The HII Configuration Routing service (UEFI 2.10, chapter 35): configuration strings are
// "GUID=<hex>&NAME=<hex>&PATH=<hex>" headers followed by "&OFFSET=<hex>&WIDTH=<hex>" requests
// or "&VALUE=<hex>" answers. Requests go to the Config Access instance on the handle whose
// device path is the header's PATH.
#include <string.h>

#include <string>
#include <vector>

#include "tests/platform/hii.h"
#include "tests/platform/platform.h"

namespace {

using Text = std::u16string_view;

PlatformHii& Hii() { return Platform::Current().Hii(); }

constexpr Text kGuidField = u"GUID=";
constexpr Text kNameField = u"NAME=";
constexpr Text kPathField = u"PATH=";
constexpr Text kOffsetField = u"OFFSET=";
constexpr Text kWidthField = u"WIDTH=";
constexpr Text kValueField = u"VALUE=";
constexpr Text kAltCfgField = u"ALTCFG=";
constexpr Text kNextSection = u"&GUID=";
constexpr CHAR16 kAmpersand = u'&';

INT32 HexDigit(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool StartsWith(Text text, Text prefix) { return text.substr(0, prefix.size()) == prefix; }

// The value of a field that starts `text`: up to the next '&' or the end.
Text FieldValue(Text text, Text field) {
  const Text rest = text.substr(field.size());
  return rest.substr(0, rest.find(kAmpersand));
}

bool ParseHexBytes(Text hex, std::vector<UINT8>* bytes) {
  if (hex.size() % 2) return false;
  for (UINTN i = 0; i < hex.size(); i += 2) {
    const INT32 high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<UINT8>(high << 4 | low));
  }
  return true;
}

bool ParseNumber(Text hex, UINT64* value) {
  if (hex.empty() || hex.size() > 16) return false;
  *value = 0;
  for (CHAR16 c : hex) {
    const INT32 digit = HexDigit(c);
    if (digit < 0) return false;
    *value = *value << 4 | static_cast<UINT64>(digit);
  }
  return true;
}

void PutHexByte(std::u16string& out, UINT8 byte) {
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

struct CONFIG_HEADER {
  bool HasGuid = false;
  EFI_GUID Guid{};
  bool HasName = false;
  std::u16string Name;
  bool HasPath = false;
  std::vector<UINT8> Path;
  UINTN Length = 0;  // characters of the header in the string
};

// "GUID=...&NAME=...&PATH=..." at the start of a section; each field is optional here and
// checked by the caller that needs it.
bool ParseHeader(Text section, CONFIG_HEADER* header) {
  UINTN at = 0;
  auto field = [&](Text name) {
    if (at && (at >= section.size() || section[at] != kAmpersand)) return Text{};
    const UINTN start = at ? at + 1 : 0;
    if (!StartsWith(section.substr(start), name)) return Text{};
    const Text value = FieldValue(section.substr(start), name);
    at = start + name.size() + value.size();
    return value;
  };
  const UINTN before = at;
  if (const Text guid = field(kGuidField); at != before) {
    std::vector<UINT8> bytes;
    if (!ParseHexBytes(guid, &bytes) || bytes.size() != sizeof(EFI_GUID)) return false;
    memcpy(&header->Guid, bytes.data(), sizeof(EFI_GUID));
    header->HasGuid = true;
  }
  const UINTN beforeName = at;
  if (const Text name = field(kNameField); at != beforeName) {
    if (name.size() % 4) return false;
    for (UINTN i = 0; i < name.size(); i += 4) {
      UINT64 c = 0;
      if (!ParseNumber(name.substr(i, 4), &c)) return false;
      header->Name += static_cast<CHAR16>(c);
    }
    header->HasName = true;
  }
  const UINTN beforePath = at;
  if (const Text path = field(kPathField); at != beforePath) {
    if (!ParseHexBytes(path, &header->Path)) return false;
    header->HasPath = true;
  }
  header->Length = at;
  return true;
}

// The sections of a multi-part string, each from its "GUID=" to the next.
std::vector<Text> Sections(Text text) {
  std::vector<Text> sections;
  UINTN start = 0;
  while (start < text.size()) {
    const UINTN next = text.find(kNextSection, start);
    const UINTN end = next == Text::npos ? text.size() : next;
    sections.push_back(text.substr(start, end - start));
    start = end == text.size() ? end : end + 1;
  }
  return sections;
}

EFI_STATUS Allocated(const std::u16string& text, CHAR16** out) {
  void* buffer = nullptr;
  const UINTN size = (text.size() + 1) * sizeof(CHAR16);
  if (Platform::Current().Memory().AllocatePool(EfiBootServicesData, size, &buffer) != EFI_SUCCESS)
    return EFI_OUT_OF_RESOURCES;
  memcpy(buffer, text.c_str(), size);
  *out = static_cast<CHAR16*>(buffer);
  return EFI_SUCCESS;
}

// --- service entries

EFI_STATUS EFIAPI ExtractConfigService(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* request,
                                       const CHAR16** progress, CHAR16** results) {
  return Hii().ExtractConfig(request, progress, results);
}
// Exporting every setting needs the forms' storage declarations, which this platform does not read.
EFI_STATUS EFIAPI ExportConfigService(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, CHAR16** results) {
  return results ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
}
EFI_STATUS EFIAPI RouteConfigService(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* configuration,
                                     const CHAR16** progress) {
  return Hii().RouteConfig(configuration, progress);
}
EFI_STATUS EFIAPI BlockToConfigService(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* request,
                                       const UINT8* block, UINTN blockSize, CHAR16** config, const CHAR16** progress) {
  return Hii().BlockToConfig(request, block, blockSize, config, progress);
}
EFI_STATUS EFIAPI ConfigToBlockService(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* response, UINT8* block,
                                       UINTN* blockSize, const CHAR16** progress) {
  return Hii().ConfigToBlock(response, block, blockSize, progress);
}
EFI_STATUS EFIAPI GetAltConfigService(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* response,
                                      const EFI_GUID* guid, const CHAR16* name, const EFI_DEVICE_PATH_PROTOCOL* path,
                                      const UINT16* altCfgId, CHAR16** result) {
  return Hii().GetAltConfig(response, guid, name, path, altCfgId, result);
}

}  // namespace

EFI_HII_CONFIG_ROUTING_PROTOCOL PlatformHii::RoutingTable() {
  return EFI_HII_CONFIG_ROUTING_PROTOCOL{ExtractConfigService, ExportConfigService,  RouteConfigService,
                                         BlockToConfigService, ConfigToBlockService, GetAltConfigService};
}

EFI_HANDLE PlatformHii::DriverOfPath(std::span<const UINT8> path) const {
  PlatformHandles& handles = Platform::Current().Handles();
  for (EFI_HANDLE handle : handles.HandlesWith(EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID)) {
    const auto* own =
        static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(handles.Interface(handle, EFI_DEVICE_PATH_PROTOCOL_GUID));
    if (own && PlatformDevicePathSize(own) == path.size() && memcmp(own, path.data(), path.size()) == 0) return handle;
  }
  return nullptr;
}

EFI_STATUS PlatformHii::Route(const CHAR16* text, const CHAR16** progress, CHAR16** results, bool extract) const {
  if (!text || !progress || (extract && !results)) return EFI_INVALID_PARAMETER;
  *progress = text;
  const Text all(text);
  if (!StartsWith(all, kGuidField)) return EFI_INVALID_PARAMETER;
  std::u16string joined;
  for (const Text section : Sections(all)) {
    const CHAR16* sectionStart = text + (section.data() - all.data());
    CONFIG_HEADER header;
    if (!ParseHeader(section, &header) || !header.HasGuid || !header.HasName || !header.HasPath) {
      *progress = sectionStart;
      return EFI_INVALID_PARAMETER;
    }
    const EFI_HANDLE driver = DriverOfPath(header.Path);
    if (!driver) {
      *progress = sectionStart;
      return EFI_NOT_FOUND;
    }
    auto* access = static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL*>(
        Platform::Current().Handles().Interface(driver, EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID));
    const std::u16string request(section);
    const CHAR16* driverProgress = request.c_str();
    CHAR16* answer = nullptr;
    const EFI_STATUS status = extract ? access->ExtractConfig(access, request.c_str(), &driverProgress, &answer)
                                      : access->RouteConfig(access, request.c_str(), &driverProgress);
    if (EFI_ERROR(status)) {
      // The driver's progress points into our copy; give the caller the same place in theirs.
      const UINTN offset = driverProgress >= request.c_str() && driverProgress <= request.c_str() + request.size()
                               ? static_cast<UINTN>(driverProgress - request.c_str())
                               : 0;
      *progress = sectionStart + offset;
      return status;
    }
    if (extract && answer) {
      if (!joined.empty()) joined += kAmpersand;
      joined += answer;
      Platform::Current().Memory().FreePool(answer);
    }
  }
  *progress = text + all.size();
  return extract ? Allocated(joined, results) : EFI_SUCCESS;
}

EFI_STATUS PlatformHii::ExtractConfig(const CHAR16* request, const CHAR16** progress, CHAR16** results) const {
  return Route(request, progress, results, true);
}

EFI_STATUS PlatformHii::RouteConfig(const CHAR16* configuration, const CHAR16** progress) const {
  return Route(configuration, progress, nullptr, false);
}

EFI_STATUS PlatformHii::BlockToConfig(const CHAR16* request, const UINT8* block, UINTN blockSize, CHAR16** config,
                                      const CHAR16** progress) const {
  if (!request || !progress || !config || !block) return EFI_INVALID_PARAMETER;
  *progress = request;
  const Text all(request);
  // The header, when there is one, is copied as it stands.
  UINTN at = 0;
  if (StartsWith(all, kGuidField)) {
    const UINTN first = all.find(u"&OFFSET=");
    at = first == Text::npos ? all.size() : first;
  }
  std::u16string out(all.substr(0, at));
  UINTN element = at;  // where the element being read starts, its '&' included
  while (at < all.size()) {
    element = at;
    if (at > 0) {
      if (all[at] != kAmpersand) break;
      ++at;
    }
    UINT64 offset = 0, width = 0;
    const Text rest = all.substr(at);
    if (!StartsWith(rest, kOffsetField)) break;
    const Text offsetText = FieldValue(rest, kOffsetField);
    const UINTN widthAt = kOffsetField.size() + offsetText.size() + 1;
    if (rest.size() < widthAt || !StartsWith(rest.substr(widthAt), kWidthField)) break;
    const Text widthText = FieldValue(rest.substr(widthAt), kWidthField);
    if (!ParseNumber(offsetText, &offset) || !ParseNumber(widthText, &width) || width == 0) break;
    if (offset > blockSize || width > blockSize - offset) return EFI_DEVICE_ERROR;
    if (!out.empty()) out += kAmpersand;
    out += rest.substr(0, widthAt + kWidthField.size() + widthText.size());
    out += u"&VALUE=";
    // The value is the number the bytes make, most significant (last) byte first.
    for (UINT64 i = width; i-- > 0;) PutHexByte(out, block[offset + i]);
    at += widthAt + kWidthField.size() + widthText.size();
  }
  if (at != all.size()) {
    *progress = request + element;
    return EFI_INVALID_PARAMETER;
  }
  *progress = request + all.size();
  return Allocated(out, config);
}

EFI_STATUS PlatformHii::ConfigToBlock(const CHAR16* response, UINT8* block, UINTN* blockSize,
                                      const CHAR16** progress) const {
  if (!response || !blockSize || !progress) return EFI_INVALID_PARAMETER;
  *progress = response;
  const Text all(response);
  UINTN at = 0;
  if (StartsWith(all, kGuidField)) {
    const UINTN first = all.find(u"&OFFSET=");
    at = first == Text::npos ? all.size() : first;
  }
  struct WRITE {
    UINT64 Offset;
    std::vector<UINT8> Bytes;
  };
  std::vector<WRITE> writes;
  UINT64 end = 0;
  while (at < all.size() && !StartsWith(all.substr(at), kNextSection)) {
    if (at > 0 && all[at] != kAmpersand) break;
    const UINTN start = at > 0 ? at + 1 : 0;
    const Text rest = all.substr(start);
    UINT64 offset = 0, width = 0;
    if (!StartsWith(rest, kOffsetField)) break;
    const Text offsetText = FieldValue(rest, kOffsetField);
    UINTN next = kOffsetField.size() + offsetText.size() + 1;
    if (rest.size() < next || !StartsWith(rest.substr(next), kWidthField)) break;
    const Text widthText = FieldValue(rest.substr(next), kWidthField);
    next += kWidthField.size() + widthText.size() + 1;
    if (rest.size() < next || !StartsWith(rest.substr(next), kValueField)) break;
    const Text valueText = FieldValue(rest.substr(next), kValueField);
    next += kValueField.size() + valueText.size();
    if (!ParseNumber(offsetText, &offset) || !ParseNumber(widthText, &width) || width == 0 ||
        valueText.size() > 2 * width)
      break;
    // Shorter values are numbers with their leading zeros left out.
    std::u16string padded(2 * width - valueText.size(), u'0');
    padded += valueText;
    std::vector<UINT8> bigEndian;
    if (!ParseHexBytes(padded, &bigEndian)) break;
    writes.push_back(WRITE{offset, std::vector<UINT8>(bigEndian.rbegin(), bigEndian.rend())});
    end = std::max(end, offset + width);
    at = start + next;
  }
  if (at != all.size() && !StartsWith(all.substr(at), kNextSection)) {
    *progress = response + at;
    return EFI_INVALID_PARAMETER;
  }
  if (end > *blockSize) {
    *blockSize = end;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!block) return EFI_INVALID_PARAMETER;
  for (const WRITE& write : writes) memcpy(block + write.Offset, write.Bytes.data(), write.Bytes.size());
  // On success the standard has the size hold the index of the last byte written.
  if (end) *blockSize = end - 1;
  *progress = response + at;
  return EFI_SUCCESS;
}

EFI_STATUS PlatformHii::GetAltConfig(const CHAR16* response, const EFI_GUID* guid, const CHAR16* name,
                                     const EFI_DEVICE_PATH_PROTOCOL* path, const UINT16* altCfgId,
                                     CHAR16** result) const {
  if (!response || !result) return EFI_INVALID_PARAMETER;
  for (const Text section : Sections(response)) {
    CONFIG_HEADER header;
    if (!ParseHeader(section, &header)) return EFI_INVALID_PARAMETER;
    if (guid && !(header.HasGuid && header.Guid == *guid)) continue;
    if (name && !(header.HasName && header.Name == name)) continue;
    if (path && !(header.HasPath && header.Path.size() == PlatformDevicePathSize(path) &&
                  memcmp(header.Path.data(), path, header.Path.size()) == 0))
      continue;
    Text body = section.substr(header.Length);
    UINT64 id = 0;
    const bool alternate = StartsWith(body, u"&ALTCFG=");
    if (alternate) {
      const Text idText = FieldValue(body.substr(1), kAltCfgField);
      if (!ParseNumber(idText, &id)) return EFI_INVALID_PARAMETER;
      body = body.substr(1 + kAltCfgField.size() + idText.size());
    }
    if (alternate != (altCfgId != nullptr) || (altCfgId && id != *altCfgId)) continue;
    std::u16string out(section.substr(0, header.Length));
    out += body;
    return Allocated(out, result);
  }
  return EFI_NOT_FOUND;
}
