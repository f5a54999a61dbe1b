// The download's receive path against a bare TCP4 receive loop over the same connection: the
// HTTP client, its header parse and its one body buffer may cost at most a fifth of the rate.
// A benchmark, run by ./bench; it prints its figure beside the target and fails when it misses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "tests/platform/tcp4.h"
#include "update/net/http.h"

namespace {

constexpr UINTN kBodySize = 8u << 20;
constexpr UINTN kSegmentSize = 1460;
constexpr double kTargetRatio = 0.8;

PlatformTcp4::REPLY Body() {
  std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\n\r\n";
  whole.append(kBodySize, 'x');
  PlatformTcp4::REPLY reply;
  for (UINTN at = 0; at < whole.size(); at += kSegmentSize) reply.Segments.push_back(whole.substr(at, kSegmentSize));
  return reply;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same segments, taken by a loop that only receives and counts them.
double BareLoop() {
  Platform platform;
  PlatformTcp4 network;
  network.SetResponder([](const std::string&) { return Body(); });
  EFI_SERVICE_BINDING_PROTOCOL* binding = nullptr;
  gBS->HandleProtocol(network.Device(), &EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, reinterpret_cast<void**>(&binding));
  EFI_HANDLE child = nullptr;
  binding->CreateChild(binding, &child);
  EFI_TCP4_PROTOCOL* tcp = nullptr;
  gBS->HandleProtocol(child, &EFI_TCP4_PROTOCOL_GUID, reinterpret_cast<void**>(&tcp));
  EFI_TCP4_CONFIG_DATA config{};
  tcp->Configure(tcp, &config);
  EFI_TCP4_CONNECTION_TOKEN connect{};
  tcp->Connect(tcp, &connect);
  tcp->Poll(tcp);

  static UINT8 buffer[kHttpReceiveBufferSize];
  char request[] = "GET / HTTP/1.1\r\n\r\n";
  EFI_TCP4_TRANSMIT_DATA tx{};
  tx.DataLength = sizeof(request) - 1;
  tx.FragmentCount = 1;
  tx.FragmentTable[0] = {tx.DataLength, request};
  EFI_TCP4_IO_TOKEN send{};
  send.Packet.TxData = &tx;
  const auto start = std::chrono::steady_clock::now();
  tcp->Transmit(tcp, &send);
  UINTN received = 0;
  EFI_TCP4_RECEIVE_DATA rx{};
  EFI_TCP4_IO_TOKEN token{};
  token.Packet.RxData = &rx;
  while (received < kBodySize) {
    rx = {};
    rx.DataLength = sizeof(buffer);
    rx.FragmentCount = 1;
    rx.FragmentTable[0] = {sizeof(buffer), buffer};
    token.CompletionToken.Status = EFI_NOT_READY;
    if (EFI_ERROR(tcp->Receive(tcp, &token))) break;
    tcp->Poll(tcp);
    received += rx.FragmentTable[0].FragmentLength;
  }
  const double seconds = Seconds(start);
  binding->DestroyChild(binding, child);
  return seconds;
}

double HttpDownload() {
  Platform platform;
  PlatformTcp4 network;
  network.SetResponder([](const std::string&) { return Body(); });
  NET_HTTP_PROTOCOL http = gNetHttpProtocolTemplate;
  http.ImageHandle = gImageHandle;
  HTTP_CONTEXT* context = nullptr;
  EFI_IPv4_ADDRESS station = {{10, 0, 2, 15}}, mask = {{255, 255, 255, 0}};
  http.HTTPInit(&http, &context, &station, &mask);
  http.HTTPConnect(&http, network.Device(), nullptr, context);
  const auto start = std::chrono::steady_clock::now();
  void* body = nullptr;
  UINT64 size = 0;
  EXPECT_EQ(HTTP_GET(context, "update.vemo.test", "/a.zip"), EFI_SUCCESS);
  EXPECT_EQ(HTTP_RecieveFile(context, context->Session, &body, &size), EFI_SUCCESS);
  const double seconds = Seconds(start);
  EXPECT_EQ(size, kBodySize);
  gBS->FreePool(body);
  return seconds;
}

TEST(DownloadBench, RateAgainstABareReceiveLoop) {
  double bare = 1e9, download = 1e9;
  for (int run = 0; run < 3; ++run) {
    bare = std::min(bare, BareLoop());
    download = std::min(download, HttpDownload());
  }
  const double ratio = bare / download;
  std::printf("download rate: %.2f of a bare TCP4 receive loop (target: at least %.1f; %.0f MB/s, %.0f MB/s bare)\n",
              ratio, kTargetRatio, kBodySize / download / 1e6, kBodySize / bare / 1e6);
  EXPECT_GE(ratio, kTargetRatio);
}

}  // namespace
