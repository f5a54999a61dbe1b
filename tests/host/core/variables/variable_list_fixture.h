// A variable list in memory for the variable cache's tests: 32 UEFI variables "Var0" to
// "Var31" of one vendor, PlatformLang at the language position, and two languages offered.
// HiiStoreDriver is a form-set owner with a Config Access that keeps one buffer or name/value
// store and records what it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hii/language_list.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/hii_config_access.h"

constexpr EFI_GUID kVendorGuid = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

// The object is one growing byte buffer: a count word, kCount offsets, then the records, each
// found through its offset. The globals point into this object until the destructor clears them,
// so it must outlive every use of the list and stay where it was built.
class VariableList {
 public:
  static constexpr UINT32 kCount = 32;

  VariableList() {
    // The head takes 4 + 4 * 32 = 132 bytes and is rounded up to 136, so that the first record
    // starts at a multiple of 8.
    bytes_.resize(Align(4 + 4 * kCount));
    for (UINT32 i = 0; i < kCount; ++i) {
      const UINTN at = bytes_.size();
      // The offset is stored before the resize and the record is looked up after it. Growing the
      // vector can move its bytes, so a reference taken earlier would dangle, while an offset
      // stays right.
      Word(4 + 4 * i) = static_cast<UINT32>(at);
      bytes_.resize(at + sizeof(SETUP_VARIABLE));
      SETUP_VARIABLE& record = Record(i);
      record.Guid = kVendorGuid;
      record.StoreFlags = StoreFlag::EfiVarStore;
      SetName(i, u"Var" + Number(i));
    }
    Word(0) = kCount;
    Record(VAR_INDEX_LANGUAGE).Guid = EFI_GLOBAL_VARIABLE_GUID;
    SetName(VAR_INDEX_LANGUAGE, u"PlatformLang");
    // Published after the last resize, since the pointer would not follow the buffer to a new
    // place.
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(bytes_.data());
    gLanguageList = languages_;
    gLanguageCount = 2;
  }
  ~VariableList() {
    gVariableList = nullptr;
    gLanguageList = nullptr;
    gLanguageCount = 0;
  }

  SETUP_VARIABLE& Record(UINT32 index) {
    return *reinterpret_cast<SETUP_VARIABLE*>(bytes_.data() + Word(4 + 4 * index));
  }
  // Clears the whole field first, so a shorter name leaves nothing of a longer one before it. The
  // copy brings no terminator along; the cleared rest of the field supplies it, so the name must
  // be at least one character shorter than the field.
  void SetName(UINT32 index, const std::u16string& name) {
    std::memset(Record(index).Name, 0, sizeof(Record(index).Name));
    std::memcpy(Record(index).Name, name.c_str(), name.size() * sizeof(CHAR16));
  }
  static std::u16string Name(UINT32 index) {
    return index == VAR_INDEX_LANGUAGE ? u"PlatformLang" : u"Var" + Number(index);
  }
  static const EFI_GUID& Guid(UINT32 index) {
    return index == VAR_INDEX_LANGUAGE ? EFI_GLOBAL_VARIABLE_GUID : kVendorGuid;
  }

  // Stores a variable of the list as the platform holds it before the driver runs.
  static void Preset(UINT32 index, std::vector<UINT8> data, UINT32 attributes = 7) {
    Platform::Current().Variables().Preset(Name(index), Guid(index), attributes, std::move(data));
  }
  static std::vector<UINT8> Stored(UINT32 index) {
    const auto found = Platform::Current().Variables().Find(Name(index), Guid(index));
    return found ? found->Data : std::vector<UINT8>{};
  }
  static std::vector<UINT8> Cached(UINT32 index) {
    const VAR_CACHE_ENTRY& entry = gVarCache[index];
    const auto* bytes = static_cast<const UINT8*>(entry.Buffer);
    return bytes ? std::vector<UINT8>(bytes, bytes + entry.Size) : std::vector<UINT8>{};
  }

 private:
  static std::u16string Number(UINT32 i) {
    std::u16string s;
    for (const char c : std::to_string(i)) s.push_back(static_cast<CHAR16>(c));
    return s;
  }
  static UINTN Align(UINTN n) { return (n + 7) & ~UINTN{7}; }
  UINT32& Word(UINTN offset) { return *reinterpret_cast<UINT32*>(bytes_.data() + offset); }

  std::vector<UINT8> bytes_;
  char english_[6] = "en-US";
  char french_[6] = "fr-FR";
  LANGUAGE_ENTRY languages_[2] = {{english_, nullptr, nullptr, 0}, {french_, nullptr, nullptr, 0}};
};

class HiiStoreDriver {
 public:
  explicit HiiStoreDriver(Platform& platform) {
    instance_.self = this;
    instance_.access = {&Extract, &Route, nullptr};
    path_.vendor.Header = {DevicePathType::Hardware, HardwareSubType::Vendor, {sizeof(VENDOR_DEVICE_PATH), 0}};
    path_.vendor.Guid = kVendorGuid;
    path_.end = {DevicePathType::End, EndSubType::Entire, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};
    // Both interfaces go on the one handle in driver_, and the package list is registered under
    // that handle, so these calls come first. The installed pointers lead into this object, so it
    // must not move or go away while they are in use.
    platform.Handles().Install(&driver_, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &path_);
    platform.Handles().Install(&driver_, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &instance_.access);
    struct {
      EFI_HII_PACKAGE_LIST_HEADER header;
      EFI_HII_PACKAGE_HEADER end;
    } list = {{kVendorGuid, sizeof(list)}, {{4, 0, 0}, EFI_HII_PACKAGE_END}};
    platform.Hii().NewPackageList(&list.header, driver_, &handle_);
  }

  EFI_HII_HANDLE Handle() const { return handle_; }
  // What ExtractConfig answers after the request's header: "&OFFSET=...&VALUE=..." or "&name=...".
  std::u16string answer;
  std::vector<std::u16string> requests, configurations;

 private:
  // access has to stay the first member: Self turns the protocol pointer that a callback receives
  // back into an Instance by a plain cast, and finds the driver through self.
  struct Instance {
    EFI_HII_CONFIG_ACCESS_PROTOCOL access;
    HiiStoreDriver* self;
  };
#pragma pack(push, 1)
  // Packed, so that the end node follows the vendor node without a gap; a device path is walked
  // from one node to the next by Length alone.
  struct Path {
    VENDOR_DEVICE_PATH vendor;
    EFI_DEVICE_PATH_PROTOCOL end;
  };
#pragma pack(pop)

  static HiiStoreDriver& Self(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This) {
    return *reinterpret_cast<const Instance*>(This)->self;
  }
  // Answers with the request's header and the test's own text. The header is cut after the PATH
  // element, so "GUID=1&NAME=2&PATH=3&OFFSET=0&WIDTH=1" gives "GUID=1&NAME=2&PATH=3" plus answer.
  // The request must contain "&PATH=", or substr throws.
  static EFI_STATUS EFIAPI Extract(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* request,
                                   const CHAR16** progress, CHAR16** results) {
    HiiStoreDriver& self = Self(This);
    const std::u16string text(request);
    self.requests.push_back(text);
    const std::u16string answer =
        text.substr(0, text.find(u"&PATH=")) +
        text.substr(text.find(u"&PATH="), text.find(u'&', text.find(u"&PATH=") + 1) - text.find(u"&PATH=")) +
        self.answer;
    *progress = request + text.size();
    void* out = nullptr;
    gBS->AllocatePool(EfiBootServicesData, (answer.size() + 1) * sizeof(CHAR16), &out);
    std::memcpy(out, answer.c_str(), (answer.size() + 1) * sizeof(CHAR16));
    *results = static_cast<CHAR16*>(out);
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Route(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, const CHAR16* configuration,
                                 const CHAR16** progress) {
    Self(This).configurations.emplace_back(configuration);
    *progress = configuration + std::char_traits<CHAR16>::length(configuration);
    return EFI_SUCCESS;
  }

  Instance instance_{};
  Path path_{};
  EFI_HANDLE driver_ = nullptr;
  EFI_HII_HANDLE handle_ = nullptr;
};
