#include "tests/platform/debug_log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

EFI_STATUS EFIAPI ReportStatusCodeService(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value, UINT32 instance,
                                          const EFI_GUID* caller, const EFI_STATUS_CODE_DATA* data) {
  if (!Platform::Exists()) return EFI_DEVICE_ERROR;
  return Platform::Current().DebugLog().Report(type, value, instance, caller, data);
}

EFI_STATUS_CODE_PROTOCOL gStatusCodeProtocol = {ReportStatusCodeService};

}  // namespace

PlatformDebugLog::PlatformDebugLog() {
  const char* echo = getenv("VEMO_DEBUG_LOG");
  echo_ = echo && strcmp(echo, "1") == 0;
}

EFI_STATUS_CODE_PROTOCOL* PlatformDebugLog::Protocol() { return &gStatusCodeProtocol; }

std::vector<std::string> PlatformDebugLog::Lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text_.size()) {
    const size_t end = text_.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text_.substr(start));
      break;
    }
    lines.push_back(text_.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

EFI_STATUS PlatformDebugLog::Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value, UINT32 instance,
                                    const EFI_GUID* caller, const EFI_STATUS_CODE_DATA* data) {
  codes_.push_back(PLATFORM_STATUS_CODE{type, value, instance, caller != nullptr, caller ? *caller : EFI_GUID{}});
  if ((type & EFI_STATUS_CODE_TYPE_MASK) != EFI_DEBUG_CODE || !data) return EFI_SUCCESS;
  if (!(data->Type == EFI_STATUS_CODE_DATA_TYPE_STRING_GUID) || data->HeaderSize < sizeof(EFI_STATUS_CODE_DATA) ||
      data->Size < sizeof(EFI_STATUS_CODE_STRING_DATA) - sizeof(EFI_STATUS_CODE_DATA))
    return EFI_SUCCESS;
  const auto* string = reinterpret_cast<const EFI_STATUS_CODE_STRING_DATA*>(data);
  std::string line;
  if (string->StringType == EfiStringAscii && string->String.Ascii) {
    line = string->String.Ascii;
  } else if (string->StringType == EfiStringUnicode && string->String.Unicode) {
    line = PlatformNarrowText(string->String.Unicode);
  } else {
    return EFI_SUCCESS;
  }
  text_ += line;
  if (echo_) fputs(line.c_str(), stderr);
  return EFI_SUCCESS;
}
