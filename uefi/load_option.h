// Boot manager records kept in UEFI variables (UEFI 2.10, chapters 3 and 32):
// load options (Boot####, Driver####, SysPrep####), hot keys (Key####), OsIndications bits,
// and the image security databases with their signature lists.
#pragma once

#include "uefi/base.h"

// ---- Load options --------------------------------------------------------------------------------

constexpr UINT32 LOAD_OPTION_ACTIVE = 0x00000001;
constexpr UINT32 LOAD_OPTION_FORCE_RECONNECT = 0x00000002;
constexpr UINT32 LOAD_OPTION_HIDDEN = 0x00000008;
constexpr UINT32 LOAD_OPTION_CATEGORY = 0x00001F00;
constexpr UINT32 LOAD_OPTION_CATEGORY_BOOT = 0x00000000;
constexpr UINT32 LOAD_OPTION_CATEGORY_APP = 0x00000100;

#pragma pack(push, 1)
// The fixed head of a load option. After it, in order: the NUL-terminated UTF-16 Description,
// FilePathListLength bytes of device paths (the first one is the image to load), and
// optional data up to the end of the variable.
struct EFI_LOAD_OPTION {
  UINT32 Attributes;
  UINT16 FilePathListLength;
};
static_assert(sizeof(EFI_LOAD_OPTION) == 6);
#pragma pack(pop)

// ---- Hot keys ------------------------------------------------------------------------------------

// EFI_BOOT_KEY_DATA packed in one UINT32: revision in bits 0-7, modifier bits, and the number
// of EFI_INPUT_KEY entries (0-3) that follow EFI_KEY_OPTION in bits 30-31.
using EFI_BOOT_KEY_DATA = UINT32;

namespace BootKeyData {
constexpr UINT32 RevisionMask = 0x000000FF;
constexpr UINT32 ShiftPressed = 0x00000100;
constexpr UINT32 ControlPressed = 0x00000200;
constexpr UINT32 AltPressed = 0x00000400;
constexpr UINT32 LogoPressed = 0x00000800;
constexpr UINT32 MenuPressed = 0x00001000;
constexpr UINT32 SysReqPressed = 0x00002000;
constexpr UINT32 InputKeyCountShift = 30;
constexpr UINT32 InputKeyCountMask = 0xC0000000;
}  // namespace BootKeyData

constexpr UINT32 BootKeyInputKeyCount(EFI_BOOT_KEY_DATA data) {
  return (data & BootKeyData::InputKeyCountMask) >> BootKeyData::InputKeyCountShift;
}

#pragma pack(push, 1)
// The keys follow as EFI_INPUT_KEY records. BootOptionCrc is the CRC-32 of the whole
// Boot#### variable it names, so a changed option disarms the key.
struct EFI_KEY_OPTION {
  EFI_BOOT_KEY_DATA KeyData;
  UINT32 BootOptionCrc;
  UINT16 BootOption;
};
static_assert(sizeof(EFI_KEY_OPTION) == 10);
#pragma pack(pop)

// ---- OsIndications and OsIndicationsSupported ----------------------------------------------------

constexpr UINT64 EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x0000000000000001;
constexpr UINT64 EFI_OS_INDICATIONS_TIMESTAMP_REVOCATION = 0x0000000000000002;
constexpr UINT64 EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED = 0x0000000000000004;
constexpr UINT64 EFI_OS_INDICATIONS_FMP_CAPSULE_SUPPORTED = 0x0000000000000008;
constexpr UINT64 EFI_OS_INDICATIONS_CAPSULE_RESULT_VAR_SUPPORTED = 0x0000000000000010;
constexpr UINT64 EFI_OS_INDICATIONS_START_OS_RECOVERY = 0x0000000000000020;
constexpr UINT64 EFI_OS_INDICATIONS_START_PLATFORM_RECOVERY = 0x0000000000000040;
constexpr UINT64 EFI_OS_INDICATIONS_JSON_CONFIG_DATA_REFRESH = 0x0000000000000080;

// ---- Image security databases --------------------------------------------------------------------

// Vendor GUID of the db, dbx, dbt and dbr variables (PK and KEK use the global variable GUID).
constexpr EFI_GUID EFI_IMAGE_SECURITY_DATABASE_GUID = {
    0xD719B2CB, 0x3D3A, 0x4596, {0xA3, 0xBC, 0xDA, 0xD0, 0x0E, 0x67, 0x65, 0x6F}};

constexpr const CHAR16* EFI_IMAGE_SECURITY_DATABASE = u"db";
constexpr const CHAR16* EFI_IMAGE_SECURITY_DATABASE1 = u"dbx";
constexpr const CHAR16* EFI_IMAGE_SECURITY_DATABASE2 = u"dbt";
constexpr const CHAR16* EFI_IMAGE_SECURITY_DATABASE3 = u"dbr";

// Signature types. The size of each EFI_SIGNATURE_DATA entry is 16 bytes of owner GUID plus:
constexpr EFI_GUID EFI_CERT_SHA256_GUID = {
    0xC1C41626, 0x504C, 0x4092, {0xAC, 0xA9, 0x41, 0xF9, 0x36, 0x93, 0x43, 0x28}};  // 32-byte hash.
constexpr EFI_GUID EFI_CERT_RSA2048_GUID = {
    0x3C5766E8, 0x269C, 0x4E34, {0xAA, 0x14, 0xED, 0x77, 0x6E, 0x85, 0xB3, 0xB6}};  // 256-byte modulus.
constexpr EFI_GUID EFI_CERT_RSA2048_SHA256_GUID = {
    0xE2B36190, 0x879B, 0x4A3D, {0xAD, 0x8D, 0xF2, 0xE7, 0xBB, 0xA3, 0x27, 0x84}};  // 256-byte signature.
constexpr EFI_GUID EFI_CERT_SHA1_GUID = {
    0x826CA512, 0xCF10, 0x4AC9, {0xB1, 0x87, 0xBE, 0x01, 0x49, 0x66, 0x31, 0xBD}};  // 20-byte hash.
constexpr EFI_GUID EFI_CERT_RSA2048_SHA1_GUID = {
    0x67F8444F, 0x8743, 0x48F1, {0xA3, 0x28, 0x1E, 0xAA, 0xB8, 0x73, 0x60, 0x80}};  // 256-byte signature.
constexpr EFI_GUID EFI_CERT_X509_GUID = {
    0xA5C059A1, 0x94E4, 0x4AA7, {0x87, 0xB5, 0xAB, 0x15, 0x5C, 0x2B, 0xF0, 0x72}};  // DER certificate.
constexpr EFI_GUID EFI_CERT_SHA224_GUID = {
    0x0B6E5233, 0xA65C, 0x44C9, {0x94, 0x07, 0xD9, 0xAB, 0x83, 0xBF, 0xC8, 0xBD}};  // 28-byte hash.
constexpr EFI_GUID EFI_CERT_SHA384_GUID = {
    0xFF3E5307, 0x9FD0, 0x48C9, {0x85, 0xF1, 0x8A, 0xD5, 0x6C, 0x70, 0x1E, 0x01}};  // 48-byte hash.
constexpr EFI_GUID EFI_CERT_SHA512_GUID = {
    0x093E0FAE, 0xA6C4, 0x4F50, {0x9F, 0x1B, 0xD4, 0x1E, 0x2B, 0x89, 0xC1, 0x9A}};  // 64-byte hash.
constexpr EFI_GUID EFI_CERT_X509_SHA256_GUID = {
    0x3BD2A492, 0x96C0, 0x4079, {0xB4, 0x20, 0xFC, 0xF9, 0x8E, 0xF1, 0x03, 0xED}};  // TBS hash + revocation time.
constexpr EFI_GUID EFI_CERT_X509_SHA384_GUID = {
    0x7076876E, 0x80C2, 0x4EE6, {0xAA, 0xD2, 0x28, 0xB3, 0x49, 0xA6, 0x86, 0x5B}};
constexpr EFI_GUID EFI_CERT_X509_SHA512_GUID = {
    0x446DBF63, 0x2502, 0x4CDA, {0xBC, 0xFA, 0x24, 0x65, 0xD2, 0xB0, 0xFE, 0x9D}};
constexpr EFI_GUID EFI_CERT_TYPE_PKCS7_GUID = {
    0x4AAFD29D, 0x68DF, 0x49EE, {0x8A, 0xA9, 0x34, 0x7D, 0x37, 0x56, 0x65, 0xA7}};

#pragma pack(push, 1)
// One signature; SignatureSize - 16 bytes of signature data follow.
struct EFI_SIGNATURE_DATA {
  EFI_GUID SignatureOwner;
};
static_assert(sizeof(EFI_SIGNATURE_DATA) == 16);

// A run of signatures of one type. After the list header come SignatureHeaderSize bytes of
// type-specific header, then (SignatureListSize - 28 - SignatureHeaderSize) / SignatureSize
// EFI_SIGNATURE_DATA entries. A database variable is a sequence of such lists.
struct EFI_SIGNATURE_LIST {
  EFI_GUID SignatureType;
  UINT32 SignatureListSize;
  UINT32 SignatureHeaderSize;
  UINT32 SignatureSize;
};
static_assert(sizeof(EFI_SIGNATURE_LIST) == 28);
#pragma pack(pop)
