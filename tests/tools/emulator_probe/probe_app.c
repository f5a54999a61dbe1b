/* Hands the volume linked into this application to the firmware's DXE services, as the board's
   launcher does, then reads the driver's sections back through Firmware Volume 2. */
#include "probe.h"

extern const u8 gVolumeStart[], gVolumeEnd[];

static const u8 kDxeServicesGuid[16] = {0xBA, 0x34, 0xAD, 0x05, 0x02, 0x6F, 0x14, 0x42,
                                        0x95, 0x2E, 0x4D, 0xA0, 0x39, 0x8E, 0x2B, 0xB9};
static const u8 kFirmwareVolume2Guid[16] = {0xB6, 0x73, 0x0E, 0x22, 0xDB, 0x6B, 0x13, 0x44,
                                            0x84, 0x05, 0xB9, 0x74, 0xB1, 0x08, 0x61, 0x9A};
static const u8 kDriverFileGuid[16] = {0x8D, 0xE0, 0x62, 0x3B, 0x4E, 0xC7, 0xB9, 0x4D,
                                       0xB6, 0x25, 0xE1, 0xFA, 0x40, 0x3D, 0x27, 0x47};
enum { kSectionUserInterface = 0x15, kSectionFreeform = 0x18 };

static int SameGuid(const u8* a, const u8* b) {
  for (int i = 0; i < 16; ++i)
    if (a[i] != b[i]) return 0;
  return 1;
}

static void* FindDxeServices(void* systemTable) {
  const u64 count = *(u64*)((u8*)systemTable + kSystemTableEntryCount);
  u8* entries = *(u8**)((u8*)systemTable + kSystemTableConfigurationTable);
  for (u64 i = 0; i < count; ++i)
    if (SameGuid(entries + 24 * i, kDxeServicesGuid)) return *(void**)(entries + 24 * i + 16);
  return 0;
}

static void ReadSection(void* volume, u64 type, const char* name) {
  u8* buffer = 0;
  u64 size = 0;
  u32 authentication = 0;
  const u64 status =
      Member(volume, kFv2ReadSection)(volume, kDriverFileGuid, type, 0ull, &buffer, &size, &authentication);
  Say("probe: section ");
  Say(name);
  Say(" status ");
  SayHex(status, 16);
  Say(" size ");
  SayHex(size, 8);
  Say(" begins ");
  for (u64 i = 0; i < 16 && i < size && buffer; ++i) SayHex(buffer[i], 2);
  Say("\n");
}

u64 __attribute__((ms_abi)) efi_main(void* image, void* systemTable) {
  void* boot = *(void**)((u8*)systemTable + kSystemTableBootServices);
  Member(boot, kBootSetWatchdogTimer)(0ull, 0ull, 0ull, (void*)0);
  void* dxe = FindDxeServices(systemTable);
  if (!dxe) {
    Say("probe: no DXE services\n");
    return Shutdown(systemTable);
  }

  const u64 size = gVolumeEnd - gVolumeStart;
  u64 address = 0;
  Member(boot, kBootAllocatePages)(0ull, 4ull, (size + 4095) / 4096, &address);
  for (u64 i = 0; i < size; ++i) ((u8*)address)[i] = gVolumeStart[i];
  void* volumeHandle = 0;
  const u64 processed = Member(dxe, kDxeProcessFirmwareVolume)((void*)address, size, &volumeHandle);
  SayStatus("process", processed);
  SayStatus("dispatch", Member(dxe, kDxeDispatch)());
  void* volume = 0;
  SayStatus("volume protocol", Member(boot, kBootHandleProtocol)(volumeHandle, kFirmwareVolume2Guid, &volume));
  if (volume) {
    ReadSection(volume, kSectionFreeform, "freeform");
    ReadSection(volume, kSectionUserInterface, "ui");
  }
  return Shutdown(systemTable);
}
