#include "core/support/format.h"

namespace {

// The top three bits of a status tell its class: error (bit 63), OEM (bit 62) and the
// interrupt-related codes (bit 61).
constexpr EFI_STATUS kClassBits = 0xE000000000000000ull;
constexpr EFI_STATUS kWarningClass = 0;
constexpr EFI_STATUS kInterruptWarningClass = 0x2000000000000000ull;
constexpr EFI_STATUS kErrorClass = 0x8000000000000000ull;
constexpr EFI_STATUS kInterruptErrorClass = 0xA000000000000000ull;
constexpr EFI_STATUS kOemErrorClass = 0xC000000000000000ull;
constexpr UINTN kUnbounded = 0;

constexpr const char* kErrorNames[] = {
    nullptr,
    "EFI_LOAD_ERROR",
    "EFI_INVALID_PARAMETER",
    "EFI_UNSUPPORTED",
    "EFI_BAD_BUFFER_SIZE",
    "EFI_BUFFER_TOO_SMALL",
    "EFI_NOT_READY",
    "EFI_DEVICE_ERROR",
    "EFI_WRITE_PROTECTED",
    "EFI_OUT_OF_RESOURCES",
    "EFI_VOLUME_CORRUPTED",
    "EFI_VOLUME_FULL",
    "EFI_NO_MEDIA",
    "EFI_MEDIA_CHANGED",
    "EFI_NOT_FOUND",
    "EFI_ACCESS_DENIED",
    "EFI_NO_RESPONSE",
    "EFI_NO_MAPPING",
    "EFI_TIMEOUT",
    "EFI_NOT_STARTED",
    "EFI_ALREADY_STARTED",
    "EFI_ABORTED",
    "EFI_ICMP_ERROR",
    "EFI_TFTP_ERROR",
    "EFI_PROTOCOL_ERROR",
    "EFI_INCOMPATIBLE_VERSION",
    "EFI_SECURITY_VIOLATION",
    "EFI_CRC_ERROR",
    "EFI_END_OF_MEDIA",
    "EFI_UNDEFINED_29",
    "EFI_UNDEFINED_30",
};
constexpr const char* kOemErrorNames[] = {nullptr, "EFI_DBE_EOF", "EFI_DBE_BOF"};
constexpr const char* kInterruptErrorNames[] = {"EFI_INTERRUPT_PENDING", "EFI_REQUEST_UNLOAD_IMAGE",
                                                "EFI_NOT_AVAILABLE_YET"};
constexpr const char* kWarningNames[] = {"EFI_SUCCESS", "EFI_WARN_UNKNOWN_GLYPH", "EFI_WARN_DELETE_FAILURE",
                                         "EFI_WARN_WRITE_FAILURE", "EFI_WARN_BUFFER_TOO_SMALL"};
constexpr const char* kInterruptWarningNames[] = {"EFI_WARN_INTERRUPT_SOURCE_PENDING",
                                                  "EFI_WARN_INTERRUPT_SOURCE_QUIESCED"};

template <UINTN N>
const char* NameAt(const char* const (&names)[N], UINT64 index) {
  return index < N ? names[index] : nullptr;
}

// Writes into the caller's buffer up to one character before its end.
class WideSink {
 public:
  WideSink(CHAR16* out, UINTN size) : out_(out), size_(size) {}

  void Put(CHAR16 c) {
    if (size_ == kUnbounded || length_ + 1 < size_) out_[length_++] = c;
  }
  bool Full() const { return size_ != kUnbounded && length_ + 1 >= size_; }
  void PutAscii(const char* s) {
    for (; s && *s; ++s) Put(static_cast<UINT8>(*s));
  }
  void PutWide(const CHAR16* s) {
    for (; s && *s; ++s) Put(*s);
  }
  UINTN Finish() {
    out_[length_] = 0;
    return length_;
  }

 private:
  CHAR16* out_;
  UINTN size_;
  UINTN length_ = 0;
};

struct NumberStyle {
  UINT32 Base = 10;
  bool Upper = false;
  UINTN Width = 0;
  bool ZeroPad = false;
};

void PutNumber(WideSink& out, UINT64 magnitude, bool negative, NumberStyle style) {
  const char* digitSet = style.Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  CHAR16 digits[20];
  UINTN count = 0;
  do {
    digits[count++] = static_cast<UINT8>(digitSet[magnitude % style.Base]);
    magnitude /= style.Base;
  } while (magnitude);

  UINTN length = count + (negative ? 1 : 0);
  // The sign goes before zeros but after spaces: "-007", "  -7".
  if (negative && style.ZeroPad) out.Put(u'-');
  for (; length < style.Width && !out.Full(); ++length) out.Put(style.ZeroPad ? u'0' : u' ');
  if (negative && !style.ZeroPad) out.Put(u'-');
  while (count) out.Put(digits[--count]);
}

void PutHex(WideSink& out, UINT64 value, UINTN width, bool upper) {
  PutNumber(out, value, false, {.Base = 16, .Upper = upper, .Width = width, .ZeroPad = true});
}

void PutGuid(WideSink& out, const EFI_GUID* guid, bool upper) {
  if (!guid) return;
  PutHex(out, guid->Data1, 8, upper);
  out.Put(u'-');
  PutHex(out, guid->Data2, 4, upper);
  out.Put(u'-');
  PutHex(out, guid->Data3, 4, upper);
  out.Put(u'-');
  for (UINTN i = 0; i < sizeof(guid->Data4); ++i) {
    if (i == 2) out.Put(u'-');
    PutHex(out, guid->Data4[i], 2, upper);
  }
}

void PutStatus(WideSink& out, EFI_STATUS status) {
  if (const char* name = StatusName(status)) return out.PutAscii(name);
  out.PutAscii("Status Code(");
  PutHex(out, status, 0, true);
  out.Put(u')');
}

void PutSigned(WideSink& out, INT64 value, NumberStyle style) {
  const UINT64 magnitude = value < 0 ? 0 - static_cast<UINT64>(value) : static_cast<UINT64>(value);
  PutNumber(out, magnitude, value < 0, style);
}

}  // namespace

const char* StatusName(EFI_STATUS status) {
  const UINT64 code = status & ~kClassBits;
  switch (status & kClassBits) {
    case kWarningClass: return NameAt(kWarningNames, code);
    case kInterruptWarningClass: return NameAt(kInterruptWarningNames, code);
    case kErrorClass: return NameAt(kErrorNames, code);
    case kInterruptErrorClass: return NameAt(kInterruptErrorNames, code);
    case kOemErrorClass: return NameAt(kOemErrorNames, code);
    default: return nullptr;
  }
}

UINTN WideFormatV(CHAR16* out, UINTN size, const CHAR16* format, va_list args) {
  WideSink sink(out, size);
  for (const CHAR16* f = format; *f; ++f) {
    if (*f != u'%') {
      sink.Put(*f);
      continue;
    }
    NumberStyle style;
    style.ZeroPad = *++f == u'0';
    if (style.ZeroPad) ++f;
    if (*f == u'*') {
      style.Width = va_arg(args, UINTN);
      ++f;
    } else {
      for (; *f >= u'0' && *f <= u'9'; ++f) style.Width = style.Width * 10 + (*f - u'0');
    }
    const bool wide = *f == u'l';
    if (wide) ++f;

    switch (*f) {
      case 0: return sink.Finish();
      case u's': sink.PutWide(va_arg(args, const CHAR16*)); break;
      case u'S':
      case u'a': sink.PutAscii(va_arg(args, const char*)); break;
      case u'c': sink.Put(static_cast<CHAR16>(va_arg(args, int))); break;
      case u'g':
      case u'G': PutGuid(sink, va_arg(args, const EFI_GUID*), *f == u'G'); break;
      case u'r': PutStatus(sink, va_arg(args, EFI_STATUS)); break;
      case u'd':
      case u'i': PutSigned(sink, wide ? va_arg(args, INT64) : va_arg(args, INT32), style); break;
      case u'x':
      case u'X':
        style.Base = 16;
        style.Upper = *f == u'X';
        PutNumber(sink, wide ? va_arg(args, UINT64) : va_arg(args, UINT32), false, style);
        break;
      case u'p':
        style.Base = 16;
        style.Upper = true;
        PutNumber(sink, reinterpret_cast<UINTN>(va_arg(args, const void*)), false, style);
        break;
      default: sink.Put(*f); break;  // "%%" among them
    }
  }
  return sink.Finish();
}

UINTN WideFormat(CHAR16* out, UINTN size, const CHAR16* format, ...) {
  va_list args;
  va_start(args, format);
  const UINTN length = WideFormatV(out, size, format, args);
  va_end(args);
  return length;
}

UINTN WideSPrintV(CHAR16* buffer, UINTN byteSize, const CHAR16* format, va_list args) {
  // Zero characters would mean "unbounded" to the formatter; such a buffer has no room at all.
  const UINTN characters = byteSize / sizeof(CHAR16);
  if (characters == 0) return 0;
  return WideFormatV(buffer, characters, format, args);
}

UINTN WideSPrint(CHAR16* buffer, UINTN byteSize, const CHAR16* format, ...) {
  va_list args;
  va_start(args, format);
  const UINTN length = WideSPrintV(buffer, byteSize, format, args);
  va_end(args);
  return length;
}
