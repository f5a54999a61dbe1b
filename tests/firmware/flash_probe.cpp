// An application that plays the flash utility's part on the emulated board: it reads the sample
// capsule from the stick, finds the flash service's driver in the capsule's nested LZMA volume
// through the platform's extraction, starts that driver, has it judge the capsule and an altered
// copy, and writes the capsule to the flash part. It keeps its figures in a variable.
#include "board/flash/flash_service.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/runtime_services.h"
#include "update/capsule/capsule_image.h"
#include "update/flash/capsule_hand_over.h"
#include "update/flash/volume_list.h"

namespace {

constexpr EFI_GUID kProbeVariableGuid = {0x5E2C7A19, 0x4B83, 0x4D6F, {0xA0, 0x57, 0x1C, 0x9E, 0x3B, 0x62, 0xD4, 0x08}};
constexpr UINTN kAlteredOffset = 0x200;

struct PROBE_FIGURES {
  UINT32 CapsuleBytes;
  UINT32 FindStatus;
  UINT32 StartStatus;
  UINT32 CheckOfCapsule;  // 0: accepted
  UINT32 CheckOfAltered;
  UINT32 WriteResult;  // 0: written
  UINT32 ProgressCalls;
  CHAR16 Version[5];  // what the started service reports after the check
  UINT16 Reserved;
};
static_assert(sizeof(PROBE_FIGURES) == 40);

PROBE_FIGURES gFigures;

void EFIAPI CountProgress() { ++gFigures.ProgressCalls; }
void EFIAPI NoProgress() {}

void ConnectAllControllers() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles))) return;
  for (UINTN i = 0; i < count; ++i) gBS->ConnectController(handles[i], nullptr, nullptr, TRUE);
  gBS->FreePool(handles);
}

// The capsule file in the root of any volume.
UINT8* ReadCapsule(UINT64* size) {
  VolBuildList();
  for (UINT64 volume = 0; volume < gVolumeList.Count; ++volume) {
    CHAR16 path[32];
    WideFormat(path, 32, u"fs%d:\\VM4024.CAP", static_cast<INT32>(volume));
    EFI_FILE_PROTOCOL* file = VolOpenFile(&gVolumeList, path, EFI_FILE_MODE_READ);
    if (!file) continue;
    void* data = nullptr;
    const UINT64 read = VolReadFile(file, &data, size, 0);
    file->Close(file);
    if (read != 0) return static_cast<UINT8*>(data);
  }
  return nullptr;
}

void Probe() {
  UINT64 size = 0;
  UINT8* capsule = ReadCapsule(&size);
  if (!capsule) return;
  gFigures.CapsuleBytes = static_cast<UINT32>(size);
  const UINT8* image = nullptr;
  UINTN imageSize = 0;
  if (!FlashStripCapsuleHeader(capsule, size, &image, &imageSize)) return;

  const void* section = nullptr;
  UINTN sectionSize = 0;
  const EFI_STATUS found =
      CapsuleFindSection(image, imageSize, &FLASH_SERVICE_DRIVER_FILE_GUID, EFI_SECTION_PE32, &section, &sectionSize);
  gFigures.FindStatus = static_cast<UINT32>(found);
  if (EFI_ERROR(found)) return;
  EFI_HANDLE driver = nullptr;
  EFI_STATUS status =
      gBS->LoadImage(FALSE, gImageHandle, nullptr, const_cast<UINT8*>(static_cast<const UINT8*>(section) + 4),
                     sectionSize - 4, &driver);
  if (!EFI_ERROR(status)) status = gBS->StartImage(driver, nullptr, nullptr);
  gFigures.StartStatus = static_cast<UINT32>(status);
  void* interface = nullptr;
  if (EFI_ERROR(status) || EFI_ERROR(gBS->LocateProtocol(&FLASH_UPDATE_PROTOCOL_GUID, nullptr, &interface))) return;
  auto* service = static_cast<FLASH_UPDATE_PROTOCOL*>(interface);

  PoolPtr<UINT8> altered(static_cast<UINT8*>(PoolDuplicate(image, imageSize)));
  if (!altered) return;
  altered.Get()[kAlteredOffset] ^= 1;
  gFigures.CheckOfAltered = service->CheckImage(altered.Get(), NoProgress, kFlashCallConstant, service);
  gFigures.CheckOfCapsule = service->CheckImage(image, NoProgress, kFlashCallConstant, service);
  WideFormat(gFigures.Version, 5, u"%a%a", service->ImageInfo->VersionFirst, service->ImageInfo->VersionSecond);
  gFigures.WriteResult = service->FlashImage(image, CountProgress, kFlashCallConstant);
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  ConnectAllControllers();
  gFigures.FindStatus = gFigures.StartStatus = gFigures.CheckOfCapsule = gFigures.CheckOfAltered = ~0u;
  gFigures.WriteResult = ~0u;
  Probe();
  gRT->SetVariable(u"FlashProbe", &kProbeVariableGuid, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                   sizeof(gFigures), &gFigures);
  DebugPrint(DebugLevel::Info, "flash probe: find %r, start %r, checks %u/%u, write %u\n",
             static_cast<EFI_STATUS>(gFigures.FindStatus), static_cast<EFI_STATUS>(gFigures.StartStatus),
             gFigures.CheckOfCapsule, gFigures.CheckOfAltered, gFigures.WriteResult);
  for (;;) gBS->Stall(1000 * 1000);
}
