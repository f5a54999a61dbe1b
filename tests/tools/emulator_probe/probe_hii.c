/* Registers the string package list linked into this application with the firmware's HII database,
   as the driver does with its HII resource, and reads strings back through HII String. */
#include "probe.h"

extern const u8 gPackageListStart[];

static const u8 kHiiDatabaseGuid[16] = {0x72, 0xC1, 0x9F, 0xEF, 0xB2, 0xA1, 0x93, 0x46,
                                        0xB3, 0x27, 0x6D, 0x32, 0xFC, 0x41, 0x60, 0x42};
static const u8 kHiiStringGuid[16] = {0x74, 0x69, 0xD9, 0x0F, 0xAA, 0x23, 0xDC, 0x4C,
                                      0xB9, 0xCB, 0x98, 0xD1, 0x77, 0x50, 0x32, 0x2A};
static const char* const kLanguages[] = {"en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU"};

static void SayString(void* hiiString, void* list, const char* language, u16 id) {
  u16 text[128];
  u64 size = sizeof(text);
  const u64 status = Member(hiiString, kHiiStringGetString)(hiiString, language, list, (u64)id, text, &size, (void*)0);
  Say("probe: string ");
  Say(language);
  Say(" ");
  SayHex(id, 4);
  Say(" status ");
  SayHex(status, 16);
  Say(" text");
  for (u64 i = 0; status == 0 && i < size / 2 && text[i]; ++i) {
    Say(" ");
    SayHex(text[i], 4);
  }
  Say("\n");
}

u64 __attribute__((ms_abi)) efi_main(void* image, void* systemTable) {
  void* boot = *(void**)((u8*)systemTable + kSystemTableBootServices);
  Member(boot, kBootSetWatchdogTimer)(0ull, 0ull, 0ull, (void*)0);
  void* database = 0;
  void* hiiString = 0;
  Member(boot, kBootLocateProtocol)(kHiiDatabaseGuid, (void*)0, &database);
  Member(boot, kBootLocateProtocol)(kHiiStringGuid, (void*)0, &hiiString);
  if (!database || !hiiString) {
    Say("probe: no HII protocols\n");
    return Shutdown(systemTable);
  }

  void* list = 0;
  SayStatus("new package list",
            Member(database, kHiiDatabaseNewPackageList)(database, gPackageListStart, (void*)0, &list));
  char languages[128];
  u64 size = sizeof(languages);
  SayStatus("languages", Member(hiiString, kHiiStringGetLanguages)(hiiString, list, languages, &size));
  Say("probe: language list ");
  Say(languages);
  Say("\n");
  for (unsigned i = 0; i < sizeof(kLanguages) / sizeof(kLanguages[0]); ++i)
    SayString(hiiString, list, kLanguages[i], 1);
  SayString(hiiString, list, "en-US", 0x12);
  SayString(hiiString, list, "en-US", 0x02);
  SayStatus("set fr-FR 0077",
            Member(hiiString, kHiiStringSetString)(hiiString, list, (u64)0x77, "fr-FR", u"x", (void*)0));
  return Shutdown(systemTable);
}
