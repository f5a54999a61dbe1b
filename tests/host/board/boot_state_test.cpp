/*
 * Covers how a board boot state, stored as a UEFI variable, becomes the boot mode and the capsule
 * that the update code reads back. SetState writes that variable, which has to happen before
 * InstallBoardBootState runs. The capsule can turn up later than the install, so the second test
 * asks for it both before and after its volume appears.
 */
#include "board/flash/boot_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/flash/flash_service.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/pi/hob.h"
#include "update/flash/capsule_hand_over.h"

namespace {

void SetState(UINT32 mode, const CHAR16* path) {
  BOARD_BOOT_STATE state{};
  state.BootMode = mode;
  // The loop stops short of the terminator; the zeroed state supplies it, so a path must be
  // shorter than CapsulePath.
  for (UINTN i = 0; path[i] != u'\0'; ++i) state.CapsulePath[i] = path[i];
  gRT->SetVariable(kBoardBootStateVariable, &BOARD_FLASH_STATE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(state),
                   &state);
}

TEST(BoardBootState, NothingChangesUnlessAStateIsAsked) {
  Platform platform;
  EXPECT_EQ(InstallBoardBootState(), EFI_NOT_FOUND);
  EXPECT_EQ(FlashBootMode(), BOOT_WITH_FULL_CONFIGURATION);
}

TEST(BoardBootState, PresentsTheModeAndTheCapsuleOnceItsVolumeArrives) {
  Platform platform;
  // The platform's own list: its hand-off record and one more record, which are kept.
  struct {
    EFI_HOB_HANDOFF_INFO_TABLE Handoff;
    EFI_HOB_GENERIC_HEADER Other;
    EFI_HOB_GENERIC_HEADER End;
  } list{};
  // A HOB list is walked by adding each record's length to its address, so every length here must
  // be its member's own size for the next record to be found.
  list.Handoff.Header = {EFI_HOB_TYPE_HANDOFF, sizeof(list.Handoff), 0};
  list.Handoff.EfiMemoryTop = 0x1234;
  list.Other = {EFI_HOB_TYPE_UNUSED, sizeof(list.Other), 0};
  list.End = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(list.End), 0};
  platform.InstallConfigurationTable(&EFI_HOB_LIST_GUID, &list);
  SetState(BOOT_ON_FLASH_UPDATE, u"fs0:\\BIOS\\NEW.CAP");

  ASSERT_EQ(InstallBoardBootState(), EFI_SUCCESS);
  EXPECT_EQ(FlashBootMode(), BOOT_ON_FLASH_UPDATE);
  const void* image = nullptr;
  UINTN size = 0;
  // The mode is known already, but no volume holds the file yet.
  EXPECT_EQ(FlashFindCapsuleInHobs(&image, &size), EFI_NOT_FOUND);

  std::vector<UINT8> capsule(64, 0);
  std::memcpy(capsule.data(), &FLASH_CAPSULE_IMAGE_GUID, sizeof(EFI_GUID));
  const UINT32 fileSize = static_cast<UINT32>(capsule.size());
  // In a capsule header the image size follows the 16-byte GUID and two 4-byte fields: 16 + 4 + 4
  // = 24. Here it is 64, the whole file.
  std::memcpy(&capsule[24], &fileSize, sizeof(fileSize));
  // The stick arrives with the file on it: the arrival's notification runs when the TPL drops.
  const EFI_TPL old = gBS->RaiseTPL(TPL_NOTIFY);
  // At the raised TPL the notification stays pending, so it can't look at the volume before
  // PutFile has put the file there.
  const EFI_HANDLE stick = platform.FileSystems().Add(u"STICK");
  platform.FileSystems().PutFile(stick, u"\\BIOS\\NEW.CAP", capsule);
  gBS->RestoreTPL(old);

  ASSERT_EQ(FlashFindCapsuleInHobs(&image, &size), EFI_SUCCESS);
  EXPECT_EQ(std::vector<UINT8>(static_cast<const UINT8*>(image), static_cast<const UINT8*>(image) + size), capsule);
  // The list is looked up again in the system table, since the install may have put another one in
  // place of the local one.
  const auto* handoff = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>([] {
    for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i) {
      if (gST->ConfigurationTable[i].VendorGuid == EFI_HOB_LIST_GUID) return gST->ConfigurationTable[i].VendorTable;
    }
    return static_cast<void*>(nullptr);
  }());
  ASSERT_NE(handoff, nullptr);
  EXPECT_EQ(handoff->EfiMemoryTop, 0x1234u);
  EXPECT_EQ(handoff->BootMode, BOOT_ON_FLASH_UPDATE);
}

}  // namespace
