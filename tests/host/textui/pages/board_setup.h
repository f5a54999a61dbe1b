// The reference board's setup on the text screen: its compiled setup data, its forms package
// published by a driver of the test (whose Config Access callbacks are recorded), the driver's
// own strings, and a text-mode application over the pages that the build makes of them. Keys are
// fed one per poll, the next when the last was read, so that pop-ups with loops of their own get
// theirs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/browser/questions.h"
#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/expressions/expr_context.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/post/version_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/startup/driver_entry.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/setup_data/setup_data_fixture.h"
#include "tests/host/textui/tui_input_support.h"
#include "tests/host/textui/tui_test_support.h"
#include "tests/platform/platform.h"
#include "textui/controls/controls.h"
#include "textui/pages/application.h"
#include "textui/pages/layout.h"
#include "uefi/protocol/hii_config_access.h"

// The files the build compiles for the board, next to the test programs' own folder.
inline std::vector<UINT8> BuildOutput(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<UINT8>(std::istreambuf_iterator<char>(file), {});
}

// The expression engine's view of the built tables and the cache, for the pages' conditions.
namespace board_setup {
inline const SETUP_PAGE* PageAt(UINTN number) {
  return number <= 0xFFFFFFFF ? SetupPageAt(static_cast<UINT32>(number)) : nullptr;
}
inline const SETUP_CONTROL* ControlAt(UINT32 offset) {
  if (!gControlArea || offset > gControlAreaSize || gControlAreaSize - offset < sizeof(SETUP_CONTROL)) return nullptr;
  return reinterpret_cast<const SETUP_CONTROL*>(gControlArea + offset);
}
inline const EFI_GUID* PageFormSetGuid(const SETUP_PAGE* page) {
  const auto* key =
      page ? static_cast<const FORMSET_KEY*>(OffsetListEntry(gFormSetKeyList, page->FormSetKeyIndex)) : nullptr;
  return key ? &key->FormSetGuid : nullptr;
}
inline const CHAR16* NoDevicePath(UINT64) { return nullptr; }
inline EFI_STATUS GetValue(UINT32 index, UINTN offset, UINTN width, void* value) {
  return VarCacheGetValue(index, offset, width, value, 0);
}
inline EFI_STATUS NoVarStore(UINT16, const SETUP_CONTROL*, UINT32*) { return EFI_NOT_FOUND; }
inline CHAR16* LoadString(UINT64 handle, EFI_STRING_ID id) {
  return HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(handle), id, nullptr);
}
inline EFI_STRING_ID NoNewString(UINT64, const CHAR16*) { return kExprNoStringId; }
inline EFI_STATUS NoCollation(EFI_UNICODE_COLLATION_PROTOCOL**) { return EFI_NOT_FOUND; }
}  // namespace board_setup

inline const EXPR_CONTEXT kFormsContext = {
    board_setup::PageAt,       board_setup::ControlAt,   board_setup::PageFormSetGuid,
    board_setup::NoDevicePath, IfrGetStorageWidth,       board_setup::GetValue,
    VarCacheSetValue,          board_setup::NoVarStore,  board_setup::LoadString,
    board_setup::NoNewString,  board_setup::NoCollation,
};

struct DRIVER_CALL {
  EFI_BROWSER_ACTION Action;
  UINT16 QuestionId;
};

class BoardSetup : public ::testing::Test {
 protected:
  static constexpr UINT16 kLargeColumns = 100;
  static constexpr UINT16 kLargeRows = 31;

  void SetUp() override { Start(kLargeColumns, kLargeRows); }

  // Builds the tables as setup entry does and the application over them, on a console of this
  // size (one it does not have falls back to 80 x 24).
  void Start(UINT16 columns, UINT16 rows) {
    InstallHii();
    InstallOwnStrings();
    PublishForms();
    ASSERT_NO_FATAL_FAILURE(LoadSetupData());
    ASSERT_NO_FATAL_FAILURE(InstallDefaultStores());
    InstallBootOrder();
    gExprContext = &gExprFormsContext;
    if (beforeBuild) beforeBuild();
    ASSERT_EQ(AppDataBuild(), EFI_SUCCESS);
    // The cache holds every variable of the forms, also those that only the forms name.
    ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
    // A board that never saved its settings starts from the standard defaults.
    ASSERT_EQ(VarCacheBuildDefaults(), EFI_SUCCESS);
    VarCacheLoadDefaults(gVarCacheStdDefaults);
    MakeTabsTopLevel();
    LoadLanguageList();
    PublishVersionStrings();
    gTuiScreenColumns = columns;
    gTuiScreenRows = rows;
    ASSERT_EQ(TuiAllocateScreenBuffers(), EFI_SUCCESS);
    TuiApplyScreenLayout();
    keyInput_ = std::make_unique<TestKeyCodeInput>();
    platform.Events().SetIdleHandler([this] { return FeedNextKey(); });

    ASSERT_EQ(TuiNew(gTuiApplicationMethods, &app), EFI_SUCCESS);
    gTuiApplication = app;
    ASSERT_EQ(TuiInitialize(app, nullptr), EFI_SUCCESS);
    ASSERT_TRUE(TuiApplicationSetCurrentPage(PageOfForm(kMainForm)));
  }

  void TearDown() override {
    TuiDestroy(app, TRUE);
    gTuiApplication = nullptr;
    FreeLanguageList();
    gExprContext = nullptr;
    AppDataFree();
    VarCacheFree();
    SetupDataFree();
    TuiFreeScreenBuffers();
  }

  // --- driving

  // Presses the keys one after another, each when the one before was read, and runs the pages
  // until the last was handled and the screen drawn again.
  void Press(std::vector<TEST_KEY> keys) {
    for (const TEST_KEY& key : keys) keys_.push_back(key);
    pressing_ = true;
    for (UINTN pass = 0; pass < 400 && (!keys_.empty() || platform.Keyboard().Pending()); ++pass) {
      TuiApplicationRunOnce(app);
    }
    TuiApplicationRunOnce(app);  // draws what the last key did
    pressing_ = false;
  }
  // A pointer event at a cell, with the keys that the boxes it opens will read.
  void Click(UINT32 row, UINT32 column, UINT32 eventCode, std::vector<TEST_KEY> keys = {}) {
    for (const TEST_KEY& key : keys) keys_.push_back(key);
    app->Input->Kind = TUI_INPUT_POINTER;
    app->Input->Data.Pointer = {row, column, eventCode};
    Press({});
  }
  void Type(std::u16string_view text) { Press(Keys(text)); }
  static std::vector<TEST_KEY> Keys(std::u16string_view text) {
    std::vector<TEST_KEY> keys;
    for (CHAR16 c : text) keys.push_back(Char(c));
    return keys;
  }
  // The keys of texts typed into boxes one after another, each ended by Enter.
  static std::vector<TEST_KEY> Answers(std::initializer_list<std::u16string_view> texts) {
    std::vector<TEST_KEY> keys;
    for (std::u16string_view text : texts) {
      for (const TEST_KEY& key : Keys(text)) keys.push_back(key);
      keys.push_back(kEnter);
    }
    return keys;
  }
  // Enter on the focused control, then the answers to the boxes it opens.
  void EnterText(std::initializer_list<std::u16string_view> texts) {
    std::vector<TEST_KEY> keys = {kEnter};
    for (const TEST_KEY& key : Answers(texts)) keys.push_back(key);
    Press(keys);
  }
  void EnterText(std::u16string_view text) { EnterText({text}); }
  static void WriteText(const char* name, const std::string& text) {
    if (FILE* file = std::fopen(name, "w")) {
      std::fputs(text.c_str(), file);
      std::fclose(file);
    }
  }

  // The page list's number of the board's form.
  static UINT32 PageOfForm(UINT16 formId) {
    for (UINT32 n = 0; n < OffsetListCount(gPageList); ++n) {
      const SETUP_PAGE* page = SetupPageAt(n);
      if (page && page->FormId == formId && page->HiiHandle) return n;
    }
    ADD_FAILURE() << "no page of form " << formId;
    return 0;
  }
  UINT32 CurrentForm() const {
    const TuiPage* page = TuiApplicationCurrentPage();
    return page ? page->Page.FormId : 0;
  }
  TuiFrame* MainFrame() const { return TuiPageFrame(TuiApplicationCurrentPage(), TUI_FRAME_MAIN); }
  TuiControl* Focused() const { return TuiFrameCurrentControl(MainFrame()); }
  // Moves the focus down until the focused control's prompt begins with the text.
  void FocusPrompt(const std::u16string& prompt) {
    for (int i = 0; i < 40; ++i) {
      if (TuiControl* control = Focused(); control && FocusedRow().find(Narrow(prompt)) != std::string::npos) return;
      Press({kDown});
    }
    ADD_FAILURE() << "no control " << Narrow(prompt) << " on the page:\n" << Screen();
  }
  std::string FocusedRow() const {
    TuiControl* control = Focused();
    return control ? ImageRow(control->Row) : std::string();
  }

  // --- reading

  std::vector<UINT8> Cached(UINT32 index, UINTN offset, UINTN width) const {
    std::vector<UINT8> bytes(width);
    EXPECT_EQ(VarCacheGetValue(index, offset, width, bytes.data(), 0), EFI_SUCCESS);
    return bytes;
  }
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
  // The whole image, one line per row, for a look at a page.
  static std::string Screen() {
    std::string text;
    for (UINTN row = 0; row < TuiScreenRows(); ++row) text += ImageRow(row) + "\n";
    return text;
  }
  static void WriteScreen(const char* name) { WriteText(name, Screen()); }
  static int RowsWith(const std::string& text) {
    int rows = 0;
    for (UINTN row = 0; row < TuiScreenRows(); ++row) rows += ImageRow(row).find(text) != std::string::npos;
    return rows;
  }
  // Row of the image holding text; -1 when none does.
  static int RowWith(const std::string& text) {
    for (UINTN row = 0; row < TuiScreenRows(); ++row) {
      if (ImageRow(row).find(text) != std::string::npos) return static_cast<int>(row);
    }
    return -1;
  }

  static constexpr UINT16 kMainForm = 0x2714;
  static constexpr UINT16 kTuningForm = 0x2719;
  static constexpr UINT16 kAdvancedForm = 0x271A;
  static constexpr UINT16 kCpuForm = 0x2730;
  static constexpr UINT16 kSataForm = 0x2731;
  static constexpr UINT16 kBootForm = 0x271F;
  static constexpr UINT16 kSecurityForm = 0x2740;
  static constexpr UINT16 kMonitorForm = 0x271D;

  Platform platform;
  // Runs after the board's forms are published and before the build: for more form sets.
  std::function<void()> beforeBuild;
  TuiApplication* app = nullptr;
  std::vector<DRIVER_CALL> driverCalls;
  // The screen as it was each time a key was pressed: boxes with loops of their own show here.
  std::vector<std::string> screensBeforeKeys;
  EFI_HII_HANDLE forms = nullptr;

 private:
  // What the board's handler of the ready form data does to its pages: the forms that the root
  // menu links become top-level pages (tabs) and the root menu takes none.
  static void MakeTabsTopLevel() {
    static constexpr UINT16 kTabForms[] = {0x2713, 0x2714, 0x2719, 0x271A, 0x271D, 0x271F, 0x2721, 0x2722};
    for (UINT32 n = 1; n < OffsetListCount(gPageList); ++n) {
      // The finished page list lies in pool memory of the build.
      auto* page = const_cast<SETUP_PAGE*>(SetupPageAt(n));
      if (!page) continue;
      for (UINT16 form : kTabForms) {
        if (page->FormId == form) page->ParentPageNumber = 0;
      }
      if (page->FormId == kRootMenuForm) page->Flags |= PageFlag::TopLevel;
    }
  }
  static constexpr UINT16 kRootMenuForm = 0x2711;

  // A box that waits for more keys than the test gave is closed with Escape, and the test fails.
  bool FeedNextKey() {
    if (platform.Keyboard().Pending()) return false;
    if (keys_.empty()) {
      if (pressing_ && ++idleWithoutKeys_ > kIdleLimit) {
        ADD_FAILURE() << "a box waited for a key the test did not give:\n" << Screen();
        idleWithoutKeys_ = 0;
        platform.Keyboard().Press(ScanCode::Escape, 0);
        return true;
      }
      return false;
    }
    idleWithoutKeys_ = 0;
    const TEST_KEY key = keys_.front();
    keys_.pop_front();
    screensBeforeKeys.push_back(Screen());
    platform.Keyboard().Press(key.ScanCode, key.Character);
    return true;
  }
  static constexpr UINTN kIdleLimit = 200;
  bool pressing_ = false;
  UINTN idleWithoutKeys_ = 0;

  void InstallHii() {
    EFI_HANDLE hii = nullptr;
    platform.Handles().Install(&hii, &EFI_HII_DATABASE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, platform.Hii().Database());
    platform.Handles().Install(&hii, &EFI_HII_STRING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, platform.Hii().Strings());
    platform.Handles().Install(&hii, &EFI_HII_FONT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, platform.Hii().Font());
    platform.Handles().Install(&hii, &EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                               platform.Hii().ConfigRouting());
    ASSERT_EQ(HiiLocateProtocols(), EFI_SUCCESS);
  }

  void InstallOwnStrings() {
    ownStrings_ = BuildOutput("../generated/resources/strings.hpk");
    ASSERT_FALSE(ownStrings_.empty()) << "build the driver's strings first";
    ASSERT_EQ(platform.Hii().NewPackageList(reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(ownStrings_.data()),
                                            nullptr, &gSetupHiiHandle),
              EFI_SUCCESS);
  }

  void PublishForms() {
    formsList_ = BuildOutput("../generated/board/forms.hpk");
    ASSERT_FALSE(formsList_.empty()) << "build the board's forms first";
    self_.Driver = this;
    self_.Protocol.ExtractConfig = NoStoreExtract;
    self_.Protocol.RouteConfig = NoStoreRoute;
    self_.Protocol.Callback = Callback;
    platform.Handles().Install(&driver_, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, &self_.Protocol);
    ASSERT_EQ(platform.Hii().NewPackageList(reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(formsList_.data()),
                                            driver_, &forms),
              EFI_SUCCESS);
  }

  // Three boot options in their stored order.
  void InstallBootOrder() {
    const UINT16 order[] = {0, 1, 2};
    constexpr UINT32 kAttributes =
        EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
    ASSERT_EQ(gRT->SetVariable(const_cast<CHAR16*>(u"BootOrder"), &kGlobalVariableGuid, kAttributes, sizeof(order),
                               const_cast<UINT16*>(order)),
              EFI_SUCCESS);
  }
  static constexpr EFI_GUID kGlobalVariableGuid = {
      0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

  // The default stores as the board driver installs them from its volume.
  void InstallDefaultStores() {
    const std::vector<UINT8> standard = BuildOutput("../generated/board/std_defaults.nvar");
    const std::vector<UINT8> manufacturing = BuildOutput("../generated/board/mfg_defaults.nvar");
    ASSERT_FALSE(standard.empty() || manufacturing.empty()) << "build the board's default stores first";
    constexpr UINT32 kAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
    ASSERT_EQ(gRT->SetVariable(const_cast<CHAR16*>(kStdDefaultsName), &kDefaultsStoreGuid, kAttributes, standard.size(),
                               const_cast<UINT8*>(standard.data())),
              EFI_SUCCESS);
    ASSERT_EQ(gRT->SetVariable(const_cast<CHAR16*>(kMfgDefaultsName), &kDefaultsStoreGuid, kAttributes,
                               manufacturing.size(), const_cast<UINT8*>(manufacturing.data())),
              EFI_SUCCESS);
  }

  void LoadSetupData() {
    setupData_ = BuildOutput("../generated/board/setup.bin");
    ASSERT_FALSE(setupData_.empty()) << "build the board's setup data first";
    file_ = std::make_unique<FirmwareFileWithSections>(platform, std::initializer_list<std::vector<UINT8>>{setupData_});
    ASSERT_EQ(SetupDataRead(platform.ImageHandle()), EFI_SUCCESS);
    ASSERT_EQ(SetupDataResolveTables(), EFI_SUCCESS);
  }

  static EFI_STATUS EFIAPI NoStoreExtract(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* request,
                                          const CHAR16** progress, CHAR16**) {
    *progress = request;
    return EFI_NOT_FOUND;
  }
  static EFI_STATUS EFIAPI NoStoreRoute(const EFI_HII_CONFIG_ACCESS_PROTOCOL*, const CHAR16* configuration,
                                        const CHAR16** progress) {
    *progress = configuration;
    return EFI_NOT_FOUND;
  }
  static EFI_STATUS EFIAPI Callback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* protocol, EFI_BROWSER_ACTION action,
                                    EFI_QUESTION_ID questionId, UINT8, EFI_IFR_TYPE_VALUE*,
                                    EFI_BROWSER_ACTION_REQUEST*) {
    reinterpret_cast<const SELF*>(protocol)->Driver->driverCalls.push_back({action, questionId});
    // Like most drivers, this one leaves the defaults to the forms.
    if (action >= EFI_BROWSER_ACTION_DEFAULT_STANDARD) return EFI_UNSUPPORTED;
    return EFI_SUCCESS;
  }

  struct SELF {
    EFI_HII_CONFIG_ACCESS_PROTOCOL Protocol;
    BoardSetup* Driver;
  };
  SELF self_{};
  EFI_HANDLE driver_ = nullptr;
  std::vector<UINT8> ownStrings_;
  std::vector<UINT8> formsList_;
  std::vector<UINT8> setupData_;
  std::unique_ptr<FirmwareFileWithSections> file_;
  std::unique_ptr<TestKeyCodeInput> keyInput_;
  std::deque<TEST_KEY> keys_;
};
