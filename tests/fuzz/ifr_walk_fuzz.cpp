// Fuzz target: arbitrary bytes as the IFR of one form set, read into pages, controls and
// variables the way the application data build reads another driver's forms package, the
// finished tables resolved, every control's condition and default expression evaluated, and all
// of it freed. Nothing may read outside the input, loop without end or leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/browser/questions.h"
#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/conditions.h"
#include "core/forms/expressions/expressions.h"
#include "core/forms/form_defaults.h"
#include "core/forms/form_walker.h"
#include "core/forms/ifr_bytes.h"
#include "core/forms/varstores.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

// The build's tables; question values all read as zero and nothing is stored.
const EXPR_CONTEXT kTablesContext = {
    [](UINTN n) { return static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, static_cast<UINT32>(n))); },
    [](UINT32 offset) {
      return offset + sizeof(SETUP_CONTROL) <= gControlAreaSize
                 ? reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset)
                 : nullptr;
    },
    [](const SETUP_PAGE* page) -> const EFI_GUID* {
      const auto* key = static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, page->FormSetKeyIndex));
      return key ? &key->FormSetGuid : nullptr;
    },
    [](UINT64) -> const CHAR16* { return nullptr; },
    IfrGetStorageWidth,
    [](UINT32, UINTN, UINTN width, void* value) {
      std::memset(value, 0, width);
      return EFI_SUCCESS;
    },
    [](UINT32, UINTN, UINTN, const void*) { return EFI_SUCCESS; },
    [](UINT16 id, const SETUP_CONTROL* control, UINT32* index) { return VarIndexFindByVarStoreId(id, control, index); },
    [](UINT64, EFI_STRING_ID) -> CHAR16* { return nullptr; },
    [](UINT64, const CHAR16*) { return kExprNoStringId; },
    [](EFI_UNICODE_COLLATION_PROTOCOL**) { return EFI_NOT_FOUND; },
};

// Every control's condition and default expression.
void EvaluateEveryControl() {
  for (UINT32 n = 0; n < OffsetListCount(gPageList); ++n) {
    const auto* page = static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, n));
    for (UINTN k = 0; page && k < page->ControlCount; ++k) {
      UINT32 offset = 0;
      if (PageControlOffset(page, k, &offset) && offset + sizeof(SETUP_CONTROL) <= gControlAreaSize) {
        const auto* control = reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
        ControlGetCondition(control);
        UINT8 value[kMaxValueSize];
        ControlEvalDefaultExpression(control, value);
      }
    }
  }
}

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
  gExprContext = &kTablesContext;
  EvaluateEveryControl();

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
