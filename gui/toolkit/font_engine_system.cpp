// The system layer that FreeType is built against: its memory comes from the boot-services
// pool through the file access layer's hooks, and a font opened by name is read through the
// file access layer (the built-in font, or a "file://" name on a volume).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

#include "core/support/pool.h"
#include "gui/toolkit/file_access.h"

namespace {

// FreeType's stream reader: a count of 0 only seeks (0 is success); otherwise the number of
// bytes read, where a short read counts as none.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  auto* file = static_cast<FILE_ACCESS_STREAM*>(stream->descriptor.pointer);
  const bool placed = offset <= 0x7FFFFFFFul && !EFI_ERROR(FileSeek(file, static_cast<INT64>(offset), kSeekFromStart));
  if (count == 0) return placed ? 0 : 1;
  if (!placed) return 0;
  return FileRead(file, buffer, count);
}

void CloseFontStream(FT_Stream stream) {
  FileClose(static_cast<FILE_ACCESS_STREAM*>(stream->descriptor.pointer));
  stream->descriptor.pointer = nullptr;
  stream->size = 0;
  stream->base = nullptr;
}

}  // namespace

void* FtMemoryAlloc(FT_Memory, FT_Long size) { return size > 0 ? PoolAlloc(static_cast<UINTN>(size)) : nullptr; }

void* FtMemoryRealloc(FT_Memory, FT_Long currentSize, FT_Long newSize, void* block) {
  if (currentSize < 0 || newSize <= 0) return nullptr;
  return MemReallocate(block, static_cast<UINTN>(currentSize), static_cast<UINTN>(newSize));
}

void FtMemoryFree(FT_Memory, void* block) { FreePool(block); }

extern "C" FT_Memory FT_New_Memory() {
  auto* memory = static_cast<FT_Memory>(PoolAllocZeroed(sizeof(FT_MemoryRec_)));
  if (!memory) return nullptr;
  memory->alloc = FtMemoryAlloc;
  memory->realloc = FtMemoryRealloc;
  memory->free = FtMemoryFree;
  return memory;
}

extern "C" void FT_Done_Memory(FT_Memory memory) { FreePool(memory); }

extern "C" FT_Error FT_Stream_Open(FT_Stream stream, const char* name) {
  if (!stream) return FT_Err_Invalid_Stream_Handle;
  FILE_ACCESS_STREAM* file = FileOpenForRead(name);
  if (!file) return FT_Err_Cannot_Open_Resource;
  stream->descriptor.pointer = file;
  stream->pathname.pointer = const_cast<char*>(name);
  stream->size = file->Size;
  stream->pos = 0;
  stream->base = nullptr;
  stream->read = ReadFontStream;
  stream->close = CloseFontStream;
  return FT_Err_Ok;
}
