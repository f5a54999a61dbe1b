// A default store comes from a variable that flash tools and other drivers can write: whatever
// its bytes, looking variables up must not read outside them.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "core/variables/nvar_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that any read past it is seen by the address sanitizer.
  const std::vector<UINT8> image(data, data + size);
  const NVAR_STORE store = NvarInitStore(Bytes(image.data(), image.size()), size ? data[0] % 32 : 0);
  constexpr EFI_GUID kGuid = {0x4599D26F, 0x1A11, 0x49B8, {0xB9, 0x1F, 0x85, 0x87, 0x45, 0xCF, 0xF8, 0x24}};
  UINT8 value[256];
  for (const CHAR16* name : {u"Setup", u"A", u""}) {
    UINTN valueSize = sizeof(value);
    NvarGetVariable(name, &kGuid, nullptr, &valueSize, value, store);
  }
  UINTN count = 0;
  for (auto record = NvarFirstVariable(store); record && count < 100000; record = NvarNextVariable(store, *record)) {
    ++count;
  }
  return 0;
}
