// The C library's files for the graphics libraries. The driver has no file system of its own
// (it reads files through the UEFI protocols), so every open fails and the three standard
// streams exist only as names: writing to them fails quietly, reading gives end of file.
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include "uefi/base.h"

namespace {

FILE gStandardStreams[3];

}  // namespace

extern "C" {

FILE* __cdecl __acrt_iob_func(unsigned index) { return index < 3 ? &gStandardStreams[index] : nullptr; }

FILE* __cdecl fopen(const char*, const char*) {
  errno = ENOENT;
  return nullptr;
}

int __cdecl fclose(FILE*) { return EOF; }
size_t __cdecl fread(void*, size_t, size_t, FILE*) { return 0; }
size_t __cdecl fwrite(const void*, size_t, size_t, FILE*) { return 0; }
int __cdecl fputc(int, FILE*) { return EOF; }
int __cdecl fflush(FILE*) { return 0; }
int __cdecl feof(FILE*) { return 1; }
int __cdecl fseek(FILE*, long, int) { return -1; }
long __cdecl ftell(FILE*) { return -1; }
void __cdecl rewind(FILE*) {}

int __cdecl fprintf(FILE*, const char*, ...) { return -1; }

int __cdecl _stat64(const char*, struct _stat64*) {
  errno = ENOENT;
  return -1;
}

// One thread: a stream lock has nobody to wait for.
void __cdecl _lock_file(FILE*) {}
void __cdecl _unlock_file(FILE*) {}

char* __cdecl strerror(int) {
  static char text[] = "error";
  return text;
}

}  // extern "C"
