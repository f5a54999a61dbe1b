// A capsule file is whatever the user puts on a stick: whatever its bytes, the image walk reads
// only inside them and ends, and what it finds lies inside them with the type asked for.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "tests/platform/platform.h"
#include "update/capsule/capsule_image.h"

namespace {

constexpr EFI_GUID kDriver = {0x1C6F4AB2, 0x5D0E, 0x4E8A, {0x9B, 0x21, 0x70, 0x3A, 0x44, 0x10, 0x8E, 0x01}};

bool Inside(const std::vector<UINT8>& image, const void* at, UINTN size) {
  const auto* bytes = static_cast<const UINT8*>(at);
  return bytes >= image.data() && size <= image.size() &&
         bytes - image.data() <= static_cast<ptrdiff_t>(image.size() - size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;  // the UEFI services, for the whole run
  const std::vector<UINT8> image(data, data + size);

  const EFI_FFS_FILE_HEADER* file = nullptr;
  if (CapsuleFindFfsFile(image.data(), image.size(), &kDriver, &file) == EFI_SUCCESS) {
    if (!Inside(image, file, sizeof(*file)) || !(file->Name == kDriver)) std::abort();
  }
  const void* section = nullptr;
  UINTN sectionSize = 0;
  if (CapsuleFindSection(image.data(), image.size(), &kDriver, EFI_SECTION_PE32, &section, &sectionSize) ==
      EFI_SUCCESS) {
    // No extraction or decompression protocol is installed, so the section is in the input.
    if (!Inside(image, section, sectionSize) || static_cast<const UINT8*>(section)[3] != EFI_SECTION_PE32) std::abort();
  }
  if (CapsuleFindSection(image.data(), image.size(), nullptr, EFI_SECTION_RAW, &section, &sectionSize) == EFI_SUCCESS) {
    if (!Inside(image, section, sectionSize)) std::abort();
  }
  return 0;
}
