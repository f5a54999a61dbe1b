// A platform with the HII services and the small compiled setup data of the setup-data tests
// (root page, one static page with FormId 0x2711, 24 variables), on which form sets built with
// IfrBuilder are published and the application data is built.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/forms/ifr_builder.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "tests/platform/platform.h"

class FormsTest : public ::testing::Test {
 protected:
  static constexpr EFI_GUID kFormSetGuid = {0xF0F0F0F0, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr EFI_GUID kOtherFormSetGuid = {0xF0F0F0F1, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr EFI_GUID kStoreGuid = {0x5705E000, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr EFI_GUID kListGuid = {0x11570000, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The build's own pages: the root page and the compiled page; parsed pages follow.
  static constexpr UINT16 kFirstParsedPage = 2;

  FormsTest() {
    EFI_HANDLE hii = nullptr;
    Handles().Install(&hii, &EFI_HII_DATABASE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, platform_.Hii().Database());
    Handles().Install(&hii, &EFI_HII_STRING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, platform_.Hii().Strings());
    Handles().Install(&hii, &EFI_HII_FONT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, platform_.Hii().Font());
    Handles().Install(&hii, &EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                      platform_.Hii().ConfigRouting());
    LoadSetupData(SetupDataBlob());
  }

  // The driver's setup data is now this blob.
  void LoadSetupData(const SetupDataBlob& blob) {
    SetupDataFree();
    file_ = std::make_unique<FirmwareFileWithSections>(platform_,
                                                       std::initializer_list<std::vector<UINT8>>{blob.Section()});
    EXPECT_EQ(SetupDataRead(platform_.ImageHandle()), EFI_SUCCESS);
    EXPECT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
  }
  ~FormsTest() override {
    CloseRefreshEvents();
    AppDataFree();
    SetupDataFree();
  }

  PlatformHandles& Handles() { return platform_.Handles(); }

  // What the driver's tear-down does for the questions' refresh events.
  static void CloseRefreshEvents() {
    for (UINT32 i = 0; i < gRefreshEventCount; ++i) {
      gBS->CloseEvent(gRefreshEventList[i].Event);
      FreePoolAndClear(&gRefreshEventList[i].Context);
    }
    FreePoolAndClear(&gRefreshEventList);
    gRefreshEventCount = 0;
  }

  // Publishes the form set as a package list of a driver of its own; its handle.
  EFI_HII_HANDLE Publish(const IfrBuilder& ifr, const std::vector<std::pair<UINT16, std::u16string>>& strings = {}) {
    EFI_GUID listGuid = kListGuid;  // every package list has a GUID of its own
    listGuid.Data1 += static_cast<UINT32>(lists_.size());
    lists_.push_back(ifr.PackageList(listGuid, strings));
    EFI_HANDLE driver = nullptr;
    Handles().Install(&driver, &kDriverProtocol, EFI_NATIVE_INTERFACE, &driverInterface_);
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(platform_.Hii().NewPackageList(reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(lists_.back().data()),
                                             driver, &handle),
              EFI_SUCCESS);
    return handle;
  }

  static const SETUP_PAGE* Page(UINTN number) {
    return static_cast<const SETUP_PAGE*>(OffsetListEntry(gPageList, static_cast<UINT32>(number)));
  }
  static UINTN PageCount() { return OffsetListCount(gPageList); }
  static std::vector<const SETUP_CONTROL*> Controls(UINTN pageNumber) {
    std::vector<const SETUP_CONTROL*> controls;
    const SETUP_PAGE* page = Page(pageNumber);
    for (UINTN k = 0; page && k < page->ControlCount; ++k) {
      UINT32 offset = 0;
      EXPECT_TRUE(PageControlOffset(page, k, &offset));
      controls.push_back(reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset));
    }
    return controls;
  }
  static std::vector<UINT16> Types(UINTN pageNumber) {
    std::vector<UINT16> types;
    for (const SETUP_CONTROL* control : Controls(pageNumber)) types.push_back(ControlType(*control));
    return types;
  }
  static const SETUP_VARIABLE* Variable(UINT32 index) {
    return static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gVariableList, index));
  }
  static std::u16string Name(const SETUP_VARIABLE* variable) { return variable ? variable->Name : u"(none)"; }
  static std::vector<UINT8> StandardDefault(const SETUP_CONTROL* control) {
    const UINT8* value = ControlStandardDefault(control);
    return {value, value + control->RecordValueSize};
  }
  static std::vector<UINT8> ManufacturingDefault(const SETUP_CONTROL* control) {
    const UINT8* value = ControlManufacturingDefault(control);
    return {value, value + control->RecordValueSize};
  }
  // The parsed page of a form of the form set published as handle.
  static const SETUP_PAGE* PageOfForm(EFI_HII_HANDLE handle, UINT16 formId) {
    for (UINTN n = 0; n < PageCount(); ++n) {
      if (Page(n)->HiiHandle == reinterpret_cast<UINT64>(handle) && Page(n)->FormId == formId) return Page(n);
    }
    return nullptr;
  }

  // A form set of one form (FormId 1) around the opcodes that body writes.
  template <typename Body>
  static IfrBuilder OneForm(Body body, const EFI_GUID& guid = kFormSetGuid) {
    IfrBuilder ifr;
    ifr.FormSet(guid, 0x10).VarStore(kStoreGuid, 1, 16, "Store").Form(1, 0x11);
    body(ifr);
    ifr.End().End();
    return ifr;
  }

  Platform platform_;

 private:
  static constexpr EFI_GUID kDriverProtocol = {0xD71E0000, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  std::unique_ptr<FirmwareFileWithSections> file_;
  std::vector<std::vector<UINT8>> lists_;
  UINT8 driverInterface_ = 0;
};
