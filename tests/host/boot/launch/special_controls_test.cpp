#include "textui/controls/special_controls.h"

#include <cstring>
#include <string>
#include <vector>

#include "boot/drive_security/hdd_security.h"
#include "boot/health/driver_health.h"
#include "boot/launch/boot_launch.h"
#include "boot/legacy/legacy_groups.h"
#include "boot/options/boot_options.h"
#include "core/browser/special_controls.h"
#include "core/post/boot_flow.h"
#include "core/post/post_display.h"
#include "core/support/device_path.h"
#include "tests/host/boot/launch/device_path_builders.h"
#include "tests/host/boot/options/boot_options_fixture.h"
#include "tests/host/core/forms/ifr_builder.h"
#include "tests/host/textui/pages/board_setup.h"
#include "uefi/protocol/firmware_volume2.h"

namespace {

void NoHotKey(TuiObject*, TuiObject*, void*) {}

const void* gActionContext = nullptr;
UINTN gActionRuns = 0;
void RecordAction(const void* context) {
  gActionContext = context;
  ++gActionRuns;
}

}  // namespace

const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {
    {0x0D, 0, 0, NoHotKey, 0}, {0x11, 0, 0, NoHotKey, 0}, {0x12, 0, 0, NoHotKey, 0}, {0x16, 0, 0, NoHotKey, 0},
    {0x10, 0, 0, NoHotKey, 0}, {0x14, 0, 0, NoHotKey, 0}, {0x0C, 0, 0, NoHotKey, 0}, {0x0F, 0, 0, NoHotKey, 0},
    {0x0B, 0, 0, NoHotKey, 0}, {0x17, 0, 0, NoHotKey, 0}, {0x15, 0, 0, NoHotKey, 0},
};

const SPECIAL_ACTION_ENTRY gSpecialActionTable[] = {
    {4, nullptr},
    {5, RecordAction},
    {kSpecialActionEnd, nullptr},
};

namespace {

using Bytes = std::vector<UINT8>;
using namespace device_path_builders;

constexpr EFI_GUID kFormSetGuid = {0x5BEC1A1F, 0x0001, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kListGuid = {0x5BEC1A1F, 0x0002, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr UINT16 kNoSuchForm = 0x7777;
constexpr UINT16 kRowForm = 1;
constexpr UINT16 kQuestionForm = 2;

// One special record and the submenu whose condition tests its store.
struct SPECIAL_ROW {
  UINT32 Kind;
  UINT32 Flags;
  UINT16 Value;
  std::u16string Text;  // the record's name field
};

EFI_GUID StoreGuid(UINTN row) {
  EFI_GUID guid = {0x5BEC1A20, 0x0003, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
  guid.Data1 += static_cast<UINT32>(row);
  return guid;
}

std::vector<std::string> gStarted;
template <int N>
EFI_STATUS EFIAPI Program(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  gStarted.push_back("program " + std::to_string(N));
  return EFI_SUCCESS;
}

// The save prompt: asked once, answered by the test.
std::vector<std::u16string> gAsked;
UINT8 gAnswer = 0;
EFI_STATUS EFIAPI Ask(const CHAR16* title, const CHAR16*, UINT32, UINT8* selection) {
  gAsked.emplace_back(title);
  *selection = gAnswer;
  return EFI_SUCCESS;
}

struct NOTICE {
  UINT16 QuestionId;
  UINT64 Value;
};
std::vector<NOTICE> gNotices;

EFI_STATUS EFIAPI NoExtract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request, const CHAR16** progress,
                            CHAR16**) {
  *progress = request;
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI NoRoute(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration, const CHAR16** progress) {
  *progress = configuration;
  return EFI_NOT_FOUND;
}
EFI_STATUS EFIAPI Notice(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, EFI_BROWSER_ACTION action, EFI_QUESTION_ID questionId,
                         UINT8, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST*) {
  if (action == EFI_BROWSER_ACTION_CHANGED && value) gNotices.push_back({questionId, value->u64});
  return EFI_SUCCESS;
}

UINT16 gDriveStatus[2] = {HddStatus::Supported, HddStatus::Supported | HddStatus::Enabled | HddStatus::Locked};
EFI_STATUS EFIAPI DriveStatus(HDD_SECURITY_INTERFACE* drive, UINT16* status) {
  *status = gDriveStatus[drive->BusType];
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DriveFreeze(HDD_SECURITY_INTERFACE*) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI DriveFlags(HDD_SECURITY_INTERFACE*, UINT32* flags) {
  *flags = 0;
  return EFI_SUCCESS;
}

// The reference board's text-mode setup with one more form set: a submenu for each row, under a
// condition that tests a question of the row's own store, and the rows' special records.
class SpecialControls : public BoardSetup {
 protected:
  static constexpr UINTN kBootOption = 0, kAction = 1, kLegacyGroup = 2, kBootSelect = 3, kDriveSecurity = 4,
                         kHealthList = 5, kHealthItem = 6, kFvFile = 7, kFilePaths = 8, kNothing = 9;
  const std::vector<SPECIAL_ROW> rows = {
      {SPECIAL_BOOT_OPTION, SpecialFlag::RunsKind, 1, u""},
      {SPECIAL_ACTION, SpecialFlag::RunsKind, 5, u""},
      {SPECIAL_LEGACY_GROUP, SpecialFlag::RunsKind, 3, u""},
      {SPECIAL_BOOT_SELECT, SpecialFlag::RunsKind, 0, u""},
      {SPECIAL_HDD_SECURITY, SpecialFlag::RunsKind, 1, u""},
      {SPECIAL_DRIVER_HEALTH_LIST, SpecialFlag::RunsKind, 0, u""},
      {SPECIAL_DRIVER_HEALTH_ITEM, SpecialFlag::RunsKind, 0, u""},
      {0, SpecialFlag::BootsFvFile | SpecialFlag::BootsFilePaths, 1, u"\\missing.efi||\\tools\\shell.efi"},
      // A path list that fills the whole name field, without a terminator.
      {0, SpecialFlag::BootsFilePaths, 1, std::u16string(u"\\a.efi|\\") + std::u16string(32, u'b')},
      {SPECIAL_BOOT_OPTION, 0, 1, u""},  // the kind does not act without its flag
  };

  SpecialControls() {
    gStarted.clear();
    gNotices.clear();
    gActionRuns = 0;
    // What POST published: the drive-security state and the chosen group's device count.
    platform.Variables().Preset(kHddSecurityStateName, HDD_SECURITY_STATE_VARIABLE_GUID,
                                EFI_VARIABLE_BOOTSERVICE_ACCESS, Bytes(sizeof(HDD_SECURITY_STATE)));
    platform.Variables().Preset(u"LegacyGroup", LEGACY_DEV_ORDER_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                Bytes(sizeof(UINT16)));
    beforeBuild = [this] {
      PublishRows();
      InstallSpecialRecords();
    };
  }
  void SetUp() override {
    BoardSetup::SetUp();
    gResetRequired = 0;  // the defaults loaded at the start ask for none
  }
  ~SpecialControls() override {
    gHddDrives = nullptr;
    gHddDriveCount = 0;
  }

  // The submenu of a row, as the page holds it.
  const SETUP_CONTROL* Row(UINTN row) const {
    const UINT32 number = RowsPage();
    const SETUP_PAGE* page = SetupPageAt(number);
    UINT32 offset = 0;
    if (!page || !PageControlOffset(page, row, &offset)) return nullptr;
    return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
  }
  const SETUP_VARIABLE* Record(UINTN row) const {
    return static_cast<const SETUP_VARIABLE*>(OffsetListEntry(gSpecialVariableList, BoardRecords() + row));
  }
  static UINT32 RowsPage() {
    for (UINT32 n = 0; n < OffsetListCount(gPageList); ++n) {
      const SETUP_PAGE* page = SetupPageAt(n);
      if (page && page->FormId == kRowForm && page->HiiHandle == reinterpret_cast<UINT64>(rowsHandle_)) return n;
    }
    return 0;
  }

  // Boot0000 to Boot0002 start programs 0 to 2; Boot0003 is a legacy group of three devices.
  void LoadBootOptionsWithGroup() {
    const Bytes files[] = {Path({PciNode(1), FileNode(u"\\zero.efi")}), Path({PciNode(2), FileNode(u"\\one.efi")}),
                           Path({PciNode(3), FileNode(u"\\two.efi")})};
    const EFI_IMAGE_ENTRY_POINT programs[] = {Program<0>, Program<1>, Program<2>};
    for (UINT16 n = 0; n < 3; ++n) {
      bootFiles_.push_back(files[n]);
      platform.Images().RegisterFile(AsPath(bootFiles_.back()), programs[n]);
      platform.Variables().Preset(std::u16string(u"Boot000") + static_cast<char16_t>(u'0' + n),
                                  EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes,
                                  LoadOptionBytes(kActive, u"Disk", files[n]));
    }
    platform.Variables().Preset(u"Boot0003", EFI_GLOBAL_VARIABLE_GUID, kStoredAttributes,
                                LoadOptionBytes(kActive, u"Legacy", LegacyPath()));
    ASSERT_EQ(LoadBootOptions(), EFI_SUCCESS);
    BOOT_OPTION* group = BootOptionFind(3);
    ASSERT_NE(group, nullptr);
    group->DeviceCount = 3;
  }

  // Two drives; the second is locked.
  void AttachDrives() {
    for (UINT32 i = 0; i < 2; ++i) {
      interfaces_[i] = {DriveStatus, nullptr, nullptr, nullptr, DriveFreeze, nullptr, DriveFlags, nullptr, i};
      drives_[i] = {};
      drives_[i].Interface = &interfaces_[i];
    }
    gHddDrives = drives_;
    gHddDriveCount = 2;
  }

  // A firmware volume that holds the row's file.
  void AddVolumeWithFile(UINTN row) {
    volumePath_ = Path({PciNode(9)});
    EFI_HANDLE volume = nullptr;
    platform.Handles().Install(&volume, &EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &volume_);
    platform.Handles().Install(&volume, &EFI_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, volumePath_.data());
    const EFI_GUID name = Record(row)->Guid;
    fvFile_ = Path({PciNode(9), Node(DevicePathType::Media, 6, &name, sizeof(name))});
    platform.Images().RegisterFile(AsPath(fvFile_), Program<7>);
  }

  std::string LastBoxScreen() const { return screensBeforeKeys.empty() ? std::string() : screensBeforeKeys.back(); }

 private:
  void PublishRows() {
    IfrBuilder ifr;
    std::vector<std::pair<UINT16, std::u16string>> strings = {{1, u"Special rows"}};
    ifr.FormSet(kFormSetGuid, 1);
    for (UINTN k = 0; k < rows.size(); ++k) ifr.VarStore(StoreGuid(k), static_cast<UINT16>(0x10 + k), 2, "Row");
    ifr.Form(kRowForm, 1);
    for (UINTN k = 0; k < rows.size(); ++k) {
      const auto prompt = static_cast<UINT16>(0x100 + k);
      strings.push_back({prompt, u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + k))});
      ifr.SuppressIf().EqIdVal(static_cast<UINT16>(0x40 + k), rows[k].Value);
      ifr.Ref(static_cast<UINT16>(0x80 + k), kNoSuchForm, prompt).End();
    }
    ifr.End().Form(kQuestionForm, 1);
    for (UINTN k = 0; k < rows.size(); ++k) {
      ifr.Numeric(static_cast<UINT16>(0x40 + k), static_cast<UINT16>(0x10 + k), 0, EFI_IFR_NUMERIC_SIZE_2, 0, 0xFFFF);
    }
    ifr.End().End();
    list_ = ifr.PackageList(kListGuid, strings);
    access_.ExtractConfig = NoExtract;
    access_.RouteConfig = NoRoute;
    access_.Callback = Notice;
    EFI_HANDLE driver = nullptr;
    platform.Handles().Install(&driver, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &access_);
    ASSERT_EQ(platform.Hii().NewPackageList(reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list_.data()), driver,
                                            &rowsHandle_),
              EFI_SUCCESS);
  }

  // The board's own records, then one a row.
  void InstallSpecialRecords() {
    const UINT32 board = BoardRecords();
    const UINT32 count = board + static_cast<UINT32>(rows.size());
    const UINT32 recordsAt = (sizeof(UINT32) * (1 + count) + 7) & ~7u;
    specials_.assign((recordsAt + sizeof(SETUP_VARIABLE) * count) / sizeof(UINT64), 0);
    auto* bytes = reinterpret_cast<UINT8*>(specials_.data());
    auto* words = reinterpret_cast<UINT32*>(bytes);
    words[0] = count;
    for (UINT32 i = 0; i < count; ++i) {
      words[1 + i] = recordsAt + static_cast<UINT32>(sizeof(SETUP_VARIABLE)) * i;
      auto* record = reinterpret_cast<SETUP_VARIABLE*>(bytes + words[1 + i]);
      if (i < board) {
        std::memcpy(record, OffsetListEntry(gSpecialVariableList, i), sizeof(SETUP_VARIABLE));
        continue;
      }
      const SPECIAL_ROW& row = rows[i - board];
      record->Guid = StoreGuid(i - board);
      record->VarStoreId = row.Kind;
      record->StoreFlags = row.Flags;
      record->Attributes = 0x00410041;  // "AA": a path read past the name field would show it
      std::memcpy(record->Name, row.Text.data(), std::min(sizeof(record->Name), row.Text.size() * sizeof(CHAR16)));
    }
    boardRecords_ = board;
    gSpecialVariableList = reinterpret_cast<const OFFSET_LIST*>(bytes);
  }
  UINT32 BoardRecords() const { return boardRecords_ ? boardRecords_ : OffsetListCount(gSpecialVariableList); }

  static inline EFI_HII_HANDLE rowsHandle_ = nullptr;
  UINT32 boardRecords_ = 0;
  Bytes list_;
  EFI_HII_CONFIG_ACCESS_PROTOCOL access_{};
  std::vector<UINT64> specials_;
  std::vector<Bytes> bootFiles_;
  HDD_SECURITY_INTERFACE interfaces_[2]{};
  HDD_DRIVE_RECORD drives_[2]{};
  UINT8 volume_ = 0;
  Bytes volumePath_, fvFile_;
};

// Each row's record does what its kind and flags say, and only that.
TEST_F(SpecialControls, EachKindAndFlagDoesItsOwnThing) {
  ASSERT_NO_FATAL_FAILURE(LoadBootOptionsWithGroup());
  AttachDrives();
  for (UINTN k = 0; k < rows.size(); ++k) {
    ASSERT_NE(Row(k), nullptr) << k;
    const SETUP_VARIABLE* record = nullptr;
    EXPECT_EQ(ControlGetSpecialValue(Row(k), &record), rows[k].Value) << k;
    EXPECT_EQ(record, Record(k)) << k;
  }

  app->PageChanged = 0;
  EXPECT_TRUE(RunSpecialControlAction(Row(kBootOption)));
  EXPECT_EQ(gStarted, std::vector<std::string>{"program 1"}) << "boot-list entry 1 of BootOrder";
  EXPECT_EQ(app->PageChanged, 1);

  EXPECT_TRUE(RunSpecialControlAction(Row(kAction)));
  EXPECT_EQ(gActionRuns, 1u);
  EXPECT_EQ(gActionContext, gSpecialActionTable);

  EXPECT_FALSE(RunSpecialControlAction(Row(kLegacyGroup)));
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0].QuestionId, 3);
  EXPECT_EQ(gNotices[0].Value, reinterpret_cast<UINT64>(Record(kLegacyGroup)));

  EXPECT_FALSE(RunSpecialControlAction(Row(kBootSelect)));
  EXPECT_EQ(gCurrentLegacyGroup, BootOptionFind(3));
  EXPECT_EQ(Cached(VAR_INDEX_SELECTED_BOOT_OPTION, 0, 2), (std::vector<UINT8>{3, 0}));

  EXPECT_FALSE(RunSpecialControlAction(Row(kDriveSecurity)));
  const std::vector<UINT8> state = Cached(VAR_INDEX_HDD_SECURITY, 0, sizeof(HDD_SECURITY_STATE));
  HDD_SECURITY_STATE shown;
  std::memcpy(&shown, state.data(), sizeof(shown));
  EXPECT_EQ(gHddSelectedDrive, 1u);
  EXPECT_EQ(shown.Locked, 1);
  EXPECT_EQ(shown.Enabled, 1);

  EXPECT_FALSE(RunSpecialControlAction(Row(kHealthList)));
  UINT64 controllers = 99;
  UINTN size = sizeof(controllers);
  EXPECT_EQ(gRT->GetVariable(const_cast<CHAR16*>(kDriverHealthCountName), &DRIVER_HEALTH_COUNT_VARIABLE_GUID, nullptr,
                             &size, &controllers),
            EFI_SUCCESS);
  EXPECT_EQ(controllers, 0u) << "no driver publishes Driver Health";
  EXPECT_FALSE(RunSpecialControlAction(Row(kHealthItem)));

  EXPECT_FALSE(RunSpecialControlAction(Row(kNothing)));
  EXPECT_EQ(gStarted.size(), 1u);
  EXPECT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gActionRuns, 1u);
}

// A firmware-volume file that does not start leaves the file paths to try: the first one that
// starts ends the search, and no warning shows.
TEST_F(SpecialControls, APathStartsWhenTheVolumeFileDoesNot) {
  const EFI_HANDLE stick = platform.FileSystems().Add(u"USB", Path({PciNode(6)}));
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> shell(FileDevicePathBuild(stick, u"\\tools\\shell.efi"));
  platform.Images().RegisterFile(shell.Get(), Program<8>);
  EXPECT_TRUE(RunSpecialControlAction(Row(kFvFile)));
  EXPECT_EQ(gStarted, std::vector<std::string>{"program 8"});
  EXPECT_EQ(RowWith("Secure Boot is enabled"), -1);

  AddVolumeWithFile(kFvFile);
  EXPECT_TRUE(RunSpecialControlAction(Row(kFvFile)));
  EXPECT_EQ(gStarted, (std::vector<std::string>{"program 8", "program 7"})) << "the volume's file first";
}

// Nothing starts: the page comes back under the warning, which Enter closes.
TEST_F(SpecialControls, WarnsWhenNothingStarts) {
  TuiApplicationRunOnce(app);
  const std::string page = Screen();
  platform.Keyboard().Press(0, u'\r');
  EXPECT_FALSE(RunSpecialControlAction(Row(kFilePaths)));
  EXPECT_TRUE(gStarted.empty());
  EXPECT_FALSE(platform.Keyboard().Pending()) << "a box took the key";
  EXPECT_NE(Screen().find("The Secure Boot is enabled"), std::string::npos);
  EXPECT_EQ(app->PageChanged, 1);
  TuiApplicationRunOnce(app);
  EXPECT_EQ(Screen(), page) << "the next pass draws the page again";
}

// A path list as long as the name field is read to its end, not past it.
TEST_F(SpecialControls, ReadsAPathListThatFillsTheNameField) {
  const EFI_HANDLE stick = platform.FileSystems().Add(u"USB", Path({PciNode(6)}));
  const PoolPtr<EFI_DEVICE_PATH_PROTOCOL> last(FileDevicePathBuild(stick, (u"\\" + std::u16string(32, u'b')).c_str()));
  platform.Images().RegisterFile(last.Get(), Program<9>);
  EXPECT_TRUE(RunSpecialControlAction(Row(kFilePaths)));
  EXPECT_EQ(gStarted, std::vector<std::string>{"program 9"});
}

// Changes that wait for a reset are saved before anything boots, and setup then ends; a boot flow
// that keeps this boot in setup boots nothing.
TEST_F(SpecialControls, SavesFirstAndRespectsABlockedBootFlow) {
  ASSERT_NO_FATAL_FAILURE(LoadBootOptionsWithGroup());
  gBootBlockedByFlow = 1;
  EXPECT_TRUE(RunSpecialControlAction(Row(kBootOption)));
  EXPECT_FALSE(RunSpecialControlAction(Row(kFvFile))) << "neither the volume nor the paths";
  EXPECT_TRUE(gStarted.empty());
  gBootBlockedByFlow = 0;

  POST_DISPLAY_PROTOCOL display{};
  display.PostShowMessageBox = Ask;
  EFI_HANDLE handle = nullptr;
  platform.Handles().Install(&handle, &POST_DISPLAY_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &display);
  gResetRequired = 1;
  for (const UINT8 answer : {UINT8{1}, UINT8{0}}) {  // No, then Yes
    gAnswer = answer;
    EXPECT_TRUE(RunSpecialControlAction(Row(kBootOption)));
    EXPECT_EQ(app->Exit, answer == 0 ? 1 : 0);
  }
  EXPECT_TRUE(RunSpecialControlAction(Row(kFvFile))) << "the save prompt ran";
  EXPECT_EQ(gAsked.size(), 3u);
  EXPECT_TRUE(gStarted.empty());
}

// A control whose condition tests no special store is not special.
TEST_F(SpecialControls, AnOrdinaryControlIsNotSpecial) {
  TuiControl* control = Focused();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(RunSpecialControlAction(&control->Control));
}

}  // namespace
