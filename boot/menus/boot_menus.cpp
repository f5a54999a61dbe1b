#include "boot/menus/boot_menus.h"

#include <algorithm>

#include "boot/launch/boot_launch.h"
#include "boot/options/boot_options.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hooks.h"
#include "core/post/boot_flow.h"
#include "core/post/boot_popup.h"
#include "core/post/post_display.h"
#include "core/post/post_status.h"
#include "core/startup/driver_entry.h"
#include "core/startup/text_screen.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/setup_control.h"
#include "core/variables/var_cache.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "textui/draw.h"
#include "textui/screen.h"
#include "uefi/protocol/simple_text_input.h"

BOOT_MENU_ENTRY* gBootMenuEntries = nullptr;
UINT32 gBootMenuCount = 0;
UINT32 gBootMenuSelection = 0;
UINT32 gBootMenuIndex = 0;
UINT32 gBootMenuWindowRow = 0;

namespace {

constexpr CHAR16 kBootNowCountName[] = u"BootNowCount";
constexpr UINT16 kEntriesWhenUncounted = 2;
constexpr UINTN kLongestName = 28;
constexpr UINTN kShortenedName = 25;

// The text-mode menu's geometry.
constexpr UINT16 kMenuColumn = 17;
constexpr UINT16 kMenuWidth = 35;
constexpr UINT16 kTitleRow = 7;
constexpr UINT16 kTitleColumn = 30;
constexpr UINT16 kListRow = 9;  // the list box's top border, shared with the title box
constexpr UINT16 kEntryColumn = 20;
constexpr UINT16 kArrowColumn = 50;
constexpr UINT32 kWindowRows = 8;
constexpr UINT8 kPlain = 0x07;
constexpr UINT8 kBright = 0x0F;
constexpr CHAR16 kCarriageReturn = u'\r';

// The boot-device popup's strings.
constexpr EFI_STRING_ID kLeftOutItem = 1;
constexpr EFI_STRING_ID kSelectBootDeviceTitle = 0x4E;
constexpr EFI_STRING_ID kBootDeviceLegend = 0x52;
constexpr EFI_STRING_ID kEnterSetupItem = 0x53;

constexpr UINT32 kBbsPopupCalled = 0x55AA55AA;

void FreeEntries() {
  for (UINT32 i = 0; i < gBootMenuCount && gBootMenuEntries; ++i) FreePool(gBootMenuEntries[i].Name);
  FreePoolAndClear(&gBootMenuEntries);
  gBootMenuCount = 0;
}

// The count written before the list is built; a missing or short variable counts as two
// entries, and no more entries are listed than the boot list has.
UINT16 ReadBootNowCount() {
  UINT16 count = 0;
  UINTN size = sizeof(count);
  if (EFI_ERROR(gRT->GetVariable(kBootNowCountName, &BOOT_NOW_COUNT_GUID, nullptr, &size, &count)) ||
      size != sizeof(count)) {
    count = kEntriesWhenUncounted;
  }
  return std::min(count, BootListCount());
}

void WriteBootFlowNone() {
  gBootFlow = BootFlow::None;
  UINT32 none = BootFlow::None;
  gRT->SetVariable(kBootFlowVariableName, &BOOT_FLOW_VARIABLE_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(none),
                   &none);
}

// --- the text-mode "BBS MENU"

void PutAt(UINT16 column, UINT16 row, CHAR16 character) {
  TuiPutChar(character, static_cast<UINTN>(row) * TuiScreenColumns() + column);
}

UINT32 VisibleRows() { return std::min(gBootMenuCount, kWindowRows); }

void DrawEntry(UINT32 index, UINT16 row) {
  CHAR16 line[kLongestName + 1];
  const CHAR16* name = gBootMenuEntries[index].Name ? gBootMenuEntries[index].Name : u"";
  UINTN length = 0;
  for (; length < kLongestName && name[length]; ++length) line[length] = name[length];
  while (length < kLongestName) line[length++] = u' ';
  line[kLongestName] = 0;
  TuiDrawText(kEntryColumn, row, line, index == gBootMenuIndex ? kBright : kPlain);
}

// The title box, the list box joined under it, the entries of the window and its arrows.
void DrawMenu() {
  const UINT32 rows = VisibleRows();
  const UINT32 first = gBootMenuIndex - gBootMenuWindowRow;
  TuiFillRect(kMenuColumn, kTitleRow, kMenuWidth, static_cast<UINT16>(rows + 5), kPlain);
  TuiDrawBoxBorder(kMenuColumn, kTitleRow, kMenuWidth, 3);
  TuiDrawText(kTitleColumn, kTitleRow + 1, u"BBS MENU", kBright);
  TuiDrawBoxBorder(kMenuColumn, kListRow, kMenuWidth, static_cast<UINT16>(rows + 2));
  if (TuiScreenRows() > kListRow) {
    PutAt(kMenuColumn, kListRow, BoxChar::TeeRight);
    PutAt(kMenuColumn + kMenuWidth - 1, kListRow, BoxChar::TeeLeft);
  }
  for (UINT32 i = 0; i < rows; ++i) DrawEntry(first + i, static_cast<UINT16>(kListRow + 1 + i));
  if (first + rows < gBootMenuCount) PutAt(kArrowColumn, static_cast<UINT16>(kListRow + rows), BoxChar::DownTriangle);
  if (first > 0) PutAt(kArrowColumn, kListRow + 1, BoxChar::UpTriangle);
  TuiMarkDirtyRows(kTitleRow, static_cast<UINT16>(kListRow + rows + 1));
  TuiFlushScreen();
  gST->ConOut->SetCursorPosition(gST->ConOut, kEntryColumn, kListRow + 1 + gBootMenuWindowRow);
}

// Moves the highlight by one entry, inside the window while it can, else the window scrolls.
void MoveHighlight(bool down) {
  if (down && gBootMenuIndex + 1 < gBootMenuCount) {
    ++gBootMenuIndex;
    if (gBootMenuWindowRow + 1 < VisibleRows()) ++gBootMenuWindowRow;
  } else if (!down && gBootMenuIndex > 0) {
    --gBootMenuIndex;
    if (gBootMenuWindowRow > 0) --gBootMenuWindowRow;
  }
}

EFI_INPUT_KEY WaitForKey() {
  EFI_INPUT_KEY key{};
  for (;;) {
    UINTN which = 0;
    // Above TPL_APPLICATION the wait is refused; the key is then polled for.
    if (EFI_ERROR(gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &which))) gBS->Stall(10'000);
    if (!EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &key))) return key;
  }
}

// --- the boot-device popup

// One string id per entry of the popup, made on the first showing and overwritten later.
EFI_STRING_ID* gEntryStringIds = nullptr;
UINT32 gEntryStringCount = 0;

EFI_STRING_ID EntryStringId(UINT32 index, const CHAR16* name) {
  if (index >= gEntryStringCount) {
    auto* grown = static_cast<EFI_STRING_ID*>(PoolAllocZeroed((index + 1) * sizeof(EFI_STRING_ID)));
    if (!grown) return kLeftOutItem;
    for (UINT32 i = 0; i < gEntryStringCount; ++i) grown[i] = gEntryStringIds[i];
    FreePool(gEntryStringIds);
    gEntryStringIds = grown;
    gEntryStringCount = index + 1;
  }
  const EFI_STRING_ID id = HiiStoreStringAllLanguages(kOwnStrings, gEntryStringIds[index], name);
  if (!id) return kLeftOutItem;
  gEntryStringIds[index] = id;
  return id;
}

}  // namespace

EFI_STATUS BootMenuPrepare() {
  SignalSetupEntry();
  UINT16 count = BootListCount();
  gRT->SetVariable(kBootNowCountName, &BOOT_NOW_COUNT_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(count), &count);
  const EFI_STATUS status = VarCacheLoad(&gVarCache, gVarCacheStdDefaults);
  if (EFI_ERROR(status)) return status;
  gTuiScreenColumns = kTuiMaxColumns;
  gTuiScreenRows = kTuiMaxRows;

  FreeEntries();
  count = ReadBootNowCount();
  if (!count) return EFI_SUCCESS;
  gBootMenuEntries = static_cast<BOOT_MENU_ENTRY*>(PoolAllocZeroed(count * sizeof(BOOT_MENU_ENTRY)));
  if (!gBootMenuEntries) return EFI_OUT_OF_RESOURCES;
  for (UINT16 i = 0; i < count; ++i) {
    const CHAR16* name = BootListGetEntryName(i, true);
    gBootMenuEntries[i] = {name ? WideStrDup(name) : nullptr, i};
  }
  gBootMenuCount = count;
  return EFI_SUCCESS;
}

void BootMenuShortenNames() {
  for (UINT32 i = 0; i < gBootMenuCount; ++i) {
    CHAR16* name = gBootMenuEntries[i].Name;
    if (name && WideStrLen(name) > kLongestName) WideStrCopyS(name + kShortenedName, 4, u"...");
  }
}

UINTN BootMenuShow() {
  if (!gST->ConOut) return 0;
  TuiSetConsoleMode();
  GopClearScreen();
  TuiClearScreen(kPlain);
  BootMenuShortenNames();
  gBootMenuIndex = 0;
  gBootMenuWindowRow = 0;
  DrawMenu();

  EFI_INPUT_KEY key{};
  while (!EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &key))) {
  }
  for (;;) {
    key = WaitForKey();
    if (key.ScanCode == ScanCode::Escape) {
      gBootMenuSelection = 0;
      HookInvoke(HOOK_BOOT_PROCEED, nullptr);
      return 0;
    }
    if (key.UnicodeChar == kCarriageReturn && gBootMenuIndex < gBootMenuCount) {
      gBootMenuSelection = gBootMenuEntries[gBootMenuIndex].Index;
      return 0;
    }
    if (key.ScanCode == ScanCode::Up || key.ScanCode == ScanCode::Down) {
      MoveHighlight(key.ScanCode == ScanCode::Down);
      DrawMenu();
    }
  }
}

UINTN BootMenuBootSelection() {
  if (gEnterSetupRequest == 1) return 0;
  const UINT16 count = BootListCount();
  if (gBootMenuSelection < count) BootListBootEntry(static_cast<UINT16>(gBootMenuSelection), true);
  for (UINT16 i = 0; i < count; ++i) {
    if (i == gBootMenuSelection || BootListIsEntryDisabled(i, true, false)) continue;
    BootListBootEntry(i, true);
  }
  return 0;
}

UINTN BootDevicePopup() {
  void* found = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &found))) return 0;
  auto* display = static_cast<POST_DISPLAY_PROTOCOL*>(found);
  TuiClearScreen(kPlain);
  TuiSetConsoleMode();

  const UINT32 count = gBootMenuCount;
  PoolPtr<POST_MENU_ITEM> items(static_cast<POST_MENU_ITEM*>(PoolAllocZeroed((count + 1) * sizeof(POST_MENU_ITEM))));
  if (!items) return 0;
  for (UINT32 i = 0; i < count; ++i) {
    const BOOT_MENU_ENTRY& entry = gBootMenuEntries[i];
    const bool leftOut = !entry.Name || BootListIsEntryDisabled(static_cast<UINT16>(entry.Index), true, false);
    items.Get()[i].StringId = leftOut ? kLeftOutItem : EntryStringId(i, entry.Name);
  }
  items.Get()[count].StringId = kEnterSetupItem;

  gBootMenuSelection = 0;
  UINT16 selection = 0;
  DebugPrint(DebugLevel::Info, "boot menu: %u entries\n", count);
  const EFI_STATUS status = display->PostShowMenu(gSetupHiiHandle, kSelectBootDeviceTitle, kBootDeviceLegend,
                                                  items.Get(), static_cast<UINT16>(count + 1), &selection);
  if (status == EFI_ABORTED) {
    HookInvoke(HOOK_BOOT_PROCEED, nullptr);
  } else if (!EFI_ERROR(status) && selection == count) {
    gEnterSetupRequest = 1;
  } else if (!EFI_ERROR(status) && selection < count) {
    gBootMenuSelection = gBootMenuEntries[selection].Index;
  }
  DebugPrint(DebugLevel::Info, "boot menu: %r, entry %u chosen\n", status, gBootMenuSelection);
  WriteBootFlowNone();
  return 0;
}

UINTN ShowBbsPopup() {
  UINT32 called = kBbsPopupCalled;
  gRT->SetVariable(u"BbsPopupCalled", &BBS_POPUP_CALLED_GUID, EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(called), &called);
  return BootMenuBootSelection();
}

// The menu runs with the setup request clear, so that the choice boots (the "Enter Setup" item
// sets it again on its own).
EFI_STATUS TuiShowBootPopup() {
  gEnterSetupRequest = 0;
  const EFI_STATUS status = BootMenuPrepare();
  if (!EFI_ERROR(status)) {
    HookInvoke(HOOK_BOOT_DEVICE_POPUP, BootMenuShow);
    HookInvoke(HOOK_BBS_POPUP, BootMenuBootSelection);
  }
  gEnterSetupRequest = 1;
  return status;
}
