#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/support/device_path.h"
#include "core/support/platform.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"
#include "uefi/protocol/component_name.h"
#include "uefi/protocol/component_name2.h"
#include "uefi/protocol/disk_io.h"
#include "uefi/protocol/form_browser2.h"
#include "uefi/protocol/hii_config_routing.h"

namespace {

constexpr EFI_GUID kVendor = {0x1D2C3B4A, 0x5E6F, 0x4A7B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};
constexpr EFI_GUID kBusProtocol = {0x6F5E4D3C, 0x2B1A, 0x4C0D, {0x9E, 0x8F, 0x7A, 0x6B, 0x5C, 0x4D, 0x3E, 0x2F}};

TEST(ConfigTableFind, FindsTheVendorTable) {
  Platform platform;
  int table = 0;
  ASSERT_EQ(gBS->InstallConfigurationTable(&kVendor, &table), EFI_SUCCESS);
  EXPECT_EQ(ConfigTableFind(&kVendor), &table);
  EXPECT_EQ(ConfigTableFind(&kBusProtocol), nullptr);
}

TEST(StatusCodeReport, ReportsWithoutInstanceOrCaller) {
  Platform platform;
  EXPECT_EQ(StatusCodeReport(EFI_PROGRESS_CODE, 0x03051007), EFI_SUCCESS);
  ASSERT_FALSE(platform.DebugLog().StatusCodes().empty());
  const PLATFORM_STATUS_CODE& code = platform.DebugLog().StatusCodes().back();
  EXPECT_EQ(code.Type, EFI_PROGRESS_CODE);
  EXPECT_EQ(code.Value, 0x03051007u);
  EXPECT_EQ(code.Instance, 0u);
  EXPECT_FALSE(code.HasCaller);
}

void EFIAPI CountNotify(EFI_EVENT, void* context) { ++*static_cast<int*>(context); }

TEST(SignalProtocolGuid, RunsTheListenersAndLeavesNoHandle) {
  Platform platform;
  int notified = 0;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, &CountNotify, &notified, &event), EFI_SUCCESS);
  void* registration = nullptr;
  ASSERT_EQ(gBS->RegisterProtocolNotify(&kVendor, event, &registration), EFI_SUCCESS);
  const UINTN handles = platform.Handles().HandleCount();

  EXPECT_EQ(SignalProtocolGuid(&kVendor), EFI_SUCCESS);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(platform.Handles().HandleCount(), handles);
  EXPECT_TRUE(platform.Handles().HandlesWith(kVendor).empty());
}

// A driver that names the controllers it manages in one language, through Component Name 2
// or through the older Component Name.
class NamingDriver {
 public:
  enum class Speaks { ComponentName2, ComponentName };

  NamingDriver(Speaks speaks, std::string language, const CHAR16* name) : language_(std::move(language)), name_(name) {
    name2_.Protocol.GetControllerName = &GetControllerName<EFI_COMPONENT_NAME2_PROTOCOL>;
    name1_.Protocol.GetControllerName = &GetControllerName<EFI_COMPONENT_NAME_PROTOCOL>;
    const bool newer = speaks == Speaks::ComponentName2;
    EXPECT_EQ(gBS->InstallProtocolInterface(
                  &handle_, newer ? &EFI_COMPONENT_NAME2_PROTOCOL_GUID : &EFI_COMPONENT_NAME_PROTOCOL_GUID,
                  EFI_NATIVE_INTERFACE, newer ? static_cast<void*>(&name2_) : static_cast<void*>(&name1_)),
              EFI_SUCCESS);
  }

  // Opens a protocol of the controller as its driver, or for a child as the child's parent.
  void Open(EFI_HANDLE controller, const EFI_GUID& protocol, EFI_HANDLE child = nullptr) {
    void* interface = nullptr;
    EXPECT_EQ(gBS->OpenProtocol(controller, &protocol, &interface, handle_, child ? child : controller,
                                child ? EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER : EFI_OPEN_PROTOCOL_BY_DRIVER),
              EFI_SUCCESS);
  }
  // The languages asked for, in order.
  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  template <typename PROTOCOL>
  struct NAMER {
    PROTOCOL Protocol;  // first, so that the protocol's address is the record's
    NamingDriver* Driver;
  };

  template <typename PROTOCOL>
  static EFI_STATUS EFIAPI GetControllerName(PROTOCOL* self, EFI_HANDLE, EFI_HANDLE, const CHAR8* language,
                                             CHAR16** name) {
    NamingDriver& driver = *reinterpret_cast<NAMER<PROTOCOL>*>(self)->Driver;
    driver.asked_.push_back(language);
    if (driver.language_ != language) return EFI_UNSUPPORTED;
    *name = const_cast<CHAR16*>(driver.name_);
    return EFI_SUCCESS;
  }

  std::string language_;
  const CHAR16* name_;
  EFI_HANDLE handle_ = nullptr;
  NAMER<EFI_COMPONENT_NAME2_PROTOCOL> name2_{{}, this};
  NAMER<EFI_COMPONENT_NAME_PROTOCOL> name1_{{}, this};
  std::vector<std::string> asked_;
};

int gInterface;  // the protocols of the controllers point here; nothing reads it

EFI_HANDLE Controller(std::initializer_list<const EFI_GUID*> protocols) {
  EFI_HANDLE handle = nullptr;
  for (const EFI_GUID* protocol : protocols)
    EXPECT_EQ(gBS->InstallProtocolInterface(&handle, protocol, EFI_NATIVE_INTERFACE, &gInterface), EFI_SUCCESS);
  return handle;
}

struct NAME_ANSWER {
  bool found;
  std::u16string name;
  bool childMatched;
};

NAME_ANSWER NameOf(EFI_HANDLE controller, EFI_HANDLE child = nullptr) {
  CHAR16* name = nullptr;
  bool childMatched = true;
  const bool found = GetControllerName(controller, child, &name, &childMatched);
  return {found, found ? std::u16string(name) : u"", childMatched};
}

TEST(GetControllerName, AsksTheDriverInEachLanguageInTurn) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  const EFI_HANDLE controller = Controller({&kBusProtocol});
  NamingDriver driver(NamingDriver::Speaks::ComponentName2, "en", u"USB Keyboard");
  driver.Open(controller, kBusProtocol);

  const NAME_ANSWER answer = NameOf(controller);
  EXPECT_TRUE(answer.found);
  EXPECT_EQ(answer.name, u"USB Keyboard");
  EXPECT_FALSE(answer.childMatched);
  EXPECT_EQ(driver.Asked(), (std::vector<std::string>{"en-US", "en"}));
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

TEST(GetControllerName, OlderProtocolSpeaksThreeLetterCodes) {
  Platform platform;
  const EFI_HANDLE controller = Controller({&kBusProtocol});
  NamingDriver driver(NamingDriver::Speaks::ComponentName, "eng", u"Legacy Controller");
  driver.Open(controller, kBusProtocol);
  EXPECT_EQ(NameOf(controller).name, u"Legacy Controller");
  EXPECT_EQ(driver.Asked(), (std::vector<std::string>{"eng"}));
}

TEST(GetControllerName, AFileSystemOnTheDiskDoesNotNameIt) {
  Platform platform;
  const EFI_HANDLE disk = Controller({&EFI_DISK_IO_PROTOCOL_GUID, &kBusProtocol});
  NamingDriver fileSystem(NamingDriver::Speaks::ComponentName2, "en-US", u"FAT File System");
  NamingDriver diskDriver(NamingDriver::Speaks::ComponentName2, "en-US", u"SATA Disk");
  fileSystem.Open(disk, EFI_DISK_IO_PROTOCOL_GUID);
  diskDriver.Open(disk, kBusProtocol);

  EXPECT_EQ(NameOf(disk).name, u"SATA Disk");
  EXPECT_TRUE(fileSystem.Asked().empty());
}

TEST(GetControllerName, AChildIsNamedByItsParent) {
  Platform platform;
  const EFI_HANDLE controller = Controller({&kBusProtocol});
  const EFI_HANDLE child = Controller({&kVendor});
  const EFI_HANDLE otherChild = Controller({&kVendor});
  NamingDriver other(NamingDriver::Speaks::ComponentName2, "en-US", u"Other Port");
  NamingDriver bus(NamingDriver::Speaks::ComponentName2, "en-US", u"Port 1");
  other.Open(controller, kBusProtocol, otherChild);
  bus.Open(controller, kBusProtocol, child);

  const NAME_ANSWER answer = NameOf(controller, child);
  EXPECT_EQ(answer.name, u"Port 1");
  EXPECT_TRUE(answer.childMatched);
  EXPECT_TRUE(other.Asked().empty()) << "it opened the protocol for another child";
}

TEST(GetControllerName, NoNameWhenNoDriverAnswers) {
  Platform platform;
  const UINT64 mark = platform.Memory().Mark();
  const EFI_HANDLE controller = Controller({&kBusProtocol, &kVendor});
  NamingDriver driver(NamingDriver::Speaks::ComponentName2, "de-DE", u"Tastatur");
  driver.Open(controller, kBusProtocol);
  EXPECT_FALSE(NameOf(controller).found);
  EXPECT_FALSE(NameOf(controller, Controller({&kVendor})).found) << "nobody opened it for that child";
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

// The form browser's side of BrowserCallback: it answers with the body of its configuration,
// as the driver's own browser does, and keeps what it is given.
class BrowserFake {
 public:
  explicit BrowserFake(std::u16string body) : body_(std::move(body)) {
    self_.Protocol.BrowserCallback = &Callback;
    EFI_HANDLE handle = nullptr;
    EXPECT_EQ(gBS->InstallProtocolInterface(&handle, &EFI_FORM_BROWSER2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &self_),
              EFI_SUCCESS);
  }
  EFI_STATUS retrieveStatus = EFI_SUCCESS;
  std::u16string stored;
  UINTN storedSize = 0;
  std::vector<std::u16string> names;

 private:
  struct SELF {
    EFI_FORM_BROWSER2_PROTOCOL Protocol;
    BrowserFake* Browser;
  };
  static EFI_STATUS EFIAPI Callback(const EFI_FORM_BROWSER2_PROTOCOL* protocol, UINTN* size, CHAR16* data,
                                    BOOLEAN retrieve, const EFI_GUID* guid, const CHAR16* name) {
    BrowserFake& browser = *reinterpret_cast<const SELF*>(protocol)->Browser;
    browser.names.push_back(name);
    if (*guid != kVendor) return EFI_NOT_FOUND;
    if (!retrieve) {
      browser.stored = data;
      browser.storedSize = *size;
      return EFI_SUCCESS;
    }
    if (browser.retrieveStatus != EFI_SUCCESS) return browser.retrieveStatus;
    const UINTN needed = (browser.body_.size() + 1) * sizeof(CHAR16);
    if (*size < needed) {
      *size = needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(data, browser.body_.c_str(), needed);
    *size = needed;
    return EFI_SUCCESS;
  }

  std::u16string body_;
  SELF self_{{}, this};
};

// Configuration routing that turns a request and a block into a configuration: the request,
// then "&VALUE=" and the block's bytes in hexadecimal, last byte first.
class RoutingFake {
 public:
  explicit RoutingFake(Platform& platform) {
    self_.Protocol.BlockToConfig = &BlockToConfig;
    const EFI_HANDLE handle = platform.Handles().HandlesWith(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID).at(0);
    void* old = platform.Handles().Interface(handle, EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID);
    EXPECT_EQ(gBS->ReinstallProtocolInterface(handle, &EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, old, &self_), EFI_SUCCESS);
  }
  std::u16string request;
  std::vector<UINT8> block;

 private:
  struct SELF {
    EFI_HII_CONFIG_ROUTING_PROTOCOL Protocol;
    RoutingFake* Routing;
  };
  static EFI_STATUS EFIAPI BlockToConfig(const EFI_HII_CONFIG_ROUTING_PROTOCOL* protocol, const CHAR16* request,
                                         const UINT8* block, UINTN blockSize, CHAR16** config,
                                         const CHAR16** progress) {
    RoutingFake& routing = *reinterpret_cast<const SELF*>(protocol)->Routing;
    routing.request = request;
    routing.block.assign(block, block + blockSize);
    std::u16string answer = routing.request + u"&VALUE=";
    for (UINTN i = blockSize; i-- > 0;)
      for (UINT8 nibble : {block[i] >> 4, block[i] & 0xF}) answer += u"0123456789abcdef"[nibble];
    *config = static_cast<CHAR16*>(PoolDuplicate(answer.c_str(), (answer.size() + 1) * sizeof(CHAR16)));
    *progress = request + routing.request.size();
    return EFI_SUCCESS;
  }

  SELF self_{{}, this};
};

TEST(BrowserDataWrite, RoutesTheBytesThroughTheBrowsersRequest) {
  Platform platform;
  BrowserFake browser(u"OFFSET=0&WIDTH=0004&VALUE=00000000");
  RoutingFake routing(platform);
  const UINT64 mark = platform.Memory().Mark();

  const UINT8 data[] = {0x78, 0x56, 0x34, 0x12};
  ASSERT_EQ(BrowserDataWrite(sizeof(data), data, &kVendor, u"Setup"), EFI_SUCCESS);
  EXPECT_EQ(routing.request, u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&OFFSET=0&WIDTH=0004");
  EXPECT_EQ(routing.block, std::vector<UINT8>(std::begin(data), std::end(data)));
  EXPECT_EQ(browser.stored, routing.request + u"&VALUE=12345678");
  EXPECT_EQ(browser.storedSize, (browser.stored.size() + 1) * sizeof(CHAR16));
  EXPECT_EQ(browser.names, (std::vector<std::u16string>{u"Setup", u"Setup", u"Setup"}));
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

TEST(BrowserDataWrite, RemovesEveryValueOfTheBrowsersAnswer) {
  Platform platform;
  BrowserFake browser(u"OFFSET=0&WIDTH=0002&VALUE=0000&OFFSET=2&WIDTH=0002&VALUE=ffff");
  RoutingFake routing(platform);
  const UINT8 data[] = {1, 2, 3, 4};
  ASSERT_EQ(BrowserDataWrite(sizeof(data), data, &kVendor, u"Setup"), EFI_SUCCESS);
  EXPECT_EQ(routing.request,
            u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&OFFSET=0&WIDTH=0002&OFFSET=2&WIDTH=0002");
}

TEST(BrowserDataWrite, PassesOnTheBrowsersRefusal) {
  Platform platform;
  const UINT8 data[] = {1};
  EXPECT_EQ(BrowserDataWrite(sizeof(data), data, &kVendor, u"Setup"), EFI_NOT_FOUND) << "no form browser";

  BrowserFake browser(u"OFFSET=0&WIDTH=0001&VALUE=00");
  RoutingFake routing(platform);
  EXPECT_EQ(BrowserDataWrite(sizeof(data), data, &kBusProtocol, u"Setup"), EFI_NOT_FOUND);
  browser.retrieveStatus = EFI_UNSUPPORTED;  // outside a callback
  EXPECT_EQ(BrowserDataWrite(sizeof(data), data, &kVendor, u"Setup"), EFI_UNSUPPORTED);
  EXPECT_TRUE(browser.stored.empty());
}

TEST(FileDevicePathBuild, AppendsTheFileToTheDevicesPath) {
  Platform platform;
  const UINT8 pciPath[] = {0x01, 0x01, 6, 0, 0x02, 0x1F, 0x7F, 0xFF, 4, 0};
  EFI_HANDLE device = nullptr;
  ASSERT_EQ(gBS->InstallProtocolInterface(&device, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                                          const_cast<UINT8*>(pciPath)),
            EFI_SUCCESS);
  const EFI_HANDLE pathless = Controller({&kVendor});
  const UINT64 mark = platform.Memory().Mark();

  const std::vector<UINT8> fileNode = {0x04, 0x04, 12, 0, 'A', 0, '.', 0, 'E', 0, 0, 0};
  const std::vector<UINT8> end = {0x7F, 0xFF, 4, 0};
  const struct {
    EFI_HANDLE device;
    std::vector<UINT8> expected;
  } cases[] = {
      {device,
       [&] {
         std::vector<UINT8> path(pciPath, pciPath + 6);
         path.insert(path.end(), fileNode.begin(), fileNode.end());
         path.insert(path.end(), end.begin(), end.end());
         return path;
       }()},
      {pathless,
       [&] {
         std::vector<UINT8> path = fileNode;
         path.insert(path.end(), end.begin(), end.end());
         return path;
       }()},
  };
  for (const auto& c : cases) {
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> path(FileDevicePathBuild(c.device, u"A.E"));
    ASSERT_TRUE(path);
    const auto* bytes = reinterpret_cast<const UINT8*>(path.Get());
    EXPECT_EQ(std::vector<UINT8>(bytes, bytes + c.expected.size()), c.expected);
  }
  EXPECT_TRUE(platform.Memory().LiveBlocks(mark).empty()) << platform.Memory().DescribeLive(mark);
}

}  // namespace
