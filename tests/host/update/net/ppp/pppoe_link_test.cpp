// The PPPoE link and its PPP driven as a peer drives them: whole frames in, whole frames out.
#include "update/net/ppp/pppoe_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/support/md5.h"
#include "tests/platform/platform.h"

namespace {

using Frame = std::vector<UINT8>;

constexpr UINT8 kClient[6] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr UINT8 kServer[6] = {0x02, 0xAC, 0x00, 0x00, 0x00, 0x01};
constexpr UINT8 kOtherServer[6] = {0x02, 0xAC, 0x00, 0x00, 0x00, 0x02};
constexpr UINT16 kSession = 0x1234;

void Put16(Frame& frame, UINT16 value) {
  frame.push_back(static_cast<UINT8>(value >> 8));
  frame.push_back(static_cast<UINT8>(value));
}
UINT16 Get16(const Frame& frame, size_t offset) { return static_cast<UINT16>(frame[offset] << 8 | frame[offset + 1]); }

Frame Tag(UINT16 type, const Frame& value) {
  Frame tag;
  Put16(tag, type);
  Put16(tag, static_cast<UINT16>(value.size()));
  tag.insert(tag.end(), value.begin(), value.end());
  return tag;
}
Frame Text(const char* text) { return Frame(text, text + std::strlen(text)); }
Frame Uniq(UINT32 value) { return {UINT8(value), UINT8(value >> 8), UINT8(value >> 16), UINT8(value >> 24)}; }

Frame Header(const UINT8* source, const UINT8* destination, UINT16 etherType, UINT8 code, UINT16 session,
             const Frame& payload) {
  Frame frame(destination, destination + 6);
  frame.insert(frame.end(), source, source + 6);
  Put16(frame, etherType);
  frame.push_back(0x11);
  frame.push_back(code);
  Put16(frame, session);
  Put16(frame, static_cast<UINT16>(payload.size()));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

Frame Discovery(UINT8 code, UINT16 session, std::initializer_list<Frame> tags, const UINT8* source = kServer) {
  Frame payload;
  for (const Frame& tag : tags) payload.insert(payload.end(), tag.begin(), tag.end());
  return Header(source, kClient, Pppoe::kEtherDiscovery, code, session, payload);
}

Frame Ppp(UINT16 protocol, UINT8 code, UINT8 id, const Frame& data, const UINT8* source = kServer,
          UINT16 session = kSession, const UINT8* destination = kClient) {
  Frame payload;
  Put16(payload, protocol);
  payload.push_back(code);
  payload.push_back(id);
  Put16(payload, static_cast<UINT16>(4 + data.size()));
  payload.insert(payload.end(), data.begin(), data.end());
  return Header(source, destination, Pppoe::kEtherSession, 0, session, payload);
}

// A sent session frame, read back.
struct SENT {
  UINT16 Protocol;
  UINT8 Code, Id;
  UINT16 Length;
  Frame Data;
};

class PppoeLinkTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PppoeLinkInit(&link_, kClient, "user", "pass", Capture, this), EFI_SUCCESS); }

  static EFI_STATUS Capture(void* context, Bytes frame) {
    static_cast<PppoeLinkTest*>(context)->sent_.emplace_back(frame.begin(), frame.end());
    return EFI_SUCCESS;
  }

  void Receive(const Frame& frame) { PppoeLinkReceive(&link_, {frame.data(), frame.size()}); }
  void Tick(int count = 1) {
    while (count--) PppoeLinkTick(&link_);
  }
  std::vector<Frame> Take() { return std::exchange(sent_, {}); }
  SENT TakeOnlyPacket() {
    const std::vector<Frame> frames = Take();
    EXPECT_EQ(frames.size(), 1u);
    if (frames.empty()) return {};
    return Parse(frames.back());
  }
  static SENT Parse(const Frame& frame) {
    EXPECT_GE(frame.size(), 26u);
    EXPECT_EQ(Get16(frame, 12), Pppoe::kEtherSession);
    EXPECT_EQ(0, std::memcmp(frame.data(), kServer, 6));
    EXPECT_EQ(Get16(frame, 16), kSession);
    EXPECT_EQ(Get16(frame, 18), frame.size() - 20);
    return {Get16(frame, 20), frame[22], frame[23], Get16(frame, 24), Frame(frame.begin() + 26, frame.end())};
  }

  // Discovery with one concentrator, up to the session.
  void Discover() {
    PppoeStartDiscovery(&link_);
    Receive(Discovery(Pppoe::kPado, 0,
                      {Tag(Pppoe::kServiceName, Text("BIOS")), Tag(Pppoe::kAcName, Text("ac")),
                       Tag(Pppoe::kHostUniq, Uniq(link_.PPPOEHostUniq))}));
    ASSERT_EQ(link_.PPPOEState, Pppoe::kPadrSent);
    Receive(Discovery(Pppoe::kPads, kSession,
                      {Tag(Pppoe::kServiceName, Text("BIOS")), Tag(Pppoe::kHostUniq, Uniq(link_.PPPOEHostUniq))}));
    ASSERT_EQ(link_.PPPOEState, Pppoe::kSession);
    Take();
  }

  // LCP up to Opened with a peer that asks for the given authentication option.
  void OpenLcp(const Frame& authOption) {
    Discover();
    ASSERT_EQ(PppStartLink(&link_), EFI_SUCCESS);
    const SENT request = TakeOnlyPacket();
    Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, authOption));
    EXPECT_EQ(TakeOnlyPacket().Code, Ppp::kConfigureAck);
    Receive(Ppp(Ppp::kLcp, Ppp::kConfigureAck, request.Id, request.Data));
    ASSERT_TRUE(link_.LcpOpened);
  }

  Platform platform_;
  PPPOE_LINK link_;
  std::vector<Frame> sent_;
};

const Frame kAskPap = {3, 4, 0xC0, 0x23};
const Frame kAskChap = {3, 5, 0xC2, 0x23, 5};

Frame IpcpOptions(std::initializer_list<std::pair<UINT8, Frame>> options) {
  Frame data;
  for (const auto& [type, address] : options) {
    data.push_back(type);
    data.push_back(6);
    data.insert(data.end(), address.begin(), address.end());
  }
  return data;
}

// The whole PAP path as a peer would run it, with the first LCP Configure-Request lost on the
// way (the peer never answers it) and the address and DNS servers given by a Configure-Nak.
TEST_F(PppoeLinkTest, PapSessionSurvivesALostFirstRequestAndTakesTheNakedAddresses) {
  Discover();
  ASSERT_EQ(PppStartLink(&link_), EFI_SUCCESS);
  const SENT lost = TakeOnlyPacket();
  EXPECT_EQ(lost.Length, 14);

  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, kAskPap));
  EXPECT_EQ(TakeOnlyPacket().Code, Ppp::kConfigureAck);
  EXPECT_EQ(link_.Lcp.State, Ppp::kAckSent);
  Tick(Ppp::kRestartTicks);
  const SENT resent = TakeOnlyPacket();
  ASSERT_EQ(resent.Code, Ppp::kConfigureRequest);
  EXPECT_NE(resent.Id, lost.Id);
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureAck, lost.Id, lost.Data));  // stale: no effect
  EXPECT_EQ(link_.Lcp.State, Ppp::kAckSent);
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureAck, resent.Id, resent.Data));
  ASSERT_EQ(link_.Lcp.State, Ppp::kOpened);

  const SENT pap = TakeOnlyPacket();
  EXPECT_EQ(pap.Protocol, Ppp::kPap);
  EXPECT_EQ(pap.Length, 14);
  EXPECT_EQ(pap.Data, (Frame{4, 'u', 's', 'e', 'r', 4, 'p', 'a', 's', 's'}));
  Receive(Ppp(Ppp::kPap, 2, pap.Id, {}));
  ASSERT_TRUE(link_.AuthDone);

  const SENT ipcp = TakeOnlyPacket();
  EXPECT_EQ(ipcp.Protocol, Ppp::kIpcp);
  EXPECT_EQ(ipcp.Length, 22);
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureRequest, 5, IpcpOptions({{3, {10, 0, 0, 1}}})));
  EXPECT_EQ(TakeOnlyPacket().Code, Ppp::kConfigureAck);
  const Frame assigned = IpcpOptions({{3, {10, 0, 0, 7}}, {129, {10, 0, 0, 53}}, {131, {10, 0, 0, 54}}});
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureNak, ipcp.Id, assigned));
  const SENT second = TakeOnlyPacket();
  EXPECT_EQ(second.Data, assigned);
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureAck, second.Id, second.Data));
  ASSERT_TRUE(link_.IpcpOpened);
  EXPECT_EQ(link_.AssignedAddress.Addr[3], 7);
  EXPECT_EQ(link_.AssignedDns.Addr[3], 53);

  // Once open: a stray Ack changes nothing and a resent peer request keeps the address.
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureAck, second.Id, second.Data));
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureAck, resent.Id, resent.Data));
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureRequest, 6, IpcpOptions({{3, {10, 9, 9, 9}}})));
  EXPECT_EQ(link_.Lcp.State, Ppp::kOpened);
  EXPECT_EQ(link_.Ipcp.State, Ppp::kOpened);
  EXPECT_EQ(link_.AssignedAddress.Addr[3], 7);
  EXPECT_EQ(link_.ResultCode, Pppoe::kNone);
  EXPECT_FALSE(platform_.DebugLog().Contains("pass"));
}

TEST_F(PppoeLinkTest, ChapResponseIsTheMd5OfIdentifierSecretAndChallenge) {
  OpenLcp(kAskChap);
  Take();
  platform_.DebugLog().Clear();
  Frame challenge = {16};
  for (UINT8 i = 0; i < 16; i++) challenge.push_back(static_cast<UINT8>(0xA0 + i));
  challenge.insert(challenge.end(), {'a', 'c'});
  Receive(Ppp(Ppp::kChap, 1, 7, challenge));

  const SENT response = TakeOnlyPacket();
  EXPECT_EQ(response.Protocol, Ppp::kChap);
  EXPECT_EQ(response.Code, 2);
  EXPECT_EQ(response.Id, 7);
  EXPECT_EQ(response.Length, 4 + 21);
  Md5 md5;
  const UINT8 id = 7;
  md5.Update({&id, 1});
  md5.Update({reinterpret_cast<const UINT8*>("pass"), 4});
  md5.Update({challenge.data() + 1, 16});
  UINT8 digest[kMd5DigestSize];
  md5.Final(digest);
  Frame expected = {16};
  expected.insert(expected.end(), digest, digest + 16);
  expected.insert(expected.end(), {'u', 's', 'e', 'r'});
  EXPECT_EQ(response.Data, expected);
  EXPECT_FALSE(platform_.DebugLog().Contains("data(first"));  // no dump of an authentication frame

  Receive(Ppp(Ppp::kChap, 3, 7, {}));
  EXPECT_TRUE(link_.AuthDone);
  EXPECT_EQ(TakeOnlyPacket().Protocol, Ppp::kIpcp);
}

TEST_F(PppoeLinkTest, AuthenticationRefusalsFailTheirPhase) {
  struct {
    Frame Ask;
    UINT16 Protocol;
    UINT8 Code;
    UINT16 Result;
  } const cases[] = {{kAskPap, Ppp::kPap, 3, Pppoe::kPapFailed}, {kAskChap, Ppp::kChap, 4, Pppoe::kChapFailed}};
  for (const auto& c : cases) {
    SetUp();
    OpenLcp(c.Ask);
    Receive(Ppp(c.Protocol, c.Code, link_.Identifier, {}));
    EXPECT_EQ(link_.ResultCode, c.Result);
    EXPECT_FALSE(link_.AuthDone);
    PppoeLinkWipe(&link_);
    EXPECT_EQ(std::string(link_.Login_Password), "");
  }
}

// The peer's LCP requests and the answer this side gives.
TEST_F(PppoeLinkTest, LcpAnswersThePeersOptions) {
  struct {
    const char* Name;
    Frame Options;
    UINT8 Code;  // 0: no answer at all
    Frame Answer;
  } const cases[] = {
      {"CHAP with MD5", kAskChap, Ppp::kConfigureAck, kAskChap},
      {"CHAP with another algorithm", {3, 5, 0xC2, 0x23, 0x81}, Ppp::kConfigureNak, kAskChap},
      {"unknown authentication", {3, 4, 0xC2, 0x27}, Ppp::kConfigureNak, kAskPap},
      {"unknown option", {1, 4, 0x05, 0xD4, 13, 3, 0}, Ppp::kConfigureReject, {13, 3, 0}},
      {"unknown option and bad auth", {13, 3, 0, 3, 4, 0xC2, 0x27}, Ppp::kConfigureNak, kAskPap},
      {"option of length 0", {1, 0, 0, 0}, 0, {}},
      {"option past the packet", {1, 8, 0x05, 0xD4}, 0, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    Discover();
    PppStartLink(&link_);
    Take();
    Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 9, c.Options));
    const std::vector<Frame> frames = Take();
    if (c.Code == 0) {
      EXPECT_TRUE(frames.empty()) << c.Name;
      continue;
    }
    ASSERT_EQ(frames.size(), 1u) << c.Name;
    const SENT answer = Parse(frames[0]);
    EXPECT_EQ(answer.Code, c.Code) << c.Name;
    EXPECT_EQ(answer.Id, 9) << c.Name;
    EXPECT_EQ(answer.Data, c.Answer) << c.Name;
  }
}

TEST_F(PppoeLinkTest, LoopedBackMagicNumberIsNakedWithAFreshOne) {
  Discover();
  PppStartLink(&link_);
  const SENT ours = TakeOnlyPacket();
  const Frame magic(ours.Data.end() - 6, ours.Data.end());
  ASSERT_EQ(magic[0], 5);
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 2, magic));
  const SENT nak = TakeOnlyPacket();
  EXPECT_EQ(nak.Code, Ppp::kConfigureNak);
  ASSERT_EQ(nak.Data.size(), 6u);
  EXPECT_NE(nak.Data, magic);
}

TEST_F(PppoeLinkTest, EchoAndUnknownProtocolAreAnsweredInOpened) {
  OpenLcp(kAskPap);
  Take();
  Receive(Ppp(Ppp::kLcp, Ppp::kEchoRequest, 0x44, {1, 2, 3, 4, 9}));
  const SENT echo = TakeOnlyPacket();
  EXPECT_EQ(echo.Code, Ppp::kEchoReply);
  EXPECT_EQ(echo.Id, 0x44);
  const UINT32 magic = link_.MagicNumber;
  EXPECT_EQ(echo.Data, (Frame{UINT8(magic >> 24), UINT8(magic >> 16), UINT8(magic >> 8), UINT8(magic), 9}));

  Receive(Ppp(0x0057, 1, 1, {}));
  const SENT reject = TakeOnlyPacket();
  EXPECT_EQ(reject.Protocol, Ppp::kLcp);
  EXPECT_EQ(reject.Code, Ppp::kProtocolReject);
  EXPECT_EQ(reject.Data[0], 0x00);
  EXPECT_EQ(reject.Data[1], 0x57);
}

TEST_F(PppoeLinkTest, IpcpRejectOfDnsShortensTheRequestAndARejectedAddressFails) {
  OpenLcp(kAskPap);
  Take();
  Receive(Ppp(Ppp::kPap, 2, link_.Identifier, {}));
  const SENT first = TakeOnlyPacket();
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureReject, first.Id, IpcpOptions({{129, {0, 0, 0, 0}}, {131, {0, 0, 0, 0}}})));
  const SENT second = TakeOnlyPacket();
  EXPECT_EQ(second.Length, 10);
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureRequest, 3, IpcpOptions({{3, {10, 0, 0, 1}}, {129, {0, 0, 0, 0}}})));
  const SENT answer = TakeOnlyPacket();
  EXPECT_EQ(answer.Code, Ppp::kConfigureReject);
  EXPECT_EQ(answer.Data, IpcpOptions({{129, {0, 0, 0, 0}}}));
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureRequest, 4, IpcpOptions({{3, {10, 0, 0, 1}}})));
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureNak, second.Id, IpcpOptions({{3, {10, 0, 0, 9}}})));
  Take();
  // The peer acknowledges the latest request: open, without a DNS server.
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureAck, link_.Ipcp.LastRequestId, IpcpOptions({{3, {10, 0, 0, 9}}})));
  ASSERT_TRUE(link_.IpcpOpened);
  EXPECT_EQ(link_.AssignedAddress.Addr[3], 9);
  EXPECT_EQ(link_.AssignedDns.Addr[0], 0);

  SetUp();
  OpenLcp(kAskPap);
  Take();
  Receive(Ppp(Ppp::kPap, 2, link_.Identifier, {}));
  const SENT request = TakeOnlyPacket();
  Receive(Ppp(Ppp::kIpcp, Ppp::kConfigureReject, request.Id, IpcpOptions({{3, {0, 0, 0, 0}}})));
  EXPECT_EQ(link_.ResultCode, Pppoe::kIpcpFailed);
  EXPECT_EQ(link_.Lcp.State, Ppp::kStopped);
}

// A peer that never answers: every phase's requests are resent a bounded number of times and
// the phase then fails.
TEST_F(PppoeLinkTest, UnansweredRequestsAreResentAndThePhaseFails) {
  struct {
    const char* Name;
    int Phase;  // 0 LCP, 1 PAP, 2 IPCP
    UINT16 Protocol;
    UINT16 Result;
  } const cases[] = {{"LCP", 0, Ppp::kLcp, Pppoe::kLcpFailed},
                     {"PAP", 1, Ppp::kPap, Pppoe::kPapFailed},
                     {"IPCP", 2, Ppp::kIpcp, Pppoe::kIpcpFailed}};
  for (const auto& c : cases) {
    SetUp();
    if (c.Phase == 0) {
      Discover();
      PppStartLink(&link_);
    } else {
      OpenLcp(kAskPap);
      if (c.Phase == 2) Receive(Ppp(Ppp::kPap, 2, link_.Identifier, {}));
    }
    Take();
    Tick(2 * Ppp::kPhaseTicks);
    const std::vector<Frame> resends = Take();
    EXPECT_EQ(resends.size(), Ppp::kMaxRequests - 1u) << c.Name;
    for (const Frame& frame : resends) EXPECT_EQ(Get16(frame, 20), c.Protocol) << c.Name;
    EXPECT_EQ(link_.ResultCode, c.Result) << c.Name;
  }
}

TEST_F(PppoeLinkTest, DiscoveryTakesOnlyTheCurrentHostUniqAndTheFirstConcentrator) {
  PppoeStartDiscovery(&link_);
  const UINT32 first = link_.PPPOEHostUniq;
  Tick();  // a resent PADI: the counter moves on
  EXPECT_EQ(Take().size(), 2u);
  auto pado = [&](UINT32 uniq, const char* ac, const UINT8* source) {
    return Discovery(Pppoe::kPado, 0,
                     {Tag(Pppoe::kServiceName, Text("BIOS")), Tag(Pppoe::kAcName, Text(ac)),
                      Tag(Pppoe::kAcCookie, Text("cookie")), Tag(Pppoe::kHostUniq, Uniq(uniq))},
                     source);
  };
  Receive(pado(first, "ac", kServer));
  EXPECT_EQ(link_.PPPOEState, Pppoe::kPadiSent);
  Receive(pado(link_.PPPOEHostUniq, "ac", kServer));
  ASSERT_EQ(link_.PPPOEState, Pppoe::kPadrSent);
  const std::vector<Frame> padr = Take();
  ASSERT_EQ(padr.size(), 1u);
  EXPECT_EQ(padr[0][15], Pppoe::kPadr);
  EXPECT_EQ(0, std::memcmp(padr[0].data(), kServer, 6));
  const std::string tags(padr[0].begin() + 20, padr[0].end());
  EXPECT_NE(tags.find("cookie"), std::string::npos);

  // A second concentrator's offer does not move the link, nor does a PADS from it.
  Receive(pado(link_.PPPOEHostUniq, "other", kOtherServer));
  Receive(Discovery(Pppoe::kPads, 7,
                    {Tag(Pppoe::kServiceName, Text("BIOS")), Tag(Pppoe::kHostUniq, Uniq(link_.PPPOEHostUniq))},
                    kOtherServer));
  EXPECT_EQ(link_.PPPOEState, Pppoe::kPadrSent);
  EXPECT_EQ(0, std::memcmp(link_.ServerMac, kServer, 6));
}

TEST_F(PppoeLinkTest, DiscoveryWithoutConcentratorSendsSixPadisThenFails) {
  PppoeStartDiscovery(&link_);
  Tick(6);
  const std::vector<Frame> frames = Take();
  ASSERT_EQ(frames.size(), 6u);
  for (const Frame& frame : frames) {
    EXPECT_EQ(frame[15], Pppoe::kPadi);
    EXPECT_EQ(frame[0], 0xFF);
  }
  EXPECT_EQ(link_.ResultCode, Pppoe::kDiscoveryFailed);
  EXPECT_EQ(link_.PPPOEState, Pppoe::kIdle);
  EXPECT_EQ(link_.ACNameLength, 0);
}

TEST_F(PppoeLinkTest, SessionFramesNotForThisSessionAreDropped) {
  Discover();
  PppStartLink(&link_);
  Take();
  constexpr UINT8 kElsewhere[6] = {0x52, 0x54, 0, 0, 0, 9};
  const Frame ask = kAskPap;
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, ask, kOtherServer));
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, ask, kServer, kSession + 1));
  Receive(Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, ask, kServer, kSession, kElsewhere));
  Frame cut = Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, ask);
  cut.pop_back();  // LENGTH claims a byte that is not there
  Receive(cut);
  Frame longPacket = Ppp(Ppp::kLcp, Ppp::kConfigureRequest, 1, ask);
  longPacket[25] += 1;  // the LCP Length runs past its frame
  Receive(longPacket);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(link_.SessionFrameCount, 1u);  // only the last passed the session checks; PPP dropped it

  // PADT: another session's changes nothing; this one's ends the session and the waits.
  Receive(Discovery(Pppoe::kPadt, kSession + 1, {}));
  EXPECT_EQ(link_.PPPOEState, Pppoe::kSession);
  Receive(Discovery(Pppoe::kPadt, kSession, {}));
  EXPECT_EQ(link_.PPPOEState, Pppoe::kTerminated);
  EXPECT_EQ(link_.ResultCode, Pppoe::kDiscoveryFailed);
}

TEST_F(PppoeLinkTest, LoginsLongerThanTheRecordAreRefused) {
  const std::string longest(Ppp::kMaxLoginLength, 'x'), tooLong(Ppp::kMaxLoginLength + 1, 'x');
  EXPECT_EQ(PppoeLinkInit(&link_, kClient, longest.c_str(), longest.c_str(), Capture, this), EFI_SUCCESS);
  EXPECT_EQ(PppoeLinkInit(&link_, kClient, tooLong.c_str(), "p", Capture, this), EFI_INVALID_PARAMETER);
  EXPECT_EQ(PppoeLinkInit(&link_, kClient, "u", tooLong.c_str(), Capture, this), EFI_INVALID_PARAMETER);
}

}  // namespace
