// The secure-boot key stores as setup shows them: for each of dbx, dbt, dbr, db, KEK and PK,
// whether it exists, holds its default (alone or with more) or holds a certificate the board
// knows. The setup pages read the result from SecureVarPresent.
#pragma once

#include <span>

#include "uefi/base.h"

// Outside this driver: the board's hash service. Its first member hashes a list of data blocks
// with the algorithm named by the GUID into a digest of that algorithm's size.
constexpr EFI_GUID SECURE_BOOT_KEY_SERVICE_PROTOCOL_GUID = {
    0x5F87BA17, 0x957D, 0x433D, {0x9E, 0x15, 0xC0, 0xE7, 0xC8, 0x79, 0x88, 0x99}};
struct SECURE_BOOT_KEY_SERVICE_PROTOCOL {
  EFI_STATUS(EFIAPI* Hash)
  (const EFI_GUID* algorithm, UINTN blockCount, const UINT8* const* blocks, const UINTN* blockSizes, UINT8* digest);
};

// UEFI 2.10, section 37.2 (EFI_HASH2_PROTOCOL algorithms).
constexpr EFI_GUID EFI_HASH_ALGORITHM_SHA256_GUID = {
    0x51AA59DE, 0xFDF2, 0x4EA3, {0xBC, 0x63, 0x87, 0x5F, 0xB7, 0x84, 0x2E, 0xE9}};
constexpr UINTN kSha256DigestSize = 32;

constexpr const CHAR16 kSecureVarPresentName[] = u"SecureVarPresent";

// One status byte per key store, in the order of kSecureBootKeyStores.
enum class KEY_STORE_STATUS : UINT8 {
  Absent = 0,
  Present = 1,
  IsDefault = 2,         // exactly its default store
  HoldsDefault = 3,      // its default and more
  KnownCertificate = 4,  // an RSA-2048 or X.509 list whose first key the board knows
};

struct KEY_STORE {
  const CHAR16* Name;
  const EFI_GUID* Guid;
  const CHAR16* DefaultName;  // under EFI_GLOBAL_VARIABLE_GUID
};
constexpr UINTN kSecureBootKeyStoreCount = 6;
extern const KEY_STORE kSecureBootKeyStores[kSecureBootKeyStoreCount];

// The largest key store this driver reads, and the sizes outside which a signature list is
// not looked at.
constexpr UINTN kMaxKeyStoreSize = 0x20000;
constexpr UINTN kMinSignatureListSize = 45;    // header, owner and one byte of data
constexpr UINTN kMinCertificateListSize = 76;  // header, owner and the smallest key

// Checks that a key store is a run of well-formed signature lists that ends exactly at its
// end: known types, sizes within bounds, no type-specific header, signatures of at least one
// data byte that fill the list exactly. EFI_SECURITY_VIOLATION otherwise (also for an empty
// or oversized store). The number of signatures goes to count when it is not null.
EFI_STATUS ValidateSignatureLists(std::span<const UINT8> store, UINTN* count);

// The status of one key store against its default; `isKnown` tells whether a SHA-256 digest is
// one of the board's known certificates. Both stores must have passed ValidateSignatureLists
// (an empty default is none).
using DIGEST_CHECK = bool (*)(std::span<const UINT8> data);
KEY_STORE_STATUS ClassifyKeyStore(std::span<const UINT8> store, std::span<const UINT8> defaults, DIGEST_CHECK isKnown);

// Handler of HOOK_DEFAULTS_LOADED and HOOK_CHANGES_DISCARDED: writes SecureVarPresent, then
// mirrors the secure-boot state into the running browser. An invalid store ends the scan with
// nothing written.
UINTN ScanSecureBootKeys();
// Copies SecureVarPresent and the secure-boot mode variables into the browser's copies.
void MirrorSecureBootState();
