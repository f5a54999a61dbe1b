#include "core/support/hii_language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/support/pool.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/support/pool_watch.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/hii_string.h"
#include "uefi/runtime_services.h"

namespace {

std::string Best(const char* supported, std::initializer_list<const char*> candidates) {
  PoolPtr<char> chosen(BestLanguageSelect(supported, candidates));
  return chosen ? chosen.Get() : "<none>";
}

TEST(BestLanguageSelect, ChoosesByCandidateThenEntry) {
  Platform platform;
  PoolWatch pool;
  const struct {
    const char* supported;
    std::initializer_list<const char*> candidates;
    std::string chosen;
  } cases[] = {
      {"en-US;fr-FR", {"fr-FR"}, "fr-FR"},
      {"en;fr", {"en-US"}, "en"},                 // the candidate's language without its region
      {"en-GB;ja-JP", {"en-US"}, "en-GB"},        // the same language in another region
      {"en-us;ja-JP", {"en-US"}, "en-us"},        // a region in other case
      {"en-US-x;en-US", {"en-US"}, "en-US-x"},    // the whole candidate agrees: the scan stops
      {"en;en-GB;en-AU;fr", {"en-US"}, "en-AU"},  // otherwise the last entry that answers
      {"en-GB;en-US;en", {"en-US"}, "en-US"},
      {"es-ES;en", {"e"}, "es-ES"},
      {"es-ES;fr-FR", {"en-US"}, "<none>"},  // one shared letter is not a language
      {"zh-cht;chs", {"ja-JP", "zh-chs", "en-US"}, "zh-cht"},
      {"de-DE;fr-FR", {nullptr, "fr", "de-DE"}, "fr-FR"},  // the first candidate with an answer decides
      {"de-DE;;fr-FR", {"ru-RU", "en-US", "de-DE"}, "de-DE"},
      {"", {"en-US"}, "<none>"},
      {nullptr, {"en-US"}, "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Best(c.supported, c.candidates), c.chosen) << c.supported;
  EXPECT_EQ(pool.LiveBlocks(), 0u);
}

// An HII String protocol with the answers of UEFI 2.10, section 34.2: a string that the list
// has only in other languages is EFI_INVALID_LANGUAGE. It stands in for the platform's, which
// it replaces on the same handle.
class StringsFake {
 public:
  struct PACKAGE {
    std::string Language;
    std::map<EFI_STRING_ID, std::u16string> Strings;
  };

  explicit StringsFake(Platform& platform) {
    Self() = this;
    protocol_.GetString = &GetString;
    protocol_.GetLanguages = &GetLanguages;
    const EFI_HANDLE handle = platform.Handles().HandlesWith(EFI_HII_STRING_PROTOCOL_GUID).at(0);
    void* old = platform.Handles().Interface(handle, EFI_HII_STRING_PROTOCOL_GUID);
    EXPECT_EQ(gBS->ReinstallProtocolInterface(handle, &EFI_HII_STRING_PROTOCOL_GUID, old, &protocol_), EFI_SUCCESS);
  }

  EFI_HII_HANDLE Add(std::vector<PACKAGE> packages) {
    lists_.push_back(std::move(packages));
    return reinterpret_cast<EFI_HII_HANDLE>(lists_.size());
  }
  // The languages GetString was asked for, in order.
  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  static StringsFake*& Self() {
    static StringsFake* self = nullptr;
    return self;
  }
  const std::vector<PACKAGE>* List(EFI_HII_HANDLE handle) const {
    const auto index = reinterpret_cast<UINTN>(handle);
    return index >= 1 && index <= lists_.size() ? &lists_[index - 1] : nullptr;
  }

  static EFI_STATUS EFIAPI GetString(const EFI_HII_STRING_PROTOCOL*, const CHAR8* language, EFI_HII_HANDLE handle,
                                     EFI_STRING_ID id, CHAR16* text, UINTN* size, EFI_FONT_INFO**) {
    StringsFake& self = *Self();
    self.asked_.push_back(language);
    const std::vector<PACKAGE>* list = self.List(handle);
    if (!list) return EFI_NOT_FOUND;
    bool elsewhere = false;
    for (const PACKAGE& package : *list) {
      const auto found = package.Strings.find(id);
      if (found == package.Strings.end()) continue;
      if (package.Language != language) {
        elsewhere = true;
        continue;
      }
      const UINTN needed = (found->second.size() + 1) * sizeof(CHAR16);
      if (*size < needed) {
        *size = needed;
        return EFI_BUFFER_TOO_SMALL;
      }
      std::memcpy(text, found->second.c_str(), needed);
      *size = needed;
      return EFI_SUCCESS;
    }
    return elsewhere ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
  }

  static EFI_STATUS EFIAPI GetLanguages(const EFI_HII_STRING_PROTOCOL*, EFI_HII_HANDLE handle, CHAR8* languages,
                                        UINTN* size) {
    const std::vector<PACKAGE>* list = Self()->List(handle);
    if (!list) return EFI_NOT_FOUND;
    std::string joined;
    for (const PACKAGE& package : *list) joined += (joined.empty() ? "" : ";") + package.Language;
    if (*size < joined.size() + 1) {
      *size = joined.size() + 1;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(languages, joined.c_str(), joined.size() + 1);
    *size = joined.size() + 1;
    return EFI_SUCCESS;
  }

  EFI_HII_STRING_PROTOCOL protocol_{};
  std::vector<std::vector<PACKAGE>> lists_;
  std::vector<std::string> asked_;
};

void SetPlatformLang(Platform& platform, const std::string& language) {
  std::vector<UINT8> value(language.begin(), language.end());
  value.push_back(0);
  platform.Variables().Preset(u"PlatformLang", EFI_GLOBAL_VARIABLE_GUID,
                              EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, value);
}

TEST(PlatformLangGet, ReadOnceAndEnglishWithoutIt) {
  Platform platform;
  EXPECT_STREQ(PlatformLangGet(false), "en-US");
  SetPlatformLang(platform, "fr-FR");
  EXPECT_STREQ(PlatformLangGet(true), "fr-FR");
  SetPlatformLang(platform, "de-DE");
  EXPECT_STREQ(PlatformLangGet(false), "fr-FR") << "kept until read again";
  EXPECT_STREQ(PlatformLangGet(true), "de-DE");
  SetPlatformLang(platform, "");
  EXPECT_STREQ(PlatformLangGet(true), "en-US");
  platform.Variables().Erase(u"PlatformLang", EFI_GLOBAL_VARIABLE_GUID);
  EXPECT_STREQ(PlatformLangGet(true), "en-US");
}

constexpr EFI_STRING_ID kHello = 1;
constexpr EFI_STRING_ID kOnlyJapanese = 2;

const std::vector<StringsFake::PACKAGE> kThreeLanguages = {
    {"en-US", {{kHello, u"Hello"}}},
    {"fr-FR", {{kHello, u"Bonjour"}}},
    {"ja-JP", {{kHello, u"Konnichiwa"}, {kOnlyJapanese, u"Nihongo"}}},
};

struct FETCH_CASE {
  const char* platformLang;  // null: no PlatformLang variable
  const char* requested;     // null: HiiStringFetch
  std::vector<StringsFake::PACKAGE> list;
  EFI_STRING_ID id;
  EFI_STATUS status;
  std::u16string text;
};

void PrintTo(const FETCH_CASE& c, std::ostream* os) {
  *os << "PlatformLang " << (c.platformLang ? c.platformLang : "none") << ", asked "
      << (c.requested ? c.requested : "nothing") << ", id " << c.id;
}

void RunFetchCase(const FETCH_CASE& c) {
  Platform platform;
  StringsFake strings(platform);
  if (c.platformLang) SetPlatformLang(platform, c.platformLang);
  const EFI_HII_HANDLE list = strings.Add(c.list);
  CHAR16 buffer[32] = {};
  UINTN size = sizeof(buffer);
  const EFI_STATUS status = c.requested ? HiiStringGetForLanguage(list, c.id, c.requested, &size, buffer)
                                        : HiiStringFetch(list, c.id, &size, buffer);
  ASSERT_EQ(status, c.status);
  if (status == EFI_SUCCESS) {
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(size, (c.text.size() + 1) * sizeof(CHAR16));
  }
}

// Each case in a process of its own: the language and the protocol are kept once found.
class HiiStringLanguage : public ::testing::TestWithParam<FETCH_CASE> {};

TEST_P(HiiStringLanguage, ChoosesTheLanguage) { RunFetchCase(GetParam()); }

const FETCH_CASE kFetchCases[] = {
    {"fr-FR", nullptr, kThreeLanguages, kHello, EFI_SUCCESS, u"Bonjour"},
    {nullptr, nullptr, kThreeLanguages, kHello, EFI_SUCCESS, u"Hello"},
    {"fr-CA", nullptr, kThreeLanguages, kHello, EFI_SUCCESS, u"Bonjour"},  // the language, in another region
    {"de-DE", nullptr, kThreeLanguages, kHello, EFI_SUCCESS, u"Hello"},
    {"de-DE", nullptr, {kThreeLanguages[2], kThreeLanguages[1]}, kHello, EFI_SUCCESS, u"Konnichiwa"},  // the first
    {"fr-FR", "ja", kThreeLanguages, kHello, EFI_SUCCESS, u"Konnichiwa"},
    {"fr-FR", "ru-RU", kThreeLanguages, kHello, EFI_SUCCESS, u"Bonjour"},
};
INSTANTIATE_TEST_SUITE_P(Cases, HiiStringLanguage, ::testing::ValuesIn(kFetchCases));

TEST(HiiStringFetch, AStringInAnotherLanguageOnlyIsFoundThere) {
  Platform platform;
  StringsFake strings(platform);
  const EFI_HII_HANDLE list = strings.Add(kThreeLanguages);
  CHAR16 buffer[32];
  UINTN size = sizeof(buffer);
  ASSERT_EQ(HiiStringFetch(list, kOnlyJapanese, &size, buffer), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"Nihongo");
  EXPECT_EQ(strings.Asked(), (std::vector<std::string>{"en-US", "en-US", "fr-FR", "ja-JP"}));
}

TEST(HiiStringFetch, Failures) {
  Platform platform;
  StringsFake strings(platform);
  const EFI_HII_HANDLE list = strings.Add(kThreeLanguages);
  const EFI_HII_HANDLE noLanguages = strings.Add({});
  const UINT64 mark = platform.Memory().Mark();

  CHAR16 buffer[4];
  UINTN size = sizeof(buffer);
  EXPECT_EQ(HiiStringFetch(list, kHello, &size, buffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof(u"Hello"));
  size = sizeof(buffer);
  EXPECT_EQ(HiiStringFetch(list, 99, &size, buffer), EFI_NOT_FOUND);
  EXPECT_EQ(HiiStringFetch(noLanguages, kHello, &size, buffer), EFI_NOT_FOUND);
  EXPECT_EQ(HiiStringFetch(reinterpret_cast<EFI_HII_HANDLE>(0x99), kHello, &size, buffer), EFI_NOT_FOUND);
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

}  // namespace
