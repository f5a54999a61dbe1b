#include "core/support/hii_language.h"

#include <gtest/gtest.h>

#include <string>

#include "core/support/pool.h"
#include "tests/host/core/support/pool_fake.h"

namespace {

std::string Best(const char* supported, std::initializer_list<const char*> candidates) {
  PoolPtr<char> chosen(BestLanguageSelect(supported, candidates));
  return chosen ? chosen.Get() : "<none>";
}

TEST(BestLanguageSelect, ChoosesByCandidateThenEntry) {
  PoolFake pool;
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

}  // namespace
