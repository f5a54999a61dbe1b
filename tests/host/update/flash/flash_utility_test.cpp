#include "update/flash/flash_utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/pi/hob.h"
#include "uefi/protocol/console_control.h"
#include "update/flash/flash_view.h"

namespace {

using Image = std::vector<UINT8>;

// ---- what the pages were asked to show

struct FAKE_VIEW {
  std::deque<bool> Answers;  // for the Yes/No boxes in turn; "Yes" when none is left
  std::vector<std::string> Log;
  std::vector<std::pair<UINT32, UINT32>> Progress;
  std::vector<std::u16string> FolderRows;
  std::u16string PathLine;
  std::u16string FailureText;
  FLASH_IMAGE_LINES Selected;
  bool InputLockedAtBox = false;
};
FAKE_VIEW gView;

const char* Name(FlashText text) {
  switch (text) {
    case FlashText::ImportantNotice: return "ImportantNotice";
    case FlashText::ReadThisFile: return "ReadThisFile";
    case FlashText::ReadingFailed: return "ReadingFailed";
    case FlashText::NotUefiBios: return "NotUefiBios";
    case FlashText::NotProperBios: return "NotProperBios";
    case FlashText::UpdatingFailed: return "UpdatingFailed";
    case FlashText::UpdateSucceeded: return "UpdateSucceeded";
    case FlashText::ResumeFailed: return "ResumeFailed";
    case FlashText::LeaveUtility: return "LeaveUtility";
    default: return "other";
  }
}

bool Answer() {
  if (gView.Answers.empty()) return true;
  const bool yes = gView.Answers.front();
  gView.Answers.pop_front();
  return yes;
}

bool InputLocked();

}  // namespace

void FlashViewEnter(const FLASH_PAGE_OPTIONS&) { gView.Log.push_back("enter"); }
void FlashViewShow(bool) {}
void FlashViewLeave() { gView.Log.push_back("leave"); }
void FlashViewShowMethodPage() { gView.Log.push_back("method page"); }
void FlashViewSetDriveRows(const std::vector<std::u16string>&) {}
void FlashViewSetFolderRows(const std::vector<std::u16string>& rows) { gView.FolderRows = rows; }
void FlashViewSetPathLine(const CHAR16* path) { gView.PathLine = path; }
void FlashViewSetRunningImage(const FLASH_IMAGE_LINES&) {}
void FlashViewSetSelectedImage(const FLASH_IMAGE_LINES& lines) { gView.Selected = lines; }
void FlashViewShowProcessing() { gView.Log.push_back("processing"); }
void FlashViewSetProgress(UINT32 value, UINT32 maximum) { gView.Progress.emplace_back(value, maximum); }
void FlashViewRepaint() {}
bool FlashViewAsk(FlashText, FlashText message) {
  gView.Log.push_back(std::string("ask ") + Name(message));
  return Answer();
}
bool FlashViewAskToWrite(const FLASH_IMAGE_LINES&) {
  gView.Log.push_back("ask write");
  return Answer();
}
void FlashViewNotify(FlashText, FlashText message) {
  gView.InputLockedAtBox = InputLocked();
  gView.Log.push_back(std::string("box ") + Name(message));
}
void FlashViewNotifyText(FlashText, const CHAR16* message) {
  gView.InputLockedAtBox = InputLocked();
  gView.FailureText = message;
  gView.Log.push_back("box text");
}

namespace {

// ---- the flash services: the running one, and the one each capsule's driver installs

struct FAKE_SERVICE {
  FLASH_UPDATE_PROTOCOL Protocol;  // first: found again from This
  FLASH_IMAGE_INFO Info;
  UINT32 Mode = 0;
  UINT32 Remaining = 0;
  std::string Who, Model, VersionFirst, VersionSecond, Date, Error;
  bool Accepts = true;
  bool WriteFails = false;
};

std::vector<std::string> gServiceLog;
Image gFlashPart;  // what the last successful write left in the flash part
FAKE_SERVICE gRunning;
FAKE_SERVICE gCapsule;
bool gCapsuleDriverFails = false;
bool gInputLocked = false;

UINT32 EFIAPI CheckImage(const void* image, FLASH_PROGRESS_CALLBACK, UINT32 constant, FLASH_UPDATE_PROTOCOL* self) {
  auto* service = reinterpret_cast<FAKE_SERVICE*>(self);
  gServiceLog.push_back(service->Who + " check");
  EXPECT_EQ(service->Mode, kFlashModeWholeImage);
  EXPECT_EQ(constant, kFlashCallConstant);
  EXPECT_NE(image, nullptr);
  return service->Accepts ? 0 : 1;
}

UINT32 EFIAPI FlashImage(const void* image, FLASH_PROGRESS_CALLBACK progress, UINT32) {
  FAKE_SERVICE& service = gCapsule;
  gServiceLog.push_back(service.Who + " write");
  EXPECT_TRUE(gInputLocked);
  EXPECT_EQ(service.Mode, kFlashModeWholeImage);
  while (service.Remaining > 0) {
    --service.Remaining;
    progress();
  }
  if (service.WriteFails) return 1;
  const auto* bytes = static_cast<const UINT8*>(image);
  gFlashPart.assign(bytes, bytes + BuildSettings::kFlashImageSize);
  return 0;
}

void Prepare(FAKE_SERVICE* service, const char* who, const char* version) {
  service->Who = who;
  service->Model = "VM-X570 Oro";
  service->VersionFirst = std::string(version, 2);
  service->VersionSecond = std::string(version + 2);
  service->Date = "12/01/2026";
  service->Error = "Flash part did not answer";
  service->Remaining = 4;
  service->Protocol.ImageInfo = &service->Info;
  service->Protocol.FlashImage = FlashImage;
  service->Protocol.CheckImage = CheckImage;
  service->Info.VersionFirst = service->VersionFirst.c_str();
  service->Info.VersionSecond = service->VersionSecond.c_str();
  service->Info.BuildDate = service->Date.c_str();
  service->Info.BoardModel = service->Model.c_str();
  service->Info.ErrorText = service->Error.c_str();
  service->Info.ModeWord = &service->Mode;
  service->Info.RemainingCount = &service->Remaining;
}

EFI_HANDLE InstallService(FAKE_SERVICE* service) {
  EFI_HANDLE handle = nullptr;
  EXPECT_EQ(
      gBS->InstallProtocolInterface(&handle, &FLASH_UPDATE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &service->Protocol),
      EFI_SUCCESS);
  return handle;
}

EFI_STATUS EFIAPI CapsuleDriverEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gServiceLog.push_back("capsule driver start");
  if (gCapsuleDriverFails) return EFI_DEVICE_ERROR;
  InstallService(&gCapsule);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LockStdIn(EFI_CONSOLE_CONTROL_PROTOCOL*, CHAR16* password) {
  if (std::u16string(password) != BuildSettings::kConsoleLockPassword) return EFI_DEVICE_ERROR;
  gInputLocked = !gInputLocked;
  return EFI_SUCCESS;
}

bool InputLocked() { return gInputLocked; }

FLASH_UPDATE_PROTOCOL* InstalledService() {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&FLASH_UPDATE_PROTOCOL_GUID, nullptr, &interface))) return nullptr;
  return static_cast<FLASH_UPDATE_PROTOCOL*>(interface);
}

// ---- images

const Image kDriver = {'M', 'Z', 0x90, 0x00, 'f', 'l', 'a', 's', 'h'};

template <typename T>
void Put(Image& image, UINTN at, const T& value) {
  std::memcpy(&image[at], &value, sizeof(T));
}

// A whole flash image: one volume that holds the service's driver file, padded with erased bytes.
Image FlashImageWithDriver(bool withDriver = true) {
  constexpr UINTN kHeader = 72;
  Image image(BuildSettings::kFlashImageSize, 0xFF);
  const UINT32 volumeLength = 4096;
  std::fill(image.begin(), image.begin() + volumeLength, 0);
  Put(image, 32, static_cast<UINT64>(volumeLength));
  Put(image, 40, EFI_FVH_SIGNATURE);
  Put(image, 48, static_cast<UINT16>(kHeader));
  if (withDriver) {
    const UINT32 sectionSize = static_cast<UINT32>(4 + kDriver.size());
    const UINT32 fileSize = 24 + sectionSize;
    Put(image, kHeader, FLASH_SERVICE_DRIVER_FILE_GUID);
    image[kHeader + 18] = EFI_FV_FILETYPE_DRIVER;
    Put(image, kHeader + 20, fileSize);  // 24-bit size, then the State byte below
    image[kHeader + 23] = 0xF8;
    Put(image, kHeader + 24, sectionSize);
    image[kHeader + 24 + 3] = EFI_SECTION_PE32;
    std::copy(kDriver.begin(), kDriver.end(), image.begin() + kHeader + 28);
    std::fill(image.begin() + kHeader + fileSize + 4, image.begin() + volumeLength, 0xFF);
  } else {
    std::fill(image.begin() + kHeader, image.begin() + volumeLength, 0xFF);
  }
  return image;
}

Image Truncated(Image image) {
  image.pop_back();
  return image;
}

Image WithOuterHeader(const Image& image) {
  constexpr UINT16 kHeaderSize = 32;
  Image file(kHeaderSize, 0);
  Put(file, 0, FLASH_CAPSULE_IMAGE_GUID);
  Put(file, 24, static_cast<UINT32>(kHeaderSize + image.size()));
  Put(file, 28, kHeaderSize);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

class FlashUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gView = FAKE_VIEW{};
    Prepare(&gRunning, "running", "4023");
    Prepare(&gCapsule, "capsule", "4024");
    InstallService(&gRunning);
    console_.LockStdIn = LockStdIn;
    EFI_HANDLE handle = nullptr;
    gBS->InstallProtocolInterface(&handle, &EFI_CONSOLE_CONTROL_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &console_);
    platform_.Images().RegisterBuffer(kDriver, CapsuleDriverEntry, PlatformImageKind::BootServiceDriver);
    const std::vector<UINT8> usb = {DevicePathType::Messaging, MessagingSubType::Usb, 6, 0, 0, 0, 0x7F, 0xFF, 4, 0};
    stick_ = platform_.FileSystems().Add(u"STICK", usb);
  }

  // Starts the utility and activates the file named at the end of the folder path.
  std::optional<PLATFORM_RESET> Pick(std::u16string_view folder, std::u16string_view name) {
    return platform_.Runtime().RunUntilReset([&] {
      FlashUtilityStart(0, 0, 0);
      const INT32 drive = 0;
      FlashOnDriveEvent(nullptr, &drive);
      if (!folder.empty()) Activate(folder);
      Activate(name);
    });
  }

  void Activate(std::u16string_view name) {
    for (UINTN row = 0; row < gView.FolderRows.size(); ++row) {
      const std::u16string& text = gView.FolderRows[row];
      if (text.size() >= name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0) {
        const INT32 value = static_cast<INT32>(row);
        FlashOnFileActivated(nullptr, &value);
        return;
      }
    }
    ADD_FAILURE() << "no row for the name";
  }

  void ExpectRunningServiceBack() {
    EXPECT_EQ(InstalledService(), &gRunning.Protocol);
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    ASSERT_EQ(gBS->LocateHandleBuffer(ByProtocol, &FLASH_UPDATE_PROTOCOL_GUID, nullptr, &count, &handles), EFI_SUCCESS);
    gBS->FreePool(handles);
    EXPECT_EQ(count, 1u);
  }

  Platform platform_;
  EFI_CONSOLE_CONTROL_PROTOCOL console_{};
  EFI_HANDLE stick_ = nullptr;
};

// ---- a file picked by the user

TEST_F(FlashUtilityTest, WritesACapsuleFromASubFolderAndResets) {
  for (const bool outerHeader : {false, true}) {
    SCOPED_TRACE(outerHeader);
    gServiceLog.clear();
    gFlashPart.clear();
    gView.Log.clear();
    gView.Progress.clear();
    gCapsule.Remaining = 4;
    const Image image = FlashImageWithDriver();
    platform_.FileSystems().PutFile(stick_, u"\\BIOS\\NEW.CAP", outerHeader ? WithOuterHeader(image) : image);

    const auto reset = Pick(u"BIOS", u"NEW.CAP");

    ASSERT_TRUE(reset.has_value());
    EXPECT_EQ(reset->Type, EfiResetCold);
    // The running service judged the image before its own driver ran.
    EXPECT_EQ(gServiceLog,
              (std::vector<std::string>{"running check", "capsule driver start", "capsule check", "capsule write"}));
    EXPECT_EQ(gFlashPart, image);
    EXPECT_EQ(gView.Selected.Version, u"4024");
    EXPECT_EQ(gView.PathLine, u"fs0:\\BIOS\\VM-X570 Oro-VEMO-4024.CAP");
    EXPECT_EQ(gView.Progress, (std::vector<std::pair<UINT32, UINT32>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(gView.Log.back(), "box UpdateSucceeded");
    EXPECT_FALSE(gView.InputLockedAtBox);
    FlashRestoreRunningService();  // as after a reset: the next round starts from the running firmware
  }
}

TEST_F(FlashUtilityTest, AnImageThatIsNotWrittenLeavesTheRunningServiceInPlace) {
  const struct {
    const char* What;
    Image File;
    std::function<void()> Arrange;
    std::vector<std::string> ServiceLog;
    const char* Box;
  } cases[] = {
      {"refused by the running service",
       FlashImageWithDriver(),
       [] { gRunning.Accepts = false; },
       {"running check"},
       "box NotProperBios"},
      {"shorter than an image", Truncated(FlashImageWithDriver()), [] {}, {}, "box NotUefiBios"},
      {"without the service's driver", FlashImageWithDriver(false), [] {}, {}, "box NotUefiBios"},
      {"a driver that fails to start",
       FlashImageWithDriver(),
       [] { gCapsuleDriverFails = true; },
       {"running check", "capsule driver start"},
       "box NotUefiBios"},
      {"refused by its own service",
       FlashImageWithDriver(),
       [] { gCapsule.Accepts = false; },
       {"running check", "capsule driver start", "capsule check"},
       "box NotProperBios"},
      {"answered No",
       FlashImageWithDriver(),
       [] {
         gView.Answers = {true, false};
       },
       {"running check", "capsule driver start", "capsule check"},
       "ask write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    gServiceLog.clear();
    gView.Log.clear();
    gRunning.Accepts = gCapsule.Accepts = true;
    gCapsuleDriverFails = false;
    c.Arrange();
    platform_.FileSystems().PutFile(stick_, u"\\TRY.CAP", c.File);

    EXPECT_FALSE(Pick(u"", u"TRY.CAP").has_value());

    EXPECT_EQ(gServiceLog, c.ServiceLog);
    EXPECT_EQ(gView.Log.back(), c.Box);
    ExpectRunningServiceBack();
  }
}

// What a download must pass before it is kept: the running service's check of a whole image,
// with nothing loaded or started.
TEST_F(FlashUtilityTest, ADownloadIsAcceptedOnlyByTheRunningService) {
  const Image good = FlashImageWithDriver();
  EXPECT_EQ(FlashServiceAcceptsImage(good), EFI_SUCCESS);
  EXPECT_EQ(gServiceLog, (std::vector<std::string>{"running check"}));
  EXPECT_EQ(FlashServiceAcceptsImage(Truncated(good)), EFI_BAD_BUFFER_SIZE);
  gRunning.Accepts = false;
  EXPECT_EQ(FlashServiceAcceptsImage(good), EFI_UNSUPPORTED);
  ExpectRunningServiceBack();
}

TEST_F(FlashUtilityTest, NoRunningServiceMeansNoImageIsProper) {
  gBS->UninstallProtocolInterface(
      [] {
        EFI_HANDLE handle = nullptr;
        UINTN size = sizeof(handle);
        gBS->LocateHandle(ByProtocol, &FLASH_UPDATE_PROTOCOL_GUID, nullptr, &size, &handle);
        return handle;
      }(),
      &FLASH_UPDATE_PROTOCOL_GUID, &gRunning.Protocol);
  platform_.FileSystems().PutFile(stick_, u"\\NEW.CAP", FlashImageWithDriver());

  EXPECT_FALSE(Pick(u"", u"NEW.CAP").has_value());

  EXPECT_TRUE(gServiceLog.empty());
  EXPECT_EQ(gView.Log.back(), "box NotProperBios");
}

TEST_F(FlashUtilityTest, AFailedWriteShowsTheServiceTextWithTheKeysFree) {
  gCapsule.WriteFails = true;
  platform_.FileSystems().PutFile(stick_, u"\\NEW.CAP", FlashImageWithDriver());

  EXPECT_FALSE(Pick(u"", u"NEW.CAP").has_value());

  EXPECT_EQ(gView.Log.back(), "box text");
  EXPECT_EQ(gView.FailureText, u"Flash part did not answer");
  EXPECT_FALSE(gView.InputLockedAtBox);
  EXPECT_FALSE(gInputLocked);
  EXPECT_TRUE(gFlashPart.empty());
  ExpectRunningServiceBack();
}

TEST_F(FlashUtilityTest, RowValuesAreCheckedWhole) {
  platform_.FileSystems().PutFile(stick_, u"\\NEW.CAP", FlashImageWithDriver());
  FlashUtilityStart(0, 0, 0);
  const INT32 drive = 0;
  FlashOnDriveEvent(nullptr, &drive);
  ASSERT_EQ(gView.FolderRows.size(), 1u);
  gView.Log.clear();
  // 256 is not row 0, and a drive past the last one changes nothing.
  for (const INT32 value : {256, -3, 1}) EXPECT_EQ(FlashOnFileActivated(nullptr, &value), EFI_NOT_FOUND);
  const INT32 noDrive = 5;
  FlashOnDriveEvent(nullptr, &noDrive);
  EXPECT_TRUE(gView.Log.empty());
  EXPECT_TRUE(gServiceLog.empty());
}

TEST_F(FlashUtilityTest, AShortSetupVariableGivesNoNotice) {
  const UINT8 shortSetup[4] = {1, 1, 1, 1};
  constexpr EFI_GUID kSetupGuid = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
  gRT->SetVariable(u"Setup", &kSetupGuid, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                   sizeof(shortSetup), shortSetup);
  platform_.FileSystems().PutFile(stick_, u"\\NEW.CAP", FlashImageWithDriver());
  gView.Answers = {false};

  EXPECT_FALSE(Pick(u"", u"NEW.CAP").has_value());

  EXPECT_EQ(gView.Log, (std::vector<std::string>{"enter", "ask ReadThisFile"}));
}

// ---- a capsule handed over by the platform

struct HOB_LIST {
  EFI_HOB_HANDOFF_INFO_TABLE Handoff;
  EFI_HOB_UEFI_CAPSULE Capsule;
  EFI_HOB_GENERIC_HEADER End;
};

void InstallHobs(HOB_LIST* hobs, EFI_BOOT_MODE mode, const Image* capsule) {
  *hobs = HOB_LIST{};
  hobs->Handoff.Header = {EFI_HOB_TYPE_HANDOFF, sizeof(hobs->Handoff), 0};
  hobs->Handoff.BootMode = mode;
  hobs->Capsule.Header = {capsule ? EFI_HOB_TYPE_UEFI_CAPSULE : EFI_HOB_TYPE_UNUSED, sizeof(hobs->Capsule), 0};
  if (capsule) {
    hobs->Capsule.BaseAddress = reinterpret_cast<UINTN>(capsule->data());
    hobs->Capsule.Length = capsule->size();
  }
  hobs->End = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(hobs->End), 0};
  Platform::Current().InstallConfigurationTable(&EFI_HOB_LIST_GUID, hobs);
}

// The platform's capsule: its own header, then the file with its outer header.
Image PlatformCapsule(const Image& image) {
  const Image file = WithOuterHeader(image);
  Image capsule(sizeof(EFI_CAPSULE_HEADER), 0);
  EFI_CAPSULE_HEADER header{FLASH_DEFAULT_CAPSULE_GUID, sizeof(EFI_CAPSULE_HEADER), 0,
                            static_cast<UINT32>(sizeof(EFI_CAPSULE_HEADER) + file.size())};
  std::memcpy(capsule.data(), &header, sizeof(header));
  capsule.insert(capsule.end(), file.begin(), file.end());
  return capsule;
}

TEST_F(FlashUtilityTest, ACapsuleBootWritesWithoutAsking) {
  const Image image = FlashImageWithDriver();
  const Image capsule = PlatformCapsule(image);
  HOB_LIST hobs;
  InstallHobs(&hobs, BOOT_ON_FLASH_UPDATE, &capsule);

  const auto reset = platform_.Runtime().RunUntilReset([] { FlashUtilityStart(0, 0, 0); });

  ASSERT_TRUE(reset.has_value());
  EXPECT_EQ(gFlashPart, image);
  EXPECT_EQ(gView.Log, (std::vector<std::string>{"enter", "processing", "box UpdateSucceeded"}));
}

TEST_F(FlashUtilityTest, ACapsuleBootThatFailsSaysSoAndStays) {
  const Image bad = PlatformCapsule(FlashImageWithDriver(false));
  for (const Image* capsule : {static_cast<const Image*>(nullptr), &bad}) {
    gView.Log.clear();
    HOB_LIST hobs;
    InstallHobs(&hobs, BOOT_ON_FLASH_UPDATE, capsule);
    EXPECT_FALSE(platform_.Runtime().RunUntilReset([] { FlashUtilityStart(0, 0, 0); }).has_value());
    EXPECT_EQ(gView.Log, (std::vector<std::string>{"enter", "box ResumeFailed"}));
    ExpectRunningServiceBack();
  }
}

TEST_F(FlashUtilityTest, LeavingResetsOnlyWhenThereIsNoPageToGoBackTo) {
  const struct {
    EFI_BOOT_MODE Mode;
    bool Resets;
  } cases[] = {{BOOT_WITH_FULL_CONFIGURATION, false}, {BOOT_IN_RECOVERY_MODE, true}};
  for (const auto& c : cases) {
    HOB_LIST hobs;
    InstallHobs(&hobs, c.Mode, nullptr);
    gView.Log.clear();
    gView.Answers = {false, true};  // "No" keeps the utility, "Yes" leaves it
    const INT32 leave = -2;
    const auto reset = platform_.Runtime().RunUntilReset([&] {
      FlashOnDriveEvent(nullptr, &leave);
      FlashOnDriveEvent(nullptr, &leave);
    });
    EXPECT_EQ(reset.has_value(), c.Resets);
    EXPECT_EQ(gView.Log, (std::vector<std::string>{"ask LeaveUtility", "ask LeaveUtility", "leave"}));
  }
}

}  // namespace
