#include "update/net/dns.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "tests/platform/udp4.h"

namespace {

using Message = std::vector<UINT8>;

// A resolver that answers each query for its name with a CNAME and then an A record.
Message CnameThenA(const Message& query) {
  Message answer = query;
  answer[2] = 0x81;
  answer[3] = 0x80;
  answer[7] = 2;
  const Message records = {0xC0, 0x0C, 0,    5, 0, 1, 0, 0, 0, 60, 0,  6, 3, 'w', 'w', 'w', 0xC0,
                           0x13, 0xC0, 0x2E, 0, 1, 0, 1, 0, 0, 0,  60, 0, 4, 10,  0,   2,   50};
  answer.insert(answer.end(), records.begin(), records.end());
  return answer;
}

struct Resolver {
  Platform platform;
  PlatformUdp4 network;
  NET_DNS_PROTOCOL dns = gNetDnsProtocolTemplate;
  DNS_CONTEXT* context = nullptr;
  EFI_IP4_ROUTE_TABLE routes[2] = {{{{10, 0, 2, 0}}, {{255, 255, 255, 0}}, {}},
                                   {{}, {}, {{10, 0, 2, 2}}}};  // only the second has a gateway
  EFI_IP4_IPCONFIG_DATA ipConfig = {{{10, 0, 2, 15}}, {{255, 255, 255, 0}}, 2, routes};

  Resolver() {
    dns.ImageHandle = gImageHandle;
    gNetDnsServer = {{10, 0, 2, 3}};
    gNetStationAddress = {{10, 0, 2, 15}};
    EFI_IPv4_ADDRESS mask = {{255, 255, 255, 0}};
    UINTN count = 0;
    EFI_HANDLE* devices = nullptr;
    EXPECT_EQ(dns.DNSDeviceHandle(&dns, &count, &devices), EFI_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(dns.DNSInit(&dns, &context, &mask), EFI_SUCCESS);
    EXPECT_EQ(dns.DNSConnect(&dns, devices[0], &ipConfig, context), EFI_SUCCESS);
    gBS->FreePool(devices);
  }
};

TEST(DnsResolver, ResolvesThroughACnameAndRecyclesTheReceiveBuffer) {
  Resolver resolver;
  resolver.network.SetResponder(CnameThenA);
  gUpdateServerAddress = {};
  EXPECT_EQ(resolver.dns.GetIPbyName(&resolver.dns, resolver.context, "update.vemo.test"), EFI_SUCCESS);
  EXPECT_EQ(Message(gUpdateServerAddress.Addr, gUpdateServerAddress.Addr + 4), Message({10, 0, 2, 50}));
  EXPECT_EQ(resolver.network.Recycled(), 1u);

  // The query went to the configured server, from the port the child was given.
  const PlatformUdp4::CHILD& child = *resolver.network.Children().at(0);
  EXPECT_EQ(Message(child.Config.RemoteAddress.Addr, child.Config.RemoteAddress.Addr + 4), Message({10, 0, 2, 3}));
  EXPECT_EQ(child.Config.RemotePort, 53);
  EXPECT_EQ(resolver.context->Session->Udp4SessionData.SourcePort, PlatformUdp4::kStationPort);
  ASSERT_EQ(resolver.network.Routes().size(), 1u);
  EXPECT_EQ(resolver.network.Routes()[0].GatewayAddress.Addr[3], 2);

  // The built-in name is the build's first update host; a second draw gives another identifier.
  EXPECT_EQ(resolver.dns.GetIdxIPbyName(&resolver.dns, resolver.context), EFI_SUCCESS);
  const auto& sent = resolver.network.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Message(sent[0].begin() + 2, sent[0].end()), Message(sent[1].begin() + 2, sent[1].end()));
  EXPECT_NE(Message(sent[0].begin(), sent[0].begin() + 2), Message(sent[1].begin(), sent[1].begin() + 2));
}

TEST(DnsResolver, RejectsAForeignAnswerAndTimesOutOnSilence) {
  Resolver resolver;
  gUpdateServerAddress = {{1, 1, 1, 1}};
  resolver.network.SetResponder([](const Message& query) {
    Message answer = CnameThenA(query);
    answer[1] ^= 0xFF;
    return answer;
  });
  EXPECT_EQ(resolver.dns.GetIPbyName(&resolver.dns, resolver.context, "update.vemo.test"), kDnsAnswerRejected);
  EXPECT_EQ(gUpdateServerAddress.Addr[0], 1);

  resolver.network.SetResponder(nullptr);
  const UINT64 start = resolver.platform.Events().Now();
  EXPECT_EQ(resolver.dns.GetIPbyName(&resolver.dns, resolver.context, "update.vemo.test"), EFI_TIMEOUT);
  EXPECT_GE(resolver.platform.Events().Now() - start, VirtualTime::Seconds(10));
  EXPECT_LT(resolver.platform.Events().Now() - start, VirtualTime::Seconds(11));
  EXPECT_EQ(resolver.network.Cancels(), 1u);  // the timed-out receive no longer points at the session

  const std::string longLabel(32, 'a');
  EXPECT_EQ(resolver.dns.GetIPbyName(&resolver.dns, resolver.context, (longLabel + ".test").c_str()),
            EFI_INVALID_PARAMETER);
}

}  // namespace
