#include "core/variables/nvar_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr EFI_GUID kGuidA = {0xA0A0A0A0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr EFI_GUID kGuidB = {0xB0B0B0B0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A store image written record by record; GUIDs by index go into an area at the end.
class StoreImage {
 public:
  struct Record {
    UINT8 attributes = NvarAttribute::Valid | NvarAttribute::GuidInline;
    std::u16string name;
    EFI_GUID guid = kGuidA;
    UINT8 guidIndex = 0;
    std::vector<UINT8> data;
    bool trailerChecksum = false;
    bool breakChecksum = false;
  };

  // Appends a record; its offset.
  UINTN Add(const Record& r) {
    std::vector<UINT8> body;
    if (!(r.attributes & NvarAttribute::DataOnly)) {
      if (r.attributes & NvarAttribute::GuidInline) {
        Append(body, &r.guid, sizeof(EFI_GUID));
      } else {
        body.push_back(r.guidIndex);
      }
      for (const CHAR16 c : r.name) Name(body, c, r.attributes);
      Name(body, 0, r.attributes);
    }
    body.insert(body.end(), r.data.begin(), r.data.end());
    // The trailer: extended attributes, a byte that makes the sum 0, its size.
    const UINTN trailer = r.trailerChecksum ? 4 : 0;
    const UINTN size = sizeof(NVAR_HEADER) + body.size() + trailer;
    const UINTN at = bytes_.size();
    const UINT32 signature = kNvarSignature;
    Append(bytes_, &signature, 4);
    Append(bytes_, &size, 2);
    bytes_.insert(bytes_.end(), {0xFF, 0xFF, 0xFF});
    bytes_.push_back(static_cast<UINT8>(r.attributes | (trailer ? NvarAttribute::ExtendedTrailer : 0)));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (trailer) {
      bytes_.insert(bytes_.end(), {kNvarTrailerChecksum, 0, 4, 0});
      UINT8 sum = bytes_[at + 4] + bytes_[at + 5];
      for (UINTN i = at + 9; i < bytes_.size(); ++i) sum += bytes_[i];
      bytes_[bytes_.size() - 3] = static_cast<UINT8>(-sum + (r.breakChecksum ? 1 : 0));
    }
    return at;
  }
  // Links record `from` to the record at `to`.
  void Link(UINTN from, UINTN to) {
    const UINTN next = to - from;
    for (int i = 0; i < 3; ++i) bytes_[from + 6 + i] = static_cast<UINT8>(next >> (8 * i));
  }
  void Erased(UINTN count) { bytes_.insert(bytes_.end(), count, 0xFF); }
  void Guids(std::initializer_list<EFI_GUID> byIndex) {
    for (auto it = std::rbegin(byIndex); it != std::rend(byIndex); ++it) Append(bytes_, &*it, sizeof(EFI_GUID));
  }
  std::vector<UINT8>& Bytes() { return bytes_; }

 private:
  static void Append(std::vector<UINT8>& to, const void* p, UINTN n) {
    const auto* b = static_cast<const UINT8*>(p);
    to.insert(to.end(), b, b + n);
  }
  static void Name(std::vector<UINT8>& to, CHAR16 c, UINT8 attributes) {
    to.push_back(static_cast<UINT8>(c));
    if (!(attributes & NvarAttribute::AsciiName)) to.push_back(static_cast<UINT8>(c >> 8));
  }
  std::vector<UINT8> bytes_;
};

// The value of (name, guid) in the image, or the status when there is none.
std::string Lookup(std::vector<UINT8>& image, const CHAR16* name, const EFI_GUID& guid = kGuidA) {
  const NVAR_STORE store = NvarInitStore({image.data(), image.size()}, 0);
  UINT8 data[64];
  UINTN size = sizeof(data);
  const EFI_STATUS status = NvarGetVariable(name, &guid, nullptr, &size, data, store);
  if (status != EFI_SUCCESS) return "status " + std::to_string(status);
  return std::string(data, data + size);
}

std::vector<UINT8> Text(const char* s) { return std::vector<UINT8>(s, s + std::char_traits<char>::length(s)); }

TEST(NvarStore, ChainAnswersItsLastValidRecord) {
  StoreImage image;
  const UINTN first = image.Add({.name = u"Setup", .data = Text("one")});
  image.Add({.name = u"Other", .data = Text("other")});
  const UINTN second = image.Add({.attributes = NvarAttribute::Valid | NvarAttribute::DataOnly, .data = Text("two")});
  const UINTN third = image.Add({.attributes = NvarAttribute::Valid | NvarAttribute::DataOnly, .data = Text("three")});
  image.Link(first, second);
  image.Link(second, third);
  EXPECT_EQ(Lookup(image.Bytes(), u"Setup"), "three");
  EXPECT_EQ(Lookup(image.Bytes(), u"Other"), "other");
  EXPECT_EQ(Lookup(image.Bytes(), u"Setup", kGuidB), "status " + std::to_string(EFI_NOT_FOUND));
}

TEST(NvarStore, BadChecksumEndsTheChainAndHidesTheRecord) {
  StoreImage image;
  const UINTN first = image.Add({.name = u"Setup", .data = Text("old"), .trailerChecksum = true});
  const UINTN newer = image.Add({.attributes = NvarAttribute::Valid | NvarAttribute::DataOnly,
                                 .data = Text("new"),
                                 .trailerChecksum = true,
                                 .breakChecksum = true});
  image.Link(first, newer);
  image.Add({.name = u"Broken", .data = Text("x"), .trailerChecksum = true, .breakChecksum = true});
  image.Add({.name = u"After", .data = Text("after"), .trailerChecksum = true});
  EXPECT_EQ(Lookup(image.Bytes(), u"Setup"), "old");
  EXPECT_EQ(Lookup(image.Bytes(), u"Broken"), "status " + std::to_string(EFI_NOT_FOUND));
  EXPECT_EQ(Lookup(image.Bytes(), u"After"), "after");
}

TEST(NvarStore, AsciiNamesAndGuidsByIndex) {
  StoreImage image;
  image.Add({.attributes = NvarAttribute::Valid | NvarAttribute::AsciiName,
             .name = u"Lang",
             .guidIndex = 2,
             .data = Text("fr")});
  image.Add({.attributes = NvarAttribute::Valid, .name = u"Wide", .guidIndex = 0, .data = Text("w")});
  image.Guids({kGuidA, kGuidB, kGuidB});
  EXPECT_EQ(Lookup(image.Bytes(), u"Lang", kGuidB), "fr");
  EXPECT_EQ(Lookup(image.Bytes(), u"Lang", kGuidA), "status " + std::to_string(EFI_NOT_FOUND));
  EXPECT_EQ(Lookup(image.Bytes(), u"Wide", kGuidA), "w");
  EXPECT_EQ(Lookup(image.Bytes(), u"Wid", kGuidA), "status " + std::to_string(EFI_NOT_FOUND));
}

TEST(NvarStore, WalkEndsAtErasedBytesAndAtSizesThatDoNotFit) {
  StoreImage image;
  image.Add({.name = u"First", .data = Text("1")});
  image.Erased(32);
  image.Add({.name = u"Hidden", .data = Text("2")});
  EXPECT_EQ(Lookup(image.Bytes(), u"First"), "1");
  EXPECT_EQ(Lookup(image.Bytes(), u"Hidden"), "status " + std::to_string(EFI_NOT_FOUND));

  StoreImage cut;
  cut.Add({.name = u"Whole", .data = Text("ok")});
  const UINTN last = cut.Add({.name = u"Cut", .data = Text("0123456789")});
  cut.Bytes().resize(last + 20);
  EXPECT_EQ(Lookup(cut.Bytes(), u"Whole"), "ok");
  EXPECT_EQ(Lookup(cut.Bytes(), u"Cut"), "status " + std::to_string(EFI_NOT_FOUND));
}

TEST(NvarStore, SizesAndArguments) {
  StoreImage image;
  image.Add({.name = u"Setup", .data = Text("value")});
  const NVAR_STORE store = NvarInitStore({image.Bytes().data(), image.Bytes().size()}, 0);
  UINT8 data[2];
  UINTN size = sizeof(data);
  EXPECT_EQ(NvarGetVariable(u"Setup", &kGuidA, nullptr, &size, data, store), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(NvarGetVariable(u"Setup", &kGuidA, nullptr, &size, nullptr, store), EFI_INVALID_PARAMETER);
  EXPECT_EQ(NvarGetVariable(nullptr, &kGuidA, nullptr, &size, data, store), EFI_INVALID_PARAMETER);

  const NVAR_STORE empty = NvarInitStore({image.Bytes().data(), image.Bytes().size()}, 3);
  EXPECT_EQ(empty.End, 3u);
  EXPECT_FALSE(NvarFirstVariable(empty));
}

}  // namespace
