#include "update/flash/flash_utility.h"

#include <string>
#include <vector>

#include "build_settings.h"
#include "core/support/format.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/variable_by_name.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "uefi/pi/hob.h"
#include "uefi/protocol/console_control.h"
#include "uefi/runtime_services.h"
#include "update/capsule/capsule_image.h"
#include "update/flash/flash_view.h"
#include "update/flash/volume_list.h"

namespace {

constexpr EFI_GUID SETUP_VARIABLE_GUID = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
constexpr UINTN kSetupVariableSize = 439;
// Bytes of Setup: the stored variable says the system drive is encrypted; the cached copy says
// the user has turned the notice about it off.
constexpr UINTN kSetupDriveEncrypted = 13;
constexpr UINTN kSetupEncryptionNoticeOff = 18;

constexpr INT32 kRowListRequest = -1;
constexpr INT32 kRowLeaveRequest = -2;
constexpr const CHAR16 kRootPath[] = u"fs0:\\";
constexpr const CHAR16 kParentEntry[] = u"..";
constexpr NAME_FILTERS kCapsuleFilters = {u".cap", u".CAP"};
constexpr UINTN kRowCapacity = 400;
constexpr UINTN kInfoTextCapacity = 80;  // characters taken from one text of the service

constexpr UINT64 kResetDelay = 50'000'000;  // 5 s in 100 ns units
constexpr UINTN kSettleMicroseconds = 500'000;
constexpr UINT16 kPostCodePort = 0x80;
constexpr UINT8 kPostCodeUpdated = 0x55;

constexpr UINT8 kMethodNone = 0;

struct FLASH_UTILITY_STATE {
  bool VolumesAvailable = false;
  UINT8 HideLogo = 0;
  UINT8 OfferInternet = 0;
  std::u16string CurrentPath = kRootPath;
  std::u16string SelectedName;  // of the row last activated
  std::u16string SelectedPath;
  UINT8 MethodChoice = kMethodNone;
};
FLASH_UTILITY_STATE gFlash;

// While a write runs, the progress callback reads the service's count against its start.
struct FLASH_PROGRESS {
  const UINT32* Remaining = nullptr;
  UINT32 Start = 0;
};
FLASH_PROGRESS gProgress;

// The running service while an image's own service stands in for it.
struct SERVICE_SWAP {
  bool Swapped = false;
  std::vector<EFI_HANDLE> Handles;
  std::vector<void*> Interfaces;
  EFI_HANDLE CapsuleDriver = nullptr;
};
SERVICE_SWAP gSwap;

bool gInputLocked = false;

// ---- the flash service

FLASH_UPDATE_PROTOCOL* LocateService(EFI_STATUS* status) {
  void* interface = nullptr;
  *status = gBS->LocateProtocol(&FLASH_UPDATE_PROTOCOL_GUID, nullptr, &interface);
  if (!EFI_ERROR(*status) && !interface) *status = EFI_NOT_FOUND;
  return EFI_ERROR(*status) ? nullptr : static_cast<FLASH_UPDATE_PROTOCOL*>(interface);
}

void SetModeWord(FLASH_UPDATE_PROTOCOL* service) {
  if (service->ImageInfo && service->ImageInfo->ModeWord) *service->ImageInfo->ModeWord = kFlashModeWholeImage;
}

// A text of the service, widened and cut to a sane length.
std::u16string ServiceText(const char* text) {
  std::u16string wide;
  for (UINTN i = 0; text && text[i] != '\0' && i < kInfoTextCapacity; ++i) {
    wide.push_back(static_cast<CHAR16>(static_cast<UINT8>(text[i])));
  }
  return wide;
}

struct SERVICE_TEXTS {
  std::u16string Model, VersionFirst, VersionSecond, Date, Error;
};

SERVICE_TEXTS ReadServiceTexts(const FLASH_UPDATE_PROTOCOL* service) {
  const FLASH_IMAGE_INFO* info = service ? service->ImageInfo : nullptr;
  if (!info) return {};
  return {ServiceText(info->BoardModel), ServiceText(info->VersionFirst), ServiceText(info->VersionSecond),
          ServiceText(info->BuildDate), ServiceText(info->ErrorText)};
}

void EFIAPI IgnoreProgress() {}

void EFIAPI FlashProgressCallback() {
  if (!gProgress.Remaining) return;
  const UINT32 progress = gProgress.Start - *gProgress.Remaining;
  if (progress > gProgress.Start) return;
  FlashViewSetProgress(progress, gProgress.Start);
}

bool HandleExists(EFI_HANDLE handle) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles))) return false;
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    if (handles[i] == handle) return true;
  }
  return false;
}

// Every installed instance of the service: its handles and interfaces.
void FindServices(std::vector<EFI_HANDLE>* handles, std::vector<void*>* interfaces) {
  UINTN count = 0;
  EFI_HANDLE* located = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &FLASH_UPDATE_PROTOCOL_GUID, nullptr, &count, &located))) return;
  const PoolPtr<EFI_HANDLE> owned(located);
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(located[i], &FLASH_UPDATE_PROTOCOL_GUID, &interface))) continue;
    handles->push_back(located[i]);
    interfaces->push_back(interface);
  }
}

void UninstallServices(const std::vector<EFI_HANDLE>& handles, const std::vector<void*>& interfaces) {
  for (UINTN i = 0; i < handles.size(); ++i) {
    gBS->UninstallProtocolInterface(handles[i], &FLASH_UPDATE_PROTOCOL_GUID, interfaces[i]);
  }
}

// Takes the running service off its handles, so that the image's driver installs its own.
void SetRunningServiceAside() {
  gSwap = SERVICE_SWAP{};
  FindServices(&gSwap.Handles, &gSwap.Interfaces);
  UninstallServices(gSwap.Handles, gSwap.Interfaces);
  gSwap.Swapped = true;
}

// The section's data: after its header, which is 8 bytes when the size is in the extension.
Bytes SectionData(const void* section, UINTN size) {
  const Bytes whole(static_cast<const UINT8*>(section), size);
  ByteReader reader(whole);
  const auto header = reader.Read<EFI_COMMON_SECTION_HEADER>();
  if (IsSectionHeader2(&header)) reader.Skip(sizeof(UINT32));
  return reader.Rest();
}

// ---- the console

// The console's lock is a toggle: the same call with the password locks and releases it.
bool ToggleInputLock() {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_CONSOLE_CONTROL_PROTOCOL_GUID, nullptr, &interface)) || !interface) {
    return false;
  }
  auto* control = static_cast<EFI_CONSOLE_CONTROL_PROTOCOL*>(interface);
  CHAR16 password[sizeof(BuildSettings::kConsoleLockPassword) / sizeof(CHAR16)];
  WideStrCopyS(password, sizeof(password) / sizeof(CHAR16), BuildSettings::kConsoleLockPassword);
  return control->LockStdIn(control, password) == EFI_SUCCESS;
}

void LockInput() {
  if (!gInputLocked && ToggleInputLock()) gInputLocked = true;
  if (gST->ConIn) gST->ConIn->Reset(gST->ConIn, FALSE);
}

void UnlockInput() {
  if (gInputLocked && ToggleInputLock()) gInputLocked = false;
}

[[noreturn]] void ColdResetForEver() {
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  for (;;) IoWrite8(kPostCodePort, kPostCodeUpdated);
}

void EFIAPI FlashResetTimerNotify(EFI_EVENT, void*) { gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); }

// After a write: the machine resets when the user confirms, or by itself after 5 seconds.
[[noreturn]] void ResetAfterUpdate() {
  EFI_EVENT timer = nullptr;
  if (!EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY, FlashResetTimerNotify, nullptr, &timer))) {
    gBS->SetTimer(timer, TimerRelative, kResetDelay);
  }
  UnlockInput();
  if (gST->ConIn) gST->ConIn->Reset(gST->ConIn, TRUE);
  FlashViewNotify(FlashText::Empty, FlashText::UpdateSucceeded);
  ColdResetForEver();
}

// ---- the Setup notice

// True when the user may go on: the notice about drive encryption, when it applies, was
// answered "Yes". A Setup that cannot be read whole gives no notice.
bool PassEncryptionNotice() {
  UINT8 stored[kSetupVariableSize] = {};
  UINTN size = sizeof(stored);
  if (gRT->GetVariable(u"Setup", &SETUP_VARIABLE_GUID, nullptr, &size, stored) != EFI_SUCCESS ||
      size <= kSetupDriveEncrypted) {
    return true;
  }
  void* cached = nullptr;
  UINTN cachedSize = 0;
  if (EFI_ERROR(GetVariableByName(u"Setup", &SETUP_VARIABLE_GUID, &cached, &cachedSize)) || !cached ||
      cachedSize <= kSetupEncryptionNoticeOff) {
    return true;
  }
  if (static_cast<const UINT8*>(cached)[kSetupEncryptionNoticeOff] != 0 || stored[kSetupDriveEncrypted] != 1) {
    return true;
  }
  return FlashViewAsk(FlashText::ImportantNotice, FlashText::BackUpRecoveryKey);
}

// ---- folders

std::u16string FolderRow(const DIRECTORY_LISTING& listing, UINTN i) {
  const EFI_TIME& time = listing.ModificationTimes[i];
  CHAR16 date[32];
  WideFormat(date, 32, u"%02d/%02d/%d %02d:%02d", time.Month, time.Day, time.Year, time.Hour, time.Minute);
  CHAR16 row[kRowCapacity];
  if (listing.DirectoryFlags[i] != 0) {
    WideFormat(row, kRowCapacity, u"%s          %s        %s", date, u"<DIR>", listing.Names[i].c_str());
  } else {
    WideFormat(row, kRowCapacity, u"%s     %10d        %s", date, static_cast<UINT32>(listing.FileSizes[i]),
               listing.Names[i].c_str());
  }
  return row;
}

void FlashListFolder() {
  const auto listing = VolReadDirectory(&gVolumeList, gFlash.CurrentPath.c_str(), &kCapsuleFilters);
  std::vector<std::u16string> rows;
  for (UINTN i = 0; listing && i < listing->Count; ++i) rows.push_back(FolderRow(*listing, i));
  FlashViewSetFolderRows(rows);
  FlashViewSetPathLine(gFlash.CurrentPath.c_str());
  FlashViewShow(true);
}

// The folder above the current one: the path cut after the backslash before its last one.
void EnterParent() {
  std::u16string& path = gFlash.CurrentPath;
  if (path.size() < 2) return;
  const auto cut = path.rfind(u'\\', path.size() - 2);
  if (cut == std::u16string::npos) return;
  path.resize(cut + 1);
}

bool EnterFolder(const std::u16string& name) {
  if (gFlash.CurrentPath.size() + name.size() + 1 > kFlashPathCapacity) return false;
  gFlash.CurrentPath += name;
  gFlash.CurrentPath += u'\\';
  return true;
}

void ShowRunningImage() {
  EFI_STATUS status;
  FLASH_UPDATE_PROTOCOL* service = LocateService(&status);
  if (!service) return;
  FlashViewSetRunningImage(
      {ReadServiceTexts(service).Model, BuildSettings::kFirmwareVersion, BuildSettings::kBuildDate});
}

FLASH_IMAGE_LINES ImageLines(const SERVICE_TEXTS& texts) {
  return {texts.Model, texts.VersionFirst + texts.VersionSecond, texts.Date};
}

// The image's own service is installed: it judges its image again; the user sees it and says
// whether to write. False leaves the running service in place.
bool ConfirmLoadedImage(const void* image) {
  EFI_STATUS status;
  FLASH_UPDATE_PROTOCOL* service = LocateService(&status);
  if (EFI_ERROR(FlashCheckImage(image, status, &service))) {
    FlashRestoreRunningService();
    FlashViewNotify(FlashText::UtilityTitle, FlashText::NotProperBios);
    FlashViewShow(true);
    return false;
  }
  const SERVICE_TEXTS texts = ReadServiceTexts(service);
  FlashViewSetSelectedImage(ImageLines(texts));
  if (!FlashViewAskToWrite(ImageLines(texts))) {
    FlashRestoreRunningService();
    FlashViewShow(true);
    return false;
  }
  FlashViewShow(true);
  FlashViewRepaint();
  const std::u16string canonical =
      gFlash.CurrentPath + texts.Model + u"-VEMO-" + texts.VersionFirst + texts.VersionSecond + u".CAP";
  FlashViewSetPathLine(canonical.c_str());
  return true;
}

void WriteConfirmedImage(const void* image) {
  CHAR16 message[kFlashMessageCapacity];
  if (EFI_ERROR(FlashWriteImage(image, message))) {
    FlashRestoreRunningService();
    if (message[0] != u'\0') {
      FlashViewNotifyText(FlashText::UpdateFailedTitle, message);
    } else {
      FlashViewNotify(FlashText::UpdateFailedTitle, FlashText::UpdatingFailed);
    }
    FlashViewRepaint();
    FlashViewShow(true);
    return;
  }
  ResetAfterUpdate();
}

EFI_STATUS ActivateFile(const std::u16string& path) {
  if (!PassEncryptionNotice() || !FlashViewAsk(FlashText::UtilityTitle, FlashText::ReadThisFile)) {
    FlashViewShow(true);
    return EFI_SUCCESS;
  }
  EFI_FILE_PROTOCOL* file = VolOpenFile(&gVolumeList, path.c_str(), EFI_FILE_MODE_READ);
  if (!file) return EFI_LOAD_ERROR;
  void* contents = nullptr;
  UINT64 size = 0;
  const UINT64 read = VolReadFile(file, &contents, &size, 0);
  file->Close(file);
  const PoolPtr<UINT8> owned(static_cast<UINT8*>(contents));
  if (read == 0) {
    FlashViewNotify(FlashText::UtilityTitle, FlashText::ReadingFailed);
    return EFI_LOAD_ERROR;
  }
  const UINT8* image = nullptr;
  UINTN imageSize = 0;
  const EFI_STATUS status = FlashStripCapsuleHeader(owned.Get(), static_cast<UINTN>(size), &image, &imageSize)
                                ? FlashLoadImageDriver(image, imageSize)
                                : EFI_VOLUME_CORRUPTED;
  if (EFI_ERROR(status)) {
    FlashViewNotify(FlashText::UtilityTitle,
                    status == EFI_UNSUPPORTED ? FlashText::NotProperBios : FlashText::NotUefiBios);
    FlashViewShow(true);
    return status;
  }
  if (ConfirmLoadedImage(image)) WriteConfirmedImage(image);
  return EFI_SUCCESS;
}

// Boot mode 18: the platform delivered an image in a capsule; it is written without asking.
void FlashResumeAfterCapsuleBoot() {
  if (FlashBootMode() != BOOT_ON_FLASH_UPDATE) return;
  const void* capsule = nullptr;
  UINTN capsuleSize = 0;
  const UINT8* image = nullptr;
  UINTN imageSize = 0;
  EFI_STATUS status = FlashFindCapsuleInHobs(&capsule, &capsuleSize);
  if (!EFI_ERROR(status)) {
    status = FlashStripCapsuleHeader(static_cast<const UINT8*>(capsule), capsuleSize, &image, &imageSize)
                 ? FlashLoadImageDriver(image, imageSize)
                 : EFI_VOLUME_CORRUPTED;
  }
  if (!EFI_ERROR(status)) {
    FLASH_UPDATE_PROTOCOL* service = LocateService(&status);
    status = FlashCheckImage(image, status, &service);
  }
  CHAR16 message[kFlashMessageCapacity];
  if (!EFI_ERROR(status)) status = FlashWriteImage(image, message);
  if (EFI_ERROR(status)) {
    FlashRestoreRunningService();
    FlashViewNotify(FlashText::Empty, FlashText::ResumeFailed);
    return;
  }
  ResetAfterUpdate();
}

void ReadBoardItemControl() {
  UINT8 control[kBoardItemControlSize] = {};
  UINTN size = sizeof(control);
  if (gRT->GetVariable(u"SIBoardItemControl", &BOARD_ITEM_CONTROL_VARIABLE_GUID, nullptr, &size, control) !=
      EFI_SUCCESS) {
    std::fill(std::begin(control), std::end(control), 0);
  }
  gFlash.HideLogo = control[kBoardItemHideLogo];
  gFlash.OfferInternet = control[kBoardItemOfferInternet];
}

}  // namespace

// ---- entry

EFI_STATUS FlashUtilityStart(UINTN, UINTN, UINTN) {
  gFlash = FLASH_UTILITY_STATE{};
  gFlash.VolumesAvailable = VolBuildList() == EFI_SUCCESS;
  if (!gFlash.VolumesAvailable) VolFreeList();
  ReadBoardItemControl();
  FlashViewSetPathLine(gFlash.CurrentPath.c_str());
  ShowRunningImage();
  if (gFlash.VolumesAvailable) FlashListFolder();
  FlashViewEnter({gFlash.HideLogo != 0, gFlash.OfferInternet != 0});
  FlashResumeAfterCapsuleBoot();
  const UINT32 mode = FlashBootMode();
  if (gFlash.OfferInternet != 0 && mode != BOOT_ON_FLASH_UPDATE && mode != BOOT_IN_RECOVERY_MODE) {
    FlashViewShowMethodPage();
  }
  const UINT8 cleared = 0;
  return gRT->SetVariable(u"EnterOroUpdate", &ENTER_UPDATE_VARIABLE_GUID,
                          EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(cleared), &cleared);
}

UINTN FlashOnDriveEvent(void*, const INT32* value) {
  if (!value) return 0;
  if (*value == kRowListRequest) {
    FlashViewSetDriveRows(gVolumeList.DisplayNames);
  } else if (*value == kRowLeaveRequest) {
    FlashLeave();
  } else if (*value >= 0 && static_cast<UINT64>(*value) < gVolumeList.Count) {
    CHAR16 path[16];
    WideFormat(path, 16, u"fs%d:\\", *value);
    gFlash.CurrentPath = path;
    FlashListFolder();
  }
  return 0;
}

EFI_STATUS FlashOnFileActivated(void*, const INT32* value) {
  if (!value || *value == kRowListRequest) return EFI_SUCCESS;
  if (*value == kRowLeaveRequest) {
    FlashLeave();
    return EFI_SUCCESS;
  }
  if (gVolumeList.Count == 0) VolBuildList();
  // What the row names is copied out: a file's path outlives the listing, and nothing that
  // owns memory stays on the stack of a write that ends in a reset.
  bool directory = false;
  {
    const auto listing = VolReadDirectory(&gVolumeList, gFlash.CurrentPath.c_str(), &kCapsuleFilters);
    if (!listing || *value < 0 || static_cast<UINT64>(*value) >= listing->Count) return EFI_NOT_FOUND;
    const UINTN row = static_cast<UINTN>(*value);
    gFlash.SelectedName = listing->Names[row];
    directory = listing->DirectoryFlags[row] != 0;
  }
  if (gFlash.SelectedName == kParentEntry) {
    EnterParent();
    FlashListFolder();
    return EFI_SUCCESS;
  }
  if (directory) {
    if (EnterFolder(gFlash.SelectedName)) FlashListFolder();
    return EFI_SUCCESS;
  }
  gFlash.SelectedPath = gFlash.CurrentPath + gFlash.SelectedName;
  return ActivateFile(gFlash.SelectedPath);
}

void FlashLeave() {
  if (!FlashViewAsk(FlashText::UtilityTitle, FlashText::LeaveUtility)) {
    FlashViewShow(false);
    return;
  }
  FlashViewLeave();
  // Recovery and capsule boots have no page to go back to.
  const UINT32 mode = FlashBootMode();
  if (mode == BOOT_IN_RECOVERY_MODE || mode == BOOT_ON_FLASH_UPDATE) ColdResetForEver();
  gFlash.MethodChoice = kMethodNone;
}

// ---- image preparation

EFI_STATUS FlashLoadImageDriver(const void* image, UINTN size) {
  if (!image) return EFI_INVALID_PARAMETER;
  const UINT8* stripped = nullptr;
  UINTN strippedSize = 0;
  if (!FlashStripCapsuleHeader(static_cast<const UINT8*>(image), size, &stripped, &strippedSize)) {
    return EFI_VOLUME_CORRUPTED;
  }
  // The service is told no size: it reads a whole image from where it is pointed.
  if (strippedSize < BuildSettings::kFlashImageSize) return EFI_BAD_BUFFER_SIZE;
  const void* section = nullptr;
  UINTN sectionSize = 0;
  EFI_STATUS status = CapsuleFindSection(stripped, strippedSize, &FLASH_SERVICE_DRIVER_FILE_GUID, EFI_SECTION_PE32,
                                         &section, &sectionSize);
  if (EFI_ERROR(status)) return status;

  FLASH_UPDATE_PROTOCOL* running = LocateService(&status);
  if (EFI_ERROR(FlashCheckImage(stripped, status, &running))) return EFI_UNSUPPORTED;

  SetRunningServiceAside();
  const Bytes driver = SectionData(section, sectionSize);
  EFI_HANDLE loaded = nullptr;
  status = gBS->LoadImage(FALSE, gImageHandle, nullptr, const_cast<UINT8*>(driver.data()), driver.size(), &loaded);
  if (!EFI_ERROR(status)) {
    gSwap.CapsuleDriver = loaded;
    status = gBS->StartImage(loaded, nullptr, nullptr);
  }
  if (EFI_ERROR(status)) {
    FlashRestoreRunningService();
    return status == EFI_UNSUPPORTED ? EFI_LOAD_ERROR : status;
  }
  return EFI_SUCCESS;
}

EFI_STATUS FlashCheckImage(const void* image, EFI_STATUS lookupStatus, FLASH_UPDATE_PROTOCOL** service) {
  if (EFI_ERROR(lookupStatus)) return lookupStatus;
  if (!service || !*service || !(*service)->CheckImage) return EFI_NOT_FOUND;
  SetModeWord(*service);
  return (*service)->CheckImage(image, IgnoreProgress, kFlashCallConstant, *service) == 0 ? lookupStatus
                                                                                          : EFI_UNSUPPORTED;
}

EFI_STATUS FlashServiceAcceptsImage(std::span<const UINT8> file) {
  const UINT8* stripped = nullptr;
  UINTN strippedSize = 0;
  if (!FlashStripCapsuleHeader(file.data(), file.size(), &stripped, &strippedSize)) return EFI_VOLUME_CORRUPTED;
  // The service reads a whole image from where it is pointed.
  if (strippedSize < BuildSettings::kFlashImageSize) return EFI_BAD_BUFFER_SIZE;
  EFI_STATUS status;
  FLASH_UPDATE_PROTOCOL* service = LocateService(&status);
  return FlashCheckImage(stripped, status, &service);
}

EFI_STATUS FlashWriteImage(const void* image, CHAR16 (&message)[kFlashMessageCapacity]) {
  message[0] = u'\0';
  EFI_STATUS status;
  FLASH_UPDATE_PROTOCOL* service = LocateService(&status);
  if (!service) return status;
  LockInput();
  FlashViewShowProcessing();
  const FLASH_IMAGE_INFO* info = service->ImageInfo;
  gProgress.Remaining = info ? info->RemainingCount : nullptr;
  gProgress.Start = gProgress.Remaining ? *gProgress.Remaining : 0;
  SetModeWord(service);
  const UINT32 result = service->FlashImage(image, FlashProgressCallback, kFlashCallConstant);
  gProgress = FLASH_PROGRESS{};
  if (result != 0) {
    const std::u16string error = ReadServiceTexts(service).Error;
    WideStrCopyS(message, kFlashMessageCapacity, error.c_str());
    // The failure box must be answerable.
    UnlockInput();
    return EFI_UNSUPPORTED;
  }
  gBS->Stall(kSettleMicroseconds);
  return EFI_SUCCESS;
}

void FlashRestoreRunningService() {
  if (!gSwap.Swapped) return;
  std::vector<EFI_HANDLE> handles;
  std::vector<void*> interfaces;
  FindServices(&handles, &interfaces);
  UninstallServices(handles, interfaces);
  if (gSwap.CapsuleDriver) gBS->UnloadImage(gSwap.CapsuleDriver);
  for (UINTN i = 0; i < gSwap.Handles.size(); ++i) {
    EFI_HANDLE handle = HandleExists(gSwap.Handles[i]) ? gSwap.Handles[i] : nullptr;
    gBS->InstallProtocolInterface(&handle, &FLASH_UPDATE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, gSwap.Interfaces[i]);
  }
  gSwap = SERVICE_SWAP{};
}
