#include "update/net/http.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "tests/platform/tcp4.h"
#include "update/update_index.h"

namespace {

struct Client {
  Platform platform;
  PlatformTcp4 network;
  NET_HTTP_PROTOCOL http = gNetHttpProtocolTemplate;
  HTTP_CONTEXT* context = nullptr;

  Client() {
    http.ImageHandle = gImageHandle;
    EFI_IPv4_ADDRESS station = {{10, 0, 2, 15}}, mask = {{255, 255, 255, 0}};
    EXPECT_EQ(http.HTTPInit(&http, &context, &station, &mask), EFI_SUCCESS);
    EXPECT_EQ(http.HTTPConnect(&http, network.Device(), nullptr, context), EFI_SUCCESS);
  }
  // One GET and its body; the body as text, or the failure's name.
  std::string Fetch(const char* path = "/vemo/file") {
    if (HTTP_GET(context, "update.vemo.test", path) != EFI_SUCCESS) return "GET failed";
    void* body = nullptr;
    UINT64 size = 0;
    const EFI_STATUS status = HTTP_RecieveFile(context, context->Session, &body, &size);
    if (status != EFI_SUCCESS)
      return status == EFI_CONNECTION_FIN ? "closed" : status == kHttpFailure ? "failed" : "other";
    EXPECT_EQ(static_cast<const char*>(body)[size], 0) << "the body is terminated";
    std::string text(static_cast<const char*>(body), size);
    gBS->FreePool(body);
    return text;
  }
};

PlatformTcp4::REPLY Reply(std::vector<std::string> segments, bool closeAfter = false) { return {segments, closeAfter}; }

TEST(HttpClient, JoinsTheBodyAcrossSegmentsAndReportsProgress) {
  const std::string big(5000, 'z');  // more than one receive buffer
  const struct {
    const char* name;
    PlatformTcp4::REPLY reply;
    std::string result;
  } cases[] = {
      {"one segment", Reply({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}), "hello"},
      {"header split, body split", Reply({"HTTP/1.1 200 OK\r\nconTENT-length: 11\r", "\n\r\nhello ", "world"}),
       "hello world"},
      {"empty body", Reply({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}), ""},
      {"larger than a receive buffer", Reply({"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + big}), big},
      {"not found", Reply({"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"}), "failed"},
      {"garbage status line", Reply({"HTTP/1.1 2\r\n\r\n"}), "failed"},
      {"length over the cap", Reply({"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n"}), "failed"},
      {"closed early", Reply({"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"}, true), "closed"},
      {"no length, then closed", Reply({"HTTP/1.1 200 OK\r\n\r\nsome"}, true), "closed"},
      {"stalls mid-body", Reply({"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"}), "failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client;
    client.network.SetResponder([&](const std::string&) { return c.reply; });
    EXPECT_EQ(client.Fetch(), c.result);
    UINT64 total = 1, received = 1;
    GetProgress(nullptr, &total, &received);
    EXPECT_EQ(total + received, 0u) << "no body is being received";
  }
}

TEST(HttpClient, SendsTheRequestAndStopsAStalledServer) {
  Client client;
  client.network.SetResponder(
      [&](const std::string&) { return Reply({"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nfirst part"}); });
  const UINT64 start = client.platform.Events().Now();
  EXPECT_EQ(client.Fetch("/vemo/a.zip"), "failed");
  const UINT64 waited = client.platform.Events().Now() - start;
  EXPECT_GE(waited, kHttpIdleTimeout * 100);
  EXPECT_LT(waited, kHttpIdleTimeout * 100 + VirtualTime::Seconds(1));
  EXPECT_EQ(client.network.Requests().at(0).substr(0, 35), "GET /vemo/a.zip HTTP/1.1\r\nAccept: *");
  EXPECT_EQ(client.network.Children().at(0)->Options.ConnectionTimeout, 15u);

  // A path that would break the request line is never sent.
  EXPECT_EQ(HTTP_GET(client.context, "update.vemo.test", "/a b"), kHttpFailure);
  EXPECT_EQ(client.network.Requests().size(), 1u);
}

TEST(HttpClient, OpensAConnectionTheServerClosedWhileIdleOnceMore) {
  Client client;
  client.network.SetResponder(
      [](const std::string&) { return Reply({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}); });
  EXPECT_EQ(client.Fetch(), "ok");
  client.network.CloseIdle();
  EXPECT_EQ(client.Fetch(), "ok");
  EXPECT_EQ(client.network.Connects(), 2u);
  EXPECT_EQ(client.http.HTTPDisconnect(&client.http, client.context), EFI_SUCCESS);
}

TEST(HttpClient, GetIndexFileParsesTheTerminatedBody) {
  Client client;
  const std::string index =
      "<version> 0401\r\n<release-date> 1/2/2024\r\n<path> /pub/B0401.zip\r\n"
      "<version> 0501\r\n<release-date> 1/3/2024\r\n<path> /pub/B0501.zip\r\n";
  client.network.SetResponder([&](const std::string&) {
    return Reply({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(index.size()) + "\r\n\r\n" + index});
  });
  ASSERT_EQ(client.http.GetIndexFile(&client.http, client.context, "update.vemo.test", "/vemo/index.txt"), EFI_SUCCESS);
  ASSERT_NE(client.context->IdexDataptr, nullptr);
  EXPECT_EQ(client.context->IdexDataptr[0].Version, 501u);
  EXPECT_EQ(std::u16string(client.context->IdexDataptr[0].Name), u"B0501.zip");
  EXPECT_EQ(client.context->IndexRecordCount, 2u);
  FreeUpdateIndex(client.context->IdexDataptr);
}

}  // namespace
