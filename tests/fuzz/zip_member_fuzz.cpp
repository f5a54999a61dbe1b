// The archive comes from a server: whatever its bytes, the first member is read only inside
// them, and a member that is kept decodes to exactly its stated size.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "update/unzip/unzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;  // the UEFI services, for the whole run
  const std::vector<UINT8> archive(data, data + size);
  UNZIPPED_MEMBER member{};
  const EFI_STATUS status = UnzipFirstMember(archive, &member);
  if (status == EFI_SUCCESS) {
    UINT32 statedSize = 0;
    if (archive.size() < 26) std::abort();
    for (int i = 0; i < 4; ++i) statedSize |= static_cast<UINT32>(archive[22 + i]) << (8 * i);
    if (member.Size != statedSize || member.Name[0] == 0) std::abort();
    gBS->FreePool(member.Data);
  } else if (status != EFI_CRC_ERROR && status != EFI_OUT_OF_RESOURCES) {
    std::abort();
  }
  return 0;
}
