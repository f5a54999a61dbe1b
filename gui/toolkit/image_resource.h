// The platform's image-resource protocol: image data by (image file GUID, image id). The front
// end calls two members for images and two around a session; the members take no instance
// pointer. Members 16 and 18 are called with the front end's image file around a session.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID IMAGE_RESOURCE_PROTOCOL_GUID = {
    0xDE97C321, 0x8C29, 0x4AA7, {0x85, 0x43, 0x18, 0xF4, 0xC3, 0x94, 0x9A, 0x18}};

// The firmware file of the front end's own images; ids are those of resources/images.
constexpr EFI_GUID FRONT_END_IMAGE_FILE = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};

// *data points at the image's encoded bytes, which the protocol keeps; *size is their count.
using IMAGE_RESOURCE_GET_IMAGE = EFI_STATUS(EFIAPI*)(const EFI_GUID* file, UINT32 id, void** data, UINTN* size);
using IMAGE_RESOURCE_GET_INDEXED_IMAGE = EFI_STATUS(EFIAPI*)(const EFI_GUID* file, UINT32 id, UINT32 group, INT32 index,
                                                             void** data, UINTN* size);
using IMAGE_RESOURCE_SESSION = EFI_STATUS(EFIAPI*)(const EFI_GUID* file);

struct IMAGE_RESOURCE_PROTOCOL {
  void* Reserved[16];
  IMAGE_RESOURCE_SESSION BeginSession;               // member 16
  IMAGE_RESOURCE_GET_IMAGE GetImage;                 // member 17
  IMAGE_RESOURCE_SESSION EndSession;                 // member 18
  IMAGE_RESOURCE_GET_INDEXED_IMAGE GetIndexedImage;  // member 19
};
static_assert(offsetof(IMAGE_RESOURCE_PROTOCOL, BeginSession) == 128);
static_assert(offsetof(IMAGE_RESOURCE_PROTOCOL, GetImage) == 136);
static_assert(offsetof(IMAGE_RESOURCE_PROTOCOL, EndSession) == 144);
static_assert(offsetof(IMAGE_RESOURCE_PROTOCOL, GetIndexedImage) == 152);

// The two bands of indexed images: ids that are drawn from a group of 30 pictures.
constexpr UINT32 kImageResourceGroup = 28;
constexpr UINT16 kIndexedImageBand1First = 2385;
constexpr UINT16 kIndexedImageBand2First = 2415;
constexpr UINT16 kIndexedImageBandLength = 30;
