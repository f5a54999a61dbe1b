// The Status Code Runtime protocol of the platform. It keeps every status code reported and
// collects the debug strings among them into a log that tests read. With VEMO_DEBUG_LOG=1 in
// the environment it also echoes the strings to stderr.
#pragma once

#include <string>
#include <vector>

#include "uefi/pi/status_code.h"

struct PLATFORM_STATUS_CODE {
  EFI_STATUS_CODE_TYPE Type;
  EFI_STATUS_CODE_VALUE Value;
  UINT32 Instance;
  bool HasCaller;
  EFI_GUID Caller;
};

class PlatformDebugLog {
 public:
  PlatformDebugLog();

  // The protocol is one object for the whole process: a caller may keep its address across
  // platforms, as the debug print does.
  static EFI_STATUS_CODE_PROTOCOL* Protocol();

  const std::string& Text() const { return text_; }
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view text) const { return text_.find(text) != std::string::npos; }
  void Clear() { text_.clear(); }
  const std::vector<PLATFORM_STATUS_CODE>& StatusCodes() const { return codes_; }

  EFI_STATUS Report(EFI_STATUS_CODE_TYPE type, EFI_STATUS_CODE_VALUE value, UINT32 instance, const EFI_GUID* caller,
                    const EFI_STATUS_CODE_DATA* data);

 private:
  std::string text_;
  std::vector<PLATFORM_STATUS_CODE> codes_;
  bool echo_;
};
