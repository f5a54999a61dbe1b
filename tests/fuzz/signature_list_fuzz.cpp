// A key store is a variable that an operating system with the right key can write: whatever its
// bytes, the validation and the store scan read only inside them, and a store that passes is
// made only of whole lists and whole signatures.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "boot/secure_boot/secure_boot_keys.h"

namespace {

// Touches every byte of a signature's data, so that a slice past the input is seen.
bool ReadAll(std::span<const UINT8> data) {
  UINT8 sum = 0;
  for (const UINT8 byte : data) sum ^= byte;
  return sum == 0x5A;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte splits the input into a store and its default; copies of exactly those bytes.
  if (size == 0) return 0;
  const size_t split = 1 + (size - 1) * data[0] / 255;
  const std::vector<UINT8> store(data + 1, data + split);
  const std::vector<UINT8> defaults(data + split, data + size);

  UINTN count = 0;
  if (ValidateSignatureLists(store, &count) != EFI_SUCCESS) return 0;
  // Each signature carries at least its 16-byte owner and one byte of data.
  if (count == 0 || count * 17 > store.size()) std::abort();
  const bool defaultsValid = ValidateSignatureLists(defaults, nullptr) == EFI_SUCCESS;
  const auto status =
      ClassifyKeyStore(store, defaultsValid ? std::span<const UINT8>(defaults) : std::span<const UINT8>{}, ReadAll);
  if (status == KEY_STORE_STATUS::Absent) std::abort();
  if (status == KEY_STORE_STATUS::IsDefault && store != defaults) std::abort();
  return 0;
}
