// The setup data blob: found among the freeform sections of the driver's file, checked whole
// against its section, and its tables resolved.
#include "core/setup_data/setup_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/post/post_display.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "tests/platform/platform.h"

TEST(SetupData, AWellFormedBlobResolvesItsTables) {
  Platform platform;
  SetupDataBlob blob;
  ASSERT_TRUE(SetupDataIsWellFormed(blob.Bytes()));
  FirmwareFileWithSections file(platform, {blob.Section()});
  ASSERT_EQ(SetupDataRead(platform.ImageHandle()), EFI_SUCCESS);
  ASSERT_EQ(SetupDataResolveTables(), EFI_SUCCESS);

  EXPECT_EQ(OffsetListCount(gPageList), 2u);
  EXPECT_EQ(SetupPageAt(1)->FormId, 0x2711);
  EXPECT_EQ(SetupPageAt(2), nullptr);  // at the count: no entry
  EXPECT_EQ(OffsetListCount(gVariableList), SetupDataBlob::kVariableCount);
  EXPECT_EQ(std::u16string(SetupVariableAt(1)->Name), u"PlatformLang");
  EXPECT_EQ(SetupVariableAt(SetupDataBlob::kVariableCount), nullptr);
  EXPECT_EQ(gFormSetKeys, FormSetKeyAt(0));
  EXPECT_EQ(gFormSetPackageSizesSize, 16u);
  EXPECT_EQ(gTuiTitleStringIds[kVersionLineEntry], 0x99);
  ASSERT_NE(gProgressBar, nullptr);

  SetupDataFree();
  EXPECT_EQ(gPageDataBase, nullptr);
  EXPECT_TRUE(platform.Memory().LiveBlocks(file.Mark()).empty()) << platform.Memory().DescribeLive(file.Mark());
}

TEST(SetupData, TheFirstSectionThatBeginsWithTheSubtypeGuidIsUsedAndEarlierOnesAreFreed) {
  Platform platform;
  SetupDataBlob blob;
  std::vector<UINT8> other = blob.Section();
  other[0] ^= 0xFF;  // another subtype
  SetupDataBlob second;
  second.SetVersionLine(0x42);
  FirmwareFileWithSections file(platform, {other, blob.Section(), second.Section()});
  ASSERT_EQ(SetupDataRead(platform.ImageHandle()), EFI_SUCCESS);
  ASSERT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
  EXPECT_EQ(gTuiTitleStringIds[kVersionLineEntry], 0x99);
  EXPECT_EQ(file.SectionsRead(), 2u);
  SetupDataFree();
  EXPECT_TRUE(platform.Memory().LiveBlocks(file.Mark()).empty()) << platform.Memory().DescribeLive(file.Mark());
}

TEST(SetupData, AFileWithoutTheSectionFailsWithTheVolumesStatus) {
  Platform platform;
  FirmwareFileWithSections file(platform, {});
  EXPECT_EQ(SetupDataRead(platform.ImageHandle()), EFI_NOT_FOUND);
  EXPECT_EQ(gPageDataBase, nullptr);
}

// Each case breaks one offset or count of an otherwise good blob.
TEST(SetupData, ABlobWhoseTablesLeaveItsSectionIsRefused) {
  struct Case {
    const char* what;
    void (*Break)(SetupDataBlob&);
  };
  const Case cases[] = {
      {"cut inside the header", [](SetupDataBlob& b) { b.Cut(0x30); }},
      {"cut inside the last record", [](SetupDataBlob& b) { b.Cut(b.Size() - 4); }},
      {"title table past the end", [](SetupDataBlob& b) { b.Header().TitleStringIds = b.Size() - 4; }},
      {"page list count too large", [](SetupDataBlob& b) { b.Word(b.Header().PageList) = 0x40000000; }},
      {"page offset past the end", [](SetupDataBlob& b) { b.Word(b.Header().PageList + 4) = b.Size(); }},
      {"page with too many controls", [](SetupDataBlob& b) { b.PageOne().ControlCount = 1000; }},
      {"control offset past the area", [](SetupDataBlob& b) { b.FirstControlOffset() = b.Size(); }},
      {"control values past the end", [](SetupDataBlob& b) { b.FirstControl().RecordValueSize = 0x8000; }},
      {"misaligned variable", [](SetupDataBlob& b) { b.Word(b.Header().VariableList + 4) += 2; }},
      {"empty variable list", [](SetupDataBlob& b) { b.Word(b.Header().VariableList) = 0; }},
      {"package sizes reversed", [](SetupDataBlob& b) { b.Header().FormSetPackageSizes = b.Size(); }},
      {"key list past the end", [](SetupDataBlob& b) { b.Header().FormSetKeyList = b.Size() + 8; }},
  };
  for (const Case& c : cases) {
    SetupDataBlob blob;
    ASSERT_TRUE(SetupDataIsWellFormed(blob.Bytes()));
    c.Break(blob);
    EXPECT_FALSE(SetupDataIsWellFormed(blob.Bytes())) << c.what;
  }
}

TEST(SetupData, ACutBlobFailsTheReadAndIsFreed) {
  Platform platform;
  SetupDataBlob blob;
  blob.Cut(blob.Size() - 8);
  FirmwareFileWithSections file(platform, {blob.Section()});
  EXPECT_EQ(SetupDataRead(platform.ImageHandle()), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(gPageDataBase, nullptr);
  EXPECT_TRUE(platform.Memory().LiveBlocks(file.Mark()).empty()) << platform.Memory().DescribeLive(file.Mark());
}

namespace {

// The board's setup data as the build compiles it, next to the test programs' own folder.
std::vector<UINT8> CompiledBoardSection() {
  std::vector<UINT8> bytes;
  if (FILE* file = std::fopen("../generated/board/setup.bin", "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<UINT8>(c));
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

TEST(SetupData, TheBoardsCompiledSetupDataIsReadWhole) {
  Platform platform;
  const std::vector<UINT8> section = CompiledBoardSection();
  ASSERT_GT(section.size(), sizeof(EFI_GUID) + sizeof(SETUP_DATA_HEADER)) << "build the board's setup data first";
  FirmwareFileWithSections file(platform, {section});
  ASSERT_EQ(SetupDataRead(platform.ImageHandle()), EFI_SUCCESS);
  ASSERT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
  EXPECT_GT(OffsetListCount(gPageList), 0u);
  EXPECT_GT(OffsetListCount(gVariableList), 23u);  // it holds every fixed variable index
  for (UINT32 i = 0; i < OffsetListCount(gPageList); ++i) EXPECT_NE(SetupPageAt(i), nullptr);
}
