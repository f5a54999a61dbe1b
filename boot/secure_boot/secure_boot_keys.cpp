#include "boot/secure_boot/secure_boot_keys.h"

#include <cstring>
#include <optional>

#include "build_settings.h"
#include "core/browser/browser_context.h"
#include "core/forms/app_data.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/variables.h"
#include "runtime/bytes.h"
#include "runtime/efi_globals.h"
#include "uefi/load_option.h"
#include "uefi/runtime_services.h"

const KEY_STORE kSecureBootKeyStores[kSecureBootKeyStoreCount] = {
    {u"dbx", &EFI_IMAGE_SECURITY_DATABASE_GUID, u"dbxDefault"},
    {u"dbt", &EFI_IMAGE_SECURITY_DATABASE_GUID, u"dbtDefault"},
    {u"dbr", &EFI_IMAGE_SECURITY_DATABASE_GUID, u"dbrDefault"},
    {u"db", &EFI_IMAGE_SECURITY_DATABASE_GUID, u"dbDefault"},
    {u"KEK", &EFI_GLOBAL_VARIABLE_GUID, u"KEKDefault"},
    {u"PK", &EFI_GLOBAL_VARIABLE_GUID, u"PKDefault"},
};

namespace {

constexpr EFI_GUID EFI_CERT_EXTERNAL_MANAGEMENT_GUID = {
    0x452E8CED, 0xDFFF, 0x4B8C, {0xAE, 0x01, 0x51, 0x18, 0x86, 0x2E, 0x68, 0x2C}};

constexpr const EFI_GUID* kKnownSignatureTypes[] = {
    &EFI_CERT_X509_SHA256_GUID,    &EFI_CERT_X509_SHA384_GUID,  &EFI_CERT_X509_SHA512_GUID,
    &EFI_CERT_SHA256_GUID,         &EFI_CERT_X509_GUID,         &EFI_CERT_RSA2048_GUID,
    &EFI_CERT_RSA2048_SHA256_GUID, &EFI_CERT_RSA2048_SHA1_GUID, &EFI_CERT_EXTERNAL_MANAGEMENT_GUID,
};

constexpr UINTN kListHeaderSize = sizeof(EFI_SIGNATURE_LIST);
constexpr UINTN kOwnerSize = sizeof(EFI_SIGNATURE_DATA);

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

bool IsKnownSignatureType(const EFI_GUID& type) {
  for (const EFI_GUID* known : kKnownSignatureTypes) {
    if (SameGuid(*known, type)) return true;
  }
  return false;
}

struct SIGNATURE_LIST_VIEW {
  EFI_SIGNATURE_LIST Header;
  Bytes Signatures;  // everything after the header
};

// The list at the reader's position, bounded by what is left of the store.
std::optional<SIGNATURE_LIST_VIEW> ReadSignatureList(ByteReader& in) {
  ByteReader header(in.Rest());
  const auto list = header.Read<EFI_SIGNATURE_LIST>();
  if (!header.Ok() || list.SignatureListSize < kListHeaderSize || list.SignatureListSize > in.Remaining())
    return std::nullopt;
  const Bytes whole = in.ReadBytes(list.SignatureListSize);
  return SIGNATURE_LIST_VIEW{list, whole.subspan(kListHeaderSize)};
}

// The signatures of a well-formed list, or no value.
std::optional<UINTN> CountSignatures(const SIGNATURE_LIST_VIEW& list) {
  const EFI_SIGNATURE_LIST& header = list.Header;
  if (!IsKnownSignatureType(header.SignatureType)) return std::nullopt;
  if (header.SignatureListSize < kMinSignatureListSize || header.SignatureListSize > kMaxKeyStoreSize)
    return std::nullopt;
  if (header.SignatureHeaderSize != 0 || header.SignatureSize <= kOwnerSize) return std::nullopt;
  if (list.Signatures.size() % header.SignatureSize != 0) return std::nullopt;
  return list.Signatures.size() / header.SignatureSize;
}

// The data of a list's first signature, after its owner.
Bytes FirstSignatureData(const SIGNATURE_LIST_VIEW& list) {
  if (list.Header.SignatureSize <= kOwnerSize || list.Header.SignatureSize > list.Signatures.size()) return {};
  return list.Signatures.subspan(kOwnerSize, list.Header.SignatureSize - kOwnerSize);
}

bool IsCertificateList(const EFI_GUID& type) {
  return SameGuid(type, EFI_CERT_RSA2048_GUID) || SameGuid(type, EFI_CERT_X509_GUID);
}

// Whether the default store appears whole at a list boundary of the store.
bool HoldsDefaultAt(Bytes store, Bytes defaults) {
  ByteReader in(store);
  while (in.Remaining() >= defaults.size()) {
    if (std::memcmp(in.Rest().data(), defaults.data(), defaults.size()) == 0) return true;
    const auto list = ReadSignatureList(in);
    if (!list || list->Header.SignatureListSize < kMinSignatureListSize) return false;
  }
  return false;
}

bool HoldsKnownCertificate(Bytes store, DIGEST_CHECK isKnown) {
  ByteReader in(store);
  while (in.Remaining()) {
    const auto list = ReadSignatureList(in);
    if (!list || list->Header.SignatureListSize < kMinCertificateListSize) return false;
    if (!IsCertificateList(list->Header.SignatureType)) continue;
    const Bytes data = FirstSignatureData(*list);
    if (!data.empty() && isKnown(data)) return true;
  }
  return false;
}

// The certificates the board knows, by the SHA-256 digest of their DER bytes.
SECURE_BOOT_KEY_SERVICE_PROTOCOL* gKeyService = nullptr;

bool IsKnownCertificate(Bytes data) {
  if (!gKeyService) {
    void* found = nullptr;
    if (EFI_ERROR(gBS->LocateProtocol(&SECURE_BOOT_KEY_SERVICE_PROTOCOL_GUID, nullptr, &found))) return false;
    gKeyService = static_cast<SECURE_BOOT_KEY_SERVICE_PROTOCOL*>(found);
  }
  UINT8 digest[kSha256DigestSize] = {};
  const UINT8* blocks[] = {data.data()};
  const UINTN sizes[] = {data.size()};
  if (EFI_ERROR(gKeyService->Hash(&EFI_HASH_ALGORITHM_SHA256_GUID, 1, blocks, sizes, digest))) return false;
  for (const auto& known : BuildSettings::kKnownCertificateDigests) {
    if (std::memcmp(known, digest, sizeof(digest)) == 0) return true;
  }
  return false;
}

// A store read whole; empty when it is missing, unreadable or too large to be a key store.
struct STORE_BYTES {
  PoolPtr<UINT8> Data;
  UINTN Size = 0;
  Bytes View() const { return {Data.Get(), Size}; }
};

STORE_BYTES ReadStore(const CHAR16* name, const EFI_GUID* guid) {
  STORE_BYTES store;
  UINTN size = 0;
  void* buffer = VarGetAllocated(name, guid, nullptr, &size);
  store.Data.Reset(static_cast<UINT8*>(buffer));
  store.Size = buffer ? size : 0;
  return store;
}

void MirrorVariable(const CHAR16* name, const EFI_GUID* guid) {
  const STORE_BYTES value = ReadStore(name, guid);
  if (value.Size) BrowserDataWrite(value.Size, value.Data.Get(), guid, name);
}

}  // namespace

EFI_STATUS ValidateSignatureLists(std::span<const UINT8> store, UINTN* count) {
  if (store.empty() || store.size() > kMaxKeyStoreSize) return EFI_SECURITY_VIOLATION;
  UINTN signatures = 0;
  ByteReader in(store);
  while (in.Remaining()) {
    const auto list = ReadSignatureList(in);
    const auto listSignatures = list ? CountSignatures(*list) : std::nullopt;
    if (!listSignatures) return EFI_SECURITY_VIOLATION;
    signatures += *listSignatures;
  }
  if (count) *count = signatures;
  return EFI_SUCCESS;
}

KEY_STORE_STATUS ClassifyKeyStore(std::span<const UINT8> store, std::span<const UINT8> defaults, DIGEST_CHECK isKnown) {
  if (store.empty()) return KEY_STORE_STATUS::Absent;
  KEY_STORE_STATUS status = KEY_STORE_STATUS::Present;
  if (!defaults.empty() && HoldsDefaultAt(store, defaults))
    status = store.size() > defaults.size() ? KEY_STORE_STATUS::HoldsDefault : KEY_STORE_STATUS::IsDefault;
  if (HoldsKnownCertificate(store, isKnown)) status = KEY_STORE_STATUS::KnownCertificate;
  return status;
}

UINTN ScanSecureBootKeys() {
  UINT8 present[kSecureBootKeyStoreCount] = {};
  for (UINTN i = 0; i < kSecureBootKeyStoreCount; ++i) {
    const KEY_STORE& keys = kSecureBootKeyStores[i];
    const STORE_BYTES store = ReadStore(keys.Name, keys.Guid);
    if (!store.Size) continue;
    if (EFI_ERROR(ValidateSignatureLists(store.View(), nullptr))) return 0;
    // A default that is missing or malformed is no default.
    STORE_BYTES defaults = ReadStore(keys.DefaultName, &EFI_GLOBAL_VARIABLE_GUID);
    if (defaults.Size && EFI_ERROR(ValidateSignatureLists(defaults.View(), nullptr))) defaults.Size = 0;
    present[i] = static_cast<UINT8>(ClassifyKeyStore(store.View(), defaults.View(), IsKnownCertificate));
  }
  gRT->SetVariable(kSecureVarPresentName, &SETUP_CORE_VENDOR_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(present),
                   present);
  MirrorSecureBootState();
  return 0;
}

void MirrorSecureBootState() {
  const bool wasMirroring = gInBrowserCallback;
  gInBrowserCallback = true;
  MirrorVariable(kSecureVarPresentName, &SETUP_CORE_VENDOR_GUID);
  for (const CHAR16* name : {u"SetupMode", u"SecureBoot", u"VendorKeys", u"AuditMode", u"DeployedMode"})
    MirrorVariable(name, &EFI_GLOBAL_VARIABLE_GUID);
  if (!wasMirroring) gInBrowserCallback = false;
}
