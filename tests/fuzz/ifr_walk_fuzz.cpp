// Fuzz target: arbitrary bytes as the IFR of one form set, read into pages, controls and
// variables the way the application data build reads another driver's forms package, then the
// finished tables resolved and freed. Nothing may read outside the input, loop without end or
// leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/ifr_bytes.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/forms/awaited_services.h"
#include "tests/platform/platform.h"

namespace {

void CloseQuestionRefreshEvents() {
  for (UINT32 i = 0; i < gRefreshEventCount; ++i) {
    gBS->CloseEvent(gRefreshEventList[i].Event);
    FreePoolAndClear(&gRefreshEventList[i].Context);
  }
  FreePoolAndClear(&gRefreshEventList);
  gRefreshEventCount = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform* platform = new Platform;  // the UEFI services, for the whole run
  (void)platform;
  if (size > kHiiPackageLengthMax - sizeof(EFI_HII_PACKAGE_HEADER)) return 0;

  std::vector<UINT8> package(sizeof(EFI_HII_PACKAGE_HEADER) + size);
  auto* header = reinterpret_cast<EFI_HII_PACKAGE_HEADER*>(package.data());
  SetHiiPackageLength(*header, static_cast<UINT32>(package.size()));
  header->Type = EFI_HII_PACKAGE_FORMS;
  if (size) std::memcpy(package.data() + sizeof(EFI_HII_PACKAGE_HEADER), data, size);

  FORMSET_ENTRY entry{};
  entry.Package = package.data();
  entry.PackageLength = package.size();
  entry.HiiHandle = reinterpret_cast<EFI_HII_HANDLE>(UINTN{0x1000});
  IfrReadFormSetClass(&entry);
  IfrParseFormSet(&entry);
  FormSetKeyListFinish();
  VariableListFinish();
  PageListFinish();

  CloseQuestionRefreshEvents();
  AppTablesFree();
  IfrBlockRemove(package.data());
  gPageList = nullptr;
  gPageDataBase = nullptr;
  gVariableList = nullptr;
  gFormSetKeyList = nullptr;
  gFormSetKeys = nullptr;
  return 0;
}
