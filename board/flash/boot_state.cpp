/*
 * Presents a requested boot state by installing a changed copy of the platform's HOB list.
 * InstallBoardBootState reads the request from a variable into gState and publishes a list with
 * the asked boot mode. If the request names a capsule file, an event then watches for file
 * systems, and OnVolumeArrival publishes another list with a capsule HOB once the file is read.
 * That list builds on the earlier one, because PublishHobList copies whatever list the
 * configuration table holds at the time.
 */
#include "board/flash/boot_state.h"

#include <cstring>

#include "board/flash/flash_service.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/hob.h"
#include "uefi/protocol/simple_file_system.h"
#include "update/flash/volume_list.h"

namespace {

// Bounds the walk at 1 MiB, so a list without an end record cannot lead it on through memory.
constexpr UINTN kMaxHobListSize = 1u << 20;

BOARD_BOOT_STATE gState;
EFI_EVENT gVolumeArrival = nullptr;
void* gVolumeRegistration = nullptr;

// The bytes of the platform's list before its end record; none when there is no sound list.
UINTN HobListBody(const UINT8* list) {
  UINTN size = 0;
  while (list && size + sizeof(EFI_HOB_GENERIC_HEADER) <= kMaxHobListSize) {
    const auto* hob = reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(list + size);
    if (hob->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST) return size;
    // A length below the header's own size, zero included, could keep the walk from moving to a
    // next record.
    if (hob->HobLength < sizeof(EFI_HOB_GENERIC_HEADER)) return 0;
    size += hob->HobLength;
  }
  return 0;
}

// A copy of the platform's list with the asked boot mode and, when given, one capsule HOB.
EFI_STATUS PublishHobList(const void* capsule, UINTN capsuleSize) {
  const auto* original = static_cast<const UINT8*>(ConfigTableFind(&EFI_HOB_LIST_GUID));
  UINTN body = HobListBody(original);
  const bool hasHandoff = body >= sizeof(EFI_HOB_HANDOFF_INFO_TABLE) &&
                          reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(original)->HobType == EFI_HOB_TYPE_HANDOFF;
  if (!hasHandoff) body = 0;
  // Room for a new hand-off record is needed just when the list has none to copy. In that case
  // body is 0 as well, so nothing of the old list is taken over.
  const UINTN handoff = hasHandoff ? 0 : sizeof(EFI_HOB_HANDOFF_INFO_TABLE);
  // Counts a capsule HOB even when none is given; those bytes then stay zero behind the end
  // record.
  const UINTN size = handoff + body + sizeof(EFI_HOB_UEFI_CAPSULE) + sizeof(EFI_HOB_GENERIC_HEADER);
  auto* list = static_cast<UINT8*>(PoolAllocZeroed(size));
  if (!list) return EFI_OUT_OF_RESOURCES;
  if (hasHandoff) {
    std::memcpy(list, original, body);
  } else {
    auto* record = reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(list);
    record->Header = {EFI_HOB_TYPE_HANDOFF, sizeof(*record), 0};
    record->Version = EFI_HOB_HANDOFF_TABLE_VERSION;
  }
  // Both branches put a hand-off record at the start of the list, so this cast holds for either.
  reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(list)->BootMode = gState.BootMode;
  UINT8* at = list + handoff + body;
  if (capsule) {
    auto* hob = reinterpret_cast<EFI_HOB_UEFI_CAPSULE*>(at);
    hob->Header = {EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(*hob), 0};
    hob->BaseAddress = reinterpret_cast<UINTN>(capsule);
    hob->Length = capsuleSize;
    at += sizeof(*hob);
  }
  *reinterpret_cast<EFI_HOB_GENERIC_HEADER*>(at) = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0};
  // The table keeps the pointer itself, so the list must stay allocated.
  return gBS->InstallConfigurationTable(&EFI_HOB_LIST_GUID, list);
}

// Each new volume may be the one with the capsule; once it is read, the watch ends.
void EFIAPI OnVolumeArrival(EFI_EVENT, void*) {
  VOLUME_LIST volumes;
  VolEnumerate(&volumes);
  EFI_FILE_PROTOCOL* file = VolOpenFile(&volumes, gState.CapsulePath, EFI_FILE_MODE_READ);
  if (!file) return;
  void* capsule = nullptr;
  UINT64 size = 0;
  const UINT64 read = VolReadFile(file, &capsule, &size, 0);
  file->Close(file);
  // The event stays open here, so the next volume gets its try.
  if (read == 0) return;
  const EFI_STATUS status = PublishHobList(capsule, static_cast<UINTN>(size));
  DebugPrint(DebugLevel::Info, "board: capsule of %lu bytes handed over: %r\n", size, status);
  // The capsule buffer is not freed, because the new HOB points at it.
  gBS->CloseEvent(gVolumeArrival);
  gVolumeArrival = nullptr;
}

}  // namespace

EFI_STATUS InstallBoardBootState() {
  UINTN size = sizeof(gState);
  gState = BOARD_BOOT_STATE{};
  if (gRT->GetVariable(kBoardBootStateVariable, &BOARD_FLASH_STATE_GUID, nullptr, &size, &gState) != EFI_SUCCESS ||
      size != sizeof(gState)) {
    return EFI_NOT_FOUND;
  }
  // The stored path may fill the whole array without a terminator, so one is forced.
  gState.CapsulePath[kBoardCapsulePathCapacity - 1] = u'\0';
  EFI_STATUS status = PublishHobList(nullptr, 0);
  DebugPrint(DebugLevel::Info, "board: boot mode %u presented: %r\n", gState.BootMode, status);
  if (EFI_ERROR(status) || gState.CapsulePath[0] == u'\0') return status;
  status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnVolumeArrival, nullptr, &gVolumeArrival);
  if (!EFI_ERROR(status)) {
    status = gBS->RegisterProtocolNotify(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, gVolumeArrival, &gVolumeRegistration);
  }
  // The registration reports just the file systems installed from now on. Signalling once by hand
  // covers the volumes that are already there.
  if (!EFI_ERROR(status)) gBS->SignalEvent(gVolumeArrival);
  return status;
}
