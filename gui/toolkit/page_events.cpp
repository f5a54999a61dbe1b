#include "gui/toolkit/page_events.h"

#include <cstring>

#include "boot/launch/boot_launch.h"
#include "boot/options/option_save.h"
#include "core/browser/config_access.h"
#include "core/browser/questions.h"
#include "core/browser/special_controls.h"
#include "core/forms/question_fields.h"
#include "core/post/boot_flow.h"
#include "core/post/post_screen.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/config_access.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"
#include "gui/toolkit/control_mirror.h"
#include "gui/toolkit/front_end.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/page_services.h"
#include "gui/toolkit/screen_backing_store.h"
#include "runtime/efi_globals.h"
#include "textui/controls/special_controls.h"
#include "textui/hot_key_dispatch.h"
#include "uefi/hii/ifr.h"

UINT8 gUiTimerTicksEnabled = 1;
EFI_TIME gUiEditedTime = {};

namespace {

// Message boxes of the top bar and of page navigation: title and message string ids, and the
// exit action carried out when the user confirms.
struct PAGE_BOX {
  UINT16 TitleId;
  UINT16 MessageId;
  UINT32 Action;
};
constexpr PAGE_BOX kLoadPreviousBox{0x1E, 0x1F, 4};
constexpr PAGE_BOX kLoadDefaultsBox{0x25, 0x27, 5};
constexpr PAGE_BOX kSaveAndExitBox{0x28, 0x2A, 1};
constexpr PAGE_BOX kExitWithoutSavingBox{0x30, 0x31, 2};
constexpr PAGE_BOX kBackExitBox{0x30, 0x31, 16};
constexpr PAGE_BOX kSaveAndResetBox{0x2B, 0x2D, 9};
constexpr PAGE_BOX kSecureBootWarningBox{0x48, 0xB1, 20};
constexpr PAGE_BOX kSaveAndExitBootMenuBox{0x28, 0x2A, 15};
constexpr PAGE_BOX kSaveAndExitBbsBox{0x28, 0x2A, 24};

// Item type ids of the front-end pages that the handler knows.
namespace Item {
constexpr UINT32 PageBody = 0x10014;
constexpr UINT32 Monitor = 0x10019;
constexpr UINT32 DashboardSensors = 0x1001A;
constexpr UINT32 FocusTextItem = 0x41001;
constexpr UINT32 IndexValue = 0x41002;
constexpr UINT32 ByteValueA = 0x41003;
constexpr UINT32 ByteValueB = 0x41004;
constexpr UINT32 DateYear = 0x10020;
constexpr UINT32 DateSecond = 0x10025;
constexpr UINT32 AddressFirst = 0x1003B;
constexpr UINT32 AddressLast = 0x1004A;
constexpr UINT32 BootNow = 0x10073;
constexpr UINT32 ButtonFocus = 0x10027;
constexpr UINT32 ButtonHover = 0x10028;
}  // namespace Item

// Octets whose first value is limited to 223: the first octets of the address, the gateway and
// the DNS server.
constexpr UINT32 kAddressFirstOctets[] = {0x1003B, 0x10043, 0x10047};
constexpr UINT16 kFirstOctetLimit = 223;
constexpr UINT16 kOctetLimit = 255;
constexpr UINT32 kLanguageIndex = 1;
constexpr UINT32 kBootDeleteIndex = 9;
constexpr UINT32 kDriverDeleteIndex = 25;
constexpr UINT32 kBootSelectIndex = 15;
constexpr UINT16 kNoTargetPage = 0xFFFF;
constexpr UINT16 kNotSpecial = 0xFFFE;
constexpr UINT32 kTopPageNumber = 1;
constexpr UINT64 kRemovedTabRecord = 0xFFFF;
constexpr UINT16 kMinYear = 1998;
constexpr UINT16 kMaxYear = 2097;
constexpr UINT8 kMonthsInYear = 12;
constexpr UINT8 kLastHour = 23;
constexpr UINT8 kMinutesInHour = 60;
constexpr CHAR16 kFirstPrintable = 32;
constexpr CHAR16 kLastPrintable = 126;
constexpr CHAR16 kMaskedCharacter = 0x2000;
constexpr UINT16 kScanF12 = 0x16;
constexpr UINT8 kStorageFlagsMask = 0x30;  // question storage flags in the opcode flags

void ShowBox(const PAGE_BOX& box) {
  if (gMessageBoxPage == nullptr) return;
  MESSAGE_BOX_TEXT text{};
  text.TitleId = box.TitleId;
  text.MessageId = box.MessageId;
  text.HiiHandle = reinterpret_cast<EFI_HII_HANDLE>(~UINTN{0});
  DlgSetMessageBoxText(&text, box.Action);
  UiShowPage(gMessageBoxPage, nullptr);
}

UI_ITEM_RECORD* RecordOf(const UI_ITEM_DESC* item) { return static_cast<UI_ITEM_RECORD*>(item->Record); }

void Call(UI_ITEM_CALLBACK callback, void* descriptor, void* parameter, UINT32 typeId, UINT32 event) {
  if (callback != nullptr) callback(descriptor, parameter, typeId, event);
}

const SETUP_CONTROL* ControlOf(const UI_CONTROL_DESC* descriptor) {
  return static_cast<const SETUP_CONTROL*>(descriptor->Target);
}

// The node of the descriptor in the current frame, which re-reads its value after a failed
// callback.
void MarkNodeStale(void* descriptor) {
  PAGE_NODE* node = gUiCurrentFrame != nullptr ? PageNodeFindByData(descriptor, gUiCurrentFrame) : nullptr;
  if (node != nullptr) node->DirtyLevel = DIRTY_TEXT;
}

EFI_STATUS StoreValue(const SETUP_CONTROL* control, const void* value) {
  QuestionSaveOldValue(control);
  return VarCacheSetValue(control->VariableIndex, IfrGetVarOffset(control->Opcode), IfrGetStorageWidth(control->Opcode),
                          value);
}

// A callback whose driver did not find the question still took the value: it counts as done.
EFI_STATUS CallBack(const SETUP_CONTROL* control, void* descriptor) {
  if ((control->Flags & CF_CALLBACK) == 0) return EFI_SUCCESS;
  const EFI_STATUS status = QuestionInvokeCallback(control, control->QuestionId, QUESTION_CALLBACK_CHANGED);
  if (status == EFI_NOT_FOUND) return EFI_SUCCESS;
  if (EFI_ERROR(status)) MarkNodeStale(descriptor);
  return status;
}

void RefreshCurrentTab() {
  PageNodeDetectChanges(gUiCurrentTab);
  PageNodeRefresh(gUiCurrentTab);
}

bool IsShownTree(const PAGE_NODE* tree) { return tree != nullptr && gUiLastShownTree == tree; }

void ShowCurrentFrame() { UiShowPage(gUiCurrentFrame, gUiCurrentItem); }

EFI_STATUS StoreOneOf(UI_CONTROL_DESC* descriptor, const SETUP_CONTROL* control, const void* parameter) {
  if (parameter == nullptr || EFI_ERROR(UiLoadOptionList(descriptor)) || descriptor->Options == nullptr)
    return EFI_INVALID_PARAMETER;
  UINT32 index = 0;
  std::memcpy(&index, parameter, sizeof(index));
  if (index >= descriptor->Options->Count) return EFI_INVALID_PARAMETER;
  const UINT64 value = descriptor->Options->Entries[index].Value;
  EFI_STATUS status = StoreValue(control, &value);
  if (!EFI_ERROR(status)) status = CallBack(control, descriptor);
  if (EFI_ERROR(status)) return status;
  if (control->VariableIndex == kLanguageIndex) {
    const UINT16 chosen = static_cast<UINT16>(index);
    VarCacheSetValueSilent(kLanguageIndex, 0, sizeof(chosen), &chosen);
    UINT8 language[kLanguageCodeBytes] = {};
    UINTN size = sizeof(language);
    if (!EFI_ERROR(VarCacheGetValue(kLanguageIndex, 0, size, language, 0)) &&
        std::memcmp(language, gPlatformLangCache, size) != 0) {
      std::memcpy(gPlatformLangCache, language, size);
      gUiRebuildRequest = 1;
    }
  }
  if ((control->VariableIndex == kBootDeleteIndex || control->VariableIndex == kDriverDeleteIndex) && index > 0) {
    const auto option = static_cast<UINT16>(value);
    if (control->VariableIndex == kBootDeleteIndex) {
      DeleteBootOption(option);
    } else {
      DeleteDriverOption(option);
    }
    UiSwitchPage(gUiCurrentFrame, SetupPageAt(static_cast<UINT32>(gUiCurrentPage)));
  }
  if (gUiRebuildRequest) {
    UiRefreshRootPanels();
    PageNodeRefresh(gUiCurrentFrame);
  } else {
    RefreshCurrentTab();
  }
  return EFI_SUCCESS;
}

void OpenSubmenu(const SETUP_CONTROL* control, UI_CONTROL_DESC* descriptor) {
  const BOOLEAN handled = UiActivateSpecialControl(control, descriptor);
  if (control->DestinationPage == kNoTargetPage) return;
  QuestionSaveOldValue(nullptr);
  if (control->Flags & CF_CALLBACK) {
    PageTreeFree(gFileSystemPopupPage);
    gFileSystemPopupPage = nullptr;
    DlgBuildFileSystemPopup();
    DlgBindPopupList(gFileSystemPopupPage, descriptor);
    const EFI_STATUS status = QuestionInvokeCallback(control, control->QuestionId, QUESTION_CALLBACK_CHANGED);
    if (status != EFI_SUCCESS && status != EFI_UNSUPPORTED) {
      AdvOpenPage(control->PageNumber);
      return;
    }
  } else if (handled) {
    return;
  }
  AdvOpenPage(control->DestinationPage);
}

void SetClock(const SETUP_CONTROL* control, UI_CONTROL_DESC* descriptor, const EFI_TIME* value) {
  EFI_TIME now = {};
  if (value != nullptr && !EFI_ERROR(gRT->GetTime(&now, nullptr))) {
    if (ControlType(*control) == CTRL_DATE) {
      now.Year = value->Year;
      now.Month = value->Month;
      now.Day = value->Day;
    } else {
      now.Hour = value->Hour;
      now.Minute = value->Minute;
      now.Second = value->Second;
    }
    QuestionSaveOldValue(control);
    gRT->SetTime(&now);
    constexpr UINTN kQuestionFlagsOffset = 10;  // opcode header, prompt, help, question id, var id, var info
    const UINT8 flags = control->Opcode != nullptr ? control->Opcode[kQuestionFlagsOffset] : 0;
    if ((control->Flags & CF_CALLBACK) && (flags & kStorageFlagsMask) == 0) CallBack(control, descriptor);
  }
  UiRefreshCurrentPage();
}

// A change of a setup question; the reset flag follows a change the store and the driver took.
void SelectSetupControl(UI_CONTROL_DESC* descriptor, void* parameter) {
  const SETUP_CONTROL* control = ControlOf(descriptor);
  if (control == nullptr) return;
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  EFI_STATUS status = EFI_SUCCESS;
  switch (type) {
    case CTRL_SUBMENU: OpenSubmenu(control, descriptor); return;
    case CTRL_DATE:
    case CTRL_TIME: SetClock(control, descriptor, static_cast<const EFI_TIME*>(parameter)); return;
    case CTRL_ONE_OF: status = StoreOneOf(descriptor, control, parameter); break;
    case CTRL_CHECKBOX:
      status = parameter != nullptr ? StoreValue(control, parameter) : EFI_INVALID_PARAMETER;
      if (!EFI_ERROR(status)) status = CallBack(control, descriptor);
      if (!EFI_ERROR(status)) RefreshCurrentTab();
      break;
    case CTRL_PASSWORD:
      PwdDlgBuildPage();
      if (gPasswordDialogPage != nullptr) {
        PageNodeCreateWidgets(gPasswordDialogPage);
        PageNodeApplyPass(gPasswordDialogPage, PASS_ATTRIBUTES);
        PwdDlgAttachControl(gPasswordDialogPage, descriptor);
        UiShowPage(gPasswordDialogPage, gPasswordDialogPage->Data);
      }
      return;
    case CTRL_ACTION:
      ActionQuestionRouteConfig(control);
      if (control->Flags & CF_CALLBACK) {
        QuestionSaveOldValue(nullptr);
        QuestionInvokeCallback(control, control->QuestionId, QUESTION_CALLBACK_CHANGED);
      }
      return;
    default: {
      status = parameter != nullptr ? StoreValue(control, parameter) : EFI_INVALID_PARAMETER;
      if (!EFI_ERROR(status) && (control->Flags & CF_CALLBACK)) {
        status = CallBack(control, descriptor);
        PAGE_NODE* node = gUiCurrentFrame != nullptr ? PageNodeFindByData(descriptor, gUiCurrentFrame) : nullptr;
        if (node != nullptr && node->Parent != nullptr) PageNodeRefreshRow(node->Parent, false);
      }
      if (!EFI_ERROR(status)) {
        gUiInEventHandler = 1;
        UiRefreshCurrentPage();
        gUiInEventHandler = 0;
      }
      break;
    }
  }
  const bool resetKind = type == CTRL_ONE_OF || type == CTRL_CHECKBOX || type == CTRL_NUMERIC ||
                         type == CTRL_ORDERED_LIST || type == CTRL_STRING;
  if (!EFI_ERROR(status) && resetKind && (control->Flags & CF_RESET_REQUIRED)) gResetRequired = 1;
}

void StoreAddressOctet(UINT32 type, const void* parameter) {
  if (parameter == nullptr) return;
  UINT16 value = 0;
  std::memcpy(&value, parameter, sizeof(value));
  UINT16 limit = kOctetLimit;
  for (UINT32 first : kAddressFirstOctets)
    if (type == first) limit = kFirstOctetLimit;
  gUpdateFixedAddress[type - Item::AddressFirst] = value > limit ? limit : value;
}

void CopyIntoRecord(UI_ITEM_RECORD* record, const void* parameter, UINTN size) {
  if (record == nullptr || parameter == nullptr || size == 0) return;
  if (record->Buffer == nullptr || record->BufferSize < size) {
    void* fresh = PoolAllocZeroed(size);
    if (fresh == nullptr) return;
    FreePool(record->Buffer);
    record->Buffer = fresh;
    record->BufferSize = size;
  }
  std::memcpy(record->Buffer, parameter, size);
}

void BootNow(UI_ITEM_DESC* item, UI_ITEM_RECORD* record) {
  const UINT32 width = gUiGraphicsOutput != nullptr ? gUiGraphicsOutput->Mode->Info->HorizontalResolution : 0;
  const UINT32 height = gUiGraphicsOutput != nullptr ? gUiGraphicsOutput->Mode->Info->VerticalResolution : 0;
  GetScreenBackingStore().Capture();
  BootListBootEntry(static_cast<UINT16>(record->Head), true);
  if (width != 0) GopSetNearestMode(width, height);
  GetScreenBackingStore().Restore();
  ShowCurrentFrame();
  Call(record->Activate, item, nullptr, item->TypeId, PAGE_EVENT_SELECT);
}

void SelectItem(UI_ITEM_DESC* item, void* parameter) {
  UI_ITEM_RECORD* record = RecordOf(item);
  const UINT32 type = item->TypeId;
  if (type >= Item::AddressFirst && type <= Item::AddressLast) {
    StoreAddressOctet(type, parameter);
    return;
  }
  if (record == nullptr) return;
  if (type >= Item::DateYear && type <= Item::DateSecond) {
    UINT16 value = 0;
    if (parameter != nullptr) std::memcpy(&value, parameter, sizeof(value));
    UiSetDateTimeField(&gUiEditedTime, static_cast<DATE_TIME_FIELD>(type - Item::DateYear), value);
    Call(record->Other, item, nullptr, type, PAGE_EVENT_SELECT);
    return;
  }
  switch (type) {
    case 0x10003:
    case 0x10004:
    case 0x1000A:
    case 0x1000B:
    case 0x1000C:
    case 0x1000D:
    case 0x10015:
    case 0x10018:
    case 0x10026:
    case 0x10038:
    case 0x10054: Call(record->Other, item, nullptr, type, PAGE_EVENT_SELECT); return;
    case 0x1001E:
    case 0x10029:
    case 0x1002A: Call(record->ValueChanged, item, parameter, type, PAGE_EVENT_SELECT); return;
    case 0x1001F:
    case 0x10039:
    case 0x1003A:
      if (parameter != nullptr)
        CopyIntoRecord(record, parameter, (WideStrLen(static_cast<const CHAR16*>(parameter)) + 1) * sizeof(CHAR16));
      Call(record->Other, item, nullptr, type, PAGE_EVENT_SELECT);
      return;
    case Item::ButtonFocus:
    case Item::ButtonHover: Call(record->Other, item, parameter, type, PAGE_EVENT_SELECT); return;
    case Item::FocusTextItem: Call(record->ValueChanged, item, parameter, type, PAGE_EVENT_SELECT); return;
    case 0x10031:
    case 0x10053:
      CopyIntoRecord(record, parameter, record->BufferSize);
      Call(record->Activate, item, nullptr, type, PAGE_EVENT_SELECT);
      return;
    case Item::BootNow: BootNow(item, record); return;
    case Item::IndexValue:
    case Item::ByteValueA:
    case Item::ByteValueB: {
      UINT64 value = 0;
      if (parameter != nullptr) std::memcpy(&value, parameter, type == Item::IndexValue ? sizeof(UINT32) : 1);
      record->Head = value;
      PageNodeDetectChanges(gUiLastShownTree);
      PageNodeRefresh(gUiLastShownTree);
      Call(record->Changed, item, parameter, type, PAGE_EVENT_SELECT);
      return;
    }
    default: Call(record->Activate, item, parameter, type, PAGE_EVENT_SELECT); return;
  }
}

void EndModalOrShowFrame() {
  if (gModalDialogActive) {
    GetInputManager().RequestModalExit();
  } else {
    ShowCurrentFrame();
  }
}

const SETUP_PAGE* CurrentTabPage() {
  if (gUiCurrentTab == nullptr || PageNodeDataKind(gUiCurrentTab) != UI_DESC_CONTROL) return nullptr;
  return static_cast<const SETUP_PAGE*>(static_cast<UI_CONTROL_DESC*>(gUiCurrentTab->Data)->Target);
}

// Esc on the page body: one page up, or the leave box at the top.
void EscapePageBody() {
  const SETUP_PAGE* page = CurrentTabPage();
  if (page != nullptr && page->ParentPageNumber == 0) {
    DlgClearPopupState();
    EndModalOrShowFrame();
  }
  gUiNavDirection = 1;
  if (gUiPathDepthMode && gUiPathDepth == 1) {
    if (const SETUP_PAGE* top = UiFindPageById(kTopPageId)) AdvOpenPage(top->PageNumber);
  } else if (page != nullptr && page->ParentPageNumber > kTopPageNumber) {
    AdvOpenPage(page->ParentPageNumber);
  } else {
    ShowBox(kExitWithoutSavingBox);
  }
}

void EscapeItem(UI_ITEM_DESC* item) {
  UI_ITEM_RECORD* record = RecordOf(item);
  switch (item->TypeId) {
    case Item::PageBody: EscapePageBody(); return;
    case 0x1001B:
    case 0x1001C:
    case 0x1001E:
    case 0x1002A:
    case 0x10100:
    case 0x10140: EndModalOrShowFrame(); return;
    case 0x10029:
      if (record != nullptr) {
        INT32 closed = -2;
        Call(record->ValueChanged, item, &closed, item->TypeId, PAGE_EVENT_ESCAPE);
      }
      return;
    case 0x1004C:
    case 0x1004D:
    case 0x41006:
    case 0x41007:
    case 0x41008:
      if (record != nullptr) Call(record->Other, item, nullptr, item->TypeId, PAGE_EVENT_ESCAPE);
      return;
    case 0x10050: ShowBox(kSaveAndExitBootMenuBox); return;
    case 0x10071: ShowBox(kSaveAndExitBbsBox); return;
    default:
      if (IsShownTree(gFileSystemPopupPage)) {
        GetInputManager().RequestModalExit();
        ShowCurrentFrame();
      }
      return;
  }
}

void PageTimer(UI_ITEM_DESC* item, UINT32 parameter) {
  if (parameter == kPickerOpened) gUiTimerTicksEnabled = 0;
  if (parameter == kPickerClosed) gUiTimerTicksEnabled = 1;
  if (AdvFrameIsShown()) {
    if (item->TypeId == Item::PageBody && gUiTimerTicksEnabled && gUiCurrentFrame != nullptr) {
      bool changed = false;
      UiRefreshCountdown(gUiCurrentTab, &changed);
      if (changed) PageNodeRefresh(gUiCurrentFrame);
    }
    if (item->TypeId == Item::Monitor) AdvRefreshMonitorPanel(0);
  } else if (OroDashboardIsShown()) {
    if (item->TypeId == Item::Monitor || item->TypeId == Item::DashboardSensors) OroRefreshSensors(item);
  } else if (FanPageIsShown() && RecordOf(item) != nullptr) {
    Call(RecordOf(item)->Other, item, nullptr, item->TypeId, PAGE_EVENT_TIMER);
  }
}

// A key action that no widget took: the password dialog's typing, an item's own keys, and the
// global hot keys. F12 reaches the hot keys even while a dialog is modal, and only once.
void PassKeyOn(void* data, UINT32 code, void* parameter) {
  const UINT32 kind = data != NoBindingData() && data != nullptr ? *static_cast<const UINT32*>(data) : 0;
  if (kind == UI_DESC_CONTROL) {
    auto* descriptor = static_cast<UI_CONTROL_DESC*>(data);
    const SETUP_CONTROL* control = ControlOf(descriptor);
    if (control != nullptr && ControlType(*control) == CTRL_PASSWORD && parameter != nullptr) {
      CHAR16 character = 0;
      std::memcpy(&character, parameter, sizeof(character));
      if ((character >= kFirstPrintable && character <= kLastPrintable) || code == PAGE_EVENT_BACKSPACE) {
        PwdDlgApplyKey(gPasswordDialogPage, descriptor, parameter, code);
      } else {
        character = kMaskedCharacter;
        std::memcpy(parameter, &character, sizeof(character));
      }
    }
  }
  if (kind == UI_DESC_ITEM) {
    auto* item = static_cast<UI_ITEM_DESC*>(data);
    if (item->TypeId == 0x1001C || item->TypeId == 0x41006 || item->TypeId == 0x41007) {
      if (RecordOf(item) != nullptr) Call(RecordOf(item)->Other, item, parameter, item->TypeId, code);
      return;
    }
  }
  const KEY_RECORD& key = GetInputManager().CurrentKey();
  if (gModalDialogActive && key.ScanCode != kScanF12) return;
  EFI_KEY_DATA keyData{};
  keyData.Key.ScanCode = key.ScanCode;
  keyData.Key.UnicodeChar = key.UnicodeChar;
  keyData.KeyState.KeyShiftState = key.ShiftState;
  HotKeyDispatch(&keyData);
}

void BootSpecialEntry(UINT16 value) {
  GetScreenBackingStore().Capture();
  if (gPointerSource != nullptr) gPointerSource->Hide(gPointerSource);
  BootListBootEntry(value, true);
}

void RestoreAfterLaunch(UINT32 width, UINT32 height) {
  if (gPointerSource != nullptr) gPointerSource->Show(gPointerSource);
  if (width != 0) GopSetNearestMode(width, height);
  GetScreenBackingStore().Restore();
  PageNodeDetectChanges(gUiCurrentFrame);
  PageNodeRefresh(gUiCurrentFrame);
  ShowCurrentFrame();
}

bool BootingForbidden() { return gBootFlow == BootFlow::EndAfterFirstBoot; }

}  // namespace

UINT8 UiDaysInMonth(UINT16 year, UINT8 month) {
  constexpr UINT8 kDays[kMonthsInYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > kMonthsInYear) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void UiSetDateTimeField(EFI_TIME* time, DATE_TIME_FIELD field, UINT16 value) {
  auto clamp = [](UINT16 v, UINT16 low, UINT16 high) -> UINT16 { return v < low ? low : (v > high ? high : v); };
  switch (field) {
    case FIELD_YEAR:
      time->Year = clamp(value, kMinYear, kMaxYear);
      // A new year can end February on the 28th.
      if (time->Day > UiDaysInMonth(time->Year, time->Month)) time->Day = UiDaysInMonth(time->Year, time->Month);
      break;
    case FIELD_MONTH:
      time->Month = static_cast<UINT8>(clamp(value, 1, kMonthsInYear));
      if (time->Day > UiDaysInMonth(time->Year, time->Month)) time->Day = UiDaysInMonth(time->Year, time->Month);
      break;
    case FIELD_DAY: time->Day = static_cast<UINT8>(clamp(value, 1, UiDaysInMonth(time->Year, time->Month))); break;
    case FIELD_HOUR: time->Hour = static_cast<UINT8>(value > kLastHour ? 0 : value); break;
    case FIELD_MINUTE: time->Minute = static_cast<UINT8>(value >= kMinutesInHour ? 0 : value); break;
    case FIELD_SECOND: time->Second = static_cast<UINT8>(value >= kMinutesInHour ? 0 : value); break;
  }
}

void UiOnPageEvent(void* data, WIDGET_EVENT* event, void* parameter) {
  if (event == nullptr) return;
  const UINT32 code = event->Code;
  const bool bound = data != nullptr && data != NoBindingData();
  if (!bound && (code == PAGE_EVENT_SELECT || code == PAGE_EVENT_ESCAPE || code == PAGE_EVENT_REVEAL)) return;
  const UINT32 kind = bound ? *static_cast<const UINT32*>(data) : 0;
  auto* control = kind == UI_DESC_CONTROL ? static_cast<UI_CONTROL_DESC*>(data) : nullptr;
  auto* item = kind == UI_DESC_ITEM ? static_cast<UI_ITEM_DESC*>(data) : nullptr;
  switch (code) {
    case 1:
    case 2: return;
    case PAGE_EVENT_FOCUS_GAINED:
      if (control != nullptr && control->TypeId == UI_TYPE_CONTROL_ROW && control->RowCallback != nullptr)
        control->RowCallback(control, parameter, 32, code);
      if (item != nullptr && item->TypeId == Item::FocusTextItem && RecordOf(item) != nullptr)
        Call(RecordOf(item)->Other, item, parameter, item->TypeId, code);
      return;
    case PAGE_EVENT_SELECT:
      if (control != nullptr && control->Target != nullptr) SelectSetupControl(control, parameter);
      if (item != nullptr) SelectItem(item, parameter);
      return;
    case PAGE_EVENT_ESCAPE:
      if (control != nullptr && control->Target != nullptr) {
        const SETUP_CONTROL_TYPE type = ControlType(*ControlOf(control));
        if (type == CTRL_DATE || type == CTRL_TIME) UiRefreshCurrentPage();
      }
      if (item != nullptr) EscapeItem(item);
      return;
    case PAGE_EVENT_TIMER: {
      UINT32 value = 0;
      if (parameter != nullptr) std::memcpy(&value, parameter, sizeof(value));
      if (item != nullptr) PageTimer(item, value);
      return;
    }
    case PAGE_EVENT_BUTTON_FOCUS:
    case PAGE_EVENT_BUTTON_BLUR:
    case PAGE_EVENT_POINTER_ENTER:
    case PAGE_EVENT_POINTER_LEAVE:
      if (item == nullptr || RecordOf(item) == nullptr) return;
      if ((item->TypeId == Item::ButtonFocus && (code == PAGE_EVENT_BUTTON_FOCUS || code == PAGE_EVENT_BUTTON_BLUR)) ||
          (item->TypeId == Item::ButtonHover && (code == PAGE_EVENT_POINTER_ENTER || code == PAGE_EVENT_POINTER_LEAVE)))
        Call(RecordOf(item)->Other, item, parameter, item->TypeId, code);
      if (item->TypeId == Item::ByteValueB && (code == PAGE_EVENT_POINTER_ENTER || code == PAGE_EVENT_POINTER_LEAVE))
        Call(RecordOf(item)->Activate, item, parameter, item->TypeId, code);
      return;
    case PAGE_EVENT_EDIT_CHANGING:
      if (item != nullptr && item->TypeId >= Item::DateYear && item->TypeId <= Item::DateSecond && RecordOf(item))
        Call(RecordOf(item)->Other, item, parameter, 32, code);
      return;
    case PAGE_EVENT_CURRENT_ITEM: gUiCurrentItem = parameter; return;
    case PAGE_EVENT_REVEAL: {
      PAGE_NODE* node =
          control != nullptr && gUiCurrentFrame != nullptr ? PageNodeFindByData(data, gUiCurrentFrame) : nullptr;
      const bool inRow = node != nullptr && node->Parent != nullptr &&
                         PageNodeDataKind(node->Parent) == UI_DESC_CONTROL &&
                         static_cast<UI_CONTROL_DESC*>(node->Parent->Data)->TypeId == UI_TYPE_CONTROL_ROW;
      CViewElement* view = inRow ? PageNodeView(node) : nullptr;
      if (CViewElement* first = view != nullptr ? view->FindFirstFocusable(view) : nullptr)
        GetInputManager().SetFocus(first);
      return;
    }
    default: PassKeyOn(data, code, parameter); return;
  }
}

BOOLEAN UiActivateSpecialControl(const SETUP_CONTROL* control, UI_CONTROL_DESC* descriptor) {
  const SETUP_VARIABLE* special = nullptr;
  const UINT16 value = ControlGetSpecialValue(control, &special);
  if (value == kNotSpecial || special == nullptr) return FALSE;
  const UINT32 flags = SpecialRecordFlags(*special);
  const UINT32 width = gUiGraphicsOutput != nullptr ? gUiGraphicsOutput->Mode->Info->HorizontalResolution : 0;
  const UINT32 height = gUiGraphicsOutput != nullptr ? gUiGraphicsOutput->Mode->Info->VerticalResolution : 0;
  if (flags & SpecialFlag::RunsKind) {
    switch (SpecialRecordKind(*special)) {
      case SPECIAL_BOOT_OPTION:
        if (gResetRequired) {
          ShowBox(kSaveAndResetBox);
        } else if (!BootingForbidden()) {
          BootSpecialEntry(value);
          RestoreAfterLaunch(width, height);
        }
        return TRUE;
      case SPECIAL_ACTION: {
        constexpr UINT16 kFilePickActionA = 12;
        constexpr UINT16 kFilePickActionB = 13;
        if (value == kFilePickActionA || value == kFilePickActionB) {
          PageTreeFree(gFileSystemPopupPage);
          gFileSystemPopupPage = nullptr;
          DlgBuildFileSystemPopup();
          DlgBindPopupList(gFileSystemPopupPage, descriptor);
        }
        for (const SPECIAL_ACTION_ENTRY* entry = gSpecialActionTable; entry->Value != kSpecialActionEnd; ++entry) {
          if (entry->Value == (value & 0xFF) && entry->Handler != nullptr) {
            entry->Handler(gUiCurrentFrame);
            break;
          }
        }
        return TRUE;
      }
      case SPECIAL_BOOT_SELECT: {
        const UINT16 selected = value;
        VarCacheSetValue(kBootSelectIndex, 0, sizeof(selected), &selected);
        return FALSE;
      }
      default:
        // Legacy groups, drive security and driver health act as in text mode.
        RunSpecialControlAction(control);
        return FALSE;
    }
  }
  bool launched = false;
  bool failed = false;
  if (flags & (SpecialFlag::BootsFvFile | SpecialFlag::BootsFilePaths)) {
    if (gResetRequired) {
      ShowBox(kSaveAndResetBox);
      return TRUE;
    }
    if (BootingForbidden()) return TRUE;
    GetScreenBackingStore().Capture();
    if (gPointerSource != nullptr) gPointerSource->Hide(gPointerSource);
    launched = true;
    failed = RunSpecialControlAction(control) == FALSE;
  }
  if (!launched) return FALSE;
  RestoreAfterLaunch(width, height);
  if (failed) ShowBox(kSecureBootWarningBox);
  return TRUE;
}

void UiSwitchPage(PAGE_NODE* tree, const SETUP_PAGE* page) {
  if (tree == nullptr || page == nullptr) return;
  gUiCurrentFrame = tree;
  gUiCurrentPage = page->PageNumber;
  gUiCurrentItem = tree->Data;
  PageNodeRefreshPanelRows(tree->FirstChild);
  constexpr UINT32 kListNodeId = 0x1003;
  if (PAGE_NODE* list = PageNodeFindById(tree, kListNodeId)) {
    for (PAGE_NODE* child = list->FirstChild; child != nullptr; child = child->Next) {
      if (PageNodeDataKind(child) == UI_DESC_CONTROL &&
          static_cast<UI_CONTROL_DESC*>(child->Data)->FormId == page->FormId) {
        gUiCurrentItem = child->Data;
        break;
      }
    }
  }
  UiShowPage(tree, gUiCurrentItem);
}

namespace {

// The tab of the tab list that shows the page number, when it is neither excluded nor bound to
// a removed page.
PAGE_NODE* TabOfPage(UINT32 pageNumber) {
  for (UINTN i = 0; i < gUiPageTabCount; ++i) {
    PAGE_NODE* tab = gUiPageTabList[i];
    if (tab == nullptr || PageNodeDataKind(tab) != UI_DESC_CONTROL) continue;
    bool excluded = false;
    for (UINTN j = 0; j < gUiPageTabExclusionCount; ++j) excluded = excluded || gUiPageTabExclusions[j] == tab;
    const auto* page = static_cast<const SETUP_PAGE*>(static_cast<UI_CONTROL_DESC*>(tab->Data)->Target);
    if (excluded || page == nullptr || page->HiiHandle == kRemovedTabRecord) continue;
    if (page->PageNumber == pageNumber) return tab;
  }
  return nullptr;
}

}  // namespace

void UiSwitchPageByKey(UINT32 pageNumber) {
  PAGE_NODE* tab = TabOfPage(pageNumber);
  if (tab == nullptr) return;
  gUiCurrentTab = tab;
  UiSwitchPage(gUiCurrentFrame, static_cast<const SETUP_PAGE*>(static_cast<UI_CONTROL_DESC*>(tab->Data)->Target));
}

EFI_STATUS UiAskLoadPreviousValues() {
  ShowBox(kLoadPreviousBox);
  return EFI_SUCCESS;
}

EFI_STATUS UiAskLoadDefaults() {
  ShowBox(kLoadDefaultsBox);
  return EFI_SUCCESS;
}

EFI_STATUS UiAskSaveAndExit() {
  ShowBox(kSaveAndExitBox);
  return EFI_SUCCESS;
}

EFI_STATUS FrontEnd::ConfirmPageAction() {
  PAGE_NODE* tab = TabOfPage(static_cast<UINT32>(gUiCurrentPage));
  if (tab == nullptr) return EFI_UNSUPPORTED;
  const auto* page = static_cast<const SETUP_PAGE*>(static_cast<UI_CONTROL_DESC*>(tab->Data)->Target);
  if (page->ParentPageNumber > kTopPageNumber) {
    UiSwitchPageByKey(page->ParentPageNumber);
    return EFI_UNSUPPORTED;
  }
  ShowBox(kBackExitBox);
  return EFI_SUCCESS;
}
