#include "core/browser/form_browser.h"

#include <cstring>

#include "core/browser/browser_context.h"
#include "core/browser/package_notify.h"
#include "core/forms/app_data.h"
#include "core/hii/hii_strings.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_flow_services.h"
#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "core/post/version_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/console_arrival.h"
#include "core/support/format.h"
#include "core/support/hex_text.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/config_access.h"
#include "core/variables/defaults.h"
#include "core/variables/setup_control.h"
#include "core/variables/var_cache.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/protocol/hii_config_routing.h"

EFI_HII_HANDLE* gSendFormHandles = nullptr;
UINTN gSendFormHandleCount = 0;
const EFI_GUID* gSendFormGuid = nullptr;

namespace {

constexpr CHAR16 kNestedTitle[] = u"SendForm Unsupported";
constexpr CHAR16 kNestedMessage[] = u"SendForm Not suppored Nestedly or from Valid Setup Context!";
constexpr UINT32 kInformationBox = 1;

EFI_HANDLE gEarlierBrowserHandle = nullptr;
void* gEarlierBrowser = nullptr;

// ---- SendForm -----------------------------------------------------------------------------------

void ShowNestedRefusal() {
  void* display = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &display))) return;
  static_cast<POST_DISPLAY_PROTOCOL*>(display)->PostShowMessageBox(kNestedTitle, kNestedMessage, kInformationBox,
                                                                   nullptr);
}

// Keeps the caller's handles whose package lists hold forms; EFI_NOT_FOUND when none does.
EFI_STATUS KeepHandlesWithForms(EFI_HII_HANDLE* handles, UINTN count, const EFI_GUID* formSetGuid) {
  gSendFormHandles = static_cast<EFI_HII_HANDLE*>(PoolAllocZeroed(count * sizeof(EFI_HII_HANDLE)));
  if (!gSendFormHandles) return EFI_OUT_OF_RESOURCES;
  gSendFormHandleCount = 0;
  for (UINTN i = 0; i < count; ++i) {
    UINT8* package = IfrExportFormPackage(handles[i], nullptr, nullptr);
    if (!package) continue;
    FreePool(package);
    gSendFormHandles[gSendFormHandleCount++] = handles[i];
  }
  gSendFormGuid = formSetGuid;
  return gSendFormHandleCount ? EFI_SUCCESS : EFI_NOT_FOUND;
}

void ForgetSendFormHandles() {
  FreePoolAndClear(&gSendFormHandles);
  gSendFormHandleCount = 0;
  gSendFormGuid = nullptr;
}

// Lets timers and the UI's own events run while the forms are shown.
void PrepareConsole() {
  gBS->RaiseTPL(TPL_HIGH_LEVEL);
  gBS->RestoreTPL(TPL_APPLICATION);
  PublishVersionStrings();
  if (gST->ConIn) gST->ConIn->Reset(gST->ConIn, FALSE);
}

EFI_STATUS RunSetupForCaller() {
  const UINT8 enterSetupRequest = gEnterSetupRequest;
  if (gPostKeyTimer) {
    gBS->CloseEvent(gPostKeyTimer);
    gPostKeyTimer = nullptr;
  }
  const EFI_STATUS status = SetupEnterUi();
  gEnterSetupRequest = enterSetupRequest;
  return status;
}

EFI_STATUS ShowForms(EFI_HII_HANDLE* handles, UINTN count, const EFI_GUID* formSetGuid) {
  if (!handles || count == 0) return EFI_INVALID_PARAMETER;
  if (!gConsoleControl) {
    PostScreenInit();
    PostShowLogoAndStartKeyTimer();
  }
  EFI_STATUS status = KeepHandlesWithForms(handles, count, formSetGuid);
  if (EFI_ERROR(status)) return status;
  if (!gVarCache) {
    VarCacheFreeStoredCopy();
    VarCacheLoad(&gVarCache, nullptr);
  }
  PrepareConsole();
  return RunSetupForCaller();
}

// FormId and ScreenDimensions are not used: the whole setup is shown. ActionRequest is not
// written, since setup resets the platform itself when a reset is needed.
EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL*, EFI_HII_HANDLE* handles, UINTN count,
                           const EFI_GUID* formSetGuid, EFI_FORM_ID, const EFI_SCREEN_DESCRIPTOR*,
                           EFI_BROWSER_ACTION_REQUEST*) {
  if (gInSetup) {
    ShowNestedRefusal();
    return EFI_UNSUPPORTED;
  }
  const EFI_STATUS status = ShowForms(handles, count, formSetGuid);
  ForgetSendFormHandles();
  PackageNotifyDropAll();
  VarCacheFreeStoredCopy();
  return status;
}

// ---- BrowserCallback ----------------------------------------------------------------------------

constexpr CHAR16 kOffsetWidthKey[] = u"&OFFSET=0&WIDTH=";
constexpr CHAR16 kWidthKey[] = u"&WIDTH=";
constexpr CHAR16 kValueKey[] = u"&VALUE=";
constexpr UINTN kMaxHexDigits = 2 * sizeof(UINT64);

bool IsStoreOf(const SETUP_VARIABLE& record, const EFI_GUID& guid) {
  return record.Guid == guid && !(record.StoreFlags & (StoreFlag::EfiVarStore | StoreFlag::NameValue));
}

bool NameIs(const SETUP_VARIABLE& record, const CHAR16* name) {
  CHAR16 own[kVariableNameCharacters];
  std::memcpy(own, record.Name, sizeof(own));
  own[kVariableNameCharacters - 1] = 0;
  return WideStrCmp(own, name) == 0;
}

// The buffer store (guid, name): the one of the current callback's form set, else the last one
// with that name.
EFI_STATUS FindNamedStore(const EFI_GUID& guid, const CHAR16* name, UINT32* index) {
  const UINT32 count = OffsetListCount(gVariableList);
  if (count == 0) return EFI_NOT_FOUND;
  bool found = false;
  for (UINT32 i = 0; i < count; ++i) {
    const SETUP_VARIABLE* record = SetupVariableAt(i);
    if (!record || !IsStoreOf(*record, guid)) continue;
    if (!name) return EFI_NOT_FOUND;
    if (!NameIs(*record, name)) continue;
    *index = i;
    found = true;
    if (reinterpret_cast<EFI_HII_HANDLE>(record->HiiHandle) == gCallbackHiiHandle) return EFI_SUCCESS;
  }
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// The copy handed to routing is the store's whole size: a shorter cached value is zero-padded.
UINTN StoreSize(const SETUP_VARIABLE& record, UINTN copySize) { return record.Size ? record.Size : copySize; }

}  // namespace

EFI_STATUS BrowserBlockToConfig(const SETUP_VARIABLE& record, const CHAR16* header, const UINT8* copy, UINTN copySize,
                                UINTN* resultsSize, CHAR16* results) {
  if (record.StoreFlags & StoreFlag::NameValue) return EFI_UNSUPPORTED;
  const UINTN size = StoreSize(record, copySize);
  PoolPtr<UINT8> block(static_cast<UINT8*>(PoolAllocZeroed(size)));
  const UINTN headerLength = WideStrLen(header);
  const UINTN requestSize = (headerLength + WideStrLen(kOffsetWidthKey) + kMaxHexDigits + 1) * sizeof(CHAR16);
  PoolPtr<CHAR16> request(static_cast<CHAR16*>(PoolAllocZeroed(requestSize)));
  if (!block || !request) return EFI_OUT_OF_RESOURCES;
  std::memcpy(block.Get(), copy, copySize < size ? copySize : size);
  WideSPrint(request.Get(), requestSize, u"%s%s%lx", header, kOffsetWidthKey, static_cast<UINT64>(size));

  CHAR16* config = nullptr;
  const CHAR16* progress = nullptr;
  const EFI_STATUS status =
      gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, request.Get(), block.Get(), size, &config, &progress);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<CHAR16> owned(config);
  // The answer is what follows the header and its "&".
  if (WideStrLen(config) <= headerLength) return EFI_DEVICE_ERROR;
  const CHAR16* body = config + headerLength + 1;
  const UINTN bodySize = WideStrSize(body);
  if (*resultsSize < bodySize) {
    *resultsSize = bodySize;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(results, body, bodySize);
  *resultsSize = bodySize;
  return EFI_SUCCESS;
}

namespace {

// The driver's configuration, cut to the bytes it says it has.
PoolPtr<CHAR16> BoundedCopy(const CHAR16* results, UINTN size) {
  const UINTN units = size / sizeof(CHAR16);
  PoolPtr<CHAR16> copy(static_cast<CHAR16*>(PoolAllocZeroed((units + 1) * sizeof(CHAR16))));
  if (!copy) return copy;
  for (UINTN i = 0; i < units && results[i]; ++i) copy.Get()[i] = results[i];
  return copy;
}

constexpr CHAR16 kOffsetKey[] = u"OFFSET=";

// The hex number at text, as a count of bytes or an offset; false when it has no digits or does
// not fit.
bool StartsWith(const CHAR16* text, const CHAR16* key) {
  for (; *key; ++text, ++key) {
    if (*text != *key) return false;
  }
  return true;
}

bool ReadHexNumber(const CHAR16* text, UINTN* number, UINTN* digits) {
  UINT8 bytes[sizeof(UINT64)] = {};
  UINTN size = sizeof(bytes);
  if (EFI_ERROR(HexTextToBytes(bytes, &size, text, digits)) || size == 0) return false;
  UINT64 value = 0;
  for (UINTN i = size; i-- > 0;) value = value << 8 | bytes[i];
  *number = static_cast<UINTN>(value);
  return true;
}

}  // namespace

EFI_STATUS BrowserParseConfigResults(const CHAR16* text, UINT8* copy, UINTN copySize) {
  PoolPtr<UINT8> scratch(static_cast<UINT8*>(PoolDuplicate(copy, copySize)));
  PoolPtr<UINT8> value(static_cast<UINT8*>(PoolAllocZeroed(copySize)));
  if (!scratch || !value) return EFI_OUT_OF_RESOURCES;
  for (const CHAR16* block = WideStrFind(text, kOffsetKey); block; block = WideStrFind(block, kOffsetKey)) {
    block += WideStrLen(kOffsetKey);
    UINTN offset = 0;
    UINTN width = 0;
    UINTN digits = 0;
    if (!ReadHexNumber(block, &offset, &digits)) break;
    const CHAR16* widthText = block + digits;
    if (!StartsWith(widthText, kWidthKey)) break;
    widthText += WideStrLen(kWidthKey);
    if (!ReadHexNumber(widthText, &width, &digits)) break;
    const CHAR16* valueText = widthText + digits;
    if (!StartsWith(valueText, kValueKey)) break;
    valueText += WideStrLen(kValueKey);
    if (offset > copySize || width > copySize - offset) return EFI_INVALID_PARAMETER;

    UINTN valueDigits = 0;
    UINTN none = 0;
    HexTextToBytes(nullptr, &none, valueText, &valueDigits);
    // The number's low bytes come first: a value longer than the width loses its high bytes.
    const UINTN needed = (valueDigits + 1) / 2;
    PoolPtr<UINT8> decoded(static_cast<UINT8*>(PoolAllocZeroed(needed ? needed : 1)));
    if (!decoded) return EFI_OUT_OF_RESOURCES;
    UINTN size = needed;
    if (needed && EFI_ERROR(HexTextToBytes(decoded.Get(), &size, valueText, nullptr))) return EFI_INVALID_PARAMETER;
    std::memset(value.Get(), 0, width);
    std::memcpy(value.Get(), decoded.Get(), size < width ? size : width);
    std::memcpy(scratch.Get() + offset, value.Get(), width);
    block = valueText + valueDigits;
  }
  std::memcpy(copy, scratch.Get(), copySize);
  return EFI_SUCCESS;
}

namespace {

EFI_STATUS StoreConfiguration(UINT32 index, const SETUP_VARIABLE& record, UINT8* copy, UINTN copySize,
                              const CHAR16* results, UINTN resultsSize) {
  if (record.StoreFlags & StoreFlag::NameValue) return EFI_UNSUPPORTED;
  const PoolPtr<CHAR16> text = BoundedCopy(results, resultsSize);
  if (!text) return EFI_OUT_OF_RESOURCES;
  const EFI_STATUS status = BrowserParseConfigResults(text.Get(), copy, copySize);
  if (EFI_ERROR(status)) return status;
  // The legacy device order is edited a group at a time: the group must still be there.
  if (index == VAR_INDEX_LEGACY_ORDER && !BootTableHoldsLegacyGroup(gCurrentLegacyGroup)) return EFI_SUCCESS;
  return VarCacheSetValue(index, 0, copySize, copy);
}

EFI_STATUS ChooseVariable(const EFI_GUID* guid, const CHAR16* name, UINT32* index) {
  if (guid) return FindNamedStore(*guid, name, index);
  *index = gCallbackVarIndex;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL*, UINTN* resultsSize, CHAR16* results,
                                  BOOLEAN retrieve, const EFI_GUID* guid, const CHAR16* name) {
  if (!gInBrowserCallback && !gInConfigRouting) return EFI_UNSUPPORTED;
  if (!resultsSize || (*resultsSize && !results)) return EFI_INVALID_PARAMETER;
  UINT32 index = 0;
  EFI_STATUS status = ChooseVariable(guid, name, &index);
  if (EFI_ERROR(status)) return status;
  const SETUP_VARIABLE* record = SetupVariableAt(index);
  if (!record) return EFI_SUCCESS;
  if (VarIsUefiVariable(index, *record)) return EFI_INVALID_PARAMETER;
  UINTN copySize = 0;
  const PoolPtr<UINT8> copy(static_cast<UINT8*>(VarCacheGetCopy(index, &copySize)));
  if (!copy) return EFI_SUCCESS;
  if (EFI_ERROR(status = HiiLocateProtocols())) return status;

  CHAR16* header = nullptr;
  UINTN headerSize = 0;
  status = ConfigHdrBuild(*record, &header, &headerSize);
  if (EFI_ERROR(status)) return status;
  const PoolPtr<CHAR16> ownedHeader(header);
  if (retrieve) return BrowserBlockToConfig(*record, header, copy.Get(), copySize, resultsSize, results);
  return StoreConfiguration(index, *record, copy.Get(), copySize, results, *resultsSize);
}

}  // namespace

EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2 = {SendForm, BrowserCallback};

bool FormBrowser2RemoveExisting() {
  UINTN size = 0;
  EFI_STATUS status = gBS->LocateHandle(ByProtocol, &EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return false;
  PoolPtr<EFI_HANDLE> handles(static_cast<EFI_HANDLE*>(PoolAlloc(size)));
  if (!handles) return false;
  status = gBS->LocateHandle(ByProtocol, &EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &size, handles.Get());
  if (EFI_ERROR(status) || size < sizeof(EFI_HANDLE)) return false;
  void* browser = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_FORM_BROWSER2_PROTOCOL_GUID, nullptr, &browser))) return false;
  const EFI_HANDLE handle = handles.Get()[0];
  status = gBS->UninstallMultipleProtocolInterfaces(handle, &EFI_FORM_BROWSER2_PROTOCOL_GUID, browser, nullptr);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Warn, "setup: the stock Form Browser 2 stays: %r\n", status);
    return false;
  }
  gEarlierBrowserHandle = handle;
  gEarlierBrowser = browser;
  DebugPrint(DebugLevel::Info, "setup: removed the stock Form Browser 2 from handle %p\n", handle);
  return true;
}

void FormBrowser2RestoreExisting() {
  if (!gEarlierBrowser) return;
  EFI_HANDLE handle = gEarlierBrowserHandle;
  gBS->InstallMultipleProtocolInterfaces(&handle, &EFI_FORM_BROWSER2_PROTOCOL_GUID, gEarlierBrowser, nullptr);
  gEarlierBrowserHandle = nullptr;
  gEarlierBrowser = nullptr;
}
