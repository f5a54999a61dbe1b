/* A probe for the emulator tests of the build tools: just enough UEFI to talk to the stock firmware from a
   freestanding image. Offsets are those of the UEFI 2.10 and PI 1.8 tables. */
#pragma once

typedef unsigned long long u64;
typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned char u8;
typedef u64(__attribute__((ms_abi)) * Service)();

enum {
  kSystemTableRuntimeServices = 88,
  kSystemTableBootServices = 96,
  kSystemTableEntryCount = 104,
  kSystemTableConfigurationTable = 112,
  kBootAllocatePages = 40,
  kBootHandleProtocol = 152,
  kBootLocateProtocol = 320,
  kBootSetWatchdogTimer = 256,
  kRuntimeResetSystem = 104,
  kDxeDispatch = 24 + 8 * 13,
  kDxeProcessFirmwareVolume = 24 + 8 * 16,
  kFv2ReadSection = 24,
  kHiiDatabaseNewPackageList = 0,
  kHiiStringGetString = 8,
  kHiiStringSetString = 16,
  kHiiStringGetLanguages = 24,
};

/* The test reads these lines from the emulator's debug port. */
static void Say(const char* text) {
  for (; *text; ++text) __asm__ volatile("outb %0, %1" ::"a"(*text), "Nd"((u16)0x402));
}

static void SayHex(u64 value, int count) {
  char digits[17];
  for (int i = 0; i < count; ++i) digits[i] = "0123456789ABCDEF"[(value >> (4 * (count - 1 - i))) & 15];
  digits[count] = 0;
  Say(digits);
}

static Service Member(void* table, int offset) { return *(Service*)((u8*)table + offset); }

static void SayStatus(const char* what, u64 status) {
  Say("probe: ");
  Say(what);
  Say(" ");
  SayHex(status, 16);
  Say("\n");
}

static u64 Shutdown(void* systemTable) {
  void* runtime = *(void**)((u8*)systemTable + kSystemTableRuntimeServices);
  Say("probe: done\n");
  Member(runtime, kRuntimeResetSystem)(2ull /* EfiResetShutdown */, 0ull, 0ull, (void*)0);
  return 0;
}
