// The rest of the C library's string, character and sorting functions that the graphics
// libraries use. The locale is the C locale: one byte is one character.
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

extern "C" {

char* __cdecl strcpy(char* destination, const char* source) {
  char* out = destination;
  while ((*out++ = *source++) != '\0') {
  }
  return destination;
}

char* __cdecl strncpy(char* destination, const char* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i] != '\0'; ++i) destination[i] = source[i];
  for (; i < count; ++i) destination[i] = '\0';
  return destination;
}

char* __cdecl strcat(char* destination, const char* source) {
  strcpy(destination + strlen(destination), source);
  return destination;
}

char* __cdecl strchr(const char* text, int character) {
  for (;; ++text) {
    if (*text == static_cast<char>(character)) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}

char* __cdecl strrchr(const char* text, int character) {
  const char* last = nullptr;
  for (;; ++text) {
    if (*text == static_cast<char>(character)) last = text;
    if (*text == '\0') return const_cast<char*>(last);
  }
}

char* __cdecl strstr(const char* text, const char* word) {
  const size_t length = strlen(word);
  for (; *text != '\0' || length == 0; ++text) {
    if (strncmp(text, word, length) == 0) return const_cast<char*>(text);
  }
  return nullptr;
}

size_t __cdecl wcslen(const wchar_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

int __cdecl tolower(int character) {
  return character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
}

long __cdecl strtol(const char* text, char** end, int base) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = *p == '0' ? 8 : 10;
  }
  unsigned long long value = 0;
  bool any = false;
  bool overflow = false;
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : LONG_MAX;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (*p >= 'a' && *p <= 'z')
      digit = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'Z')
      digit = *p - 'A' + 10;
    else
      break;
    if (digit >= base) break;
    any = true;
    value = value * base + digit;
    if (value > limit) overflow = true;
  }
  if (end) *end = const_cast<char*>(any ? p : text);
  if (overflow) {
    errno = ERANGE;
    return negative ? LONG_MIN : LONG_MAX;
  }
  return negative ? static_cast<long>(0 - value) : static_cast<long>(value);
}

// An insertion sort: the libraries sort short tables, and it needs no memory.
void __cdecl qsort(void* base, size_t count, size_t size, int(__cdecl* compare)(const void*, const void*)) {
  auto* bytes = static_cast<unsigned char*>(base);
  for (size_t i = 1; i < count; ++i) {
    for (size_t j = i; j > 0 && compare(bytes + (j - 1) * size, bytes + j * size) > 0; --j) {
      unsigned char* a = bytes + (j - 1) * size;
      unsigned char* b = bytes + j * size;
      for (size_t k = 0; k < size; ++k) {
        const unsigned char t = a[k];
        a[k] = b[k];
        b[k] = t;
      }
    }
  }
}

struct lconv* __cdecl localeconv() {
  static char point[] = ".";
  static char empty[] = "";
  static struct lconv c = {};
  c.decimal_point = point;
  c.thousands_sep = empty;
  c.grouping = empty;
  return &c;
}

size_t __cdecl wcrtomb(char* out, wchar_t character, mbstate_t*) {
  if (!out) return 1;
  if (static_cast<unsigned>(character) > 0xFF) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  *out = static_cast<char>(character);
  return 1;
}

size_t __cdecl mbrtowc(wchar_t* out, const char* text, size_t count, mbstate_t*) {
  if (!text) return 0;
  if (count == 0) return static_cast<size_t>(-2);
  const unsigned char byte = static_cast<unsigned char>(*text);
  if (out) *out = byte;
  return byte == 0 ? 0 : 1;
}

}  // extern "C"
