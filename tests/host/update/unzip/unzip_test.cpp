#include "update/unzip/unzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/host/update/unzip/zip_fixture.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"

using namespace zip_fixture;

TEST(Unzip, InflatesTheFirstMemberUnderItsWholeName) {
  Platform platform;
  MEMBER member;
  member.Name = "VM-X570-ORO-4024.CAP";  // longer than 15 characters
  UNZIPPED_MEMBER out{};
  ASSERT_EQ(UnzipFirstMember(Zip(member), &out), EFI_SUCCESS);
  EXPECT_EQ(Bytes8(out.Data, out.Data + out.Size), member.Image);
  EXPECT_EQ(std::u16string(out.Name), u"VM-X570-ORO-4024.CAP");
  EXPECT_TRUE(platform.Memory().IsLivePool(out.Data));
  EXPECT_TRUE(platform.DebugLog().Contains("Check CRC32 ok!!"));
  gBS->FreePool(out.Data);
}

TEST(Unzip, RefusesWhatDoesNotDecodeWholeToItsCrc) {
  Platform platform;
  const Bytes8 good = Zip(MEMBER{});
  struct CASE {
    const char* What;
    Bytes8 Zip;
  };
  std::vector<CASE> cases;
  const auto edited = [&](const char* what, auto edit) {
    Bytes8 zip = good;
    edit(zip);
    cases.push_back({what, zip});
  };
  cases.push_back({"stored member", Zip(MEMBER{.Method = 0})});
  cases.push_back({"sizes in a data descriptor", Zip(MEMBER{.Flags = 0x0008})});
  cases.push_back({"encrypted", Zip(MEMBER{.Flags = 0x0001})});
  cases.push_back({"no name", Zip(MEMBER{.Name = ""})});
  cases.push_back({"control character in the name", Zip(MEMBER{.Name = "A\nB.CAP"})});
  edited("flipped data byte", [](Bytes8& zip) { zip[30 + 9 + 4 + 1000] ^= 0x20; });
  edited("wrong CRC-32", [](Bytes8& zip) { Put32(zip, kCrcOffset, Get32(zip, kCrcOffset) ^ 1); });
  edited("data past the archive", [](Bytes8& zip) { Put32(zip, kCompressedSizeOffset, UINT32(zip.size())); });
  edited("name past the archive", [](Bytes8& zip) { zip[kNameLengthOffset + 1] = 0xFF; });
  edited("size below the image", [](Bytes8& zip) { Put32(zip, kUncompressedSizeOffset, 1000); });
  edited("size above the image", [](Bytes8& zip) { Put32(zip, kUncompressedSizeOffset, 300000); });
  edited("size above the cap", [](Bytes8& zip) { Put32(zip, kUncompressedSizeOffset, kUnzipMaxImageSize + 1); });
  edited("not a local header", [](Bytes8& zip) { zip[2] = 0x01; });
  cases.push_back({"header cut short", Bytes8(good.begin(), good.begin() + 29)});
  cases.push_back({"stream cut short", Bytes8(good.begin(), good.end() - 200)});

  for (const CASE& c : cases) {
    const UINT64 mark = platform.Memory().Mark();
    const Bytes8 exact = c.Zip;  // only these bytes: a read past them is an ASan failure
    UNZIPPED_MEMBER out{};
    EXPECT_EQ(UnzipFirstMember(exact, &out), EFI_CRC_ERROR) << c.What;
    EXPECT_EQ(out.Data, nullptr) << c.What;
    EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << c.What << platform.Memory().DescribeLive(mark);
  }
}

TEST(Unzip, PuffReportsLengthsAsItStops) {
  Platform platform;
  const Bytes8 image = SampleImage(5000);
  Bytes8 stream = RawDeflate(image);
  stream.push_back(0xAB);  // a byte after the stream is not consumed
  Bytes8 out(6000);

  UINTN outLength = out.size();
  UINTN inLength = stream.size();
  ASSERT_EQ(puff(out.data(), &outLength, stream.data(), &inLength), EFI_SUCCESS);
  EXPECT_EQ(outLength, image.size());
  EXPECT_EQ(inLength, stream.size() - 1);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin()));

  outLength = 100;
  inLength = stream.size();
  EXPECT_EQ(puff(out.data(), &outLength, stream.data(), &inLength), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(outLength, 100u);
  outLength = out.size();
  inLength = 10;
  EXPECT_EQ(puff(out.data(), &outLength, stream.data(), &inLength), EFI_END_OF_FILE);
  EXPECT_EQ(outLength, out.size());

  const Bytes8 reserved = {0x07};  // final block of the reserved type 3
  outLength = out.size();
  inLength = reserved.size();
  EXPECT_EQ(puff(out.data(), &outLength, reserved.data(), &inLength), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(outLength, 0u);
}

TEST(UsbCopy, WritesOnlyToSticksOnARootPortAndReplacesTheOldFile) {
  Platform platform;
  auto& volumes = platform.FileSystems();
  const EFI_HANDLE stick = volumes.Add(u"STICK", Path({kAcpi, kPci, kUsb}));
  const EFI_HANDLE hub = volumes.Add(u"HUB", Path({kAcpi, kPci, kUsb, kUsb}));
  const EFI_HANDLE bridge = volumes.Add(u"BRIDGE", Path({kAcpi, kPci, kPci, kUsb}));
  const EFI_HANDLE disk = volumes.Add(u"DISK", Path({kAcpi, kPci, kSata}));
  const Bytes8 old(5000, 0xEE);
  volumes.PutFile(stick, u"\\VM-X570-ORO-4024.CAP", old);
  const Bytes8 image = SampleImage(3000);

  EXPECT_EQ(CopyFileToUSB(u"VM-X570-ORO-4024.CAP", image), EFI_SUCCESS);
  EXPECT_EQ(volumes.File(stick, u"\\VM-X570-ORO-4024.CAP"), image);
  EXPECT_EQ(volumes.File(hub, u"\\VM-X570-ORO-4024.CAP"), image);
  EXPECT_FALSE(volumes.File(bridge, u"\\VM-X570-ORO-4024.CAP").has_value());
  EXPECT_FALSE(volumes.File(disk, u"\\VM-X570-ORO-4024.CAP").has_value());
  EXPECT_EQ(volumes.OpenFileCount(), 0u);
}

TEST(UsbCopy, RefusesNamesThatAreNotPlainCapsules) {
  Platform platform;
  auto& volumes = platform.FileSystems();
  volumes.Add(u"STICK", Path({kAcpi, kPci, kUsb}));
  const Bytes8 image(16, 1);
  for (const char16_t* name : {u"startup.nsh", u"IMAGE.CAP.nsh", u"..\\IMAGE.CAP", u"EFI/BOOT.CAP", u"fs0:IMAGE.CAP",
                               u"IMAGE\t.CAP", u"*.CAP", u".CAP", u""}) {
    EXPECT_FALSE(IsPlainCapsuleName(name));
    EXPECT_EQ(CopyFileToUSB(name, image), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ(volumes.WriteCount(), 0u);
  EXPECT_TRUE(IsPlainCapsuleName(u"image.cap"));
  EXPECT_EQ(CopyFileToUSB(u"image.cap", image), EFI_SUCCESS);

  // A failing stick gives its status; without a stick, not found.
  volumes.FailNthWrite(1);
  EXPECT_EQ(CopyFileToUSB(u"OTHER.CAP", image), EFI_DEVICE_ERROR);
}
