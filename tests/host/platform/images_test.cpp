#include <gtest/gtest.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

EFI_HANDLE gStartedAs;
CHAR16 gExitText[] = u"bye";

EFI_STATUS EFIAPI QuitsThroughExit(EFI_HANDLE image, EFI_SYSTEM_TABLE* systemTable) {
  gStartedAs = image;
  systemTable->BootServices->Exit(image, EFI_ABORTED, sizeof(gExitText), gExitText);
  ADD_FAILURE() << "Exit returned";
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Returns(EFI_HANDLE image, EFI_SYSTEM_TABLE*) { return EFI_SUCCESS; }

}  // namespace

TEST(PlatformImages, LoadAndStartARegisteredImage) {
  Platform platform;
  const std::vector<UINT8> bytes = {'M', 'Z', 1, 2, 3};
  platform.Images().RegisterBuffer(bytes, QuitsThroughExit);
  EFI_HANDLE image = nullptr;
  ASSERT_EQ(gBS->LoadImage(FALSE, gImageHandle, nullptr, const_cast<UINT8*>(bytes.data()), bytes.size(), &image),
            EFI_SUCCESS);
  EFI_LOADED_IMAGE_PROTOCOL* loaded = nullptr;
  ASSERT_EQ(gBS->HandleProtocol(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, reinterpret_cast<void**>(&loaded)),
            EFI_SUCCESS);
  EXPECT_EQ(loaded->ParentHandle, gImageHandle);

  UINTN exitSize = 0;
  CHAR16* exitData = nullptr;
  EXPECT_EQ(gBS->StartImage(image, &exitSize, &exitData), EFI_ABORTED);
  EXPECT_EQ(gStartedAs, image);
  EXPECT_EQ(exitData, gExitText);
  EXPECT_EQ(exitSize, sizeof(gExitText));
  // An application is gone once it has returned.
  EXPECT_FALSE(platform.Images().IsLoaded(image));
  EXPECT_FALSE(platform.Handles().IsHandle(image));

  EXPECT_EQ(gBS->LoadImage(FALSE, gImageHandle, nullptr, const_cast<UINT8*>(bytes.data()), 2, &image), EFI_LOAD_ERROR);
  EXPECT_EQ(gBS->LoadImage(FALSE, nullptr, nullptr, const_cast<UINT8*>(bytes.data()), bytes.size(), &image),
            EFI_INVALID_PARAMETER);
}

TEST(PlatformImages, ADriverStaysAndNamesItsDevice) {
  Platform platform;
  struct {
    VENDOR_DEVICE_PATH Disk;
    EFI_DEVICE_PATH_PROTOCOL End;
  } disk = {{{DevicePathType::Hardware, HardwareSubType::Vendor, {sizeof(VENDOR_DEVICE_PATH), 0}}, {7}},
            {DevicePathType::End, EndSubType::Entire, {4, 0}}};
  struct {
    VENDOR_DEVICE_PATH Disk;
    VENDOR_DEVICE_PATH File;
    EFI_DEVICE_PATH_PROTOCOL End;
  } file = {disk.Disk,
            {{DevicePathType::Media, MediaSubType::Vendor, {sizeof(VENDOR_DEVICE_PATH), 0}}, {8}},
            {DevicePathType::End, EndSubType::Entire, {4, 0}}};
  EFI_HANDLE device = nullptr;
  gBS->InstallProtocolInterface(&device, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &disk);
  platform.Images().RegisterFile(&file.Disk.Header, Returns, PlatformImageKind::BootServiceDriver);

  EFI_HANDLE image = nullptr;
  ASSERT_EQ(gBS->LoadImage(FALSE, gImageHandle, &file.Disk.Header, nullptr, 0, &image), EFI_SUCCESS);
  const EFI_LOADED_IMAGE_PROTOCOL* loaded = platform.Images().LoadedImage(image);
  EXPECT_EQ(loaded->DeviceHandle, device);
  EXPECT_EQ(loaded->FilePath->Type, DevicePathType::Media);
  EXPECT_EQ(gBS->StartImage(image, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gBS->StartImage(image, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(platform.Images().IsLoaded(image));
  EXPECT_EQ(gBS->UnloadImage(image), EFI_UNSUPPORTED);  // it has no unload function

  file.File.Guid.Data1 = 9;
  EXPECT_EQ(gBS->LoadImage(FALSE, gImageHandle, &file.Disk.Header, nullptr, 0, &image), EFI_NOT_FOUND);
}
