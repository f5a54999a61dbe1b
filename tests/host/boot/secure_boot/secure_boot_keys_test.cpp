// Key stores made at test time with the standard tools (openssl and efitools), so that the scan
// meets signature lists as real firmware stores them.
#include "boot/secure_boot/secure_boot_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "board/standins/platform_peers.h"
#include "build_settings.h"
#include "core/forms/app_data.h"
#include "tests/platform/platform.h"
#include "uefi/load_option.h"
#include "uefi/runtime_services.h"

namespace {

using Store = std::vector<UINT8>;

// Makes the key files on the first call and returns the same directory afterwards. The process id
// in the name keeps test processes that run at the same time apart.
std::filesystem::path KeyDirectory() {
  // Kept alive to the end of the process, when the exit handler removes it.
  static const auto* directory = new std::filesystem::path([] {
    auto dir = std::filesystem::temp_directory_path() / ("vemo-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The path is on the heap because a plain static would have its destructor registered after
    // this handler, and exit runs the two in reverse order, leaving the handler a destroyed path.
    // The inner call just returns the finished static.
    std::atexit([] { std::filesystem::remove_all(KeyDirectory()); });
    // Leaves one and two as certificates in PEM, DER and signature-list form, and hash.esl with
    // the hash of a random file. DER is the encoding found inside a list, which lets two.der be
    // compared with the bytes the scan hashes.
    const std::string script =
        "cd '" + dir.string() +
        "' && for n in one two; do "
        "openssl req -new -x509 -newkey rsa:2048 -nodes -subj /CN=$n -days 30 -keyout $n.key -out $n.pem "
        "2>/dev/null >/dev/null && openssl x509 -in $n.pem -outform DER -out $n.der && "
        "cert-to-efi-sig-list -g 11111111-2222-3333-4444-555555555555 $n.pem $n.esl >/dev/null; done && "
        "head -c 4096 /dev/urandom >image.bin && hash-to-efi-sig-list image.bin hash.esl >/dev/null";
    EXPECT_EQ(std::system(script.c_str()), 0) << "openssl and efitools make the key lists";
    return dir;
  }());
  return *directory;
}

// A missing file reads as an empty store, without an error.
Store ReadFile(const std::string& name) {
  std::ifstream in(KeyDirectory() / name, std::ios::binary);
  return Store(std::istreambuf_iterator<char>(in), {});
}

Store Concat(std::initializer_list<Store> parts) {
  Store out;
  for (const Store& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Copies the bytes because a list may start at an unaligned offset behind a certificate of any
// length. The caller keeps at + 4 within the store.
UINT32 ReadU32(const Store& s, UINTN at) {
  UINT32 v;
  std::memcpy(&v, s.data() + at, sizeof(v));
  return v;
}
void WriteU32(Store* s, UINTN at, UINT32 v) { std::memcpy(s->data() + at, &v, sizeof(v)); }

// Offsets in a list's 28-byte header: a 16-byte type GUID, then three 32-bit fields.
constexpr UINTN kSizeField = 16, kHeaderSizeField = 20, kSignatureSizeField = 24;

TEST(ValidateSignatureLists, CountsTheSignaturesOfRealLists) {
  const Store certificate = ReadFile("one.esl"), hashes = ReadFile("hash.esl");
  ASSERT_GT(certificate.size(), 76u);
  UINTN count = 0;
  EXPECT_EQ(ValidateSignatureLists(Concat({certificate, hashes, ReadFile("two.esl")}), &count), EFI_SUCCESS);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(ReadU32(certificate, kSizeField), certificate.size());
}

TEST(ValidateSignatureLists, RefusesMalformedStores) {
  const Store good = Concat({ReadFile("one.esl"), ReadFile("hash.esl")});
  // Where the hash list starts. Spoiling this one leaves a valid list before it, so the validator
  // has to walk on to meet the bad field.
  const UINTN second = ReadFile("one.esl").size();
  struct CASE {
    const char* What;
    std::function<void(Store*)> Spoil;
  };
  // The hash list is 76 bytes: a 28-byte header and one 48-byte signature, made of a 16-byte owner
  // and a 32-byte digest. So 15 cannot hold an owner, 49 does not divide the 48 bytes after the
  // header, and a list size of 40 ends inside the signature. 0xFFFFFFF0 added to the list's offset
  // would wrap in 32 bits and look small.
  const CASE cases[] = {
      {"empty", [](Store* s) { s->clear(); }},
      {"last list truncated", [](Store* s) { s->pop_back(); }},
      {"bytes after the last list", [](Store* s) { s->push_back(0); }},
      {"a header too short to read", [](Store* s) { s->resize(20); }},
      {"signature size 0", [&](Store* s) { WriteU32(s, second + kSignatureSizeField, 0); }},
      {"signature size below an owner", [&](Store* s) { WriteU32(s, second + kSignatureSizeField, 15); }},
      {"signatures do not fill the list", [&](Store* s) { WriteU32(s, second + kSignatureSizeField, 49); }},
      {"a type-specific header", [&](Store* s) { WriteU32(s, second + kHeaderSizeField, 4); }},
      {"list size below a list", [&](Store* s) { WriteU32(s, second + kSizeField, 40); }},
      {"list size past the store", [&](Store* s) { WriteU32(s, second + kSizeField, 0xFFFFFFF0u); }},
      {"unknown type", [](Store* s) { (*s)[0] ^= 0xFF; }},
      {"larger than a key store", [](Store* s) { s->resize(kMaxKeyStoreSize + 1); }},
  };
  for (const CASE& c : cases) {
    Store store = good;
    c.Spoil(&store);
    // A marker: the valid first list must not leave a partial count behind when the store is
    // refused.
    UINTN count = 1234;
    EXPECT_EQ(ValidateSignatureLists(store, &count), EFI_SECURITY_VIOLATION) << c.What;
    EXPECT_EQ(count, 1234u) << c.What;
  }
}

// The board's hash service, answering the first known digest for the certificate `known_`.
class KeyScanTest : public ::testing::Test {
 protected:
  KeyScanTest() {
    known_ = ReadFile("two.der");
    EFI_HANDLE handle = nullptr;
    platform_.Handles().Install(&handle, &SECURE_BOOT_KEY_SERVICE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &service_);
  }
  static EFI_STATUS EFIAPI Hash(const EFI_GUID* algorithm, UINTN blockCount, const UINT8* const* blocks,
                                const UINTN* sizes, UINT8* digest) {
    EXPECT_EQ(std::memcmp(algorithm, &EFI_HASH_ALGORITHM_SHA256_GUID, sizeof(EFI_GUID)), 0);
    EXPECT_EQ(blockCount, 1u);
    // The length is compared first so that memcmp stays within both buffers. Any other certificate
    // keeps the 0x5A filler as its digest.
    const bool known = sizes[0] == known_.size() && std::memcmp(blocks[0], known_.data(), sizes[0]) == 0;
    std::memset(digest, 0x5A, kSha256DigestSize);
    if (known) std::memcpy(digest, BuildSettings::kKnownCertificateDigests[0], kSha256DigestSize);
    return EFI_SUCCESS;
  }
  void Set(const CHAR16* name, const EFI_GUID& guid, const Store& data) {
    platform_.Variables().Preset(name, guid, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, data);
  }
  // An absent variable gives an empty vector, which the tests read as nothing written.
  std::vector<UINT8> Present() {
    const auto found = platform_.Variables().Find(kSecureVarPresentName, SETUP_CORE_VENDOR_GUID);
    return found ? found->Data : std::vector<UINT8>{};
  }

  // Static because Hash is a plain callback that gets no pointer to the fixture.
  static inline Store known_;
  Platform platform_;
  SECURE_BOOT_KEY_SERVICE_PROTOCOL service_{Hash};
};

// Stores in the order dbx, dbt, dbr, db, KEK, PK.
TEST_F(KeyScanTest, GivesEachStoreItsStatus) {
  const Store one = ReadFile("one.esl"), hashes = ReadFile("hash.esl");
  Set(u"dbx", EFI_IMAGE_SECURITY_DATABASE_GUID, hashes);  // no default: present
  Set(u"db", EFI_IMAGE_SECURITY_DATABASE_GUID, one);
  Set(u"dbDefault", EFI_GLOBAL_VARIABLE_GUID, one);
  Set(u"dbr", EFI_IMAGE_SECURITY_DATABASE_GUID, Concat({hashes, one}));
  Set(u"dbrDefault", EFI_GLOBAL_VARIABLE_GUID, one);
  Set(u"KEK", EFI_GLOBAL_VARIABLE_GUID, Concat({one, ReadFile("two.esl")}));
  Set(u"PK", EFI_GLOBAL_VARIABLE_GUID, one);
  Set(u"PKDefault", EFI_GLOBAL_VARIABLE_GUID, Store(60, 0));  // a malformed default is none
  ScanSecureBootKeys();
  // dbt is not set, so 0; dbr holds its default's list and one more, so 3; db equals its default,
  // so 2. KEK gets 4 for the second of its two certificates, so looking at the first alone is not
  // enough.
  EXPECT_EQ(Present(), (std::vector<UINT8>{1, 0, 3, 2, 4, 1}));
}

TEST_F(KeyScanTest, AnInvalidStoreEndsTheScanWithNothingWritten) {
  Store db = ReadFile("one.esl");
  WriteU32(&db, kSignatureSizeField, 0);
  Set(u"db", EFI_IMAGE_SECURITY_DATABASE_GUID, db);
  // A valid store, yet it gets no status either: one bad store withholds the whole result.
  Set(u"PK", EFI_GLOBAL_VARIABLE_GUID, ReadFile("one.esl"));
  ScanSecureBootKeys();
  EXPECT_TRUE(Present().empty());
}

}  // namespace

namespace {

// The emulator's firmware package ships a variable store with enrolled keys: each of its X.509
// signature lists must pass the validation, and the first two certificates are the ones the
// build knows, by the digest the board's key service computes.
TEST(EnrolledKeys, TheFirmwarePackagesListsAreValidAndItsCertificatesKnown) {
  std::ifstream in("/usr/share/OVMF/OVMF_VARS_4M.ms.fd", std::ios::binary);
  if (!in) GTEST_SKIP() << "no variable store with enrolled keys";
  const Store image(std::istreambuf_iterator<char>(in), {});
  const auto* x509 = reinterpret_cast<const UINT8*>(&EFI_CERT_X509_GUID);
  std::vector<Store> lists;
  // Lists can sit at any offset in the image, so each byte is tried; the 28 bytes keep the header
  // read in range.
  for (UINTN at = 0; at + 28 <= image.size(); ++at) {
    if (std::memcmp(image.data() + at, x509, sizeof(EFI_GUID)) != 0) continue;
    const UINT32 size = ReadU32(image, at + kSizeField);
    // The GUID alone does not prove that a list starts here, so the size must be plausible too.
    if (size < kMinCertificateListSize || size > kMaxKeyStoreSize || at + size > image.size()) continue;
    lists.emplace_back(image.begin() + at, image.begin() + at + size);
  }
  // With fewer lists the loop below could pass without meeting both known certificates.
  ASSERT_GE(lists.size(), 2u);
  const auto known = [](std::span<const UINT8> data) {
    UINT8 digest[32];
    const std::span<const UINT8> blocks[] = {data};
    Sha256(blocks, digest);
    for (const auto& expected : BuildSettings::kKnownCertificateDigests)
      if (std::memcmp(expected, digest, sizeof(digest)) == 0) return true;
    return false;
  };
  for (UINTN i = 0; i < lists.size(); ++i) {
    UINTN count = 0;
    EXPECT_EQ(ValidateSignatureLists(lists[i], &count), EFI_SUCCESS) << "list " << i;
    EXPECT_EQ(count, 1u);
    // No default is given, so the digest decides between the two statuses.
    const KEY_STORE_STATUS status = ClassifyKeyStore(lists[i], {}, known);
    EXPECT_EQ(status, i < 2 ? KEY_STORE_STATUS::KnownCertificate : KEY_STORE_STATUS::Present) << "list " << i;
  }
}

}  // namespace
