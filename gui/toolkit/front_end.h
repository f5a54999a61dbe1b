// One graphical setup session: the screen mode and scale, the pointer source, the main window
// with the resident pages, the first-entry build of the setup core's tables, the start page and
// the main loop; then the tear-down, and a reset when a setting asks for one. While a session
// runs the front end's dialogs serve the POST display protocol's boxes and menu.
//
// Each session builds its views, pages and fonts anew and frees them at its end; the managers
// (input, render, pointer router) live for the driver and register with each other once.
#pragma once

#include "core/variables/setup_front_end.h"
#include "gui/toolkit/font_table.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/page_node.h"
#include "uefi/platform/console_ready.h"

// The three font files, in table order. Text elements pick the face of their font key and fall
// back to the first entry.
constexpr EFI_GUID FRONT_END_RESOURCE_FILE_1 = {
    0x10131007, 0x9EDD, 0x469F, {0xA0, 0x7A, 0x6D, 0x87, 0x5C, 0x1F, 0xF8, 0x5F}};
constexpr EFI_GUID FRONT_END_RESOURCE_FILE_2 = {
    0x5C617E2E, 0xB148, 0x41C2, {0xA6, 0xBA, 0x88, 0x6B, 0xC6, 0xA0, 0x94, 0x20}};
constexpr EFI_GUID FRONT_END_RESOURCE_FILE_3 = {
    0xF1D5B606, 0xABF8, 0x4DD1, {0x93, 0xF3, 0x16, 0x5E, 0xFB, 0x07, 0xC8, 0xA1}};

// SIBoardItemControl: the board's switches for the front end's pages.
constexpr EFI_GUID BOARD_ITEM_CONTROL_GUID = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};
constexpr const CHAR16 kBoardItemControlName[] = u"SIBoardItemControl";
constexpr UINTN kBoardItemControlSize = 29;
constexpr UINTN kBoardItemFlagByte = 9;
// CheckFavDelAll: 1 once the user deleted every favourite, so the defaults stay away.
constexpr EFI_GUID BOARD_SETUP_VARIABLE_GUID = {
    0x4034591C, 0x48EA, 0x4CDC, {0x86, 0x4F, 0xE7, 0xCB, 0x61, 0xCF, 0xD0, 0xF2}};
constexpr const CHAR16 kCheckFavDelAllName[] = u"CheckFavDelAll";

// The session's globals.
extern EFI_GRAPHICS_OUTPUT_PROTOCOL* gUiGraphicsOutput;
extern CONSOLE_READY_PROTOCOL* gPointerSource;
extern UINT8 gUiCoreBuilt;
extern UINT8 gBoardItemFlag;
constexpr UINTN kLanguageCodeBytes = 20;
// The session's language code, and the one it started with.
extern UINT8 gPlatformLangCache[kLanguageCodeBytes];
extern UINT8 gLanguageAtEntry[kLanguageCodeBytes];
// The resident background page, under every other page.
extern PAGE_NODE gRootPageNode;
constexpr UINT32 kRootPageNodeId = 0x1100;

// Fills gFontTable from the firmware volumes; a missing or empty file is skipped.
EFI_STATUS UiLoadResources();
// Builds the main window, runs the session's main loop and gives the POST display protocol its
// members back. An entry that could not build the setup core's tables runs no loop: its status.
EFI_STATUS UiBuildMainWindowAndRun(PAGE_NODE** frontPage);
// Called by the exit actions when setup is left: the entry language comes back when the session
// changed it without saving.
void UiLeaveGraphicalSetup();
// The boot-device popup, when the boot flow asked for one.
void UiShowBootPopup();
EFI_STATUS UiBootPopupSelect();
// Frees the session's objects: fonts, the pointer source's and the on-screen keyboard's bindings.
void UiStopFrontEnd();

// The pointer source as the input manager reads it: positions in screen pixels and a state only
// when something changed.
class CPointerSourceAdapter final : public CPointerSource {
 public:
  CPointerSourceAdapter(CONSOLE_READY_PROTOCOL* source, UINT32 width, UINT32 height);
  EFI_STATUS GetState(POINTER_STATE* state) override;
  void OnMainLoopPass() override;
  // TRUE while the source asks periodic re-reads of live values to wait.
  bool HoldsRefresh();

 private:
  CONSOLE_READY_PROTOCOL* source_;
  UINT32 width_;
  UINT32 height_;
  INT32 lastX_ = 0;
  INT32 lastY_ = 0;
  UINT32 lastCode_ = 0;
};

// The front end's answers to the setup core (core/variables/setup_front_end.h), which the driver
// installs as gSetupFrontEnd.
namespace FrontEnd {
EFI_STATUS Start(EFI_HANDLE imageHandle, EFI_SYSTEM_TABLE* systemTable);
EFI_STATUS EnterGraphicalSetup();
// Sets the first mode 1024 pixels wide; the mode stays when there is none.
EFI_STATUS SelectGraphicsMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics);
// The Back action: the parent page of the current tab (EFI_UNSUPPORTED), or the box that asks
// to leave without saving at the top (EFI_SUCCESS); EFI_UNSUPPORTED without such a tab.
EFI_STATUS ConfirmPageAction();
// The rows of the mirrored pages follow the page list of a dynamic parse.
void RebindDynamicPages();
}  // namespace FrontEnd
extern const SETUP_FRONT_END gGraphicalFrontEnd;

// The adapter of the running session, or null.
CPointerSourceAdapter* UiPointerSourceAdapter();
