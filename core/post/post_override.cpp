#include "core/post/post_override.h"

#include "core/hii/language_list.h"
#include "core/post/boot_logo.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/console_arrival.h"
#include "core/startup/driver_entry.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"

UINT8 gPostStateFlags[4] = {};
POST_DISPLAY_OVERRIDE_PROTOCOL* gPostOverride = nullptr;

namespace {

struct HANDED_DATA {
  UINTN Id;
  void* Input;
  void* Output;
};

}  // namespace

// The data is handed again on every call, so that the override sees the values as they are now
// (the Graphics Output may have changed, the logo table may have been published).
EFI_STATUS PostOverrideBind() {
  if (!gPostOverride) {
    void* found = nullptr;
    const EFI_STATUS status = gBS->LocateProtocol(&POST_DISPLAY_OVERRIDE_PROTOCOL_GUID, nullptr, &found);
    if (EFI_ERROR(status)) return status;
    gPostOverride = static_cast<POST_DISPLAY_OVERRIDE_PROTOCOL*>(found);
  }
  const bool claimsStatus = gPostStateFlags[kPostOverrideClaimsStatus] != 0;
  const HANDED_DATA data[] = {
      {POST_OVERRIDE_DATA_HII_HANDLE, &gSetupHiiHandle, nullptr},
      {POST_OVERRIDE_DATA_LANGUAGES, &gLanguageList, &gLanguageCount},
      {POST_OVERRIDE_DATA_GRAPHICS_OUTPUT, &gGraphicsOutput, nullptr},
      {POST_OVERRIDE_DATA_POST_STATUS, claimsStatus ? nullptr : &gPostStatus, nullptr},
      {POST_OVERRIDE_DATA_QUIET_BOOT, &gQuietBootActive, nullptr},
      {POST_OVERRIDE_DATA_STATE_FLAGS, gPostStateFlags, nullptr},
      {POST_OVERRIDE_DATA_BOOT_DISABLED, &gBootDisabledValue, nullptr},
      {POST_OVERRIDE_DATA_DRIVER_DISABLED, &gDriverDisabledValue, nullptr},
      {POST_OVERRIDE_DATA_BOOT_LOGO_TABLE, &gBgrtTable, nullptr},
      {POST_OVERRIDE_DATA_BOOT_LOGO_KEY, &gBgrtTableKey, nullptr},
  };
  // What the override makes of each item is its own affair; once it exists, it takes the call.
  for (const HANDED_DATA& item : data) {
    if (item.Input) gPostOverride->SetData(item.Id, TRUE, item.Input, item.Output);
  }
  gPostOverride->Start(gImageHandle, gST);
  return EFI_SUCCESS;
}
