// Decompress protocol (UEFI 2.10): the standard UEFI compression format.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_DECOMPRESS_PROTOCOL_GUID = {
    0xD8117CFE, 0x94A6, 0x11D4, {0x9A, 0x3A, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

struct EFI_DECOMPRESS_PROTOCOL {
  EFI_STATUS(EFIAPI* GetInfo)
  (EFI_DECOMPRESS_PROTOCOL* This, const void* Source, UINT32 SourceSize, UINT32* DestinationSize, UINT32* ScratchSize);
  EFI_STATUS(EFIAPI* Decompress)
  (EFI_DECOMPRESS_PROTOCOL* This, const void* Source, UINT32 SourceSize, void* Destination, UINT32 DestinationSize,
   void* Scratch, UINT32 ScratchSize);
};
static_assert(sizeof(EFI_DECOMPRESS_PROTOCOL) == 16);
