// Configuration strings come back from other drivers' Config Access: whatever their text, the
// checks and decoders must not read or write outside it or their buffers.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <vector>

#include "core/support/pool.h"
#include "core/variables/config_access.h"
#include "tests/platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;
  // The input as UTF-16 text, terminated, in a block of exactly its size.
  std::vector<CHAR16> text(size / sizeof(CHAR16) + 1, 0);
  std::memcpy(text.data(), data, size / sizeof(CHAR16) * sizeof(CHAR16));
  ConfigResultsCheck(text.data(), false);
  ConfigResultsCheck(text.data(), true);
  for (const UINTN storeSize : {UINTN{0}, UINTN{2}, UINTN{8}, UINTN{9}, UINTN{64}}) {
    UINT8* buffer = static_cast<UINT8*>(PoolAllocZeroed(4));
    UINTN bufferSize = 4;
    ConfigValueToBuffer(&buffer, &bufferSize, text.data(), storeSize);
    FreePool(buffer);
  }
  UINT8* buffer = nullptr;
  UINTN bufferSize = 0;
  ConfigHexToBuffer(&buffer, &bufferSize, text.data());
  FreePool(buffer);
  return 0;
}
