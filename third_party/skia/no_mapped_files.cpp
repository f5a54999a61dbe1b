// Skia's memory-mapped file functions on a platform without files: nothing maps, no two
// files are the same file.
#include "SkOSFile.h"

void* sk_fdmmap(int, size_t*) { return nullptr; }
void* sk_fmmap(FILE*, size_t*) { return nullptr; }
void sk_fmunmap(const void*, size_t) {}
bool sk_fidentical(FILE*, FILE*) { return false; }
int sk_fileno(FILE*) { return -1; }
