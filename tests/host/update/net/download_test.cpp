#include "update/net/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/efi_globals.h"
#include "tests/host/update/unzip/zip_fixture.h"
#include "tests/platform/platform.h"
#include "tests/platform/tcp4.h"
#include "update/net/image_acceptance.h"
#include "update/net/internet_update.h"

namespace {

using namespace zip_fixture;

// The flash service stand-in: it accepts an image whose first bytes match, and counts calls.
UINTN gChecks;
EFI_STATUS AcceptSample(std::span<const UINT8> image) {
  ++gChecks;
  const Bytes8 sample = SampleImage(16);
  return image.size() >= 16 && std::equal(sample.begin(), sample.end(), image.begin()) ? EFI_SUCCESS
                                                                                       : EFI_SECURITY_VIOLATION;
}

struct Download {
  Platform platform;
  PlatformTcp4 network;
  NET_HTTP_PROTOCOL http = gNetHttpProtocolTemplate;
  NET_DOWNLOAD_PROTOCOL download = gNetDownloadProtocolTemplate;
  EFI_HANDLE stick = platform.FileSystems().Add(u"STICK", Path({kAcpi, kPci, kUsb}));
  void* image = nullptr;
  UINT64 imageSize = 0;

  Download() {
    http.ImageHandle = gImageHandle;
    EFI_IPv4_ADDRESS station = {{10, 0, 2, 15}}, mask = {{255, 255, 255, 0}};
    EXPECT_EQ(http.HTTPInit(&http, &download.Context, &station, &mask), EFI_SUCCESS);
    EXPECT_EQ(http.HTTPConnect(&http, network.Device(), nullptr, download.Context), EFI_SUCCESS);
    gChecks = 0;
    DownloadSetImageCheck(AcceptSample);
  }
  // The server answers with the status line and the archive, cut into 1400-byte segments.
  void Serve(const Bytes8& archive, const std::string& status = "200 OK") {
    network.SetResponder([archive, status](const std::string&) {
      std::string whole = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(archive.size()) + "\r\n\r\n";
      whole.append(archive.begin(), archive.end());
      PlatformTcp4::REPLY reply;
      for (UINTN at = 0; at < whole.size(); at += 1400) reply.Segments.push_back(whole.substr(at, 1400));
      return reply;
    });
  }
  EFI_STATUS Run(BOOLEAN unzip = TRUE) {
    return download.Download_File(&download, "update.vemo.test", "/pub/bios/IMAGE.zip", unzip, TRUE, &image,
                                  &imageSize);
  }
  bool StickEmpty() { return platform.FileSystems().List(stick, u"\\").empty(); }
};

TEST(Download, AcceptedImageIsHandedOnAndCopiedUnderItsName) {
  Download d;
  MEMBER member;
  member.Name = "SABLE-T9M-K-4024.CAP";  // longer than 15 characters
  member.Image = SampleImage(3 << 20);
  d.Serve(Zip(member));
  ASSERT_EQ(d.Run(), EFI_SUCCESS);
  ASSERT_EQ(d.imageSize, member.Image.size());
  EXPECT_EQ(Bytes8(static_cast<UINT8*>(d.image), static_cast<UINT8*>(d.image) + d.imageSize), member.Image);
  EXPECT_EQ(gChecks, 1u);
  EXPECT_EQ(d.platform.FileSystems().File(d.stick, u"\\SABLE-T9M-K-4024.CAP"), member.Image);
  EXPECT_EQ(std::u16string(d.download.Context->outFileName), u"SABLE-T9M-K-4024.CAP");
  EXPECT_EQ(d.network.Requests().at(0).substr(0, 30), "GET /pub/bios/IMAGE.zip HTTP/1");

  // A second download releases the first one's buffers and holds only its own.
  const void* firstImage = d.image;
  const UINT64 mark = d.platform.Memory().Mark();
  ASSERT_EQ(d.Run(), EFI_SUCCESS);
  EXPECT_FALSE(d.platform.Memory().IsLivePool(firstImage));
  EXPECT_EQ(d.platform.Memory().LiveBlocks(mark).size(), 2u) << d.platform.Memory().DescribeLive(mark);
}

// Whatever is refused leaves the stick untouched and no image handed on.
TEST(Download, RefusedDownloadsCopyNothing) {
  MEMBER plain;
  Bytes8 flipped = Zip(plain);
  flipped[flipped.size() / 2] ^= 0x01;
  Bytes8 wrongLength = Zip(plain);
  Put32(wrongLength, kUncompressedSizeOffset, Get32(wrongLength, kUncompressedSizeOffset) + 1);
  MEMBER foreign;
  foreign.Image = Bytes8(4096, 0x5A);
  MEMBER script;
  script.Name = "startup.nsh";
  const struct {
    const char* name;
    Bytes8 archive;
    std::string status;
    EFI_STATUS expected;
  } cases[] = {
      {"not found", Zip(plain), "404 Not Found", kHttpFailure},
      {"flipped byte", flipped, "200 OK", EFI_CRC_ERROR},
      {"size that the stream does not fill", wrongLength, "200 OK", EFI_CRC_ERROR},
      {"image the flash service refuses", Zip(foreign), "200 OK", EFI_SECURITY_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Download d;
    d.Serve(c.archive, c.status);
    EXPECT_EQ(d.Run(), c.expected);
    EXPECT_EQ(d.image, nullptr);
    EXPECT_TRUE(d.StickEmpty());
  }

  // An accepted image under a name that is no plain capsule name is handed on but not copied.
  Download d;
  d.Serve(Zip(script));
  EXPECT_EQ(d.Run(), EFI_SUCCESS);
  EXPECT_TRUE(d.StickEmpty());
}

TEST(Download, NothingIsAcceptedWithoutARunningFlashService) {
  Download d;
  DownloadSetImageCheck(nullptr);
  d.Serve(Zip(MEMBER{}));
  EXPECT_TRUE(EFI_ERROR(d.Run()));
  EXPECT_EQ(d.image, nullptr);
  EXPECT_TRUE(d.StickEmpty());
  EXPECT_EQ(d.download.Context->Rom, nullptr);
}

// The progress box is updated from the receive loop at the caller's TPL, never from the timer.
std::vector<UINT32> gPercents;
EFI_TPL gHighestTpl;
const INTERNET_UPDATE_VIEW kProgressView = {nullptr, nullptr, [](UINT32 percent) {
                                              const EFI_TPL tpl = gBS->RaiseTPL(TPL_HIGH_LEVEL);
                                              gBS->RestoreTPL(tpl);
                                              gHighestTpl = tpl > gHighestTpl ? tpl : gHighestTpl;
                                              gPercents.push_back(percent);
                                            }};

TEST(Download, ProgressRisesFromTheReceiveLoop) {
  Download d;
  MEMBER member;
  member.Image = SampleImage(4 << 20);
  d.Serve(Zip(member));
  InternetUpdateSetView(&kProgressView);
  // Each segment takes 5 ms on the wire, so that the 100-ms tick comes round during the body.
  HttpSetReceiveListener([] {
    Platform::Current().AdvanceTime(5000000);
    InternetUpdatePumpProgress();
  });
  EFI_EVENT timer = nullptr;
  ASSERT_EQ(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, InternetUpdateProgressTick, nullptr, &timer),
            EFI_SUCCESS);
  constexpr UINT64 kTickPeriod = 1000000;  // 100 ms in 100 ns units
  gBS->SetTimer(timer, TimerPeriodic, kTickPeriod);
  ASSERT_EQ(d.Run(), EFI_SUCCESS);
  gBS->CloseEvent(timer);
  HttpSetReceiveListener(nullptr);

  ASSERT_GE(gPercents.size(), 2u);
  EXPECT_TRUE(std::is_sorted(gPercents.begin(), gPercents.end()));
  EXPECT_LT(gPercents.front(), gPercents.back());
  EXPECT_LE(gPercents.back(), 100u);
  EXPECT_EQ(gHighestTpl, TPL_APPLICATION);
}

}  // namespace
