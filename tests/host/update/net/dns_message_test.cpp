#include "update/net/dns_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Message = std::vector<UINT8>;

DNS_QUERY Query(const char* name, UINT16 id = 0xBEEF) {
  DNS_QUERY query;
  EXPECT_EQ(DnsBuildQuery(id, name, &query), EFI_SUCCESS);
  return query;
}

Message Name(std::initializer_list<const char*> labels) {
  Message bytes;
  for (const char* label : labels) {
    bytes.push_back(static_cast<UINT8>(strlen(label)));
    bytes.insert(bytes.end(), label, label + strlen(label));
  }
  bytes.push_back(0);
  return bytes;
}

Message Record(Message owner, UINT16 type, UINT16 klass, Message data) {
  Message bytes = owner;
  const UINT8 fixed[] = {UINT8(type >> 8),        UINT8(type),       UINT8(klass >> 8), UINT8(klass), 0, 0, 1, 0,
                         UINT8(data.size() >> 8), UINT8(data.size())};
  bytes.insert(bytes.end(), fixed, fixed + sizeof(fixed));
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// A response to Query: its header with QR and RA set, its question, then the records.
Message Answer(const DNS_QUERY& query, std::vector<Message> records, UINT8 flags1 = 0x80) {
  Message bytes(query.Bytes, query.Bytes + query.Length);
  bytes[2] = 0x81;
  bytes[3] = flags1;
  bytes[7] = static_cast<UINT8>(records.size());
  for (const Message& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

const Message kPointer = {0xC0, 0x0C};

TEST(DnsBuildQuery, LaysOutTheQuestionAndRefusesNamesThatDoNotFit) {
  const DNS_QUERY query = Query("update.vemo.test", 0x1234);
  const Message expected = {0x12, 0x34, 0x01, 0x00, 0,   1,   0,   0, 0,   0,   0,   0,   6, 'u', 'p', 'd', 'a',
                            't',  'e',  4,    'v',  'e', 'm', 'o', 4, 't', 'e', 's', 't', 0, 0,   1,   0,   1};
  EXPECT_EQ(Message(query.Bytes, query.Bytes + query.Length), expected);
  EXPECT_EQ(query.NameLength, 17u);

  const std::string label31(31, 'a');
  std::string longest;  // 111 name bytes: three labels of 31 and one of 14
  for (int i = 0; i < 3; ++i) longest += label31 + ".";
  longest += std::string(14, 'b');
  DNS_QUERY fits;
  EXPECT_EQ(DnsBuildQuery(1, longest.c_str(), &fits), EFI_SUCCESS);
  EXPECT_EQ(fits.Length, kDnsMessageBufferSize);

  for (const std::string& bad :
       {std::string(""), std::string("a..b"), std::string("a."), label31 + "a.test", longest + "b"}) {
    DNS_QUERY refused;
    EXPECT_EQ(DnsBuildQuery(1, bad.c_str(), &refused), EFI_INVALID_PARAMETER) << bad;
  }
}

TEST(DnsCheckAnswer, TakesTheFirstFourByteAddressOfTypeAClassIn) {
  const DNS_QUERY query = Query("update.vemo.test");
  const Message address = {10, 0, 2, 50};
  const struct {
    const char* name;
    std::vector<Message> records;
  } cases[] = {
      {"pointer owner", {Record(kPointer, 1, 1, address)}},
      {"CNAME first",
       {Record(kPointer, 5, 1, Name({"www", "vemo", "test"})), Record(Name({"www", "vemo", "test"}), 1, 1, address)}},
      {"class 0x0101 and type 0x0101 are not A/IN",
       {Record(kPointer, 0x0101, 1, {9, 9, 9, 9}), Record(kPointer, 1, 0x0101, {9, 9, 9, 9}),
        Record(kPointer, 1, 1, address)}},
      {"type A of the wrong length", {Record(kPointer, 1, 1, {9, 9, 9, 9, 9, 9}), Record(kPointer, 1, 1, address)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EFI_IPv4_ADDRESS found = {};
    EXPECT_EQ(DnsCheckAnswer(query, Answer(query, c.records), &found), EFI_SUCCESS);
    EXPECT_EQ(Message(found.Addr, found.Addr + 4), address);
  }
}

TEST(DnsCheckAnswer, RejectsWithoutTouchingTheAddress) {
  const DNS_QUERY query = Query("update.vemo.test");
  const Message good = Answer(query, {Record(kPointer, 1, 1, {10, 0, 2, 50})});
  auto changed = [&](UINTN at, UINT8 value) {
    Message bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const UINTN qtype = kDnsHeaderSize + query.NameLength + 1;
  const struct {
    const char* name;
    Message bytes;
  } cases[] = {
      {"other id, low byte", changed(1, 0xEE)},
      {"other id, high byte", changed(0, 0xEE)},
      {"no recursion available", changed(3, 0x00)},
      {"two questions", changed(5, 2)},
      {"other name", changed(kDnsHeaderSize + 1, 'x')},
      {"QTYPE 0x0101", changed(qtype, 1)},
      {"QCLASS 0x0101", changed(qtype + 2, 1)},
      {"error code, no records", Answer(query, {}, 0x83)},
      {"CNAME only", Answer(query, {Record(kPointer, 5, 1, Name({"a", "b"}))})},
      {"address cut short", Message(good.begin(), good.end() - 2)},
      {"header cut short", Message(good.begin(), good.begin() + 5)},
      {"owner name runs off the end", Answer(query, {Message{0x3F, 'a'}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EFI_IPv4_ADDRESS found = {{7, 7, 7, 7}};
    EXPECT_EQ(DnsCheckAnswer(query, c.bytes, &found), kDnsAnswerRejected);
    EXPECT_EQ(Message(found.Addr, found.Addr + 4), Message({7, 7, 7, 7}));
  }
}

}  // namespace
