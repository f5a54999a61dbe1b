// The file access layer over the in-memory platform's volumes: the driver's own volume first,
// volume paths by number and by label, the built-in font, bounded reads and seeks, and the
// guard tags of a handle record.
#include "gui/toolkit/file_access.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "gui/toolkit/builtin_font.h"
#include "tests/platform/platform.h"

namespace {

std::vector<UINT8> Bytes(const std::string& text) { return std::vector<UINT8>(text.begin(), text.end()); }

// Reads a whole stream as text.
std::string ReadAll(FILE_ACCESS_STREAM* stream) {
  std::string text(stream->Size, '\0');
  EXPECT_EQ(FileRead(stream, text.data(), text.size()), text.size());
  return text;
}

struct Volumes {
  Platform platform;
  std::vector<EFI_HANDLE> handles;

  explicit Volumes(std::vector<std::u16string> labels) {
    for (const std::u16string& label : labels) handles.push_back(platform.FileSystems().Add(label));
  }
  void Put(UINTN volume, std::u16string_view path, const std::string& text) {
    platform.FileSystems().PutFile(handles[volume], path, Bytes(text));
  }
  void LoadDriverFrom(UINTN volume) { platform.Images().SetSource(platform.ImageHandle(), handles[volume], nullptr); }
};

}  // namespace

TEST(FileAccess, FileNamesLookOnTheDriversVolumeFirstThenOnTheOthersInOrder) {
  Volumes volumes({u"ZERO", u"ONE", u"TWO", u"THREE"});
  volumes.LoadDriverFrom(2);
  volumes.Put(0, u"\\logo.png", "logo on 0");
  volumes.Put(2, u"\\logo.png", "logo on 2");
  volumes.Put(3, u"\\logo.png", "logo on 3");
  volumes.Put(1, u"\\img\\bar.png", "bar on 1");
  volumes.Put(3, u"\\img\\bar.png", "bar on 3");
  volumes.Put(3, u"\\only3.png", "only on 3");

  struct {
    const char* Name;
    const char* Expected;  // null: nothing opens
  } cases[] = {
      {"file://logo.png", "logo on 2"},  {"FILE://logo.png", "logo on 2"}, {"file://img\\bar.png", "bar on 1"},
      {"file://only3.png", "only on 3"}, {"file://missing.png", nullptr},  {"logo.png", nullptr},
  };
  for (const auto& c : cases) {
    FILE_ACCESS_STREAM* stream = FileOpenForRead(c.Name);
    if (!c.Expected) {
      EXPECT_EQ(stream, nullptr) << c.Name;
      continue;
    }
    ASSERT_NE(stream, nullptr) << c.Name;
    EXPECT_EQ(stream->Kind, FILE_ACCESS_VOLUME);
    EXPECT_EQ(stream->Mode, EFI_FILE_MODE_READ);
    EXPECT_EQ(ReadAll(stream), c.Expected) << c.Name;
    EXPECT_EQ(FileClose(stream), EFI_SUCCESS);
  }
  EXPECT_EQ(volumes.platform.FileSystems().OpenFileCount(), 0u);
}

TEST(FileAccess, VolumePathsNameAVolumeByNumberOrByTheStartOfItsLabel) {
  Volumes volumes({u"SYSTEM", u"VEMO USB"});
  volumes.LoadDriverFrom(0);
  volumes.Put(1, u"\\a\\b.png", "b on 1");

  FILE_ACCESS_STREAM* stream = FileOpenForRead("file://fs1:\\a\\b.png");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(stream), "b on 1");
  FileClose(stream);

  struct {
    const char* Path;
    bool Opens;
  } cases[] = {
      {"fs1:\\a\\b.png", true},  {"FS1:\\a\\b.png", true},   {"VEMO_USB:\\a\\b.png", true},
      {"VEMO:\\a\\b.png", true}, {"fs0:\\a\\b.png", false},  {"fs2:\\a\\b.png", false},
      {"fs1\\a\\b.png", false},  {"usb1:\\a\\b.png", false}, {"", false},
  };
  for (const auto& c : cases) {
    FILE_ACCESS_HANDLE* record = FileHandleOpen(c.Path, EFI_FILE_MODE_READ);
    EXPECT_EQ(record != nullptr, c.Opens) << c.Path;
    if (!record) continue;
    EXPECT_EQ(record->Volume, volumes.handles[1]);
    EXPECT_EQ(FileHandleGetSize(record), 6u);
    ASSERT_NE(record->VolumeInfo, nullptr);
    EXPECT_EQ(std::u16string(record->VolumeInfo->VolumeLabel), u"VEMO USB");
    EXPECT_EQ(FileHandleClose(record), EFI_SUCCESS);
  }
  EXPECT_EQ(volumes.platform.FileSystems().OpenFileCount(), 0u);
}

TEST(FileAccess, BuiltInFontOpensWithoutDevicesAndStaysWithinItsBytes) {
  Volumes volumes({u"DATA"});
  volumes.Put(0, u"\\DroidSans.ttf", "not this one");
  EXPECT_EQ(FileOpenForRead("droidsans.ttf"), nullptr);
  FILE_ACCESS_STREAM* font = FileOpenForRead("DroidSans.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Kind, FILE_ACCESS_MEMORY);
  EXPECT_EQ(volumes.platform.FileSystems().OpenFileCount(), 0u);
  ASSERT_EQ(font->Size, gBuiltinFontDataSize);

  UINT8 version[4] = {};
  ASSERT_EQ(FileRead(font, version, sizeof(version)), sizeof(version));
  EXPECT_EQ(memcmp(version, "\x00\x01\x00\x00", 4), 0);  // a TrueType outline font

  struct {
    INT64 Offset;
    UINT32 Whence;
    EFI_STATUS Status;
    UINT32 Position;  // after the seek
  } seeks[] = {
      {10, kSeekFromStart, EFI_SUCCESS, 10},
      {-4, kSeekFromCurrent, EFI_SUCCESS, 6},
      {-7, kSeekFromCurrent, EFI_INVALID_PARAMETER, 6},
      {static_cast<INT64>(gBuiltinFontDataSize) + 1, kSeekFromStart, EFI_INVALID_PARAMETER, 6},
      {0, 3, EFI_INVALID_PARAMETER, 6},
      {123, kSeekToEnd, EFI_SUCCESS, gBuiltinFontDataSize},
  };
  for (const auto& s : seeks) {
    EXPECT_EQ(FileSeek(font, s.Offset, s.Whence), s.Status) << s.Offset << " from " << s.Whence;
    EXPECT_EQ(font->Position, s.Position) << s.Offset << " from " << s.Whence;
  }
  // At the end: a read of one byte reads nothing; two bytes before it, three bytes are too many.
  UINT8 tail[3] = {0xAA, 0xAA, 0xAA};
  EXPECT_EQ(FileRead(font, tail, 1), 0u);
  ASSERT_EQ(FileSeek(font, gBuiltinFontDataSize - 2, kSeekFromStart), EFI_SUCCESS);
  EXPECT_EQ(FileRead(font, tail, 3), 0u);
  EXPECT_EQ(tail[0], 0xAA);
  EXPECT_EQ(font->Position, gBuiltinFontDataSize - 2);
  EXPECT_EQ(FileRead(font, tail, 2), 2u);
  EXPECT_EQ(FileClose(font), EFI_SUCCESS);
}

TEST(FileAccess, VolumeFileReadsAndSeeksStayWithinTheFile) {
  Volumes volumes({u"DATA"});
  volumes.Put(0, u"\\ten.bin", "0123456789");
  FILE_ACCESS_STREAM* stream = FileOpenForRead("file://ten.bin");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->Size, 10u);

  char part[8] = {};
  ASSERT_EQ(FileRead(stream, part, 4), 4u);
  EXPECT_EQ(std::string(part, 4), "0123");
  EXPECT_EQ(FileRead(stream, part, 7), 0u);  // past the end: nothing
  EXPECT_EQ(stream->Handle->Position, 4u);
  EXPECT_EQ(FileSeek(stream, 2, kSeekFromCurrent), EFI_SUCCESS);
  ASSERT_EQ(FileRead(stream, part, 4), 4u);
  EXPECT_EQ(std::string(part, 4), "6789");
  EXPECT_EQ(FileSeek(stream, 1, kSeekToEnd), EFI_UNSUPPORTED);
  EXPECT_EQ(FileSeek(stream, 11, kSeekFromStart), EFI_NOT_FOUND);
  EXPECT_EQ(FileSeek(stream, 0, 5), EFI_NOT_FOUND);
  EXPECT_EQ(FileSeek(stream, 0, kSeekToEnd), EFI_SUCCESS);
  EXPECT_EQ(stream->Handle->Position, 10u);
  EXPECT_EQ(FileClose(stream), EFI_SUCCESS);
}

TEST(FileAccess, RecordWithADamagedGuardTagIsRefusedAndLeftAlone) {
  Volumes volumes({u"DATA"});
  volumes.Put(0, u"\\f.bin", "abc");
  FILE_ACCESS_HANDLE* record = FileHandleOpen("fs0:\\f.bin", EFI_FILE_MODE_READ);
  ASSERT_NE(record, nullptr);
  UINT8* after = reinterpret_cast<UINT8*>(record) + sizeof(FILE_ACCESS_HANDLE);
  const UINT8 saved = after[2];
  after[2] = 'X';

  char byte = 0;
  UINTN count = 1;
  EXPECT_EQ(FileHandleRead(record, &byte, &count), EFI_INVALID_PARAMETER);
  EXPECT_EQ(FileHandleSeek(record, 1, kSeekFromStart), EFI_INVALID_PARAMETER);
  EXPECT_EQ(FileHandleGetSize(record), 0u);
  EXPECT_EQ(FileHandleClose(record), EFI_INVALID_PARAMETER);
  EXPECT_EQ(record->Position, 0u);
  EXPECT_EQ(volumes.platform.FileSystems().OpenFileCount(), 1u);

  after[2] = saved;
  EXPECT_EQ(FileHandleRead(record, &byte, &count), EFI_SUCCESS);
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(FileHandleClose(record), EFI_SUCCESS);
  EXPECT_EQ(volumes.platform.FileSystems().OpenFileCount(), 0u);
}
