// A driver with a form set, as the browser meets it: a package list whose forms package begins
// with FORM_SET, registered for a driver handle that carries a device path and a Config Access
// instance whose callback a test writes; and a variable list of the browser's own records.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/forms/app_data.h"
#include "core/forms/ifr_bytes.h"
#include "core/forms/records.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/hii/ifr.h"
#include "uefi/protocol/hii_config_access.h"

constexpr EFI_GUID kStoreGuid = {0x1C5A9F30, 0x77D2, 0x4E18, {0x9B, 0x42, 0x05, 0xA1, 0x6E, 0x3D, 0xC8, 0x11}};

struct CALLBACK_CALL {
  EFI_BROWSER_ACTION Action;
  UINT16 QuestionId;
  UINT8 Type;
  std::array<UINT8, sizeof(EFI_IFR_TYPE_VALUE)> Value;
};

// One driver: its handle, its form set's HII handle, and its Config Access callback.
class FormSetDriver {
 public:
  FormSetDriver() {
    self_.Protocol.Callback = &Callback;
    static const UINT8 kEndOfPath[] = {0x7F, 0xFF, 0x04, 0x00};
    EXPECT_EQ(gBS->InstallProtocolInterface(&driver, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                            const_cast<UINT8*>(kEndOfPath)),
              EFI_SUCCESS);
    EXPECT_EQ(gBS->InstallProtocolInterface(&driver, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                            &self_.Protocol),
              EFI_SUCCESS);
    EXPECT_EQ(HiiLocateProtocols(), EFI_SUCCESS);
    const std::vector<UINT8> list = PackageList();
    EXPECT_EQ(gHiiDatabase->NewPackageList(
                  gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), driver, &hii),
              EFI_SUCCESS);
  }

  // What the driver does when it is called; by default it accepts.
  std::function<EFI_STATUS(CALLBACK_CALL&, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*)> onCallback;
  std::vector<CALLBACK_CALL> calls;
  EFI_HANDLE driver = nullptr;
  EFI_HII_HANDLE hii = nullptr;

 private:
  struct SELF {
    EFI_HII_CONFIG_ACCESS_PROTOCOL Protocol;
    FormSetDriver* Driver;
  };

  static std::vector<UINT8> PackageList() {
    // FORM_SET (GUID, title, help, flags, one class GUID), then its END.
    std::vector<UINT8> forms = {EFI_IFR_FORM_SET_OP, 0x80 | 39};
    forms.insert(forms.end(), reinterpret_cast<const UINT8*>(&kStoreGuid),
                 reinterpret_cast<const UINT8*>(&kStoreGuid) + sizeof(EFI_GUID));
    forms.insert(forms.end(), {1, 0, 2, 0, 0x10});
    forms.insert(forms.end(), reinterpret_cast<const UINT8*>(&EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
                 reinterpret_cast<const UINT8*>(&EFI_HII_PLATFORM_SETUP_FORMSET_GUID) + sizeof(EFI_GUID));
    forms.insert(forms.end(), {EFI_IFR_END_OP, 2});
    std::vector<UINT8> list(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
    AppendPackage(list, EFI_HII_PACKAGE_FORMS, forms);
    AppendPackage(list, EFI_HII_PACKAGE_END, {});
    // Each list has a GUID of its own: the database takes a list GUID once.
    static UINT8 lists = 0;
    EFI_GUID listGuid = kStoreGuid;
    listGuid.Data4[7] = ++lists;
    EFI_HII_PACKAGE_LIST_HEADER header{listGuid, static_cast<UINT32>(list.size())};
    std::memcpy(list.data(), &header, sizeof(header));
    return list;
  }
  static void AppendPackage(std::vector<UINT8>& list, UINT8 type, const std::vector<UINT8>& body) {
    EFI_HII_PACKAGE_HEADER header{};
    header.Type = type;
    SetHiiPackageLength(header, static_cast<UINT32>(sizeof(header) + body.size()));
    const UINT8* bytes = reinterpret_cast<const UINT8*>(&header);
    list.insert(list.end(), bytes, bytes + sizeof(header));
    list.insert(list.end(), body.begin(), body.end());
  }

  static EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* protocol, EFI_BROWSER_ACTION action,
                                    EFI_QUESTION_ID questionId, UINT8 type, EFI_IFR_TYPE_VALUE* value,
                                    EFI_BROWSER_ACTION_REQUEST* request) {
    FormSetDriver& self = *reinterpret_cast<const SELF*>(protocol)->Driver;
    CALLBACK_CALL call{action, questionId, type, {}};
    if (value) std::memcpy(call.Value.data(), value, call.Value.size());
    const EFI_STATUS status = self.onCallback ? self.onCallback(call, value, request) : EFI_SUCCESS;
    self.calls.push_back(call);
    return status;
  }

  SELF self_{{}, this};
};

// The variable list as the application data build leaves it, from records a test gives.
class VariableList {
 public:
  explicit VariableList(const std::vector<SETUP_VARIABLE>& records) {
    const UINT32 count = static_cast<UINT32>(records.size());
    // Records sit 8-byte aligned, as the build places them.
    const UINTN header = (sizeof(UINT32) * (1 + count) + 7) & ~UINTN{7};
    block_.resize(header + count * sizeof(SETUP_VARIABLE));
    std::memcpy(block_.data(), &count, sizeof(count));
    for (UINT32 i = 0; i < count; ++i) {
      const UINT32 offset = static_cast<UINT32>(header + i * sizeof(SETUP_VARIABLE));
      std::memcpy(block_.data() + sizeof(UINT32) * (1 + i), &offset, sizeof(offset));
      std::memcpy(block_.data() + offset, &records[i], sizeof(SETUP_VARIABLE));
    }
    gVariableList = reinterpret_cast<const OFFSET_LIST*>(block_.data());
    EXPECT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  }
  ~VariableList() {
    VarCacheFreeStoredCopy();
    VarCacheFree();
    gVariableList = nullptr;
  }

 private:
  std::vector<UINT8> block_;
};

// A buffer store of a form set.
inline SETUP_VARIABLE BufferStore(EFI_HII_HANDLE owner, const char16_t* name, UINT16 size) {
  SETUP_VARIABLE record{};
  record.Guid = kStoreGuid;
  std::memcpy(record.Name, name, std::char_traits<char16_t>::length(name) * sizeof(CHAR16));
  record.HiiHandle = reinterpret_cast<UINT64>(owner);
  record.Size = size;
  return record;
}

// A UEFI variable record, which takes index 1 of the fixed positions.
inline SETUP_VARIABLE UefiVariable() {
  SETUP_VARIABLE record{};
  record.Guid = kStoreGuid;
  std::memcpy(record.Name, u"Lang", sizeof(u"Lang"));
  record.StoreFlags = StoreFlag::EfiVarStore;
  return record;
}

inline std::vector<UINT8> CachedBytes(UINT32 index) {
  const VAR_CACHE_ENTRY& entry = gVarCache[index];
  const UINT8* bytes = static_cast<const UINT8*>(entry.Buffer);
  return bytes ? std::vector<UINT8>(bytes, bytes + entry.Size) : std::vector<UINT8>{};
}

// Indexes 1 to 15 are UEFI variables whatever their records say: the stores of a test take index
// 0 and then 16 on.
inline std::vector<SETUP_VARIABLE> Stores(const std::vector<SETUP_VARIABLE>& stores) {
  std::vector<SETUP_VARIABLE> list{stores.at(0)};
  for (UINT32 i = 1; i < 16; ++i) list.push_back(UefiVariable());
  list.insert(list.end(), stores.begin() + 1, stores.end());
  return list;
}
inline UINT32 StoreIndex(UINT32 k) { return k == 0 ? 0 : 15 + k; }

// IFR bytes a test made, registered as the build registers a form set's forms package.
class IfrBlock {
 public:
  IfrBlock(const UINT8* bytes, UINTN size) : bytes_(bytes) { IfrBlockAdd(bytes, size); }
  explicit IfrBlock(const std::vector<UINT8>& bytes) : IfrBlock(bytes.data(), bytes.size()) {}
  ~IfrBlock() { IfrBlockRemove(bytes_); }
  IfrBlock(const IfrBlock&) = delete;
  IfrBlock& operator=(const IfrBlock&) = delete;

 private:
  const UINT8* bytes_;
};
