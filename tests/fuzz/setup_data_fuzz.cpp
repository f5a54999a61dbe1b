// The setup data blob comes from a firmware file that a flash update can replace: whatever its
// bytes, the check must answer without reading outside them.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "core/setup_data/setup_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that any read past it is seen by the address sanitizer.
  const std::vector<UINT8> blob(data, data + size);
  SetupDataIsWellFormed(Bytes(blob.data(), blob.size()));
  return 0;
}
