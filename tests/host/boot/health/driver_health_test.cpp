#include "boot/health/driver_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/post/post_display.h"
#include "core/support/format.h"
#include "core/support/pool.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/component_name2.h"
#include "uefi/protocol/form_browser2.h"

namespace {

// A driver with one controller that has two children. The controller needs a repair; a child
// needs reconnecting.
class DriverHealthTest : public ::testing::Test {
 protected:
  DriverHealthTest() {
    self_ = this;
    health_ = {GetHealthStatus, Repair};
    display_.PostShowMessageBox = ShowMessageBox;
    EFI_HANDLE display = nullptr;
    platform_.Handles().Install(&display, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &display_);
    platform_.Handles().Install(&driver_, &EFI_DRIVER_HEALTH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &health_);
    for (EFI_HANDLE* handle : {&controller_, &children_[0], &children_[1]})
      platform_.Handles().Install(handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &path_);
  }

  static EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                                           EFI_DRIVER_HEALTH_STATUS* status, EFI_DRIVER_HEALTH_HII_MESSAGE** messages,
                                           EFI_HII_HANDLE* form) {
    DriverHealthTest& t = *self_;
    if (messages) *messages = nullptr;
    if (form) *form = nullptr;
    if (!controller) {
      *status = t.controllerStatus_;
      return EFI_SUCCESS;
    }
    if (controller != t.controller_) return EFI_UNSUPPORTED;
    if (!child)
      *status = t.controllerStatus_;
    else if (child == t.children_[0])
      *status = EfiDriverHealthStatusReconnectRequired;
    else if (child == t.children_[1])
      *status = EfiDriverHealthStatusHealthy;
    else
      return EFI_UNSUPPORTED;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE child,
                                  EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
    ++self_->repairs_;
    self_->controllerStatus_ = EfiDriverHealthStatusHealthy;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI ShowMessageBox(const CHAR16*, const CHAR16*, UINT32 boxType, UINT8* selection) {
    self_->boxes_.push_back(boxType);
    *selection = self_->answer_;
    return EFI_SUCCESS;
  }
  std::u16string Text(CHAR16* text) {
    const PoolPtr<CHAR16> owned(text);
    return text ? std::u16string(text) : u"(null)";
  }
  std::u16string ControllerName(EFI_HANDLE controller, EFI_HANDLE child) {
    CHAR16 name[64];
    WideFormat(name, 64, u"Controller %lx Child %lx", reinterpret_cast<UINT64>(controller),
               reinterpret_cast<UINT64>(child));
    return name;
  }

  static inline DriverHealthTest* self_ = nullptr;
  Platform platform_;
  EFI_DRIVER_HEALTH_PROTOCOL health_{};
  POST_DISPLAY_PROTOCOL display_{};
  struct {
    EFI_DEVICE_PATH_PROTOCOL End{DevicePathType::End, EndSubType::Entire, {4, 0}};
  } path_;
  EFI_HANDLE driver_ = nullptr, controller_ = nullptr, children_[2] = {};
  EFI_DRIVER_HEALTH_STATUS controllerStatus_ = EfiDriverHealthStatusRepairRequired;
  int repairs_ = 0;
  std::vector<UINT32> boxes_;
  UINT8 answer_ = 0;
};

TEST_F(DriverHealthTest, ListsTheDriverAndItsControllersAndRepairsOnRequest) {
  EXPECT_EQ(Text(DriverHealthGetDriverText(0)).substr(0, 17), u"Driver At Handle ");
  EXPECT_EQ(Text(DriverHealthGetDriverText(1)), u"(null)");

  ASSERT_EQ(DriverHealthSelectDriver(0), EFI_SUCCESS);
  const auto count = platform_.Variables().Find(kDriverHealthCountName, DRIVER_HEALTH_COUNT_VARIABLE_GUID);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->Data, (std::vector<UINT8>{3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Text(DriverHealthGetControllerText(DriverHealthNodeAt(0))),
            ControllerName(controller_, nullptr) + u"     Repair Required");

  DriverHealthRunAction(nullptr, 0);
  EXPECT_EQ(repairs_, 1);
  EXPECT_EQ(Text(DriverHealthGetControllerText(DriverHealthNodeAt(0))),
            ControllerName(controller_, nullptr) + u"     Healthy");
}

TEST_F(DriverHealthTest, ReconnectsOnlyAfterOk) {
  DriverHealthSelectDriver(0);
  answer_ = 1;  // Cancel
  DriverHealthRunAction(nullptr, 1);
  EXPECT_TRUE(platform_.Handles().ConnectCalls().empty());
  answer_ = 0;
  DriverHealthRunAction(nullptr, 1);
  ASSERT_EQ(platform_.Handles().ConnectCalls().size(), 1u);
  EXPECT_EQ(boxes_, (std::vector<UINT32>{2, 2}));
}

// The boot launch's gate: a controller that a driver manages through an open of one of its
// protocols is repaired, and the gate passes only once it reads healthy.
TEST_F(DriverHealthTest, TheBootGateRepairsAManagedController) {
  EFI_HANDLE browser = nullptr;
  EFI_FORM_BROWSER2_PROTOCOL formBrowser{};
  platform_.Handles().Install(&browser, &EFI_FORM_BROWSER2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &formBrowser);
  EXPECT_EQ(CheckDriverHealthController(&path_.End), EFI_UNSUPPORTED);  // nobody manages it yet

  void* interface = nullptr;
  platform_.Handles().OpenProtocol(controller_, &EFI_DEVICE_PATH_PROTOCOL_GUID, &interface, driver_, controller_,
                                   EFI_OPEN_PROTOCOL_BY_DRIVER);
  EXPECT_TRUE(IsHealthManagedController(controller_));
  EXPECT_EQ(CheckDriverHealthController(&path_.End), EFI_SUCCESS);
  EXPECT_EQ(repairs_, 1);
}

}  // namespace
