// Writing into the form browser's copy of a varstore: the browser answers with the body of its
// configuration (from "OFFSET=" on); routing needs a whole request to turn the caller's bytes
// into a configuration, so a placeholder header goes in front.
#include <cstring>

#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/form_browser2.h"
#include "uefi/protocol/hii_config_routing.h"

namespace {

constexpr CHAR16 kPlaceholderHeader[] = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
constexpr UINTN kPlaceholderChars = sizeof(kPlaceholderHeader) / sizeof(CHAR16) - 1;
constexpr CHAR16 kValuePart[] = u"VALUE=";
constexpr UINTN kValuePartChars = sizeof(kValuePart) / sizeof(CHAR16) - 1;
constexpr CHAR16 kPartSeparator = u'&';

EFI_FORM_BROWSER2_PROTOCOL* gFormBrowser = nullptr;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gConfigRouting = nullptr;

template <typename PROTOCOL>
EFI_STATUS LocateOnce(const EFI_GUID& guid, PROTOCOL** cache) {
  if (*cache) return EFI_SUCCESS;
  void* found = nullptr;
  const EFI_STATUS status = gBS->LocateProtocol(&guid, nullptr, &found);
  if (status == EFI_SUCCESS) *cache = static_cast<PROTOCOL*>(found);
  return status;
}

// Turns a configuration into its request in place: every "VALUE=" part (and any empty part)
// is dropped.
void DropValueParts(CHAR16* config) {
  CHAR16* out = config;
  for (const CHAR16* part = config; *part;) {
    UINTN length = 0;
    while (part[length] && part[length] != kPartSeparator) ++length;
    const bool keep = length && WideStrnCmp(part, kValuePart, kValuePartChars) != 0;
    if (keep) {
      if (out != config) *out++ = kPartSeparator;
      std::memmove(out, part, length * sizeof(CHAR16));
      out += length;
    }
    part += length;
    if (*part == kPartSeparator) ++part;
  }
  *out = 0;
}

}  // namespace

EFI_STATUS BrowserDataWrite(UINTN size, const void* data, const EFI_GUID* guid, const CHAR16* name) {
  EFI_STATUS status = LocateOnce(EFI_FORM_BROWSER2_PROTOCOL_GUID, &gFormBrowser);
  if (status == EFI_SUCCESS) status = LocateOnce(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &gConfigRouting);
  if (status != EFI_SUCCESS) return status;

  UINTN bodySize = 0;
  status = gFormBrowser->BrowserCallback(gFormBrowser, &bodySize, nullptr, TRUE, guid, name);
  if (status != EFI_BUFFER_TOO_SMALL) return status;

  PoolPtr<CHAR16> request(static_cast<CHAR16*>(PoolAllocZeroed(sizeof(kPlaceholderHeader) + bodySize)));
  if (!request) return EFI_OUT_OF_RESOURCES;
  std::memcpy(request.Get(), kPlaceholderHeader, sizeof(kPlaceholderHeader));
  // The body goes where the header's terminator is; the extra unit keeps the whole terminated.
  bodySize += sizeof(CHAR16);
  status = gFormBrowser->BrowserCallback(gFormBrowser, &bodySize, request.Get() + kPlaceholderChars, TRUE, guid, name);
  if (status != EFI_SUCCESS) return status;
  DropValueParts(request.Get());

  CHAR16* config = nullptr;
  const CHAR16* progress = nullptr;
  status = gConfigRouting->BlockToConfig(gConfigRouting, request.Get(), static_cast<const UINT8*>(data), size, &config,
                                         &progress);
  if (status != EFI_SUCCESS) return status;
  PoolPtr<CHAR16> owned(config);

  UINTN configSize = WideStrSize(config);
  return gFormBrowser->BrowserCallback(gFormBrowser, &configSize, config, FALSE, guid, name);
}
