// A program for the board's stick that looks at what a booted operating system would find of
// the boot logo: it follows the ACPI tables from the system table to the boot-logo table (BGRT)
// and writes that table (BGRT.BIN) and the image it points to (BGRT.BMP) beside itself.
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/protocol/simple_file_system.h"

namespace {

#pragma pack(push, 1)
// ACPI 6.5, 5.2.5.3: the Root System Description Pointer of revision 2.
struct RSDP {
  char Signature[8];  // "RSD PTR "
  UINT8 Checksum;
  char OemId[6];
  UINT8 Revision;
  UINT32 RsdtAddress;
  UINT32 Length;
  UINT64 XsdtAddress;
  UINT8 ExtendedChecksum;
  UINT8 Reserved[3];
};
struct SDT_HEADER {
  char Signature[4];
  UINT32 Length;
  UINT8 Revision;
  UINT8 Checksum;
  char OemId[6];
  char OemTableId[8];
  UINT32 OemRevision;
  UINT32 CreatorId;
  UINT32 CreatorRevision;
};
#pragma pack(pop)
static_assert(sizeof(RSDP) == 36);
static_assert(sizeof(SDT_HEADER) == 36);

constexpr UINTN kBgrtImageAddressOffset = 40;
constexpr UINTN kBmpFileSizeOffset = 2;

bool SameSignature(const char* a, const char* b, UINTN n) {
  for (UINTN i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

const SDT_HEADER* FindBgrt() {
  for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i) {
    const EFI_CONFIGURATION_TABLE& entry = gST->ConfigurationTable[i];
    if (!(entry.VendorGuid == EFI_ACPI_20_TABLE_GUID)) continue;
    const auto* rsdp = static_cast<const RSDP*>(entry.VendorTable);
    if (!SameSignature(rsdp->Signature, "RSD PTR ", 8) || rsdp->Revision < 2) continue;
    const auto* xsdt = reinterpret_cast<const SDT_HEADER*>(static_cast<UINTN>(rsdp->XsdtAddress));
    const UINTN count = (xsdt->Length - sizeof(SDT_HEADER)) / sizeof(UINT64);
    const auto* entries = reinterpret_cast<const UINT8*>(xsdt + 1);
    for (UINTN t = 0; t < count; ++t) {
      UINT64 address = 0;
      for (UINTN b = 0; b < sizeof(address); ++b) address |= UINT64{entries[t * 8 + b]} << (8 * b);
      const auto* table = reinterpret_cast<const SDT_HEADER*>(static_cast<UINTN>(address));
      if (SameSignature(table->Signature, "BGRT", 4)) return table;
    }
  }
  return nullptr;
}

EFI_STATUS WriteFile(EFI_FILE_PROTOCOL* root, const CHAR16* name, const void* data, UINTN size) {
  EFI_FILE_PROTOCOL* file = nullptr;
  EFI_STATUS status = root->Open(root, &file, name, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE, 0);
  if (EFI_ERROR(status)) return status;
  status = file->Write(file, &size, data);
  file->Close(file);
  return status;
}

EFI_FILE_PROTOCOL* OwnVolume(EFI_HANDLE image) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(image, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface))) return nullptr;
  const auto* loaded = static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(interface);
  if (EFI_ERROR(gBS->HandleProtocol(loaded->DeviceHandle, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, &interface))) {
    return nullptr;
  }
  auto* fileSystem = static_cast<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*>(interface);
  EFI_FILE_PROTOCOL* root = nullptr;
  return EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)) ? nullptr : root;
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE*) {
  const SDT_HEADER* bgrt = FindBgrt();
  EFI_FILE_PROTOCOL* root = OwnVolume(image);
  if (!bgrt || !root) {
    DebugPrint(DebugLevel::Info, "probe: no boot-logo table (%a) or no volume\n", bgrt ? "found" : "missing");
    return EFI_NOT_FOUND;
  }
  const auto* bytes = reinterpret_cast<const UINT8*>(bgrt);
  UINT64 imageAddress = 0;
  for (UINTN b = 0; b < sizeof(imageAddress); ++b)
    imageAddress |= UINT64{bytes[kBgrtImageAddressOffset + b]} << (8 * b);
  const auto* bmp = reinterpret_cast<const UINT8*>(static_cast<UINTN>(imageAddress));
  UINT32 bmpSize = 0;
  for (UINTN b = 0; b < sizeof(bmpSize); ++b) bmpSize |= UINT32{bmp[kBmpFileSizeOffset + b]} << (8 * b);
  const EFI_STATUS table = WriteFile(root, u"BGRT.BIN", bgrt, bgrt->Length);
  const EFI_STATUS picture = WriteFile(root, u"BGRT.BMP", bmp, bmpSize);
  root->Close(root);
  DebugPrint(DebugLevel::Info, "probe: wrote the boot-logo table (%r) and its image of %u bytes (%r)\n", table, bmpSize,
             picture);
  return EFI_SUCCESS;
}
