/*
 * Judges sealed firmware images, writes them to the flash part and describes one to users of the
 * flash update protocol. An image has a fixed size and ends in a seal that names its board and
 * carries a signature. InstallBoardFlashService fills gService and publishes it; the published
 * info points into that object's text buffers and counters. BoardCheckImage makes the judgement
 * for both CheckImage and FlashImage, so an image is judged again right before it is written.
 * Reasons for a refusal pass through Fail into the shared error text.
 */
#include "board/flash/flash_service.h"

#include <bearssl_hash.h>
#include <bearssl_rsa.h>

#include <cstring>

#include "build_settings.h"
#include "core/support/pool.h"
#include "flash_key.h"
#include "runtime/bytes.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/block_io.h"

namespace {

// Every write has this size, so FindFlashPart accepts just disks whose block size divides it.
constexpr UINTN kWriteChunk = 64 * 1024;
constexpr UINTN kVersionPartSize = 2;
constexpr UINTN kTextCapacity = 40;
constexpr UINTN kSha256Size = 32;
constexpr UINT32 kAccepted = 0;
constexpr UINT32 kRefused = 1;

// Info holds pointers to the members after it, so the object must stay in place once it is
// published.
struct BOARD_FLASH_SERVICE {
  FLASH_UPDATE_PROTOCOL Protocol;
  FLASH_IMAGE_INFO Info;
  UINT32 Mode;
  UINT32 Remaining;
  bool FromMemory;
  bool Described;
  char Model[kTextCapacity];
  char VersionFirst[kTextCapacity];
  char VersionSecond[kTextCapacity];
  char Date[kTextCapacity];
  char Error[kTextCapacity];
};
BOARD_FLASH_SERVICE gService;

void CopyText(char (&to)[kTextCapacity], const char* from, UINTN length) {
  // Leaves room for the terminator, so at most 39 characters are copied. The length bound matters
  // for seal fields, which need not end in a zero.
  const UINTN count = length < kTextCapacity - 1 ? length : kTextCapacity - 1;
  UINTN i = 0;
  for (; i < count && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

void CopyWide(char (&to)[kTextCapacity], const CHAR16* from) {
  UINTN i = 0;
  for (; i < kTextCapacity - 1 && from[i] != u'\0'; ++i) to[i] = static_cast<char>(from[i]);
  to[i] = '\0';
}

const BOARD_IMAGE_SEAL* SealOf(const UINT8* image) {
  // The seal occupies the last bytes of the image, so the pointer must lead to a full
  // kFlashImageSize bytes.
  return reinterpret_cast<const BOARD_IMAGE_SEAL*>(image + BuildSettings::kFlashImageSize - sizeof(BOARD_IMAGE_SEAL));
}

bool NamesThisBoard(const BOARD_IMAGE_SEAL& seal) {
  char model[kTextCapacity];
  CopyWide(model, BuildSettings::kBoardModel);
  const UINTN length = std::strlen(model);
  // The byte after the name must be zero, so a board called "X1" does not take an image sealed for
  // "X10". The length test comes first and keeps that index inside the field.
  return length < sizeof(seal.Model) && std::memcmp(seal.Model, model, length) == 0 && seal.Model[length] == '\0';
}

bool SignatureHolds(const UINT8* image, const BOARD_IMAGE_SEAL& seal) {
  // An RSA signature is as long as the key's modulus, so both must match the seal's field.
  if (seal.SignatureSize != sizeof(seal.Signature) || sizeof(kFlashKeyModulus) != sizeof(seal.Signature)) return false;
  br_sha256_context context;
  br_sha256_init(&context);
  // The digest covers everything in front of the seal and then the seal's own signed fields. The
  // signature cannot cover itself, so the rest of the seal stays out.
  br_sha256_update(&context, image, BuildSettings::kFlashImageSize - sizeof(BOARD_IMAGE_SEAL));
  br_sha256_update(&context, &seal, kBoardSealSignedFields);
  UINT8 digest[kSha256Size];
  br_sha256_out(&context, digest);

  // BearSSL's key structure has non-const pointers, though verification just reads the key.
  br_rsa_public_key key{const_cast<UINT8*>(kFlashKeyModulus), sizeof(kFlashKeyModulus),
                        const_cast<UINT8*>(kFlashKeyExponent), sizeof(kFlashKeyExponent)};
  UINT8 signedDigest[kSha256Size];
  // This call checks the padding and recovers the digest that was signed. It does not compare it
  // with the image's digest, so the memcmp is what ties the signature to this image.
  return br_rsa_i31_pkcs1_vrfy(seal.Signature, sizeof(seal.Signature), BR_HASH_OID_SHA256, kSha256Size, &key,
                               signedDigest) == 1 &&
         std::memcmp(signedDigest, digest, kSha256Size) == 0;
}

// The service's lines from a seal: model, the version as its two halves, and the date.
void Describe(const BOARD_IMAGE_SEAL& seal) {
  CopyText(gService.Model, seal.Model, sizeof(seal.Model));
  // The first two characters form one half and the rest the other: "1234" becomes "12" and "34".
  CopyText(gService.VersionFirst, seal.Version, kVersionPartSize);
  CopyText(gService.VersionSecond, seal.Version + kVersionPartSize, sizeof(seal.Version) - kVersionPartSize);
  CopyText(gService.Date, seal.Date, sizeof(seal.Date));
  gService.Described = true;
}

// The fallback when the flash part has no readable seal: the same four lines come from the
// settings this driver was built with.
void DescribeBuild() {
  CopyWide(gService.Model, BuildSettings::kBoardModel);
  CHAR16 first[kVersionPartSize + 1] = {BuildSettings::kFirmwareVersion[0], BuildSettings::kFirmwareVersion[1], 0};
  CopyWide(gService.VersionFirst, first);
  CopyWide(gService.VersionSecond, BuildSettings::kFirmwareVersion + kVersionPartSize);
  CopyWide(gService.Date, BuildSettings::kBuildDate);
}

// The disk whose first blocks hold a firmware volume and which can hold a whole image.
EFI_BLOCK_IO_PROTOCOL* FindFlashPart() {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &EFI_BLOCK_IO_PROTOCOL_GUID, nullptr, &count, &handles))) {
    return nullptr;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    void* interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], &EFI_BLOCK_IO_PROTOCOL_GUID, &interface))) continue;
    auto* disk = static_cast<EFI_BLOCK_IO_PROTOCOL*>(interface);
    const EFI_BLOCK_IO_MEDIA* media = disk->Media;
    // Skips partitions, since the image covers the whole disk from block 0, and disks that are
    // empty, read-only or too small. LastBlock is an index, hence the + 1.
    if (!media->MediaPresent || media->LogicalPartition || media->ReadOnly || media->BlockSize == 0 ||
        kWriteChunk % media->BlockSize != 0 ||
        (media->LastBlock + 1) * media->BlockSize < BuildSettings::kFlashImageSize) {
      continue;
    }
    PoolPtr<UINT8> first(static_cast<UINT8*>(PoolAlloc(media->BlockSize)));
    if (!first || EFI_ERROR(disk->ReadBlocks(disk, media->MediaId, 0, media->BlockSize, first.Get()))) continue;
    const auto signature = ByteReader(Bytes(first.Get(), media->BlockSize))
                               .At(offsetof(EFI_FIRMWARE_VOLUME_HEADER, Signature))
                               .Read<UINT32>();
    // The first disk with the signature in its first block wins. The handle buffer and the block
    // buffer are released by their owners on every return.
    if (signature == EFI_FVH_SIGNATURE) return disk;
  }
  return nullptr;
}

}  // namespace

bool BoardReadFlashPartSeal(BOARD_IMAGE_SEAL* seal) {
  EFI_BLOCK_IO_PROTOCOL* disk = FindFlashPart();
  if (!disk) return false;
  const UINTN blockSize = disk->Media->BlockSize;
  // Disks are read in whole blocks, so a seal smaller than a block is read with the data in front
  // of it. With 4096-byte blocks and a smaller seal, the image's last 4096 bytes are read and the
  // seal is copied from their end.
  const UINTN tail = sizeof(BOARD_IMAGE_SEAL) > blockSize ? sizeof(BOARD_IMAGE_SEAL) : blockSize;
  PoolPtr<UINT8> block(static_cast<UINT8*>(PoolAlloc(tail)));
  const EFI_LBA lba = (BuildSettings::kFlashImageSize - tail) / blockSize;
  if (!block || EFI_ERROR(disk->ReadBlocks(disk, disk->Media->MediaId, lba, tail, block.Get()))) return false;
  std::memcpy(seal, block.Get() + tail - sizeof(BOARD_IMAGE_SEAL), sizeof(*seal));
  // The caller's seal has already been overwritten at this point, so its contents count just when
  // the result is true.
  return std::memcmp(seal->Magic, kBoardSealMagic, sizeof(kBoardSealMagic)) == 0;
}

namespace {

bool WritesFail() {
  UINT8 fail = 0;
  UINTN size = sizeof(fail);
  // A missing variable, or one larger than a byte, counts as no failure asked for.
  return gRT->GetVariable(kBoardFlashFailVariable, &BOARD_FLASH_STATE_GUID, nullptr, &size, &fail) == EFI_SUCCESS &&
         fail != 0;
}

// Returns the refusal code, so callers can record the reason and leave in one statement.
UINT32 Fail(const char* reason) {
  CopyText(gService.Error, reason, kTextCapacity);
  DebugPrint(DebugLevel::Error, "board: flash: %a\n", reason);
  return kRefused;
}

UINT32 EFIAPI CheckImage(const void* image, FLASH_PROGRESS_CALLBACK, UINT32, FLASH_UPDATE_PROTOCOL*) {
  if (!image) return kRefused;
  const UINT32 verdict = BoardCheckImage(static_cast<const UINT8*>(image));
  // A service started from memory has no description until it accepts an image. The first accepted
  // image supplies it, and later ones leave it unchanged.
  if (verdict == kAccepted && gService.FromMemory && !gService.Described)
    Describe(*SealOf(static_cast<const UINT8*>(image)));
  return verdict;
}

UINT32 EFIAPI FlashImage(const void* image, FLASH_PROGRESS_CALLBACK progress, UINT32) {
  // Clears the reason of an earlier attempt, so the text belongs to this one.
  gService.Error[0] = '\0';
  // BoardCheckImage has stored its own, more exact reason by then; the general text replaces it in
  // the service, while both reach the debug log.
  if (!image || BoardCheckImage(static_cast<const UINT8*>(image)) != kAccepted)
    return Fail("The image is not sealed for this board");
  EFI_BLOCK_IO_PROTOCOL* disk = FindFlashPart();
  if (!disk) return Fail("No flash part was found");
  const auto* bytes = static_cast<const UINT8*>(image);
  const UINTN chunks = BuildSettings::kFlashImageSize / kWriteChunk;
  // Callers see this counter through the published info. It starts at the number of chunks and
  // reaches 0 after the last write.
  gService.Remaining = static_cast<UINT32>(chunks);
  const bool failing = WritesFail();
  for (UINTN chunk = 0; chunk < chunks; ++chunk) {
    // A failing part stops half-way, as a part that stops answering would.
    if (failing && chunk == chunks / 2) return Fail("The flash part did not answer");
    // Turns the chunk's byte offset into blocks: chunk 3 on a disk with 512-byte blocks starts at
    // 196608 / 512 = block 384.
    const EFI_LBA lba = chunk * kWriteChunk / disk->Media->BlockSize;
    if (EFI_ERROR(disk->WriteBlocks(disk, disk->Media->MediaId, lba, kWriteChunk, bytes + chunk * kWriteChunk))) {
      return Fail("Writing the flash part failed");
    }
    // Lowered before the callback, so the callback already sees the new count.
    --gService.Remaining;
    if (progress) progress();
  }
  // The disk may hold written blocks in a cache, so they are pushed out before success is
  // reported.
  disk->FlushBlocks(disk);
  DebugPrint(DebugLevel::Info, "board: flash: image written\n");
  return kAccepted;
}

}  // namespace

UINT32 BoardCheckImage(const UINT8* image) {
  const BOARD_IMAGE_SEAL& seal = *SealOf(image);
  // The magic comes first because the other fields mean nothing without it. The signature comes
  // last, as it has to hash the whole image.
  if (std::memcmp(seal.Magic, kBoardSealMagic, sizeof(kBoardSealMagic)) != 0) return Fail("The image has no seal");
  if (!NamesThisBoard(seal)) return Fail("The image is for another board");
  if (!SignatureHolds(image, seal)) return Fail("The image's signature does not hold");
  return kAccepted;
}

EFI_STATUS InstallBoardFlashService(bool fromMemory) {
  gService = BOARD_FLASH_SERVICE{};
  gService.FromMemory = fromMemory;
  // Filled just when the flash part is read. Started from memory, the service keeps empty texts
  // until CheckImage accepts an image.
  BOARD_IMAGE_SEAL seal;
  if (!fromMemory && BoardReadFlashPartSeal(&seal)) {
    Describe(seal);
  } else if (!fromMemory) {
    DescribeBuild();
  }
  FLASH_IMAGE_INFO& info = gService.Info;
  // The info gets pointers and not copies, so texts and counters that change later show through
  // without publishing again.
  info.VersionFirst = gService.VersionFirst;
  info.VersionSecond = gService.VersionSecond;
  info.BuildDate = gService.Date;
  info.ModeWord = &gService.Mode;
  info.RemainingCount = &gService.Remaining;
  info.BoardModel = gService.Model;
  info.ErrorText = gService.Error;
  gService.Protocol.ImageInfo = &gService.Info;
  gService.Protocol.FlashImage = FlashImage;
  gService.Protocol.CheckImage = CheckImage;
  EFI_HANDLE handle = nullptr;
  const EFI_STATUS status =
      gBS->InstallProtocolInterface(&handle, &FLASH_UPDATE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &gService.Protocol);
  DebugPrint(DebugLevel::Info, "board: flash service (%a): %r\n", fromMemory ? "capsule" : "flash part", status);
  return status;
}
