#include "boot/drive_security/hdd_security.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/forms/ifr_bytes.h"
#include "core/variables/var_cache.h"
#include "tests/platform/platform.h"
#include "uefi/device_path.h"
#include "uefi/hii/ifr.h"
#include "uefi/protocol/disk_info.h"

namespace {

// A drive with ATA security: a user and a master password, a lock, an attempt counter that
// runs out after five refusals, and the freeze.
struct FakeDrive {
  HDD_SECURITY_INTERFACE Interface;  // first: the calls find the drive from it
  HDD_DEVICE_DATA Data;
  EFI_DISK_INFO_PROTOCOL DiskInfo;
  UINT32 Channel = 0;
  std::string User, Master;
  UINT16 Status = HddStatus::Supported;
  UINT32 Flags = HddFlag::MasterUsable;
  int Refusals = 0;
  std::vector<std::string> Tried;

  static FakeDrive& Of(HDD_SECURITY_INTERFACE* i) { return *reinterpret_cast<FakeDrive*>(i); }
  static std::string Text(const UINT8* p) { return std::string(reinterpret_cast<const char*>(p)); }

  static EFI_STATUS EFIAPI GetStatus(HDD_SECURITY_INTERFACE* i, UINT16* status) {
    *status = Of(i).Status;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetPassword(HDD_SECURITY_INTERFACE* i, UINT16 which, const UINT8* p, UINTN) {
    FakeDrive& d = Of(i);
    if (d.Status & HddStatus::Frozen) return EFI_ACCESS_DENIED;
    (which == HddUserPassword ? d.User : d.Master) = Text(p);
    if (which == HddUserPassword) d.Status |= HddStatus::Enabled;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Unlock(HDD_SECURITY_INTERFACE* i, UINT16 which, const UINT8* p) {
    FakeDrive& d = Of(i);
    d.Tried.push_back(Text(p));
    if (d.Status & HddStatus::AttemptsExhausted) return EFI_ACCESS_DENIED;
    if (Text(p) == (which == HddUserPassword ? d.User : d.Master)) {
      d.Status &= ~HddStatus::Locked;
      return EFI_SUCCESS;
    }
    if (++d.Refusals == 5) d.Status |= HddStatus::AttemptsExhausted;
    return EFI_ACCESS_DENIED;
  }
  static EFI_STATUS EFIAPI DisablePassword(HDD_SECURITY_INTERFACE* i, UINT16 which, const UINT8* p) {
    FakeDrive& d = Of(i);
    if (Text(p) != d.User) return EFI_ACCESS_DENIED;
    d.User.clear();
    d.Status &= ~HddStatus::Enabled;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI FreezeLock(HDD_SECURITY_INTERFACE* i) {
    Of(i).Status |= HddStatus::Frozen;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetFlags(HDD_SECURITY_INTERFACE* i, UINT32* flags) {
    *flags = Of(i).Flags;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI WhichIde(EFI_DISK_INFO_PROTOCOL* info, UINT32* channel, UINT32* device) {
    const auto* d =
        reinterpret_cast<const FakeDrive*>(reinterpret_cast<const UINT8*>(info) - offsetof(FakeDrive, DiskInfo));
    *channel = d->Channel;
    *device = 0;
    return EFI_SUCCESS;
  }

  FakeDrive(UINT32 bus, const char16_t* model) {
    Interface = {GetStatus, SetPassword, Unlock, DisablePassword, FreezeLock, nullptr, GetFlags, &Data, bus};
    for (UINTN c = 0; c < kHddModelCharacters; ++c) Data.ModelName[c] = u' ';
    std::memcpy(Data.ModelName, model, std::char_traits<char16_t>::length(model) * 2);
    DiskInfo = {};
    DiskInfo.WhichIde = WhichIde;
  }
  void Lock(std::string user, std::string master) {
    User = std::move(user);
    Master = std::move(master);
    Status |= HddStatus::Enabled | HddStatus::Locked;
  }
};

struct PCI_PATH {
  PCI_DEVICE_PATH Pci{{DevicePathType::Hardware, HardwareSubType::Pci, {6, 0}}, 0, 0x11};
  EFI_DEVICE_PATH_PROTOCOL End{DevicePathType::End, EndSubType::Entire, {4, 0}};
};

class HddSecurityTest : public ::testing::Test {
 protected:
  void Attach(FakeDrive* drive) {
    EFI_HANDLE handle = nullptr;
    platform_.Handles().Install(&handle, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &path_);
    platform_.Handles().Install(&handle, &EFI_DISK_INFO_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &drive->DiskInfo);
    platform_.Handles().Install(&handle, &HDD_SECURITY_INTERFACE_GUID, EFI_NATIVE_INTERFACE, &drive->Interface);
  }
  // Keys arrive once the prompt is up (it empties the console input first).
  void Later(std::function<void(PlatformKeyboard&)> keys) {
    platform_.Events().After(VirtualTime::Milliseconds(1), [this, keys] { keys(platform_.Keyboard()); });
  }
  void Type(const char16_t* text) {
    Later([text](PlatformKeyboard& k) {
      k.Type(text);
      k.Press(0, u'\r');
    });
  }
  void Escape() {
    Later([](PlatformKeyboard& k) { k.Press(0x17); });
  }
  void Enter() {
    Later([](PlatformKeyboard& k) { k.Press(0, u'\r'); });
  }
  // In ASCII or UTF-16.
  bool InMemory(const std::string& text) {
    std::vector<UINT8> wide;
    for (const char c : text) wide.insert(wide.end(), {static_cast<UINT8>(c), 0});
    const auto* ascii = reinterpret_cast<const UINT8*>(text.data());
    return platform_.Memory().Holds({ascii, text.size()}) || platform_.Memory().Holds(wide);
  }
  bool Reported(EFI_STATUS_CODE_VALUE value) {
    for (const auto& code : platform_.DebugLog().StatusCodes())
      if (code.Value == value) return true;
    return false;
  }

  Platform platform_;
  PCI_PATH path_;
};

TEST_F(HddSecurityTest, NamesDrivesByConnectorOrPosition) {
  FakeDrive first(HddBus::Ide, u"Disk One"), second(HddBus::Ide, u"Disk Two"), third(0, u"Plain"),
      nvme(HddBus::Nvme, u"Fast");
  first.Channel = 0;
  second.Channel = 2;
  for (FakeDrive* d : {&first, &second, &third, &nvme}) Attach(d);
  ASSERT_EQ(HddSecurityEnumerate(), 4u);
  EXPECT_EQ(std::u16string(gHddDrives[0].Name), u"P0:Disk One");
  EXPECT_EQ(std::u16string(gHddDrives[1].Name), u"P2:Disk Two");
  EXPECT_EQ(std::u16string(gHddDrives[2].Name), u"HDD2:Plain");
  EXPECT_EQ(std::u16string(gHddDrives[3].Name), u"Fast");
}

// After a reset the drive is locked: three wrong user passwords, then the master password.
TEST_F(HddSecurityTest, ThreeWrongUserPasswordsLeadToTheMasterWhichUnlocks) {
  FakeDrive drive(HddBus::Ide, u"Disk");
  drive.Lock("USER", "MASTER");
  Attach(&drive);
  for (const char16_t* wrong : {u"one", u"two", u"three"}) {
    Type(wrong);
    Enter();  // "Invalid Password"
  }
  Type(u"master");
  HddSecurityUnlockAll();
  EXPECT_EQ(drive.Tried, (std::vector<std::string>{"ONE", "TWO", "THREE", "MASTER"}));
  EXPECT_FALSE(drive.Status & HddStatus::Locked);
  EXPECT_EQ(gHddDrives[0].UnlockedByMaster, 1);
  EXPECT_FALSE(Reported(0x03051004));

  // Until the freeze the drive's unlock password is kept, to clear it later in setup; after it,
  // no memory the driver holds or has freed shows any form of the passwords typed.
  EXPECT_TRUE(InMemory("MASTER"));
  HddSecurityFreezeAll();
  EXPECT_TRUE(drive.Status & HddStatus::Frozen);
  for (const char* typed : {"MASTER", "master", "THREE", "three"}) EXPECT_FALSE(InMemory(typed)) << typed;
}

TEST_F(HddSecurityTest, EscapeLeavesFiveMasterTriesAndFailureKeepsTheDriveLocked) {
  FakeDrive drive(HddBus::Ide, u"Disk");
  drive.Lock("USER", "MASTER");
  Attach(&drive);
  Escape();
  for (int i = 0; i < 4; ++i) {
    Type(u"bad");
    Enter();
  }
  Type(u"bad");
  Enter();  // "Invalid Password. HDD is Locked"
  HddSecurityUnlockAll();
  EXPECT_EQ(drive.Tried.size(), 5u);
  EXPECT_TRUE(drive.Status & HddStatus::Locked);
  EXPECT_TRUE(Reported(0x03051004));
  EXPECT_EQ(platform_.Keyboard().Pending(), 0u);
}

TEST_F(HddSecurityTest, SetsAndClearsPasswordsOnlyForDriveQuestions) {
  FakeDrive drive(HddBus::Ide, u"Disk");
  drive.Lock("OLD", "MASTER");
  Attach(&drive);
  Type(u"old");
  HddSecurityUnlockAll();
  ASSERT_FALSE(drive.Status & HddStatus::Locked);

  UINT8 password[16] = {EFI_IFR_PASSWORD_OP, 16};
  password[10] = static_cast<UINT8>(kHddUserPasswordOffset);
  IfrBlockAdd(password, sizeof(password));
  SETUP_CONTROL control{};
  control.Opcode = password;
  control.VariableIndex = VAR_INDEX_PASSWORDS;
  EXPECT_EQ(HddSecuritySetPassword(&control, u"abc"), EFI_UNSUPPORTED);
  control.VariableIndex = VAR_INDEX_HDD_SECURITY;
  // Clearing sends the password that unlocked the drive at POST.
  EXPECT_EQ(HddSecuritySetPassword(&control, u""), EFI_SUCCESS);
  EXPECT_TRUE(drive.User.empty());
  EXPECT_EQ(HddSecuritySetPassword(&control, u"abc"), EFI_SUCCESS);
  EXPECT_EQ(drive.User, "ABC");
  // A drive that refuses is an error, not a question for the caller to store.
  drive.Status |= HddStatus::Frozen;
  EXPECT_EQ(HddSecuritySetPassword(&control, u"new"), EFI_ACCESS_DENIED);
}

}  // namespace
