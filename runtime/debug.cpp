#include "runtime/debug.h"

#include "runtime/efi_globals.h"
#include "uefi/pi/status_code.h"

namespace {

constexpr const char kOverflowMark[] = "... DEBUG BUFFER OVERFLOW!!!\n";

constexpr const char* kErrorText[] = {"Success",          "Load Error",           "Invalid Parameter",
                                      "Unsupported",      "Bad Buffer Size",      "Buffer Too Small",
                                      "Not Ready",        "Device Error",         "Write Protected",
                                      "Out of Resources", "Volume Corrupt",       "Volume Full",
                                      "No Media",         "Media changed",        "Not Found",
                                      "Access Denied",    "No Response",          "No mapping",
                                      "Time out",         "Not started",          "Already started",
                                      "Aborted",          "ICMP Error",           "TFTP Error",
                                      "Protocol Error",   "Incompatible Version", "Security Violation",
                                      "CRC Error",        "End of Media",         "Reserved (29)",
                                      "Reserved (30)",    "End of File",          "Invalid Language",
                                      "Compromised Data"};

constexpr const char* kWarningText[] = {"Success",
                                        "Warning Unknown Glyph",
                                        "Warning Delete Failure",
                                        "Warning Write Failure",
                                        "Warning Buffer Too Small",
                                        "Warning Stale Data"};

// Writes characters into a bounded buffer; remembers whether anything was cut.
class Sink {
 public:
  Sink(char* buffer, UINTN size) : buffer_(buffer), size_(size) {}
  void Put(char c) {
    if (length_ + 1 < size_) {
      buffer_[length_++] = c;
    } else {
      truncated_ = true;
    }
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  UINTN Finish() {
    if (size_) buffer_[length_] = 0;
    return length_;
  }
  bool Truncated() const { return truncated_; }

 private:
  char* buffer_;
  UINTN size_;
  UINTN length_ = 0;
  bool truncated_ = false;
};

void PutNumber(Sink& out, UINT64 value, unsigned base, bool upper, bool negative, UINTN width, bool zeroPad) {
  char digits[24];
  UINTN n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[value % base];
    value /= base;
  } while (value);
  UINTN total = n + (negative ? 1 : 0);
  if (negative && zeroPad) out.Put('-');
  for (; total < width; ++total) out.Put(zeroPad ? '0' : ' ');
  if (negative && !zeroPad) out.Put('-');
  while (n) out.Put(digits[--n]);
}

void PutGuid(Sink& out, const EFI_GUID* guid) {
  if (!guid) return out.Put("<null guid>");
  PutNumber(out, guid->Data1, 16, true, false, 8, true);
  out.Put('-');
  PutNumber(out, guid->Data2, 16, true, false, 4, true);
  out.Put('-');
  PutNumber(out, guid->Data3, 16, true, false, 4, true);
  out.Put('-');
  for (int i = 0; i < 8; ++i) {
    if (i == 2) out.Put('-');
    PutNumber(out, guid->Data4[i], 16, true, false, 2, true);
  }
}

void ReportDebugString(const char* text) {
  static EFI_STATUS_CODE_PROTOCOL* statusCode = nullptr;
  if (!statusCode) {
    if (!gBS) return;
    void* found = nullptr;
    if (gBS->LocateProtocol(&EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID, nullptr, &found) != EFI_SUCCESS) return;
    statusCode = static_cast<EFI_STATUS_CODE_PROTOCOL*>(found);
  }
  EFI_STATUS_CODE_STRING_DATA data{};
  data.DataHeader.HeaderSize = sizeof(EFI_STATUS_CODE_DATA);
  data.DataHeader.Size = sizeof(data) - sizeof(EFI_STATUS_CODE_DATA);
  data.DataHeader.Type = EFI_STATUS_CODE_DATA_TYPE_STRING_GUID;
  data.StringType = EfiStringAscii;
  data.String.Ascii = text;
  statusCode->ReportStatusCode(EFI_DEBUG_CODE, EFI_SOFTWARE_DXE_BS_DRIVER | EFI_DC_UNSPECIFIED, 0, nullptr,
                               &data.DataHeader);
}

}  // namespace

const char* DebugStatusText(EFI_STATUS status) {
  if (EFI_ERROR(status)) {
    const UINT64 code = status & ~kEfiErrorBit;
    return code < sizeof(kErrorText) / sizeof(kErrorText[0]) ? kErrorText[code] : nullptr;
  }
  return status < sizeof(kWarningText) / sizeof(kWarningText[0]) ? kWarningText[status] : nullptr;
}

namespace {

UINTN FormatInto(Sink& out, const char* format, va_list args) {
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      out.Put(*f);
      continue;
    }
    ++f;
    const bool zeroPad = *f == '0';
    if (zeroPad) ++f;
    UINTN width = 0;
    if (*f == '*') {
      width = va_arg(args, UINTN);
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    }
    const bool wide = *f == 'l';
    if (wide) ++f;
    switch (*f) {
      case '%': out.Put('%'); break;
      case 'a': {
        const char* s = va_arg(args, const char*);
        out.Put(s ? s : "<null>");
        break;
      }
      case 's': {
        const CHAR16* s = va_arg(args, const CHAR16*);
        if (!s) {
          out.Put("<null>");
          break;
        }
        for (; *s; ++s) out.Put(*s < 0x80 ? static_cast<char>(*s) : '?');
        break;
      }
      case 'c': out.Put(static_cast<char>(va_arg(args, int))); break;
      case 'd':
      case 'i': {
        const INT64 v = wide ? va_arg(args, INT64) : va_arg(args, INT32);
        PutNumber(out, v < 0 ? 0 - static_cast<UINT64>(v) : static_cast<UINT64>(v), 10, false, v < 0, width, zeroPad);
        break;
      }
      case 'u':
        PutNumber(out, wide ? va_arg(args, UINT64) : va_arg(args, UINT32), 10, false, false, width, zeroPad);
        break;
      case 'x':
      case 'X':
        PutNumber(out, wide ? va_arg(args, UINT64) : va_arg(args, UINT32), 16, *f == 'X', false, width, zeroPad);
        break;
      case 'p': PutNumber(out, reinterpret_cast<UINT64>(va_arg(args, void*)), 16, true, false, 16, true); break;
      case 'g': PutGuid(out, va_arg(args, const EFI_GUID*)); break;
      case 'r': {
        const EFI_STATUS status = va_arg(args, EFI_STATUS);
        if (const char* text = DebugStatusText(status)) {
          out.Put(text);
        } else {
          PutNumber(out, status, 16, true, false, 0, false);
        }
        break;
      }
      case 0: return out.Finish();
      default: out.Put(*f); break;
    }
  }
  return out.Finish();
}

}  // namespace

UINTN DebugFormatV(char* buffer, UINTN size, const char* format, va_list args) {
  Sink out(buffer, size);
  return FormatInto(out, format, args);
}

UINTN DebugFormat(char* buffer, UINTN size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const UINTN n = DebugFormatV(buffer, size, format, args);
  va_end(args);
  return n;
}

void DebugPrintV(UINT32 level, const char* format, va_list args) {
  char buffer[kDebugBufferSize];
  Sink out(buffer, sizeof(buffer));
  FormatInto(out, format, args);
  // A cut line says so at its end, where a reader of the log will look.
  if (out.Truncated()) {
    const UINTN markAt = sizeof(buffer) - sizeof(kOverflowMark);
    for (UINTN i = 0; i < sizeof(kOverflowMark); ++i) buffer[markAt + i] = kOverflowMark[i];
  }
  ReportDebugString(buffer);
  (void)level;
}

void DebugPrint(UINT32 level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugPrintV(level, format, args);
  va_end(args);
}
