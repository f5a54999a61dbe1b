// The pages' string services over a recording HII String protocol: the fetch buffer grows only
// when it must, and a text goes to every language until one refuses it.
#include "gui/pages/common/hii_string_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hii/hii_strings.h"
#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/boot_services.h"

namespace {

struct SET_CALL {
  std::string Language;
  std::u16string Text;
};

// An HII String protocol with one string in three languages; SetString can be made to refuse one
// language.
class RecordingStrings {
 public:
  RecordingStrings() {
    self_.Owner = this;
    self_.Protocol.GetString = GetString;
    self_.Protocol.SetString = SetString;
    self_.Protocol.GetLanguages = GetLanguages;
    // In place of the platform's own.
    void* platformStrings = nullptr;
    EFI_HANDLE handle = nullptr;
    UINTN size = sizeof(handle);
    gBS->LocateProtocol(&EFI_HII_STRING_PROTOCOL_GUID, nullptr, &platformStrings);
    gBS->LocateHandle(ByProtocol, &EFI_HII_STRING_PROTOCOL_GUID, nullptr, &size, &handle);
    gBS->UninstallProtocolInterface(handle, &EFI_HII_STRING_PROTOCOL_GUID, platformStrings);
    handle = nullptr;
    gBS->InstallProtocolInterface(&handle, &EFI_HII_STRING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &self_.Protocol);
    gHiiString = &self_.Protocol;
  }
  ~RecordingStrings() { gHiiString = nullptr; }

  std::u16string text = u"Frequency";
  std::string languages = "en-US;fr-FR;de-DE";
  std::string refusedLanguage;
  EFI_STATUS refusal = EFI_SUCCESS;
  std::vector<SET_CALL> sets;
  UINTN getCalls = 0;

  EFI_HII_HANDLE Package() const { return reinterpret_cast<EFI_HII_HANDLE>(UINTN{0x1000}); }

 private:
  struct SELF {
    EFI_HII_STRING_PROTOCOL Protocol;
    RecordingStrings* Owner;
  };
  static RecordingStrings* Of(const EFI_HII_STRING_PROTOCOL* protocol) {
    return reinterpret_cast<const SELF*>(protocol)->Owner;
  }
  static EFI_STATUS EFIAPI GetString(const EFI_HII_STRING_PROTOCOL* self, const CHAR8*, EFI_HII_HANDLE, EFI_STRING_ID,
                                     CHAR16* string, UINTN* size, EFI_FONT_INFO**) {
    RecordingStrings* owner = Of(self);
    ++owner->getCalls;
    const UINTN needed = (owner->text.size() + 1) * sizeof(CHAR16);
    if (*size < needed || string == nullptr) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::copy(owner->text.begin(), owner->text.end(), string);
    string[owner->text.size()] = 0;
    *size = needed;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetString(const EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE, EFI_STRING_ID,
                                     const CHAR8* language, const CHAR16* string, const EFI_FONT_INFO*) {
    RecordingStrings* owner = Of(self);
    owner->sets.push_back({language, string});
    return owner->refusedLanguage == language ? owner->refusal : EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetLanguages(const EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE, CHAR8* languages,
                                        UINTN* size) {
    RecordingStrings* owner = Of(self);
    const UINTN needed = owner->languages.size() + 1;
    if (*size < needed || languages == nullptr) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::copy(owner->languages.begin(), owner->languages.end(), languages);
    languages[owner->languages.size()] = 0;
    *size = needed;
    return EFI_SUCCESS;
  }

  Platform platform_;
  SELF self_{};
};

TEST(HiiStringFetchGrow, KeepsABufferThatFitsAndReplacesOneThatDoesNotOnce) {
  RecordingStrings strings;
  CHAR16* buffer = nullptr;
  UINTN size = 0;
  ASSERT_EQ(HiiStringFetchGrow(strings.Package(), 7, &size, &buffer), EFI_SUCCESS);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::u16string(buffer), u"Frequency");
  EXPECT_EQ(size, sizeof(u"Frequency"));

  // The same string again: the buffer is kept.
  CHAR16* const kept = buffer;
  const UINTN callsBefore = strings.getCalls;
  ASSERT_EQ(HiiStringFetchGrow(strings.Package(), 7, &size, &buffer), EFI_SUCCESS);
  EXPECT_EQ(buffer, kept);
  EXPECT_EQ(strings.getCalls - callsBefore, 1U);

  // A longer one: one failed fetch, one new buffer, one fetch into it.
  strings.text = u"Core Voltage of the processor";
  ASSERT_EQ(HiiStringFetchGrow(strings.Package(), 7, &size, &buffer), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), strings.text);
  EXPECT_EQ(size, (strings.text.size() + 1) * sizeof(CHAR16));
  FreePool(buffer);
}

TEST(HiiStringFetchGrow, ABufferThatCannotGrowIsGoneAndSaysSo) {
  RecordingStrings strings;
  PlatformMemory& memory = Platform::Current().Memory();
  // What one fetch allocates of its own, so that the buffer's allocation is the one that fails.
  UINTN bigSize = 64;
  CHAR16* big = static_cast<CHAR16*>(PoolAllocZeroed(bigSize));
  const UINT64 before = memory.AllocationCount();
  ASSERT_EQ(HiiStringFetchGrow(strings.Package(), 7, &bigSize, &big), EFI_SUCCESS);
  const UINT64 fetchAllocations = memory.AllocationCount() - before;
  FreePool(big);

  CHAR16* buffer = static_cast<CHAR16*>(PoolAllocZeroed(4));
  UINTN size = 4;
  memory.FailNth(fetchAllocations + 1);
  EXPECT_EQ(HiiStringFetchGrow(strings.Package(), 7, &size, &buffer), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0U);
}

TEST(SetHiiStringAllLanguages, WritesTheFormattedTextInEveryLanguage) {
  RecordingStrings strings;
  ASSERT_EQ(SetHiiStringAllLanguages(strings.Package(), 211, u"%d C", 85), EFI_SUCCESS);
  ASSERT_EQ(strings.sets.size(), 3U);
  const char* expected[] = {"en-US", "fr-FR", "de-DE"};
  for (UINTN i = 0; i < 3; ++i) {
    EXPECT_EQ(strings.sets[i].Language, expected[i]);
    EXPECT_EQ(strings.sets[i].Text, u"85 C");
  }
}

TEST(SetHiiStringAllLanguages, ALanguageThatRefusesEndsTheWalkAndIsTheResult) {
  RecordingStrings strings;
  strings.refusedLanguage = "fr-FR";
  strings.refusal = EFI_OUT_OF_RESOURCES;
  EXPECT_EQ(SetHiiStringAllLanguages(strings.Package(), 211, u"%s", u"N/A"), EFI_OUT_OF_RESOURCES);
  ASSERT_EQ(strings.sets.size(), 2U);  // de-DE keeps its old text
  EXPECT_EQ(strings.sets[1].Language, "fr-FR");
}

TEST(SetHiiStringAllLanguages, APackageWithoutLanguagesStoresNothing) {
  RecordingStrings strings;
  strings.languages = "";
  EXPECT_NE(SetHiiStringAllLanguages(strings.Package(), 211, u"x"), EFI_SUCCESS);
  EXPECT_TRUE(strings.sets.empty());
}

}  // namespace
