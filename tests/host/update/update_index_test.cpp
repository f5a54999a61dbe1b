#include "update/update_index.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/platform.h"
#include "update/net/http.h"

namespace {

std::string Record(const char* version, const char* path) {
  return std::string("<version> ") + version + "\r\n<release-date> 14/03/2024\r\n<path> " + path + "\r\n";
}

std::u16string Wide(const CHAR16* text) { return text ? std::u16string(text) : u"(null)"; }

struct Parsed {
  Platform platform;
  UINTN mark = platform.Memory().Mark();
  UPDATE_INDEX_ENTRY* entries = nullptr;
  HTTP_CONTEXT context = {};
  explicit Parsed(const std::string& text) { EXPECT_EQ(AnalyzeIdx(&context, text.c_str(), text.size(), &entries), 0); }
  // Every entry owns its texts: freeing the index leaves nothing behind, and frees nothing twice.
  ~Parsed() {
    FreeUpdateIndex(entries);
    EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty());
  }
};

TEST(AnalyzeIdx, EntryZeroIsTheFirstRecordOfTheHighestVersion) {
  const Parsed index(Record("0401", "/pub/a/B0401.zip") + Record("0501", "\\pub\\b\\B0501.zip") +
                     Record("0301", "/pub/c/B0301.zip") + Record("0501", "/pub/d/B0501b.zip"));
  ASSERT_NE(index.entries, nullptr);
  EXPECT_EQ(index.entries[0].Version, 501u);
  EXPECT_EQ(Wide(index.entries[0].ROMPath), u"\\pub\\b");
  EXPECT_EQ(Wide(index.entries[0].Name), u"B0501.zip");
  EXPECT_EQ(index.entries[0].ReleaseDay, 14);
  EXPECT_EQ(index.entries[0].ReleaseMonth, 3);
  EXPECT_EQ(index.entries[0].ReleaseYear, 24);
  EXPECT_EQ(index.entries[2].Version, 301u);
  EXPECT_EQ(Wide(index.entries[2].Name), u"B0301.zip");
  EXPECT_EQ(index.context.IndexRecordCount, 4u);
}

TEST(AnalyzeIdx, OnlyWholeRecordsThatNameAFileBecomeTheNewest) {
  const struct {
    const char* name;
    std::string text;
    UINT64 version;
    std::u16string folder, file;
    UINT32 records;
  } cases[] = {
      {"empty", "", kUpdateIndexBaselineVersion, u"(null)", u"(null)", 0},
      {"cut record", Record("0401", "/p/A.zip") + "<version> 0999\r\n<release-date> 1/1/2025\r\n", 401, u"/p", u"A.zip",
       1},
      {"path without separator", Record("0999", "nothing") + Record("0401", "/A.zip"), 401, u"", u"A.zip", 2},
      {"path without a name", Record("0999", "/pub/") + Record("0401", "/p/A.zip"), 401, u"/p", u"A.zip", 2},
      {"only a bad path", Record("0999", "nothing"), kUpdateIndexBaselineVersion, u"(null)", u"(null)", 1},
      {"bare line feed", "<version>0401\n<release-date>1/2/2023\n<path>/p/A.zip\n", 401, u"/p", u"A.zip", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed index(c.text);
    ASSERT_NE(index.entries, nullptr);
    EXPECT_EQ(index.entries[0].Version, c.version);
    EXPECT_EQ(Wide(index.entries[0].ROMPath), c.folder);
    EXPECT_EQ(Wide(index.entries[0].Name), c.file);
    EXPECT_EQ(index.context.IndexRecordCount, c.records);
  }
}

TEST(AnalyzeIdx, ReadsTwentyRecordsAndStopsAtTheLength) {
  std::string text;
  for (int i = 1; i <= 21; ++i)
    text += Record(std::to_string(i).c_str(), ("/p/F" + std::to_string(i) + ".zip").c_str());
  const Parsed index(text);
  EXPECT_EQ(index.context.IndexRecordCount, 20u);
  EXPECT_EQ(index.entries[0].Version, 20u);
  EXPECT_EQ(Wide(index.entries[0].Name), u"F20.zip");

  // The text need not end with a zero byte: nothing past the length is read.
  const std::string cut = Record("0401", "/p/A.zip") + Record("0501", "/p/B.zip");
  UPDATE_INDEX_ENTRY* entries = nullptr;
  AnalyzeIdx(nullptr, cut.data(), cut.size() - 1, &entries);
  EXPECT_EQ(entries[0].Version, 501u);
  EXPECT_EQ(Wide(entries[0].Name), u"B.zip");  // the missing line feed does not cut the name
  FreeUpdateIndex(entries);
}

}  // namespace
