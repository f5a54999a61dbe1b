// A load option comes from a variable that any operating system can write: whatever its
// bytes, the parser must read only inside them, and what it accepts must be safe to use as
// the boot options use it.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "boot/options/load_option.h"
#include "core/support/device_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that any read past it is seen by the address sanitizer.
  const std::vector<UINT8> variable(data, data + size);
  const auto option = ParseLoadOption(Bytes(variable.data(), variable.size()));
  if (!option) return 0;
  // The description ends in its terminator, and the path, walked node by node as a copy of it
  // is, covers exactly its bytes.
  const Bytes description = option->Description;
  if (description.size() < 2 || description.size() % 2 != 0 || description[description.size() - 1] != 0 ||
      description[description.size() - 2] != 0) {
    std::abort();
  }
  const std::vector<UINT8> path(option->FilePath.begin(), option->FilePath.end());
  if (DevicePathSize(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path.data())) != path.size()) std::abort();
  if (6 + description.size() + path.size() + option->OptionalData.size() != size) std::abort();
  return 0;
}
