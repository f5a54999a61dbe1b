#include "core/setup_data/setup_data.h"

#include <cstring>
#include <optional>

#include "core/post/post_display.h"
#include "core/support/pool.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "uefi/pi/firmware_volume.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/loaded_image.h"

const UINT8* gPageDataBase = nullptr;
const UINT8* gStaticPageDataBase = nullptr;
UINT16* gTuiTitleStringIds = nullptr;
const OFFSET_LIST* gPageList = nullptr;
const OFFSET_LIST* gStaticPageList = nullptr;
const UINT8* gStaticControlArea = nullptr;
const OFFSET_LIST* gVariableList = nullptr;
const OFFSET_LIST* gStaticVariableList = nullptr;
const FORMSET_PACKAGE_SIZE* gFormSetPackageSizes = nullptr;
UINTN gFormSetPackageSizesSize = 0;
const OFFSET_LIST* gSpecialVariableList = nullptr;
const OFFSET_LIST* gFormSetKeyList = nullptr;
const OFFSET_LIST* gStaticFormSetKeyList = nullptr;
const FORMSET_KEY* gFormSetKeys = nullptr;
const FORMSET_KEY* gStaticFormSetKeys = nullptr;

namespace {

// The section as the firmware volume returned it: the subtype GUID, then the blob.
UINT8* gSetupDataSection = nullptr;

// Records hold 64-bit fields and lists 32-bit ones; the build places them accordingly, so that
// every reader may use them in place.
constexpr UINTN kRecordAlignment = 8;
constexpr UINTN kListAlignment = 4;

bool RecordFits(Bytes blob, UINT64 at, UINT64 size, UINTN alignment) {
  return at % alignment == 0 && at <= blob.size() && size <= blob.size() - at;
}

// The count of the offset list at `at` when the list and all its offsets lie in the blob.
std::optional<UINT32> ListCount(Bytes blob, UINT64 at) {
  if (!RecordFits(blob, at, sizeof(UINT32), kListAlignment)) return std::nullopt;
  ByteReader in = ByteReader(blob).At(at);
  const UINT32 count = in.Read<UINT32>();
  in.Skip(UINT64{count} * sizeof(UINT32));
  if (!in.Ok()) return std::nullopt;
  return count;
}

UINT32 ListOffset(Bytes blob, UINT64 listAt, UINT32 index) {
  return ByteReader(blob).At(listAt + sizeof(UINT32) * (UINT64{index} + 1)).Read<UINT32>();
}

// Every entry of the list at `listAt` names a record of `recordSize` bytes inside the blob.
bool ListOfRecordsFits(Bytes blob, UINT64 listAt, UINT64 recordSize, UINT32 minimumCount) {
  const auto count = ListCount(blob, listAt);
  if (!count || *count < minimumCount) return false;
  for (UINT32 i = 0; i < *count; ++i) {
    if (!RecordFits(blob, listAt + ListOffset(blob, listAt, i), recordSize, kRecordAlignment)) return false;
  }
  return true;
}

bool ControlFits(Bytes blob, UINT64 at) {
  if (!RecordFits(blob, at, sizeof(SETUP_CONTROL), kRecordAlignment)) return false;
  const auto control = ByteReader(blob).At(at).Read<SETUP_CONTROL>();
  return RecordFits(blob, at, SetupControlSize(control.RecordValueSize, control.ExtraDefaultCount), kRecordAlignment);
}

bool PageFits(Bytes blob, UINT64 at, UINT64 controlAreaAt) {
  if (!RecordFits(blob, at, sizeof(SETUP_PAGE), kRecordAlignment)) return false;
  const auto page = ByteReader(blob).At(at).Read<SETUP_PAGE>();
  if (!RecordFits(blob, at, sizeof(SETUP_PAGE) + UINT64{page.ControlCount} * sizeof(UINT32), kRecordAlignment)) {
    return false;
  }
  for (UINT32 i = 0; i < page.ControlCount; ++i) {
    const UINT32 controlOffset = ByteReader(blob).At(at + sizeof(SETUP_PAGE) + i * sizeof(UINT32)).Read<UINT32>();
    if (!ControlFits(blob, controlAreaAt + controlOffset)) return false;
  }
  return true;
}

bool PageListFits(Bytes blob, const SETUP_DATA_HEADER& header) {
  const auto count = ListCount(blob, header.PageList);
  if (!count) return false;
  for (UINT32 i = 0; i < *count; ++i) {
    if (!PageFits(blob, header.PageList + ListOffset(blob, header.PageList, i), header.ControlArea)) return false;
  }
  return true;
}

bool PackageSizesFit(Bytes blob, const SETUP_DATA_HEADER& header) {
  return header.FormSetPackageSizes % kListAlignment == 0 && header.FormSetPackageSizes <= header.SpecialVariableList &&
         header.SpecialVariableList <= blob.size();
}

const EFI_GUID* OwnFileName(const EFI_LOADED_IMAGE_PROTOCOL* image) {
  for (const auto* node = image->FilePath; node && !IsDevicePathEnd(node);) {
    const UINT16 length = DevicePathNodeLength(node);
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return nullptr;
    if (node->Type == DevicePathType::Media && node->SubType == MediaSubType::PiwgFirmwareFile &&
        length >= sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH)) {
      return &reinterpret_cast<const MEDIA_FW_VOL_FILEPATH_DEVICE_PATH*>(node)->FvFileName;
    }
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const UINT8*>(node) + length);
  }
  return nullptr;
}

bool BeginsWithSectionGuid(const void* data, UINTN size) {
  if (size < sizeof(EFI_GUID)) return false;
  EFI_GUID guid;
  std::memcpy(&guid, data, sizeof(guid));
  return guid == SETUP_DATA_SECTION_GUID;
}

// The first freeform section of the file whose data begins with the subtype GUID; earlier ones
// are freed. The end of the instances comes back as the volume's failure status.
EFI_STATUS ReadSetupDataSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* volume, const EFI_GUID* file, UINT8** section,
                                UINTN* size) {
  for (UINTN instance = 0;; ++instance) {
    void* buffer = nullptr;
    UINTN bufferSize = 0;
    UINT32 authentication = 0;
    const EFI_STATUS status = volume->ReadSection(volume, file, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance, &buffer,
                                                  &bufferSize, &authentication);
    if (EFI_ERROR(status)) return status;
    if (BeginsWithSectionGuid(buffer, bufferSize)) {
      *section = static_cast<UINT8*>(buffer);
      *size = bufferSize;
      return EFI_SUCCESS;
    }
    FreePool(buffer);
  }
}

const SETUP_DATA_HEADER& Header() { return reinterpret_cast<const SETUP_DATA*>(gPageDataBase)->Header; }

}  // namespace

bool SetupDataIsWellFormed(Bytes blob) {
  if (blob.size() < sizeof(SETUP_DATA_HEADER)) return false;
  const auto header = ByteReader(blob).Read<SETUP_DATA_HEADER>();
  return RecordFits(blob, header.TitleStringIds, kTitleStringIdCount * sizeof(UINT16), alignof(UINT16)) &&
         header.ControlArea <= blob.size() && PageListFits(blob, header) &&
         ListOfRecordsFits(blob, header.VariableList, sizeof(SETUP_VARIABLE), 1) && PackageSizesFit(blob, header) &&
         ListOfRecordsFits(blob, header.SpecialVariableList, sizeof(SETUP_VARIABLE), 0) &&
         ListOfRecordsFits(blob, header.FormSetKeyList, sizeof(FORMSET_KEY), 0);
}

EFI_STATUS SetupDataRead(EFI_HANDLE imageHandle) {
  void* interface = nullptr;
  EFI_STATUS status = gBS->HandleProtocol(imageHandle, &EFI_LOADED_IMAGE_PROTOCOL_GUID, &interface);
  if (EFI_ERROR(status)) return status;
  const auto* image = static_cast<const EFI_LOADED_IMAGE_PROTOCOL*>(interface);
  status = gBS->HandleProtocol(image->DeviceHandle, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, &interface);
  if (EFI_ERROR(status)) return status;
  const EFI_GUID* file = OwnFileName(image);
  if (!file) return EFI_NOT_FOUND;

  UINT8* section = nullptr;
  UINTN size = 0;
  status = ReadSetupDataSection(static_cast<const EFI_FIRMWARE_VOLUME2_PROTOCOL*>(interface), file, &section, &size);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "setup: no setup data in file %g: %r\n", file, status);
    return status;
  }
  if (!SetupDataIsWellFormed(Bytes(section + sizeof(EFI_GUID), size - sizeof(EFI_GUID)))) {
    DebugPrint(DebugLevel::Error, "setup: the setup data (%ld bytes) does not hold its own tables\n",
               size - sizeof(EFI_GUID));
    FreePool(section);
    return EFI_VOLUME_CORRUPTED;
  }
  gSetupDataSection = section;
  gPageDataBase = section + sizeof(EFI_GUID);
  DebugPrint(DebugLevel::Info, "setup: read the setup data (%ld bytes) from file %g\n", size - sizeof(EFI_GUID), file);
  return EFI_SUCCESS;
}

EFI_STATUS SetupDataResolveTables() {
  const UINT8* blob = gPageDataBase;
  const SETUP_DATA_HEADER& header = Header();
  gStaticPageDataBase = blob;
  UINT8* writableBlob = gSetupDataSection + sizeof(EFI_GUID);
  gTuiTitleStringIds = reinterpret_cast<UINT16*>(writableBlob + header.TitleStringIds);
  gPageList = gStaticPageList = reinterpret_cast<const OFFSET_LIST*>(blob + header.PageList);
  gStaticControlArea = blob + header.ControlArea;
  gVariableList = gStaticVariableList = reinterpret_cast<const OFFSET_LIST*>(blob + header.VariableList);
  gFormSetPackageSizes = reinterpret_cast<const FORMSET_PACKAGE_SIZE*>(blob + header.FormSetPackageSizes);
  gFormSetPackageSizesSize = header.SpecialVariableList - header.FormSetPackageSizes;
  gSpecialVariableList = reinterpret_cast<const OFFSET_LIST*>(blob + header.SpecialVariableList);
  gFormSetKeyList = gStaticFormSetKeyList = reinterpret_cast<const OFFSET_LIST*>(blob + header.FormSetKeyList);
  gFormSetKeys = gStaticFormSetKeys = static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, 0));
  DebugPrint(DebugLevel::Info, "setup: the setup data holds %d pages, %d variables, %d form-set keys\n",
             OffsetListCount(gPageList), OffsetListCount(gVariableList), OffsetListCount(gFormSetKeyList));

  if (!gProgressBar) gProgressBar = static_cast<PROGRESS_BAR*>(PoolAllocZeroed(sizeof(PROGRESS_BAR)));
  return gProgressBar ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

void SetupDataFree() {
  FreePoolAndClear(&gProgressBar);
  FreePoolAndClear(&gSetupDataSection);
  gPageDataBase = gStaticPageDataBase = gStaticControlArea = nullptr;
  gTuiTitleStringIds = nullptr;
  gPageList = gStaticPageList = gVariableList = gStaticVariableList = nullptr;
  gSpecialVariableList = gFormSetKeyList = gStaticFormSetKeyList = nullptr;
  gFormSetPackageSizes = nullptr;
  gFormSetPackageSizesSize = 0;
  gFormSetKeys = gStaticFormSetKeys = nullptr;
}

UINT32 OffsetListCount(const OFFSET_LIST* list) { return list ? list->Count : 0; }

const void* OffsetListEntry(const OFFSET_LIST* list, UINT32 index) {
  if (!list || index >= list->Count) return nullptr;
  const UINT32* offsets = reinterpret_cast<const UINT32*>(list + 1);
  return reinterpret_cast<const UINT8*>(list) + offsets[index];
}

const SETUP_PAGE* SetupPageAt(UINT32 pageNumber) {
  return static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, pageNumber));
}

const SETUP_VARIABLE* SetupVariableAt(UINT32 variableIndex) {
  return static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gVariableList, variableIndex));
}

const FORMSET_KEY* FormSetKeyAt(UINT32 keyIndex) {
  return static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, keyIndex));
}
