#include "update/net/http_message.h"

#include <cstring>
#include <string_view>

namespace {

using Text = std::string_view;

constexpr Text kVersionPrefix = "HTTP/";
// "HTTP/1.1 200": the code's three digits start this far from the version's start.
constexpr UINTN kStatusCodeOffset = 9;
constexpr UINTN kStatusCodeDigits = 3;
constexpr Text kHeaderEnd = "\r\n\r\n";
constexpr Text kContentLength = "content-length";
constexpr UINTN kIpv4TextBufferSize = 128;
constexpr UINT32 kIpv4PartLimit = 255;

Text AsText(Bytes bytes) { return Text(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(Text a, Text b) {
  if (a.size() != b.size()) return false;
  for (UINTN i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A request field may hold only printable ASCII without blanks.
bool IsRequestField(const CHAR8* text, UINTN limit) {
  const UINTN length = strnlen(text, limit + 1);
  if (length == 0 || length > limit) return false;
  for (UINTN i = 0; i < length; ++i) {
    const auto c = static_cast<UINT8>(text[i]);
    if (c <= ' ' || c >= 0x7F) return false;
  }
  return true;
}

// The Content-Length value of one header line's value text; -1 when it is not a number or
// above the cap.
INT64 ContentLengthValue(Text value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return -1;
  UINT64 number = 0;
  for (const char c : value) {
    if (!IsDigit(c)) return -1;
    number = number * 10 + static_cast<UINT64>(c - '0');
    if (number > kHttpMaxBodySize) return -1;
  }
  return static_cast<INT64>(number);
}

}  // namespace

EFI_STATUS HttpBuildGet(const CHAR8* Host, const CHAR8* Path, CHAR8* Buffer, UINTN* Length) {
  if (!IsRequestField(Host, kHttpMaxHostLength) || !IsRequestField(Path, kHttpMaxPathLength)) {
    return EFI_INVALID_PARAMETER;
  }
  const Text parts[] = {"GET ",
                        Path,
                        " HTTP/1.1\r\n",
                        "Accept: */*\r\n",
                        "Accept-Encoding: gzip, deflate\r\n",
                        "Host: ",
                        Host,
                        "\r\n",
                        "Connection: Keep-Alive\r\n",
                        "\r\n"};
  UINTN length = 0;
  for (const Text part : parts) {
    if (length + part.size() >= kHttpRequestBufferSize) return EFI_INVALID_PARAMETER;
    std::memcpy(Buffer + length, part.data(), part.size());
    length += part.size();
  }
  Buffer[length] = 0;
  *Length = length;
  return EFI_SUCCESS;
}

INT32 GetResponseCode(Bytes Text) {
  const ::Text text = AsText(Text);
  const UINTN start = text.find(kVersionPrefix);
  if (start == ::Text::npos || text.size() - start < kStatusCodeOffset + kStatusCodeDigits) return -1;
  if (text[start + kStatusCodeOffset - 1] != ' ') return -1;
  INT32 code = 0;
  for (UINTN i = 0; i < kStatusCodeDigits; ++i) {
    const char c = text[start + kStatusCodeOffset + i];
    if (!IsDigit(c)) return -1;
    code = code * 10 + (c - '0');
  }
  return code;
}

EFI_STATUS HttpParseResponseHeader(Bytes Received, HTTP_RESPONSE_HEADER* Header) {
  const Text text = AsText(Received);
  const UINTN end = text.find(kHeaderEnd);
  if (end == Text::npos) return EFI_NOT_READY;
  const Text block = text.substr(0, end + 2);  // every line with its CR LF

  HTTP_RESPONSE_HEADER header = {-1, -1, end + kHeaderEnd.size()};
  const UINTN firstLineEnd = block.find("\r\n");
  const Text statusLine = block.substr(0, firstLineEnd);
  if (statusLine.substr(0, kVersionPrefix.size()) != kVersionPrefix) return EFI_PROTOCOL_ERROR;
  header.StatusCode = GetResponseCode(Bytes(reinterpret_cast<const UINT8*>(statusLine.data()), statusLine.size()));
  if (header.StatusCode < 0) return EFI_PROTOCOL_ERROR;

  for (UINTN line = firstLineEnd + 2; line < block.size();) {
    const UINTN lineEnd = block.find("\r\n", line);
    const Text field = block.substr(line, lineEnd - line);
    line = lineEnd + 2;
    const UINTN colon = field.find(':');
    if (colon == Text::npos || !SameIgnoringCase(field.substr(0, colon), kContentLength)) continue;
    const INT64 length = ContentLengthValue(field.substr(colon + 1));
    // A second, different length makes the body's end unknowable.
    if (length < 0 || (header.ContentLength >= 0 && header.ContentLength != length)) return EFI_PROTOCOL_ERROR;
    header.ContentLength = length;
  }
  *Header = header;
  return EFI_SUCCESS;
}

EFI_STATUS TextToIPv4(const CHAR16* Text, EFI_IPv4_ADDRESS* Address) {
  char text[kIpv4TextBufferSize] = {};
  for (UINTN i = 0; i + 1 < kIpv4TextBufferSize && Text[i]; ++i) text[i] = static_cast<char>(Text[i] & 0xFF);

  const char* at = text;
  while (IsBlank(*at)) ++at;
  UINT8 parts[4] = {};
  for (UINTN part = 0; part < 4; ++part) {
    while (IsBlank(*at)) ++at;
    if (!IsDigit(*at)) return EFI_SUCCESS;
    UINT32 number = 0;
    for (; IsDigit(*at); ++at) {
      number = number * 10 + static_cast<UINT32>(*at - '0');
      if (number > kIpv4PartLimit) return EFI_SUCCESS;
    }
    parts[part] = static_cast<UINT8>(number);
    if (part == 3) {
      if (*at != 0 && !IsBlank(*at)) return EFI_SUCCESS;
    } else {
      if (at[0] != '.' || !IsDigit(at[1])) return EFI_SUCCESS;
      ++at;
    }
  }
  if (Address) std::memcpy(Address->Addr, parts, sizeof(parts));
  return EFI_SUCCESS;
}
