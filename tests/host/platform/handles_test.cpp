/*
 * Checks the handle and protocol services of the platform's boot services table: install and
 * uninstall, lookup by protocol, registration or device path, and the open and close rules. The
 * tests act through gBS and use platform.Handles() to see what a failed call left behind. The
 * fixture gives each test its own Platform and a cleared notification count, so a test starts
 * without another test's handles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GUID kWidget = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
constexpr EFI_GUID kGadget = {0x55555555, 0x6666, 0x7777, {8, 8, 8, 8, 8, 8, 8, 8}};

// Their addresses serve as interface pointers and their values are never read; two widgets let a
// test tell one interface from another.
UINT32 gWidgetA, gWidgetB, gGadget;

UINTN gNotified;
void EFIAPI CountNotify(EFI_EVENT, void*) { ++gNotified; }

// A null handle asks for a new one, so two calls with the same protocol give two handles.
EFI_HANDLE InstallNew(const EFI_GUID& guid, void* interface) {
  EFI_HANDLE handle = nullptr;
  EXPECT_EQ(gBS->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, interface), EFI_SUCCESS);
  return handle;
}

// A hardware vendor node per entry of `ids`, then the end node.
std::vector<UINT8> VendorPath(std::initializer_list<UINT8> ids) {
  std::vector<UINT8> path;
  for (UINT8 id : ids) {
    // The length is stored low byte first and counts header and GUID, 20 bytes. The id lands in
    // the GUID's first field, so VendorPath({1, 2}) is 20 + 20 + 4 = 44 bytes.
    VENDOR_DEVICE_PATH node{{DevicePathType::Hardware, HardwareSubType::Vendor, {sizeof(VENDOR_DEVICE_PATH), 0}},
                            {id, 0, 0, {0}}};
    const auto* bytes = reinterpret_cast<const UINT8*>(&node);
    path.insert(path.end(), bytes, bytes + sizeof(node));
  }
  path.insert(path.end(), {DevicePathType::End, EndSubType::Entire, 4, 0});
  return path;
}

class PlatformHandlesTest : public testing::Test {
 protected:
  void SetUp() override { gNotified = 0; }
  Platform platform;
};

}  // namespace

TEST_F(PlatformHandlesTest, RegisterNotifyHandsOutNewHandlesOneAtATime) {
  EFI_HANDLE early = InstallNew(kWidget, &gWidgetA);
  EFI_EVENT event;
  gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, nullptr, &event);
  void* registration = nullptr;
  ASSERT_EQ(gBS->RegisterProtocolNotify(&kWidget, event, &registration), EFI_SUCCESS);

  const EFI_TPL old = gBS->RaiseTPL(TPL_NOTIFY);  // two arrivals before the callback runs
  EFI_HANDLE first = InstallNew(kWidget, &gWidgetA);
  EFI_HANDLE second = InstallNew(kWidget, &gWidgetB);
  InstallNew(kGadget, &gGadget);
  gBS->RestoreTPL(old);
  // The event was already pending when the second widget arrived, so both signals end in one
  // callback. The gadget is not the registered protocol.
  EXPECT_EQ(gNotified, 1u);

  EFI_HANDLE found[2] = {};
  UINTN size = sizeof(found);
  // There is room for two handles, yet a search by registration returns one arrival per call,
  // oldest first. size comes back as the bytes used, so it is set again before later calls.
  ASSERT_EQ(gBS->LocateHandle(ByRegisterNotify, nullptr, registration, &size, found), EFI_SUCCESS);
  EXPECT_EQ(size, sizeof(EFI_HANDLE));
  EXPECT_EQ(found[0], first);
  UINTN count = 0;
  EFI_HANDLE* buffer = nullptr;
  ASSERT_EQ(gBS->LocateHandleBuffer(ByRegisterNotify, nullptr, registration, &count, &buffer), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(buffer[0], second);
  gBS->FreePool(buffer);
  size = sizeof(found);
  EXPECT_EQ(gBS->LocateHandle(ByRegisterNotify, nullptr, registration, &size, found), EFI_NOT_FOUND);
  EXPECT_NE(early, first);

  // LocateProtocol with the registration walks the same arrivals; a reinstall is an arrival.
  void* interface = nullptr;
  gBS->ReinstallProtocolInterface(early, &kWidget, &gWidgetA, &gWidgetB);
  EXPECT_EQ(gNotified, 2u);
  ASSERT_EQ(gBS->LocateProtocol(&kWidget, registration, &interface), EFI_SUCCESS);
  // The reinstall replaced the interface on early, so this arrival carries the new pointer.
  EXPECT_EQ(interface, &gWidgetB);
  EXPECT_EQ(gBS->LocateProtocol(&kWidget, registration, &interface), EFI_NOT_FOUND);

  // A closed event's registrations go with it.
  gBS->CloseEvent(event);
  size = sizeof(found);
  // NOT_FOUND would mean a live registration with nothing waiting; INVALID_PARAMETER means the
  // registration itself is gone.
  EXPECT_EQ(gBS->LocateHandle(ByRegisterNotify, nullptr, registration, &size, found), EFI_INVALID_PARAMETER);
}

TEST_F(PlatformHandlesTest, LocateHandleSizesAndOrders) {
  EFI_HANDLE a = InstallNew(kWidget, &gWidgetA);
  EFI_HANDLE b = InstallNew(kWidget, &gWidgetB);
  UINTN size = sizeof(EFI_HANDLE);
  EFI_HANDLE found[2] = {};
  // One slot for two matches: the call fails but writes the size it needs, which the next call
  // passes straight back.
  EXPECT_EQ(gBS->LocateHandle(ByProtocol, &kWidget, nullptr, &size, found), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2 * sizeof(EFI_HANDLE));
  ASSERT_EQ(gBS->LocateHandle(ByProtocol, &kWidget, nullptr, &size, found), EFI_SUCCESS);
  EXPECT_EQ(found[0], a);
  EXPECT_EQ(found[1], b);
  size = sizeof(found);
  EXPECT_EQ(gBS->LocateHandle(ByProtocol, &kGadget, nullptr, &size, found), EFI_NOT_FOUND);

  // The last protocol off a handle takes the handle with it.
  EXPECT_EQ(gBS->UninstallProtocolInterface(a, &kWidget, &gWidgetB), EFI_NOT_FOUND);
  EXPECT_EQ(gBS->UninstallProtocolInterface(a, &kWidget, &gWidgetA), EFI_SUCCESS);
  void* interface;
  // The handle no longer exists, which is a bad argument; a live handle without the protocol would
  // give EFI_UNSUPPORTED.
  EXPECT_EQ(gBS->HandleProtocol(a, &kWidget, &interface), EFI_INVALID_PARAMETER);
}

TEST_F(PlatformHandlesTest, InstallMultipleIsAllOrNothing) {
  EFI_HANDLE handle = InstallNew(kGadget, &gGadget);
  // The install call takes the handle by address, so a copy keeps the original for the check
  // below.
  EFI_HANDLE same = handle;
  // The second pair repeats a protocol the handle has: nothing of the call stays.
  EXPECT_EQ(gBS->InstallMultipleProtocolInterfaces(&same, &kWidget, &gWidgetA, &kGadget, &gGadget, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(platform.Handles().Interface(handle, kWidget), nullptr);

  EFI_HANDLE fresh = nullptr;
  // Makes the next install run out of memory. The same call succeeds further down, so the failure
  // strikes once and leaves nothing in the way of a retry.
  platform.Memory().FailNth(2);
  EXPECT_EQ(gBS->InstallMultipleProtocolInterfaces(&fresh, &kWidget, &gWidgetA, &kGadget, &gGadget, nullptr),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(fresh, nullptr);
  EXPECT_TRUE(platform.Handles().HandlesWith(kWidget).empty());

  ASSERT_EQ(gBS->InstallMultipleProtocolInterfaces(&fresh, &kWidget, &gWidgetA, &kGadget, &gGadget, nullptr),
            EFI_SUCCESS);
  // Uninstalling checks every pair before removing any.
  EXPECT_EQ(gBS->UninstallMultipleProtocolInterfaces(fresh, &kWidget, &gWidgetA, &kGadget, &gWidgetB, nullptr),
            EFI_INVALID_PARAMETER);
  // The widget pair was right and came first, yet it stays installed because the gadget pair named
  // the wrong interface.
  EXPECT_EQ(platform.Handles().Interface(fresh, kWidget), &gWidgetA);
  EXPECT_EQ(gBS->UninstallMultipleProtocolInterfaces(fresh, &kWidget, &gWidgetA, &kGadget, &gGadget, nullptr),
            EFI_SUCCESS);
  EXPECT_FALSE(platform.Handles().IsHandle(fresh));
}

TEST_F(PlatformHandlesTest, OneDevicePathMakesOneHandle) {
  std::vector<UINT8> path = VendorPath({1, 2});
  // Equal bytes at another address, so the clash can be found by comparing contents but not
  // pointers.
  std::vector<UINT8> copy = path;
  EFI_HANDLE first = nullptr, second = nullptr;
  ASSERT_EQ(gBS->InstallMultipleProtocolInterfaces(&first, &EFI_DEVICE_PATH_PROTOCOL_GUID, path.data(), nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(gBS->InstallMultipleProtocolInterfaces(&second, &kWidget, &gWidgetA, &EFI_DEVICE_PATH_PROTOCOL_GUID,
                                                   copy.data(), nullptr),
            EFI_ALREADY_STARTED);
  // The widget was listed ahead of the clashing path and must not stay behind on a handle of its
  // own.
  EXPECT_TRUE(platform.Handles().HandlesWith(kWidget).empty());
}

TEST_F(PlatformHandlesTest, LocateDevicePathTakesTheLongestWholeNodeMatch) {
  std::vector<UINT8> controller = VendorPath({1});
  std::vector<UINT8> disk = VendorPath({1, 2});
  EFI_HANDLE controllerHandle = nullptr, diskHandle = nullptr;
  gBS->InstallMultipleProtocolInterfaces(&controllerHandle, &EFI_DEVICE_PATH_PROTOCOL_GUID, controller.data(), &kWidget,
                                         &gWidgetA, nullptr);
  gBS->InstallMultipleProtocolInterfaces(&diskHandle, &EFI_DEVICE_PATH_PROTOCOL_GUID, disk.data(), &kGadget, &gGadget,
                                         nullptr);
  // Shares one node with the controller and two with the disk, so the disk wins. On success
  // remaining moves past the matched part, here 2 * 20 = 40 bytes, and points at the third node.
  std::vector<UINT8> file = VendorPath({1, 2, 3});
  auto* remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(file.data());
  EFI_HANDLE device = nullptr;
  ASSERT_EQ(gBS->LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL_GUID, &remaining, &device), EFI_SUCCESS);
  EXPECT_EQ(device, diskHandle);
  EXPECT_EQ(reinterpret_cast<UINT8*>(remaining) - file.data(), 2 * static_cast<INTN>(sizeof(VENDOR_DEVICE_PATH)));

  // Only handles with the protocol asked for count.
  remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(file.data());
  ASSERT_EQ(gBS->LocateDevicePath(&kWidget, &remaining, &device), EFI_SUCCESS);
  EXPECT_EQ(device, controllerHandle);
  std::vector<UINT8> elsewhere = VendorPath({9});
  remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(elsewhere.data());
  EXPECT_EQ(gBS->LocateDevicePath(&kWidget, &remaining, &device), EFI_NOT_FOUND);
}

TEST_F(PlatformHandlesTest, OpenProtocolFollowsTheAttributeRules) {
  EFI_HANDLE controller = InstallNew(kWidget, &gWidgetA);
  EFI_HANDLE driver = InstallNew(kGadget, &gGadget);
  EFI_HANDLE rival = InstallNew(kGadget, &gGadget);
  void* interface = nullptr;
  struct CASE {
    EFI_HANDLE Agent;
    UINT32 Attributes;
    EFI_STATUS Expected;
  };
  // The order matters, since the first row makes driver the holder and the next rows build on
  // that. A repeat by the holder is ALREADY_STARTED, a rival is denied, a plain GET_PROTOCOL still
  // gets through, and a null agent or mixed attributes are bad arguments.
  const CASE cases[] = {
      {driver, EFI_OPEN_PROTOCOL_BY_DRIVER, EFI_SUCCESS},
      {driver, EFI_OPEN_PROTOCOL_BY_DRIVER, EFI_ALREADY_STARTED},
      {rival, EFI_OPEN_PROTOCOL_BY_DRIVER, EFI_ACCESS_DENIED},
      {rival, EFI_OPEN_PROTOCOL_EXCLUSIVE, EFI_ACCESS_DENIED},
      {rival, EFI_OPEN_PROTOCOL_GET_PROTOCOL, EFI_SUCCESS},
      {nullptr, EFI_OPEN_PROTOCOL_BY_DRIVER, EFI_INVALID_PARAMETER},
      {rival, EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_GET_PROTOCOL, EFI_INVALID_PARAMETER},
  };
  for (const CASE& c : cases) {
    interface = nullptr;
    EXPECT_EQ(gBS->OpenProtocol(controller, &kWidget, &interface, c.Agent, controller, c.Attributes), c.Expected)
        << "attributes " << c.Attributes;
  }
  EXPECT_EQ(gBS->OpenProtocol(controller, &kGadget, &interface, driver, controller, EFI_OPEN_PROTOCOL_GET_PROTOCOL),
            EFI_UNSUPPORTED);
  EXPECT_EQ(interface, nullptr);

  // A driver's hold keeps the protocol in place.
  EXPECT_EQ(gBS->UninstallProtocolInterface(controller, &kWidget, &gWidgetA), EFI_ACCESS_DENIED);
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  UINTN count = 0;
  ASSERT_EQ(gBS->OpenProtocolInformation(controller, &kWidget, &entries, &count), EFI_SUCCESS);
  // Two of the seven opens on the widget succeeded; the refused ones leave no entry.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(entries[0].AgentHandle, driver);
  EXPECT_EQ(entries[0].Attributes, EFI_OPEN_PROTOCOL_BY_DRIVER);
  EXPECT_EQ(entries[1].AgentHandle, rival);
  gBS->FreePool(entries);

  EXPECT_EQ(gBS->CloseProtocol(controller, &kWidget, driver, controller), EFI_SUCCESS);
  EXPECT_EQ(gBS->CloseProtocol(controller, &kWidget, driver, controller), EFI_NOT_FOUND);
  // Once the driver has closed, the rival can take the protocol, even with its earlier
  // GET_PROTOCOL entry still open.
  EXPECT_EQ(gBS->OpenProtocol(controller, &kWidget, &interface, rival, controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_SUCCESS);
}

TEST_F(PlatformHandlesTest, ProtocolsPerHandleListsInInstallOrder) {
  EFI_HANDLE handle = nullptr;
  gBS->InstallMultipleProtocolInterfaces(&handle, &kGadget, &gGadget, &kWidget, &gWidgetA, nullptr);
  EFI_GUID** guids = nullptr;
  UINTN count = 0;
  ASSERT_EQ(gBS->ProtocolsPerHandle(handle, &guids, &count), EFI_SUCCESS);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(*guids[0], kGadget);
  EXPECT_EQ(*guids[1], kWidget);
  // The array is one pool buffer for the caller to free; the GUIDs it points at are not freed one
  // by one.
  gBS->FreePool(guids);
}
