#include "update/net/http_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes AsBytes(const std::string& text) { return Bytes(reinterpret_cast<const UINT8*>(text.data()), text.size()); }

TEST(HttpBuildGet, WritesTheRequestAndRefusesFieldsThatWouldBreakIt) {
  CHAR8 buffer[kHttpRequestBufferSize];
  UINTN length = 0;
  ASSERT_EQ(HttpBuildGet("update.vemo.test", "/vemo/index.txt", buffer, &length), EFI_SUCCESS);
  const std::string expected =
      "GET /vemo/index.txt HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\n"
      "Host: update.vemo.test\r\nConnection: Keep-Alive\r\n\r\n";
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(length, expected.size());

  const std::string longest = "/" + std::string(kHttpMaxPathLength - 1, 'a');
  EXPECT_EQ(HttpBuildGet("h", longest.c_str(), buffer, &length), EFI_SUCCESS);
  const std::string tooLong = longest + "a";
  for (const char* path : {tooLong.c_str(), "", "/a b.zip", "/a\r\nX: y", "/a\t", "/\x7F"}) {
    EXPECT_EQ(HttpBuildGet("h", path, buffer, &length), EFI_INVALID_PARAMETER) << path;
  }
  const std::string longHost(kHttpMaxHostLength + 1, 'h');
  for (const char* host : {longHost.c_str(), "", "a b", "h\r\n"}) {
    EXPECT_EQ(HttpBuildGet(host, "/a", buffer, &length), EFI_INVALID_PARAMETER) << host;
  }
}

TEST(HttpParseResponseHeader, ReadsTheStatusAndTheBodyLength) {
  const struct {
    std::string text;
    EFI_STATUS status;
    INT32 code;
    INT64 length;
    UINTN headerLength;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody", EFI_SUCCESS, 200, 12, 39},
      {"HTTP/1.1 200 OK\r\ncontent-LENGTH:0\r\n\r\n", EFI_SUCCESS, 200, 0, 37},
      {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n", EFI_SUCCESS, 404, -1, 37},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", EFI_SUCCESS, 200, -1, 40},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n", EFI_NOT_READY, 0, 0, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
      {"HTTP/1.1 2x0 OK\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
      {"HTTP/1.1\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
      {"<html>\r\n\r\n", EFI_PROTOCOL_ERROR, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HTTP_RESPONSE_HEADER header = {};
    EXPECT_EQ(HttpParseResponseHeader(AsBytes(c.text), &header), c.status);
    if (c.status != EFI_SUCCESS) continue;
    EXPECT_EQ(header.StatusCode, c.code);
    EXPECT_EQ(header.ContentLength, c.length);
    EXPECT_EQ(header.HeaderLength, c.headerLength);
  }
}

TEST(GetResponseCode, ReadsOnlyBytesPresent) {
  EXPECT_EQ(GetResponseCode(AsBytes("junk HTTP/1.0 301 Moved")), 301);
  // A status line cut after the second digit; the third would lie past the received bytes.
  const std::string cut = "HTTP/1.1 20";
  EXPECT_EQ(GetResponseCode(AsBytes(cut)), -1);
  EXPECT_EQ(GetResponseCode(AsBytes("")), -1);
}

TEST(TextToIPv4, WritesOnlyAValidDottedQuad) {
  const struct {
    const CHAR16* text;
    bool valid;
    EFI_IPv4_ADDRESS address;
  } cases[] = {
      {u"255.255.255.255", true, {{255, 255, 255, 255}}},
      {u" 10.0.2.3\t", true, {{10, 0, 2, 3}}},
      {u"010.000.002.003", true, {{10, 0, 2, 3}}},
      {u"256.1.1.1", false, {}},
      {u"1.2.3", false, {}},
      {u"1.2.3.4x", false, {}},
      {u"1..2.3", false, {}},
      {u".1.2.3", false, {}},
      {u"1.2.3.99999999999", false, {}},
      {u"", false, {}},
  };
  for (const auto& c : cases) {
    EFI_IPv4_ADDRESS address = {{7, 7, 7, 7}};
    EXPECT_EQ(TextToIPv4(c.text, &address), EFI_SUCCESS);
    const EFI_IPv4_ADDRESS expected = c.valid ? c.address : EFI_IPv4_ADDRESS{{7, 7, 7, 7}};
    EXPECT_EQ(std::string(address.Addr, address.Addr + 4), std::string(expected.Addr, expected.Addr + 4))
        << std::u16string(c.text).size();
  }
  EXPECT_EQ(TextToIPv4(u"1.2.3.4", nullptr), EFI_SUCCESS);
}

}  // namespace
