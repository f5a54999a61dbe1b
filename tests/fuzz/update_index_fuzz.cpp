// The update index is a file on a server: whatever its text, the parser reads only its bytes,
// and entry 0 names a file whenever its version is not the baseline.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>

#include "tests/platform/platform.h"
#include "update/net/http.h"
#include "update/update_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform platform;  // the UEFI services, for the whole run
  HTTP_CONTEXT context = {};
  UPDATE_INDEX_ENTRY* entries = nullptr;
  AnalyzeIdx(&context, reinterpret_cast<const CHAR8*>(data), size, &entries);
  if (!entries) return 0;
  if (context.IndexRecordCount > kUpdateIndexEntryCount) std::abort();
  if (context.IndexRecordCount == 0 && entries[0].Version != kUpdateIndexBaselineVersion) std::abort();
  if ((entries[0].Name == nullptr) != (entries[0].ROMPath == nullptr)) std::abort();
  if (!entries[0].Name && entries[0].Version != kUpdateIndexBaselineVersion) std::abort();
  FreeUpdateIndex(entries);
  return 0;
}
