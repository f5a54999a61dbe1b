// Image start-up: bind the service tables, run the C++ constructors, enter the image.
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"

using Constructor = void (*)();

// The linker's constructor table: a count or -1, the constructors, then a null.
extern "C" Constructor __CTOR_LIST__[];

namespace {

void RunConstructors() {
  UINTN count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  // MinGW's table is run from its end towards its start.
  for (UINTN i = count; i > 0; --i) __CTOR_LIST__[i]();
}

}  // namespace

extern "C" EFI_STATUS EFIAPI efi_main(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  RuntimeBind(imageHandle, systemTable);
  RunConstructors();
  return ImageEntry(imageHandle, systemTable);
}

// MinGW's startup would provide this; the compiler calls it from constructors of main-less images.
extern "C" void __main() {}
