#include "gui/toolkit/front_end.h"

#include <cstring>

#include "SkGraphics.h"
#include "SkStream.h"
#include "SkTypeface.h"
#include "boot/menus/boot_menus.h"
#include "boot/options/boot_options.h"
#include "boot/secure_boot/setup_hooks.h"
#include "core/browser/config_access.h"
#include "core/browser/pages.h"
#include "core/forms/app_data.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/post_display.h"
#include "core/post/post_screen.h"
#include "core/post/post_status.h"
#include "core/startup/driver_entry.h"
#include "core/startup/platform_services.h"
#include "core/support/pool.h"
#include "core/variables/defaults.h"
#include "core/variables/setup_control.h"
#include "core/variables/var_cache.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/image_resource.h"
#include "gui/toolkit/page_services.h"
#include "gui/toolkit/pointer_router.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/screen_backing_store.h"
#include "gui/toolkit/text_element.h"
#include "gui/toolkit/ui_scale.h"
#include "gui/toolkit/widget_factory.h"
#include "resources/image_ids.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/hardware.h"
#include "textui/text_services.h"
#include "uefi/pi/hob.h"

EFI_GRAPHICS_OUTPUT_PROTOCOL* gUiGraphicsOutput = nullptr;
CONSOLE_READY_PROTOCOL* gPointerSource = nullptr;
UINT8 gUiCoreBuilt = 0;
UINT8 gBoardItemFlag = 0;
UINT8 gPlatformLangCache[kLanguageCodeBytes] = {};
UINT8 gLanguageAtEntry[kLanguageCodeBytes] = {};
PAGE_NODE gRootPageNode = {};

namespace {

constexpr UINT32 kModeWidth = 1024;
// The pointer source's set-up: the cursor style and the reporting mode it is started with.
constexpr UINT32 kPointerCursorStyle = 3;
constexpr UINT32 kPointerReportMode = 2;
constexpr UINT32 kCursorSize = 32;
constexpr EFI_BOOT_MODE kBootModeFlashUpdate = 18;
constexpr EFI_BOOT_MODE kBootModeRecovery = 32;
// Byte of the Setup variable that starts the session on the Oro Mode dashboard.
constexpr UINTN kSetupStartInOroModeByte = 435;
// The I/O port of the reset control register, its reset-enable bit and the full reset it takes.
constexpr UINT16 kResetControlPort = 0xCF9;
constexpr UINT8 kResetControlEnabledBit = 0x08;
constexpr UINT8 kResetControlFullReset = 0x0E;
// The root page fills the screen and a little more, so that a page slid in from below is
// covered while it moves.
constexpr UINT32 kRootPageHeight = 786;
constexpr UINT32 kRootPageBackground = 0xFF000000;
constexpr UINT32 kRootDescriptorTypeId = 0;
constexpr UINT16 kBootMenuEnterSetupStringId = 0x53;
constexpr UINT16 kBootMenuTitleStringId = 0x4E;
constexpr UINT16 kBootMenuLegendStringId = 0x52;
constexpr UINT16 kNoBootList = 0xFFFF;

const EFI_GUID kFontFiles[kFontTableSlots] = {FRONT_END_RESOURCE_FILE_1, FRONT_END_RESOURCE_FILE_2,
                                              FRONT_END_RESOURCE_FILE_3};

UI_ITEM_DESC gRootPageDescriptor = {};
CPointerSourceAdapter* gAdapter = nullptr;
IMAGE_RESOURCE_PROTOCOL* gImageResource = nullptr;
// Set once a first entry started to build the setup core's tables, whether or not it finished.
bool gUiCoreBuildStarted = false;

// The POST display members that a session takes over, as they were before.
struct POST_MEMBERS {
  decltype(POST_DISPLAY_PROTOCOL::PostShowMessageBox) ShowMessageBox;
  decltype(POST_DISPLAY_PROTOCOL::PostCreateProgressBar) CreateProgressBar;
  decltype(POST_DISPLAY_PROTOCOL::PostStepProgressBar) StepProgressBar;
  decltype(POST_DISPLAY_PROTOCOL::PostShowMenu) ShowMenu;
  decltype(POST_DISPLAY_PROTOCOL::PostShowProgressBox) ShowProgressBox;
};

constexpr STYLE_RECORD RootStyle(UINT32 attributeId, UINT32 value) {
  return STYLE_RECORD{kRootPageNodeId,
                      attributeId,
                      {static_cast<UINT8>(value), static_cast<UINT8>(value >> 8), static_cast<UINT8>(value >> 16),
                       static_cast<UINT8>(value >> 24)}};
}

constexpr STYLE_RECORD kRootPageStyle[] = {
    RootStyle(ATTR_X, 0),
    RootStyle(ATTR_Y, 0),
    RootStyle(ATTR_WIDTH, kDesignScreenWidth),
    RootStyle(ATTR_HEIGHT, kRootPageHeight),
    RootStyle(ATTR_BACKGROUND_COLOR, kRootPageBackground),
    {kRootPageNodeId, 0, {}},
    {0, 0, {}},
};

EFI_STATUS EFIAPI ProgressBarNothing(UINTN, UINTN, UINTN, UINTN, UINTN) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI ProgressStepNothing() { return EFI_SUCCESS; }

template <typename T>
T* LocateProtocol(const EFI_GUID& guid) {
  void* interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&guid, nullptr, &interface))) return nullptr;
  return static_cast<T*>(interface);
}

// A variable of a fixed size read into buffer; false when it is absent or of another size.
bool ReadFixedVariable(const CHAR16* name, const EFI_GUID& guid, void* buffer, UINTN size) {
  UINTN read = size;
  return !EFI_ERROR(gRT->GetVariable(name, &guid, nullptr, &read, buffer)) && read == size;
}

// The first bytes of a variable; false when it is absent or shorter than size.
bool ReadVariablePrefix(const CHAR16* name, const EFI_GUID& guid, void* buffer, UINTN size) {
  UINTN read = 0;
  if (gRT->GetVariable(name, &guid, nullptr, &read, nullptr) != EFI_BUFFER_TOO_SMALL || read < size) return false;
  PoolPtr<UINT8> whole(static_cast<UINT8*>(PoolAlloc(read)));
  if (!whole || EFI_ERROR(gRT->GetVariable(name, &guid, nullptr, &read, whole.Get())) || read < size) return false;
  std::memcpy(buffer, whole.Get(), size);
  return true;
}

EFI_BOOT_MODE HobBootMode() {
  for (UINTN i = 0; i < gST->NumberOfTableEntries; ++i) {
    const EFI_CONFIGURATION_TABLE& table = gST->ConfigurationTable[i];
    if (table.VendorGuid != EFI_HOB_LIST_GUID || table.VendorTable == nullptr) continue;
    const auto* handoff = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(table.VendorTable);
    if (handoff->Header.HobType == EFI_HOB_TYPE_HANDOFF) return handoff->BootMode;
  }
  return 0;
}

void SetScreenScale() {
  gScreenWidth = static_cast<INT32>(gUiGraphicsOutput->Mode->Info->HorizontalResolution);
  gScreenHeight = static_cast<INT32>(gUiGraphicsOutput->Mode->Info->VerticalResolution);
  gUiScaleX = 1.0f;
  gUiScaleY = 1.0f;
  if (gScreenWidth == kDesignScreenWidth && gScreenHeight == kDesignScreenHeight) return;
  gUiScaleX = static_cast<float>(gScreenWidth) * (1.0f / static_cast<float>(kDesignScreenWidth));
  gUiScaleY = static_cast<float>(gScreenHeight) / static_cast<float>(kDesignScreenHeight);
}

bool StartPointerSource() {
  gPointerSource = LocateProtocol<CONSOLE_READY_PROTOCOL>(CONSOLE_READY_PROTOCOL_GUID);
  if (gPointerSource == nullptr) return false;
  gPointerSource->SetRange(gPointerSource, 0, 0, gScreenWidth, gScreenHeight);
  gPointerSource->SetCursorStyle(gPointerSource, kPointerCursorStyle);
  gPointerSource->SetMode(gPointerSource, kPointerReportMode);
  gAdapter =
      new CPointerSourceAdapter(gPointerSource, static_cast<UINT32>(gScreenWidth), static_cast<UINT32>(gScreenHeight));
  GetInputManager().SetPointerSource(gAdapter);
  return true;
}

void StopPointerSource() {
  if (gPointerSource != nullptr) gPointerSource->Stop(gPointerSource);
  GetInputManager().SetPointerSource(nullptr);
  delete gAdapter;
  gAdapter = nullptr;
  gPointerSource = nullptr;
}

// A zero-filled screen-sized buffer copied to the whole screen; skipped when it cannot be had.
void ClearScreen() {
  const UINTN pixels = static_cast<UINTN>(gScreenWidth) * static_cast<UINTN>(gScreenHeight);
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> black(
      static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAllocZeroed(pixels * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL))));
  if (!black) return;
  gUiGraphicsOutput->Blt(gUiGraphicsOutput, black.Get(), EfiBltBufferToVideo, 0, 0, 0, 0,
                         static_cast<UINTN>(gScreenWidth), static_cast<UINTN>(gScreenHeight), 0);
}

void ResetPlatform() {
  HookInvoke(HOOK_BEFORE_RESET, nullptr);
  if ((IoRead8(kResetControlPort) & kResetControlEnabledBit) != 0) {
    IoWrite8(kResetControlPort, kResetControlFullReset);
  } else {
    gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  }
}

// The top-level view holds the page root view, the tooltip and the cursor.
void BuildRootViews() {
  CRootViewHolder* holder = GetRootViewHolder();
  auto* top = new CViewElement();
  top->SetWidth(gScreenWidth);
  top->SetHeight(gScreenHeight);
  top->SetDrawsContent(false);
  holder->TopLevelView = top;
  auto* pages = new CViewElement(top);
  pages->SetWidth(gScreenWidth);
  pages->SetHeight(gScreenHeight);
  pages->SetOwner(holder);
}

void BuildTooltipAndCursor() {
  CRootViewHolder* holder = GetRootViewHolder();
  auto* tooltip = new CTooltipBox(holder->TopLevelView);
  holder->TooltipBox = tooltip;
  tooltip->Release();
  auto* cursor = new CViewElement(holder->TopLevelView);
  cursor->SetWidth(kCursorSize);
  cursor->SetHeight(kCursorSize);
  cursor->SetHitTestable(false);
  cursor->SetImageFromCache(&FRONT_END_IMAGE_FILE, IMG_POINTER);
  GetRenderManager().SetTooltipView(tooltip->GetView());
  GetRenderManager().SetCursorView(cursor);
}

void StartRendering() {
  CRenderManager& render = GetRenderManager();
  render.StartScreen(GetRootViewHolder()->TopLevelView, gUiGraphicsOutput);
  if (CViewElement* cursor = render.GetCursorView()) {
    cursor->SetX(gScreenWidth / 2);
    cursor->SetY(gScreenHeight / 2);
  }
  GetPointerEventRouter().SetHitTestRoot(GetRootViewHolder()->GetView());
}

void GiveWidgets(PAGE_NODE* tree) {
  if (tree == nullptr) return;
  PageNodeCreateWidgets(tree);
  PageNodeApplyPass(tree, PASS_ATTRIBUTES);
}

void BuildResidentPages() {
  FpBuildFrontPage();
  GiveWidgets(gFrontPage);
  DlgBuildMessageBoxPage();
  GiveWidgets(gMessageBoxPage);
  FpBuildBootMenuPage();
  GiveWidgets(gBootMenuPage);
  PwdDlgBuildPage();
  GiveWidgets(gPasswordDialogPage);
  FpBuildBbsPopupPage();
  GiveWidgets(gBbsPopupPage);
  DlgBuildFileSystemPopup();
  GiveWidgets(gFileSystemPopupPage);
  DlgBuildProgressPage();
  GiveWidgets(gProgressPage);
}

void FreeResidentPages() {
  for (PAGE_NODE** page : {&gFrontPage, &gMessageBoxPage, &gBootMenuPage, &gPasswordDialogPage, &gBbsPopupPage,
                           &gFileSystemPopupPage, &gProgressPage, &gAdvFrameRoot}) {
    if (*page == nullptr) continue;
    PageTreeFree(*page);
    *page = nullptr;
  }
}

void DressRootPage() {
  gRootPageDescriptor = UI_ITEM_DESC{UI_DESC_ITEM, kRootDescriptorTypeId, nullptr};
  gRootPageNode = PAGE_NODE{};
  gRootPageNode.Data = &gRootPageDescriptor;
  gRootPageNode.WidgetType = WIDGET_PAGE_CONTAINER;
  gRootPageNode.DirtyLevel = DIRTY_VALUES;
  gRootPageNode.NodeId = kRootPageNodeId;
  PageNodeApplyStyleTable(&gRootPageNode, kRootPageStyle);
}

void SwapPostMembers(POST_MEMBERS* saved) {
  POST_DISPLAY_PROTOCOL& post = gPostDisplayProtocol;
  *saved = POST_MEMBERS{post.PostShowMessageBox, post.PostCreateProgressBar, post.PostStepProgressBar,
                        post.PostShowMenu, post.PostShowProgressBox};
  post.PostShowMessageBox = DlgMessageBoxTexts;
  post.PostCreateProgressBar = ProgressBarNothing;
  post.PostStepProgressBar = ProgressStepNothing;
  post.PostShowMenu = DlgShowPostMenu;
  post.PostShowProgressBox = DlgProgressCallback;
}

void RestorePostMembers(const POST_MEMBERS& saved) {
  POST_DISPLAY_PROTOCOL& post = gPostDisplayProtocol;
  post.PostShowMessageBox = saved.ShowMessageBox;
  post.PostCreateProgressBar = saved.CreateProgressBar;
  post.PostStepProgressBar = saved.StepProgressBar;
  post.PostShowMenu = saved.ShowMenu;
  post.PostShowProgressBox = saved.ShowProgressBox;
}

// The session's views and pages go with it: the next session builds them for its own fonts,
// tables and screen.
void FreeSessionViews() {
  GetInputManager().ClearFocus();
  GetInputManager().ReleasePointerCaptures();
  GetInputManager().ClearHover();
  FreeResidentPages();
  PageNodeDestroyWidgets(&gRootPageNode);
  FreePropertyList(&gRootPageNode.Attributes);
  gUiCurrentFrame = nullptr;
  gUiCurrentTab = nullptr;
  gUiCurrentItem = nullptr;
  gUiLastShownTree = nullptr;
  gUiLastShownData = nullptr;
  GetPointerEventRouter().SetHitTestRoot(nullptr);
  GetRenderManager().StopScreen();
  FreeRootViewHolder();
}

// The cache as the session found it, for the review of changes; an entry that cannot be copied
// stays empty.
void CopyCacheAtEntry() {
  if (gVarCache == nullptr || gVarCacheCount == 0) return;
  gVarCacheAtEntry = static_cast<VAR_CACHE_ENTRY*>(PoolAllocZeroed(gVarCacheCount * sizeof(VAR_CACHE_ENTRY)));
  if (gVarCacheAtEntry == nullptr) return;
  gVarCacheAtEntryCount = gVarCacheCount;
  for (UINT32 i = 0; i < gVarCacheCount; ++i) {
    if (gVarCache[i].Buffer == nullptr) continue;
    void* copy = PoolDuplicate(gVarCache[i].Buffer, gVarCache[i].Size);
    if (copy != nullptr) gVarCacheAtEntry[i] = {copy, gVarCache[i].Size};
  }
}

// The setup core's tables and the first-entry builders; false when the tables could not be
// built, and the session then has nothing to show.
bool BuildSetupCore() {
  gEnterSetupRequest = 0;
  gUiCoreBuildStarted = true;
  SignalSetupEntry();
  if (EFI_ERROR(AppDataBuild())) return false;
  QuestionCallbackAll(QUESTION_CALLBACK_FORM_OPEN);
  if (EFI_ERROR(VarCacheBuildDefaults()) || EFI_ERROR(VarCacheLoad(&gVarCache, gVarCacheStdDefaults))) {
    VarCacheFreeStoredCopy();
    return false;
  }
  QuestionCallbackAll(QUESTION_CALLBACK_RETRIEVE);
  if (gLanguageAtEntry[0] == 0) std::memcpy(gLanguageAtEntry, gPlatformLangCache, kLanguageCodeBytes);
  VarCacheFreeStoredCopy();
  HookInvoke(HOOK_SETUP_DATA_READY, nullptr);
  HookInvoke(HOOK_SETUP_UI_START, nullptr);
  UINT32 reserved = 0;
  if (VarListFindReservedStore(&reserved) != nullptr) {
    const UINT16 zero = 0;
    VarCacheSetValue(reserved, 0, sizeof(zero), &zero);
  }
  if (gVarCacheAtEntry == nullptr) CopyCacheAtEntry();
  BoardInfoInit();
  OroInitDashboard();
  AdvBuildFrame();
  UINT8 favouritesDeleted = 0;
  if (!ReadFixedVariable(kCheckFavDelAllName, BOARD_SETUP_VARIABLE_GUID, &favouritesDeleted, 1) ||
      favouritesDeleted == 0) {
    FavAddDefaults();
  }
  FavInitPages();
  return true;
}

void OpenStartPage() {
  if (gAdvFrameRoot == nullptr) return;
  gUiCurrentFrame = gAdvFrameRoot;
  gUiCurrentItem = gAdvFrameRoot->Data;
  PAGE_NODE* tab = AdvFindTabByMenuKey(gAdvStartPage);
  gUiCurrentTab = tab;
  if (tab != nullptr && PageNodeDataKind(tab) == UI_DESC_CONTROL)
    gUiCurrentPage = static_cast<UI_CONTROL_DESC*>(tab->Data)->PageNumber;
  UiShowPage(gAdvFrameRoot, nullptr);
  AdvHideAllTabPages();
  AdvFocusMenuTab(gAdvStartPage);
  gUiLastPageKey = gAdvStartPage;
  CViewElement* view = tab != nullptr ? PageNodeView(tab) : nullptr;
  if (view == nullptr) return;
  view->SetVisible(true);
  view->BringToFront();
  if (CViewElement* first = view->FindFirstFocusable(view)) GetInputManager().SetFocus(first);
}

void StartOnDashboardWhenChosen() {
  UINT8 setup[kSetupStartInOroModeByte + 1] = {};
  if (ReadVariablePrefix(u"Setup", SETUP_VARIABLE_GUID, setup, sizeof(setup)) && setup[kSetupStartInOroModeByte] != 0)
    OroShowDashboard(0);
}

}  // namespace

// CPointerSourceAdapter ------------------------------------------------------------------------

CPointerSourceAdapter::CPointerSourceAdapter(CONSOLE_READY_PROTOCOL* source, UINT32 width, UINT32 height)
    : source_(source), width_(width), height_(height) {
  if (source_ == nullptr) return;
  source_->Refresh(source_);
  UINT32 ignored = 0;
  source_->GetState(source_, &lastX_, &lastY_, &ignored);
  source_->GetButton(source_, &lastCode_);
}

EFI_STATUS CPointerSourceAdapter::GetState(POINTER_STATE* state) {
  if (source_ == nullptr) return EFI_NOT_STARTED;
  source_->Refresh(source_);
  INT32 x = 0;
  INT32 y = 0;
  UINT32 third = 0;
  source_->GetState(source_, &x, &y, &third);
  *state = POINTER_STATE{x, y, false, false, false, false, false};
  if (VkbRoutePointer(x, y)) {
    lastX_ = x;
    lastY_ = y;
    lastCode_ = third;
    return EFI_SUCCESS;
  }
  UINT32 code = POINTER_CODE_NONE;
  source_->GetButton(source_, &code);
  if (x == lastX_ && y == lastY_ && code == lastCode_) return EFI_NOT_READY;
  lastX_ = x;
  lastY_ = y;
  lastCode_ = code;
  state->Primary = code == POINTER_CODE_PRIMARY;
  state->Aux = code == POINTER_CODE_AUX;
  state->Secondary = code == POINTER_CODE_SECONDARY;
  state->WheelUp = code == POINTER_CODE_WHEEL_UP;
  state->WheelDown = code == POINTER_CODE_WHEEL_DOWN;
  return EFI_SUCCESS;
}

void CPointerSourceAdapter::OnMainLoopPass() {
  if (source_ != nullptr && source_->OnLoopPass != nullptr) source_->OnLoopPass(source_, this);
}

bool CPointerSourceAdapter::HoldsRefresh() {
  return source_ != nullptr && source_->HoldsRefresh != nullptr && source_->HoldsRefresh(source_, this) != FALSE;
}

CPointerSourceAdapter* UiPointerSourceAdapter() { return gAdapter; }

// The session -----------------------------------------------------------------------------------

EFI_STATUS FrontEnd::SelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics) {
  if (graphics == nullptr) return EFI_INVALID_PARAMETER;
  for (UINT32 mode = 0;; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (EFI_ERROR(graphics->QueryMode(graphics, mode, &size, &info))) return EFI_NOT_FOUND;
    const bool wanted = info->HorizontalResolution == kModeWidth;
    gBS->FreePool(info);
    if (wanted) return graphics->SetMode(graphics, mode);
  }
}

EFI_STATUS UiLoadResources() {
  gFontTable = static_cast<FONT_RESOURCE*>(PoolAllocZeroed(kFontTableSlots * sizeof(FONT_RESOURCE)));
  gFontCount = 0;
  if (gFontTable == nullptr) return EFI_SUCCESS;
  for (const EFI_GUID& file : kFontFiles) {
    void* data = nullptr;
    UINTN size = 0;
    if (EFI_ERROR(ReadFvRawSectionFromAnyVolume(&file, &data, &size)) || data == nullptr) continue;
    if (size == 0) {
      FreePool(data);
      continue;
    }
    // The typeface owns the stream from here on, and deletes it itself when the font is refused.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    auto* stream = new SkMemoryStream(data, size, false);
    SkTypeface* face = SkTypeface::CreateFromStream(stream);
    if (face == nullptr) {
      FreePool(data);
      continue;
    }
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
    gFontTable[gFontCount++] = FONT_RESOURCE{file, static_cast<UINT8*>(data), face, stream};
  }
  return EFI_SUCCESS;
}

void UiStopFrontEnd() {
  StopPointerSource();
  if (VkbIsShowing()) VkbToggle();
  // The glyph caches hold the faces: they go first, then the faces and the data they read.
  SkGraphics::PurgeFontCache();
  for (UINT16 i = 0; i < gFontCount; ++i) {
    gFontTable[i].Typeface->unref();
    FreePool(gFontTable[i].Data);
  }
  FreePoolAndClear(&gFontTable);
  gFontCount = 0;
}

EFI_STATUS UiBuildMainWindowAndRun(PAGE_NODE** frontPage) {
  (void)frontPage;
  WidgetFactorySetClasses(WidgetClassTable());
  BuildRootViews();
  BuildTooltipAndCursor();
  StartRendering();
  BuildResidentPages();
  DressRootPage();
  UiLoadResources();
  POST_MEMBERS saved = {};
  SwapPostMembers(&saved);
  if (gPostStatus == POST_STATUS_BOOT_POPUP_REQUESTED) {
    gEnterSetupRequest = 0;
    UiShowBootPopup();
    gEnterSetupRequest = 1;
  }
  gPostStatus = POST_STATUS_FRONT_END_RUNNING;
  const EFI_BOOT_MODE bootMode = HobBootMode();
  EFI_STATUS entry = EFI_SUCCESS;
  if (bootMode == kBootModeFlashUpdate || bootMode == kBootModeRecovery) {
    FlashUtilityStart(0, 0, 0);
  } else {
    entry = UiEnterGraphicalSetup();
  }
  UINT8 oroUpdate = 0;
  if (ReadFixedVariable(kOroUpdateVariableName, ORO_UPDATE_VARIABLE_GUID, &oroUpdate, 1) && oroUpdate == 1)
    FlashUtilityStart(0, 0, 0);
  // A session whose tables could not be built has nothing to show or leave: it ends at once.
  if (EFI_ERROR(entry)) DebugPrint(DebugLevel::Error, "setup: the setup tables could not be built: %r\n", entry);
  if (!EFI_ERROR(entry)) GetInputManager().RunMainLoop();
  RestorePostMembers(saved);
  return entry;
}

EFI_STATUS FrontEnd::EnterGraphicalSetup() {
  UINT8 items[kBoardItemControlSize] = {};
  if (ReadFixedVariable(kBoardItemControlName, BOARD_ITEM_CONTROL_GUID, items, sizeof(items)))
    gBoardItemFlag = items[kBoardItemFlagByte];
  UiShowPage(&gRootPageNode, nullptr);
  if (!gUiCoreBuilt) {
    if (!BuildSetupCore()) return EFI_LOAD_ERROR;
  }
  gUiCoreBuilt = 1;
  OpenStartPage();
  StartOnDashboardWhenChosen();
  return EFI_SUCCESS;
}

void UiLeaveGraphicalSetup() {
  if (VkbIsShowing()) VkbToggle();
  if (std::memcmp(gPlatformLangCache, gLanguageAtEntry, kLanguageCodeBytes) != 0) {
    std::memcpy(gPlatformLangCache, gLanguageAtEntry, kLanguageCodeBytes);
    UiRefreshRootPanels();
  }
}

EFI_STATUS UiBootPopupSelect() {
  const UINT16 count = BootListCount();
  if (count == kNoBootList) return EFI_NOT_FOUND;
  PoolPtr<POST_MENU_ITEM> items(
      static_cast<POST_MENU_ITEM*>(PoolAllocZeroed((static_cast<UINTN>(count) + 1) * sizeof(POST_MENU_ITEM))));
  if (!items) return EFI_OUT_OF_RESOURCES;
  for (UINT16 i = 0; i < count; ++i) {
    const CHAR16* name = BootListGetEntryName(i, true);
    if (BootListIsEntryDisabled(i, true, true) || name == nullptr) {
      items.Get()[i].StringId = 0;
      items.Get()[i].Attribute = 1;
    } else {
      items.Get()[i].StringId = HiiAddStringAllLanguages(gSetupHiiHandle, name);
    }
  }
  items.Get()[count].StringId = kBootMenuEnterSetupStringId;
  gBootMenuSelection = 0;
  UiShowPage(&gRootPageNode, nullptr);
  UINT16 selection = 0;
  const EFI_STATUS status = DlgShowPostMenu(nullptr, kBootMenuTitleStringId, kBootMenuLegendStringId, items.Get(),
                                            static_cast<UINT16>(count + 1), &selection);
  if (status != EFI_SUCCESS) return status;
  if (selection == count) {
    gEnterSetupRequest = 1;
  } else {
    gBootMenuSelection = selection;
  }
  return EFI_SUCCESS;
}

void UiShowBootPopup() {
  const UINT32 width = gUiGraphicsOutput->Mode->Info->HorizontalResolution;
  const UINT32 height = gUiGraphicsOutput->Mode->Info->VerticalResolution;
  GetScreenBackingStore().Capture();
  BootMenuPrepare();
  UiBootPopupSelect();
  if (gPointerSource != nullptr) {
    gPointerSource->Hide(gPointerSource);
    gPointerSource->Stop(gPointerSource);
  }
  HookInvoke(HOOK_BBS_POPUP, BootMenuBootSelection);
  if (gPointerSource != nullptr) {
    gPointerSource->SetCursorStyle(gPointerSource, kPointerCursorStyle);
    gPointerSource->Show(gPointerSource);
  }
  GopSetNearestMode(width, height);
  GetScreenBackingStore().Restore();
}

EFI_STATUS FrontEnd::Start(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable) {
  (void)imageHandle, (void)systemTable;
  gUiGraphicsOutput = LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID);
  if (gUiGraphicsOutput == nullptr) return EFI_NOT_FOUND;
  FrontEnd::SelectGraphicsMode(gUiGraphicsOutput);
  SetScreenScale();
  GetScreenBackingStore().Attach(gUiGraphicsOutput);
  if (!StartPointerSource()) {
    DebugPrint(DebugLevel::Warn, "setup: no pointer source, so no graphical session\n");
    return EFI_NOT_FOUND;
  }
  DebugPrint(DebugLevel::Info, "setup: graphical session at %ux%u\n", gScreenWidth, gScreenHeight);
  gImageResource = LocateProtocol<IMAGE_RESOURCE_PROTOCOL>(IMAGE_RESOURCE_PROTOCOL_GUID);
  if (gImageResource != nullptr) gImageResource->BeginSession(&FRONT_END_IMAGE_FILE);

  const EFI_STATUS status = UiBuildMainWindowAndRun(&gFrontPage);

  if (gImageResource != nullptr) gImageResource->EndSession(&FRONT_END_IMAGE_FILE);
  ClearScreen();
  FreeSessionViews();
  UiStopFrontEnd();
  // The tables go with the session that built them, and so do the values it started from: the
  // next session reviews its changes against what it finds then.
  if (gUiCoreBuilt || gUiCoreBuildStarted) {
    SetupTeardown(EFI_SUCCESS);
    VarCacheFreeArray(&gVarCacheAtEntry, &gVarCacheAtEntryCount);
    VarCacheFreeArray(&gVarCacheStdDefaults, &gVarCacheStdDefaultsCount);
    VarCacheFreeArray(&gVarCacheMfgDefaults, &gVarCacheMfgDefaultsCount);
    gUiCoreBuilt = 0;
    gUiCoreBuildStarted = false;
  }
  DebugPrint(DebugLevel::Info, "setup: graphical session ended: %r\n", status);
  if (gResetRequired) ResetPlatform();
  return status;
}

const SETUP_FRONT_END gGraphicalFrontEnd = {
    FrontEnd::Start,
    FrontEnd::EnterGraphicalSetup,
    FrontEnd::SelectGraphicsMode,
    FrontEnd::ConfirmPageAction,
    FrontEnd::RebindDynamicPages,
};
