#include "gui/toolkit/control_mirror.h"

#include <cstring>

#include "core/browser/config_access.h"
#include "core/browser/pages.h"
#include "core/browser/question_fields.h"
#include "core/browser/questions.h"
#include "core/browser/special_controls.h"
#include "core/forms/app_data.h"
#include "core/forms/conditions.h"
#include "core/forms/question_fields.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/var_cache.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/front_end.h"
#include "gui/toolkit/page_services.h"
#include "gui/toolkit/view_element.h"
#include "runtime/efi_globals.h"
#include "textui/text_services.h"
#include "uefi/hii/ifr.h"

UINT8 gPageRefreshEnabled = 1;
UINT16 gUiLastPageKey = kStartPageId;
UINT8 gUiPathDepthMode = 0;
UINT8 gUiPathDepth = 0;
UINT8 gUiNavDirection = 0;
UINT8 gUiInEventHandler = 0;

namespace {

constexpr UINT32 kValueKindNone = 0;
constexpr UINT8 kOpcodeLengthMask = 0x7F;
// A condition value between suppressed and grayed out that also hides.
constexpr UINT8 kConditionHidden = 2;
// NUMERIC display flags (bits 4-5 of the opcode's flags).
constexpr UINT8 kNumericDisplayMask = 0x30;
constexpr UINT8 kNumericDisplayShift = 4;
constexpr UINT8 kNumericDisplaySigned = 0;
constexpr UINT8 kNumericDisplayHex = 2;
constexpr UINTN kNumericFlagsOffset = 13;  // in an EFI_IFR_NUMERIC: after header and question header
constexpr UINT32 kBootOrderIndex = 7;
constexpr UINT32 kDriverOrderIndex = 23;
constexpr UINT32 kBootDeleteIndex = 9;
constexpr UINT32 kDriverDeleteIndex = 25;
constexpr UINTN kMaxOneOfStoreWidth = 2;
constexpr UINT16 kNoString = 0xFFFF;
constexpr CHAR16 kPathSeparator = u'\\';
constexpr UINT32 kTopPageNumberLimit = 1;  // page numbers 0 and 1 have no page above them

const SETUP_CONTROL* DescriptorControl(const UI_CONTROL_DESC* descriptor) {
  if (descriptor == nullptr || descriptor->Kind != UI_DESC_CONTROL) return nullptr;
  if (descriptor->TypeId == UI_TYPE_SPECIAL_ENTRY) {
    // A special list entry points at a record whose second pointer is the control.
    void* const* record = static_cast<void* const*>(descriptor->Target);
    return record != nullptr ? static_cast<const SETUP_CONTROL*>(record[1]) : nullptr;
  }
  return static_cast<const SETUP_CONTROL*>(descriptor->Target);
}

bool IsControlDescriptor(const void* data) {
  return data != nullptr && data != NoBindingData() && *static_cast<const UINT32*>(data) == UI_DESC_CONTROL;
}

EFI_HII_HANDLE ControlHandle(const SETUP_CONTROL* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(control->HiiHandle));
}

UINT8 OpcodeOf(const SETUP_CONTROL* control) {
  return control->Opcode != nullptr ? reinterpret_cast<const EFI_IFR_OP_HEADER*>(control->Opcode)->OpCode : 0;
}

// A string as content: the text and its byte length with the NUL.
EFI_STATUS StringContent(EFI_HII_HANDLE handle, UINT16 id, void** content, UINTN* length) {
  if (id == 0) return EFI_NOT_FOUND;
  CHAR16* text = HiiLoadString(handle, id, nullptr);
  if (text == nullptr) return EFI_NOT_FOUND;
  *content = text;
  *length = (WideStrLen(text) + 1) * sizeof(CHAR16);
  return EFI_SUCCESS;
}

EFI_STATUS TextContent(const CHAR16* text, void** content, UINTN* length) {
  const UINTN bytes = (WideStrLen(text) + 1) * sizeof(CHAR16);
  *content = PoolDuplicate(text, bytes);
  if (*content == nullptr) return EFI_OUT_OF_RESOURCES;
  *length = bytes;
  return EFI_SUCCESS;
}

EFI_STATUS BytesContent(const void* bytes, UINTN size, void** content, UINTN* length) {
  *content = PoolAllocZeroed(size);
  if (*content == nullptr) return EFI_OUT_OF_RESOURCES;
  if (bytes != nullptr) std::memcpy(*content, bytes, size);
  *length = size;
  return EFI_SUCCESS;
}

EFI_STATUS CachedValueContent(const SETUP_CONTROL* control, void** content, UINTN* length) {
  const UINT16 width = IfrGetStorageWidth(control->Opcode);
  if (width == 0) return EFI_NOT_FOUND;
  PoolPtr<UINT8> value(static_cast<UINT8*>(PoolAllocZeroed(width)));
  if (!value) return EFI_OUT_OF_RESOURCES;
  const EFI_STATUS status =
      VarCacheGetValue(control->VariableIndex, IfrGetVarOffset(control->Opcode), width, value.Get(), 0);
  if (EFI_ERROR(status)) return status;
  *content = value.Release();
  *length = width;
  return EFI_SUCCESS;
}

// The option index whose value is stored; a stored value that no option has is repaired to the
// default, else to the smallest option value, and stored back at the question's width.
EFI_STATUS OneOfIndexContent(UI_CONTROL_DESC* descriptor, const SETUP_CONTROL* control, void** content, UINTN* length) {
  const CONTROL_CONDITION condition = ControlGetCondition(control);
  if (condition != CONDITION_NONE && condition != CONDITION_GRAYED_OUT) return EFI_NOT_FOUND;
  if (control->VariableIndex == kBootDeleteIndex || control->VariableIndex == kDriverDeleteIndex) {
    const UINT64 zero = 0;
    return BytesContent(&zero, sizeof(zero), content, length);
  }
  const UINT16 width = IfrGetStorageWidth(control->Opcode);
  const UINT16 offset = IfrGetVarOffset(control->Opcode);
  UINT64 stored = 0;
  if (width == 0 || width > sizeof(stored)) return EFI_NOT_FOUND;
  if (EFI_ERROR(VarCacheGetValue(control->VariableIndex, offset, width, &stored, 0))) return EFI_NOT_FOUND;
  if (EFI_ERROR(UiLoadOptionList(descriptor)) || descriptor->Options == nullptr) return EFI_NOT_FOUND;
  const UI_OPTION_LIST& list = *descriptor->Options;
  auto indexOf = [&](UINT64 value) -> INT32 {
    for (UINT16 i = 0; i < list.Count; ++i)
      if (list.Entries[i].Value == value) return i;
    return -1;
  };
  INT32 index = indexOf(stored);
  if (index < 0 && (control->VariableIndex == kBootOrderIndex || control->VariableIndex == kDriverOrderIndex))
    index = 0;
  // The repair writes at the question's own width, so a wider one-of keeps its upper bytes right.
  const UINTN repairWidth = width;
  if (index < 0 && control->ValueSize != 0) {
    UINT64 fallback = 0;
    const UINT8* defaults = reinterpret_cast<const UINT8*>(control + 1);
    // The standard default follows the manufacturing one.
    std::memcpy(&fallback, defaults + control->ValueSize,
                control->ValueSize < sizeof(fallback) ? control->ValueSize : sizeof(fallback));
    index = indexOf(fallback);
    if (index >= 0 && EFI_ERROR(VarCacheSetValue(control->VariableIndex, offset, repairWidth, &fallback))) index = -1;
  }
  if (index < 0 && list.Count != 0) {
    UINT16 smallest = 0;
    for (UINT16 i = 1; i < list.Count; ++i)
      if (list.Entries[i].Value < list.Entries[smallest].Value) smallest = i;
    const UINT64 value = list.Entries[smallest].Value;
    if (!EFI_ERROR(VarCacheSetValue(control->VariableIndex, offset, repairWidth, &value))) index = smallest;
  }
  if (index < 0) return EFI_NOT_FOUND;
  const UINT64 chosen = static_cast<UINT64>(index);
  return BytesContent(&chosen, sizeof(chosen), content, length);
}

EFI_STATUS ControlValueContent(UI_CONTROL_DESC* descriptor, const SETUP_CONTROL* control, void** content,
                               UINTN* length) {
  switch (ControlType(*control)) {
    case CTRL_TEXT: {
      const auto* text = reinterpret_cast<const EFI_IFR_TEXT*>(control->Opcode);
      if (text == nullptr || (text->Header.LengthAndScope & kOpcodeLengthMask) < sizeof(EFI_IFR_TEXT))
        return EFI_NOT_FOUND;
      return StringContent(ControlHandle(control), text->TextTwo, content, length);
    }
    case CTRL_DATE:
    case CTRL_TIME: {
      EFI_TIME now = {};
      if (EFI_ERROR(gRT->GetTime(&now, nullptr))) return EFI_DEVICE_ERROR;
      return BytesContent(&now, sizeof(now), content, length);
    }
    case CTRL_ONE_OF: return OneOfIndexContent(descriptor, control, content, length);
    case CTRL_CHECKBOX:
    case CTRL_NUMERIC:
    case CTRL_STRING: return CachedValueContent(control, content, length);
    case CTRL_PASSWORD: {
      const UINT16 width = IfrGetStorageWidth(control->Opcode);
      return width != 0 ? BytesContent(nullptr, width, content, length) : EFI_NOT_FOUND;
    }
    default: return EFI_NOT_FOUND;
  }
}

EFI_STATUS ControlDescriptorContent(UI_CONTROL_DESC* descriptor, void** content, UINTN* length) {
  const SETUP_CONTROL* control = DescriptorControl(descriptor);
  if (control == nullptr) return EFI_NOT_FOUND;
  switch (descriptor->TypeId) {
    case UI_TYPE_PROMPT:
    case UI_TYPE_PLAIN_ITEM: {
      UINT16 id = 0;
      if (OpcodeOf(control) == EFI_IFR_SUBTITLE_OP) {
        id = IfrGetTitleId(control->Opcode);
      } else if (ControlType(*control) == CTRL_TEXT) {
        const auto* text = reinterpret_cast<const EFI_IFR_TEXT*>(control->Opcode);
        id = text != nullptr ? text->Statement.Prompt : 0;
      } else {
        id = IfrGetPromptId(control->Opcode);
      }
      return StringContent(ControlHandle(control), id, content, length);
    }
    case UI_TYPE_HELP: return StringContent(ControlHandle(control), control->HelpId, content, length);
    case UI_TYPE_VALUE: return ControlValueContent(descriptor, control, content, length);
    default: return EFI_NOT_FOUND;
  }
}

// Fixed texts of the page-path items.
constexpr const CHAR16* kFixedItemTexts[] = {u"Setup", u"Boot ", u"Boot Order", u"BBS Priorities"};
constexpr UINT32 kFixedItemFirst = 0x10080;
constexpr UINT32 kItemPageTitle = 0x10004;
constexpr UINT32 kItemPagePath = 0x10018;
constexpr UINT32 kItemPlainText = 0x41001;
constexpr UINT32 kItemIndexValue = 0x41002;
constexpr UINT32 kItemByteValueA = 0x41003;
constexpr UINT32 kItemByteValueB = 0x41004;
constexpr UINT32 kItemEmptyA = 0x1001E;
constexpr UINT32 kItemEmptyB = 0x10029;
constexpr UINT32 kItemOwnStrings[] = {0x10013, 0x10015, 0x10027, 0x10028, 0x10030, 0x10073};

EFI_STATUS ItemDescriptorContent(const UI_ITEM_DESC* item, void** content, UINTN* length) {
  const auto* record = static_cast<const UI_ITEM_RECORD*>(item->Record);
  const UINT32 type = item->TypeId;
  if (type >= kFixedItemFirst && type < kFixedItemFirst + std::size(kFixedItemTexts))
    return TextContent(kFixedItemTexts[type - kFixedItemFirst], content, length);
  if (type == kItemEmptyA || type == kItemEmptyB) return TextContent(u"", content, length);
  if (record == nullptr) return EFI_NOT_FOUND;
  for (UINT32 ownString : kItemOwnStrings)
    if (type == ownString) return StringContent(kOwnStrings, static_cast<UINT16>(record->Head), content, length);
  switch (type) {
    case kItemPageTitle: {
      const auto* title = static_cast<const UI_PAGE_TITLE_RECORD*>(record);
      const SETUP_PAGE* page = UiFindPageByKey(UI_PAGE_KEY{static_cast<UINT16>(title->Head), title->FormSetGuid});
      if (page == nullptr) return EFI_NOT_FOUND;
      return StringContent(reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(page->HiiHandle)), page->TitleId,
                           content, length);
    }
    case kItemPagePath: {
      CHAR16* path = UiPagePathText(static_cast<UINT32>(record->Head));
      if (path == nullptr) return EFI_NOT_FOUND;
      *content = path;
      *length = (WideStrLen(path) + 1) * sizeof(CHAR16);
      return EFI_SUCCESS;
    }
    case kItemPlainText: {
      const auto* text = reinterpret_cast<const CHAR16*>(record->Head);
      if (text == nullptr) return EFI_NOT_FOUND;
      CHAR16* plain = StripAnsiEscapes(text);
      if (plain == nullptr) return EFI_OUT_OF_RESOURCES;
      *content = plain;
      *length = (WideStrLen(plain) + 1) * sizeof(CHAR16);
      return EFI_SUCCESS;
    }
    case kItemIndexValue: {
      const UINT64 value = static_cast<UINT16>(record->Head);
      return BytesContent(&value, sizeof(value), content, length);
    }
    case kItemByteValueA:
    case kItemByteValueB: {
      const UINT8 value = static_cast<UINT8>(record->Head);
      return BytesContent(&value, sizeof(value), content, length);
    }
    default: return StringContent(kOwnStrings, static_cast<UINT16>(type), content, length);
  }
}

EFI_STATUS StringsDescriptorContent(const UINT16* record, void** content, UINTN* length) {
  // The record's ninth id overrides its second when it is set.
  constexpr UINTN kPrimaryId = 1;
  constexpr UINTN kOverrideId = 8;
  const UINT16 id = record[kOverrideId] != 0 ? record[kOverrideId] : record[kPrimaryId];
  return StringContent(kOwnStrings, id, content, length);
}

CONTROL_STATE StateOfCondition(CONTROL_CONDITION condition, bool readOnly) {
  if (condition == kConditionHidden) return CONTROL_HIDDEN;
  switch (condition) {
    case CONDITION_SUPPRESSED: return CONTROL_HIDDEN;
    case CONDITION_GRAYED_OUT: return CONTROL_DISABLED;
    case CONDITION_INCONSISTENT:
    case CONDITION_NO_SUBMIT: return CONTROL_NORMAL;
    default: return readOnly ? CONTROL_DISABLED : CONTROL_NORMAL;
  }
}

template <typename T>
void* NewRange(UINT32 kind, UINT64 minimum, UINT64 maximum, UINT64 step, UINT8 base) {
  auto* range = static_cast<VALUE_DESC_RANGE<T>*>(PoolAllocZeroed(sizeof(VALUE_DESC_RANGE<T>)));
  if (range == nullptr) return nullptr;
  *range = VALUE_DESC_RANGE<T>{kind, static_cast<T>(minimum), static_cast<T>(maximum), static_cast<T>(step), base};
  return range;
}

void* NumericRange(UINT32 kind, const SETUP_CONTROL* control) {
  const UINT64 minimum = IfrGetMinimum(control->Opcode);
  const UINT64 maximum = IfrGetMaximum(control->Opcode);
  const UINT64 step = IfrGetStep(control->Opcode);
  UINT8 base = kBaseSignedDecimal;
  if (kind >= VALUE_DESC_U8) {
    const bool hex =
        OpcodeOf(control) != EFI_IFR_NUMERIC_OP ||
        ((control->Opcode[kNumericFlagsOffset] & kNumericDisplayMask) >> kNumericDisplayShift) == kNumericDisplayHex;
    base = hex ? kBaseHexadecimal : kBaseUnsignedDecimal;
  }
  switch (kind) {
    case VALUE_DESC_I8:
    case VALUE_DESC_U8: return NewRange<UINT8>(kind, minimum, maximum, step, base);
    case VALUE_DESC_I16:
    case VALUE_DESC_U16: return NewRange<UINT16>(kind, minimum, maximum, step, base);
    case VALUE_DESC_I32:
    case VALUE_DESC_U32: return NewRange<UINT32>(kind, minimum, maximum, step, base);
    default: return NewRange<UINT64>(kind, minimum, maximum, step, base);
  }
}

void* LengthLimits(const SETUP_CONTROL* control) {
  auto* plain = static_cast<VALUE_DESC_PLAIN_RECORD*>(PoolAllocZeroed(sizeof(VALUE_DESC_PLAIN_RECORD)));
  if (plain == nullptr) return nullptr;
  *plain = VALUE_DESC_PLAIN_RECORD{VALUE_DESC_PLAIN, static_cast<UINT16>(IfrGetMinimum(control->Opcode)),
                                   static_cast<UINT16>(IfrGetMaximum(control->Opcode))};
  return plain;
}

void* OptionTexts(UI_CONTROL_DESC* descriptor) {
  if (EFI_ERROR(UiLoadOptionList(descriptor)) || descriptor->Options == nullptr) return nullptr;
  const UI_OPTION_LIST& list = *descriptor->Options;
  auto* options = static_cast<VALUE_DESC_OPTIONS_RECORD*>(PoolAllocZeroed(sizeof(VALUE_DESC_OPTIONS_RECORD)));
  if (options == nullptr) return nullptr;
  options->Kind = VALUE_DESC_OPTIONS;
  if (list.Count != 0) {
    options->Options = static_cast<VALUE_OPTION*>(PoolAllocZeroed(list.Count * sizeof(VALUE_OPTION)));
    if (options->Options == nullptr) {
      FreePool(options);
      return nullptr;
    }
  }
  options->OptionCount = list.Count;
  for (UINT16 i = 0; i < list.Count; ++i) {
    VALUE_OPTION& option = options->Options[i];
    option = VALUE_OPTION{VALUE_DESC_OPTION, 0, VALUE_TEXT, nullptr};
    if (list.Entries[i].StringId != kNoString)
      option.Text = HiiLoadString(list.HiiHandle, list.Entries[i].StringId, nullptr);
  }
  return options;
}

// Numeric value type and kind by storage width and display.
void ClassifyNumeric(PAGE_NODE* node, const SETUP_CONTROL* control) {
  UINT8 display = kNumericDisplayHex;
  if (OpcodeOf(control) == EFI_IFR_NUMERIC_OP)
    display = (control->Opcode[kNumericFlagsOffset] & kNumericDisplayMask) >> kNumericDisplayShift;
  UINT32 step = 0;
  switch (IfrGetStorageWidth(control->Opcode)) {
    case 1: step = 0; break;
    case 2: step = 1; break;
    case 4: step = 2; break;
    default: step = 3; break;
  }
  const bool signedValue = display == kNumericDisplaySigned;
  node->ValueType = (signedValue ? VALUE_I8 : VALUE_U8) + step;
  node->ValueKind = (signedValue ? VALUE_DESC_I8 : VALUE_DESC_U8) + step;
}

UI_CONTROL_DESC* NewControlDescriptor(UINT32 typeId, const SETUP_CONTROL* control) {
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(PoolAllocZeroed(sizeof(UI_CONTROL_DESC)));
  if (descriptor == nullptr) return nullptr;
  descriptor->Kind = UI_DESC_CONTROL;
  descriptor->TypeId = typeId;
  descriptor->Target = const_cast<SETUP_CONTROL*>(control);
  return descriptor;
}

PAGE_NODE* NewControlNode(UINT32 typeId, const SETUP_CONTROL* control) {
  PAGE_NODE* node = PageNodeNew();
  if (node == nullptr) return nullptr;
  node->Data = NewControlDescriptor(typeId, control);
  if (node->Data == nullptr) {
    FreePool(node);
    return nullptr;
  }
  node->DirtyLevel = DIRTY_VALUES;
  return node;
}

void FreeRowNodes(PAGE_NODE* row) {
  if (row == nullptr) return;
  for (PAGE_NODE* child = row->FirstChild; child != nullptr;) {
    PAGE_NODE* next = child->Next;
    FreeRowNodes(child);
    child = next;
  }
  UiFreeControlDescriptor(static_cast<UI_CONTROL_DESC*>(row->Data));
  FreePropertyList(&row->Attributes);
  FreePool(row);
}

void PromptFields(PAGE_NODE* prompt, const SETUP_CONTROL* control) {
  prompt->ValueType = VALUE_TEXT;
  prompt->ValueKind = VALUE_DESC_PLAIN;
  prompt->WidgetType = WIDGET_VALUE_TEXT;
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  if (type == CTRL_SUBMENU) {
    prompt->WidgetType = WIDGET_TEXT_BUTTON;
    prompt->NodeId = NODE_SUBMENU_PROMPT;
    prompt->CallbackFlag = 1;
  } else if (OpcodeOf(control) == EFI_IFR_SUBTITLE_OP) {
    prompt->NodeId = NODE_SUBTITLE_PROMPT;
  } else if (type == CTRL_TEXT) {
    prompt->NodeId = NODE_TEXT_PROMPT;
  } else if (type == CTRL_CHECKBOX) {
    prompt->NodeId = NODE_CHECKBOX_PROMPT;
  } else if (type == CTRL_ONE_OF) {
    prompt->NodeId = NODE_ONE_OF_PROMPT;
  } else {
    prompt->NodeId = NODE_PROMPT;
  }
}

// Content of a value or prompt child, compared with what the node holds; a change replaces the
// text and raises the dirty level.
void RefreshChildContent(PAGE_NODE* child) {
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(child->Data);
  void* content = nullptr;
  UINTN length = 0;
  if (PageNodeGetContent(descriptor, &content, &length) != EFI_SUCCESS) return;
  const bool same = length == descriptor->TextLength && descriptor->Text != nullptr &&
                    std::memcmp(content, descriptor->Text, length) == 0;
  if (same) {
    FreePool(content);
    if (child->NodeId == NODE_VALUE_ONE_OF) child->DirtyLevel = DIRTY_VALUES;
    return;
  }
  FreePool(descriptor->Text);
  descriptor->Text = static_cast<CHAR16*>(content);
  descriptor->TextLength = static_cast<UINT32>(length);
  if (child->DirtyLevel < DIRTY_TEXT) child->DirtyLevel = DIRTY_TEXT;
}

void RaiseState(PAGE_NODE* node, UINT8 state) {
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(node->Data);
  if (descriptor->State == state) return;
  descriptor->State = state;
  if (node->DirtyLevel == DIRTY_CLEAN) node->DirtyLevel = DIRTY_STATE;
}

bool IsAdvancedFrameCurrent() { return gUiCurrentFrame != nullptr && gUiCurrentFrame == gAdvFrameRoot; }

// One countdown step of a node; true when the node's value was re-read.
bool CountDownNode(PAGE_NODE* node, bool* rowFlag) {
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(node->Data);
  const SETUP_CONTROL* control = DescriptorControl(descriptor);
  if (control == nullptr || descriptor->RefreshCountdown == 0) return false;
  if (--descriptor->RefreshCountdown != 0) return false;
  const UINT8 ticks = static_cast<UINT8>((control->Flags & CF_REFRESH_TICKS) >> 8);
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  // Reload first: a value that keeps failing to re-read still comes round again.
  if (type == CTRL_DATE || type == CTRL_TIME) {
    descriptor->RefreshCountdown = ticks / 5;
  } else if (type == CTRL_ACTION) {
    descriptor->RefreshCountdown = ticks;
    constexpr UINT16 kLiveActionSuppressValue = 11;
    if (IfrGetSuppressIfValue(control->ConditionStart, control->Opcode) == kLiveActionSuppressValue) {
      if (control->Flags & CF_CALLBACK) QuestionInvokeCallbackOther(control, control->QuestionId);
      PAGE_NODE* previousRow = node->Parent != nullptr ? node->Parent->Previous : nullptr;
      for (PAGE_NODE* child = previousRow != nullptr ? previousRow->FirstChild : nullptr; child; child = child->Next)
        child->DirtyLevel = DIRTY_TEXT;
      *rowFlag = true;
    }
    node->DirtyLevel = DIRTY_TEXT;
  } else {
    descriptor->RefreshCountdown = descriptor->RefreshReload != 0 ? descriptor->RefreshReload : ticks / 10;
  }
  // A countdown of 0 would stop the refresh for good: the shortest interval is one tick.
  if (descriptor->RefreshCountdown == 0) descriptor->RefreshCountdown = 1;

  CPointerSourceAdapter* pointer = UiPointerSourceAdapter();
  const bool held = pointer != nullptr && pointer->HoldsRefresh();
  if ((type == CTRL_ONE_OF || type == CTRL_CHECKBOX || type == CTRL_STRING) && descriptor->RefreshReload != 0) {
    if ((gUiLastPageKey == kLivePollPageId && held) || !gPageRefreshEnabled) return false;
    if (type != CTRL_STRING && (control->Flags & CF_CALLBACK)) {
      QuestionSaveOldValue(nullptr);
      QuestionInvokeCallback(control, control->QuestionId, QUESTION_CALLBACK_CHANGED);
    }
    *rowFlag = true;
    return true;
  }
  if (descriptor->TypeId == UI_TYPE_SPECIAL_ENTRY && descriptor->RefreshReload != 0) {
    CViewElement* view = PageNodeView(node);
    const bool visible = pointer == nullptr || (!held && view != nullptr && view->IsOnScreen());
    if (gPageRefreshEnabled && !gUiInEventHandler && visible) node->DirtyLevel = DIRTY_TEXT;
    return false;
  }
  return !EFI_ERROR(QuestionReloadValue(control));
}

void RefreshCountdownNode(PAGE_NODE* node, bool* changed) {
  if (IsControlDescriptor(node->Data)) {
    bool rowFlag = false;
    if (CountDownNode(node, &rowFlag)) {
      *changed = true;
      if (gPageRefreshEnabled && rowFlag && IsAdvancedFrameCurrent() && node->Parent != nullptr) {
        PageNodeRefreshRow(node->Parent, true);
        PageNodeForEachPreOrder(node, [](PAGE_NODE* each) {
          if (each->ValueKind != 0 && each->NodeId == NODE_VALUE_ONE_OF && each->DirtyLevel < DIRTY_VALUES)
            each->DirtyLevel = DIRTY_VALUES;
        });
      } else if (node->Parent != nullptr) {
        PageNodeRefreshRow(node->Parent, rowFlag);
      }
    }
  }
  for (PAGE_NODE* child = node->FirstChild; child != nullptr; child = child->Next) RefreshCountdownNode(child, changed);
}

void AppendTitle(CHAR16** path, const SETUP_PAGE* page) {
  if (page == nullptr) return;
  PoolPtr<CHAR16> title(
      HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(static_cast<UINTN>(page->HiiHandle)), page->TitleId, nullptr));
  const CHAR16* text = title ? title.Get() : u"";
  const UINTN have = *path != nullptr ? WideStrLen(*path) : 0;
  const UINTN add = WideStrLen(text);
  const UINTN separator = have != 0 ? 1 : 0;
  auto* joined = static_cast<CHAR16*>(PoolAllocZeroed((have + separator + add + 1) * sizeof(CHAR16)));
  if (joined == nullptr) return;
  if (have != 0) std::memcpy(joined, *path, have * sizeof(CHAR16));
  if (separator != 0) joined[have] = kPathSeparator;
  std::memcpy(joined + have + separator, text, add * sizeof(CHAR16));
  FreePool(*path);
  *path = joined;
}

}  // namespace

// Classification and rows ------------------------------------------------------------------------

void UiClassifyControl(PAGE_NODE* node, const SETUP_CONTROL* control) {
  struct SHAPE {
    UINT32 ValueType, ValueKind, WidgetType, NodeId;
    bool Callback;
  };
  SHAPE shape{};
  switch (ControlType(*control)) {
    case CTRL_SUBMENU:
    case CTRL_ACTION: shape = {VALUE_TEXT, VALUE_DESC_PLAIN, WIDGET_VALUE_TEXT, NODE_SUBMENU_PROMPT, true}; break;
    case CTRL_LABEL: shape = {VALUE_TEXT, VALUE_DESC_PLAIN, WIDGET_VALUE_TEXT, NODE_PROMPT, false}; break;
    case CTRL_TEXT: shape = {VALUE_TEXT, kValueKindNone, WIDGET_VALUE_TEXT, NODE_VALUE_TEXT, false}; break;
    case CTRL_DATE: shape = {VALUE_DATE, VALUE_DESC_PLAIN, WIDGET_DATE_EDITOR, NODE_VALUE_DATE, false}; break;
    case CTRL_TIME: shape = {VALUE_TIME, VALUE_DESC_PLAIN, WIDGET_TIME_EDITOR, NODE_VALUE_TIME, false}; break;
    case CTRL_ONE_OF:
      shape = {VALUE_OPTION_TEXT, VALUE_DESC_OPTIONS, WIDGET_DROP_DOWN, NODE_VALUE_ONE_OF, true};
      UiLoadOptionList(static_cast<UI_CONTROL_DESC*>(node->Data));
      break;
    case CTRL_CHECKBOX:
      shape = {VALUE_BOOLEAN, kValueKindNone, WIDGET_TWO_WAY_TOGGLE, NODE_VALUE_CHECKBOX, true};
      break;
    case CTRL_NUMERIC:
      shape = {0, 0, WIDGET_EDIT_BOX, NODE_VALUE_EDIT, true};
      ClassifyNumeric(node, control);
      shape.ValueType = node->ValueType;
      shape.ValueKind = node->ValueKind;
      break;
    case CTRL_PASSWORD: shape = {VALUE_PASSWORD, VALUE_DESC_PLAIN, WIDGET_EDIT_BOX, NODE_VALUE_PASSWORD, true}; break;
    case CTRL_STRING: shape = {VALUE_TEXT, VALUE_DESC_PLAIN, WIDGET_EDIT_BOX, NODE_VALUE_EDIT, true}; break;
    default: return;
  }
  node->ValueType = shape.ValueType;
  node->ValueKind = shape.ValueKind;
  node->WidgetType = shape.WidgetType;
  node->NodeId = shape.NodeId;
  if (shape.Callback) node->CallbackFlag = 1;
  node->DirtyLevel = DIRTY_VALUES;
}

EFI_STATUS UiBuildControlRow(PAGE_NODE* parent, const SETUP_CONTROL* control) {
  if (parent == nullptr || control == nullptr) return EFI_INVALID_PARAMETER;
  PAGE_NODE* row = NewControlNode(UI_TYPE_CONTROL_ROW, control);
  PAGE_NODE* prompt = NewControlNode(UI_TYPE_PROMPT, control);
  const bool subtitle = OpcodeOf(control) == EFI_IFR_SUBTITLE_OP;
  const bool withValue = ControlType(*control) != CTRL_SUBMENU && !subtitle;
  PAGE_NODE* value = withValue ? NewControlNode(UI_TYPE_VALUE, control) : nullptr;
  if (row == nullptr || prompt == nullptr || (withValue && value == nullptr)) {
    FreeRowNodes(row);
    FreeRowNodes(prompt);
    FreeRowNodes(value);
    return EFI_OUT_OF_RESOURCES;
  }
  row->WidgetType = WIDGET_FREE_PLACEMENT;
  row->NodeId = NODE_ROW;
  row->CallbackFlag = 1;
  static_cast<UI_CONTROL_DESC*>(row->Data)->RowCallback = AdvShowItemHelp;
  PromptFields(prompt, control);
  PageNodeAppendChild(row, prompt);
  if (value != nullptr) {
    UiClassifyControl(value, control);
    PageNodeAppendChild(row, value);
  }
  PageNodeAppendChild(parent, row);
  return EFI_SUCCESS;
}

void UiFreeOptionList(UI_OPTION_LIST** list) {
  if (*list == nullptr) return;
  FreePool((*list)->Entries);
  FreePoolAndClear(list);
}

void UiFreeControlDescriptor(UI_CONTROL_DESC* descriptor) {
  if (descriptor == nullptr || descriptor == NoBindingData() || descriptor->Kind != UI_DESC_CONTROL) return;
  UiFreeOptionList(&descriptor->Options);
  FreePool(descriptor->Text);
  // A special list entry or live reading owns the record it points at.
  if (descriptor->TypeId == UI_TYPE_SPECIAL_ENTRY) FreePool(descriptor->Target);
  FreePool(descriptor);
}

EFI_STATUS UiLoadOptionList(UI_CONTROL_DESC* descriptor) {
  const SETUP_CONTROL* control = DescriptorControl(descriptor);
  if (control == nullptr) return EFI_INVALID_PARAMETER;
  EFI_HII_HANDLE handle = nullptr;
  UINT16* ids = nullptr;
  UINT64* values = nullptr;
  UINT16 count = 0;
  BOOLEAN callback = FALSE;
  UINT16 questionId = 0;
  EFI_STATUS status = IfrGetOptionList(control, &handle, &ids, &values, &count, &callback, &questionId);
  PoolPtr<UINT16> idsOwner(ids);
  PoolPtr<UINT64> valuesOwner(values);
  if (EFI_ERROR(status)) return status;
  auto* list = static_cast<UI_OPTION_LIST*>(PoolAllocZeroed(sizeof(UI_OPTION_LIST)));
  auto* entries =
      count != 0 ? static_cast<UI_OPTION_ENTRY*>(PoolAllocZeroed(count * sizeof(UI_OPTION_ENTRY))) : nullptr;
  if (list == nullptr || (count != 0 && entries == nullptr)) {
    FreePool(list);
    FreePool(entries);
    return EFI_OUT_OF_RESOURCES;
  }
  for (UINT16 i = 0; i < count; ++i) entries[i] = UI_OPTION_ENTRY{ids[i], values[i]};
  *list = UI_OPTION_LIST{count, entries, handle};
  UiFreeOptionList(&descriptor->Options);
  descriptor->Options = list;
  return EFI_SUCCESS;
}

// Content, value descriptors, state ---------------------------------------------------------------

EFI_STATUS PageNodeGetContent(void* descriptor, void** content, UINTN* length) {
  if (descriptor == nullptr || descriptor == NoBindingData() || content == nullptr || length == nullptr)
    return EFI_NOT_FOUND;
  *content = nullptr;
  *length = 0;
  switch (*static_cast<const UINT32*>(descriptor)) {
    case UI_DESC_CONTROL: return ControlDescriptorContent(static_cast<UI_CONTROL_DESC*>(descriptor), content, length);
    case UI_DESC_ITEM: return ItemDescriptorContent(static_cast<const UI_ITEM_DESC*>(descriptor), content, length);
    case UI_DESC_STRINGS: return StringsDescriptorContent(static_cast<const UINT16*>(descriptor), content, length);
    default: return EFI_NOT_FOUND;
  }
}

EFI_STATUS PageNodeBuildValueDescriptor(PAGE_NODE* node, void** descriptor) {
  *descriptor = nullptr;
  if (node == nullptr || !IsControlDescriptor(node->Data)) return EFI_NOT_FOUND;
  auto* data = static_cast<UI_CONTROL_DESC*>(node->Data);
  const SETUP_CONTROL* control = DescriptorControl(data);
  if (control == nullptr) return EFI_NOT_FOUND;
  const SETUP_CONTROL_TYPE type = ControlType(*control);
  if (data->TypeId == UI_TYPE_VALUE) {
    if (type == CTRL_ONE_OF) *descriptor = OptionTexts(data);
    if (type == CTRL_NUMERIC) *descriptor = NumericRange(node->ValueKind, control);
    if (type == CTRL_PASSWORD || type == CTRL_STRING) *descriptor = LengthLimits(control);
  } else if (data->TypeId == UI_TYPE_PROMPT && type == CTRL_PASSWORD) {
    *descriptor = LengthLimits(control);
  }
  return *descriptor != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

CONTROL_STATE UiControlState(const void* data) {
  if (data == nullptr || data == NoBindingData()) return CONTROL_NORMAL;
  const UINT32 kind = *static_cast<const UINT32*>(data);
  if (kind == UI_DESC_CONTROL) {
    const auto* descriptor = static_cast<const UI_CONTROL_DESC*>(data);
    switch (descriptor->TypeId) {
      case UI_TYPE_PROMPT:
      case UI_TYPE_HELP:
      case UI_TYPE_VALUE:
      case UI_TYPE_CONTROL_ROW:
      case UI_TYPE_PLAIN_ITEM:
      case UI_TYPE_SPECIAL_ENTRY: {
        const SETUP_CONTROL* control = DescriptorControl(descriptor);
        if (control == nullptr) return CONTROL_NORMAL;
        return StateOfCondition(ControlGetCondition(control), (control->Flags & CF_READ_ONLY) != 0);
      }
      default: return CONTROL_NORMAL;
    }
  }
  if (kind == UI_DESC_ITEM) {
    const auto* item = static_cast<const UI_ITEM_DESC*>(data);
    const auto* record = static_cast<const UI_ITEM_RECORD*>(item->Record);
    constexpr UINT32 kItemControlText = 0x41001;
    if (item->TypeId != kItemControlText || record == nullptr || record->Control == nullptr) return CONTROL_NORMAL;
    return StateOfCondition(ControlGetCondition(record->Control), false);
  }
  return CONTROL_NORMAL;
}

// Pages and their paths --------------------------------------------------------------------------

const SETUP_PAGE* UiFindPageById(UINT16 pageId) {
  const UINT32 pages = OffsetListCount(gPageList);
  for (UINT32 i = 0; i < pages; ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (page == nullptr || page->HiiHandle == kNoFormSetHandle || page->FormId != pageId) continue;
    const FORMSET_KEY* key = FormSetKeyAt(page->FormSetKeyIndex);
    if (key != nullptr && key->FormSetGuid == SETUP_CORE_VENDOR_GUID) return page;
  }
  return nullptr;
}

const SETUP_PAGE* UiFindPageByKey(const UI_PAGE_KEY& wanted) {
  const UINT32 pages = OffsetListCount(gPageList);
  for (UINT32 i = 0; i < pages; ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (page == nullptr || page->FormId != wanted.PageId) continue;
    const FORMSET_KEY* key = FormSetKeyAt(page->FormSetKeyIndex);
    if (key == nullptr || key->FormSetGuid == wanted.FormSetGuid) return page;
  }
  return nullptr;
}

CHAR16* UiPagePathText(UINT32 pageNumber) {
  // The chain from the page up to the top, bounded by the page count so that a parent loop in
  // outside data cannot run for ever.
  const UINT32 pages = OffsetListCount(gPageList);
  const SETUP_PAGE* chain[64] = {};
  UINT32 depth = 0;
  for (const SETUP_PAGE* page = SetupPageAt(pageNumber); page != nullptr && depth < std::size(chain) && depth <= pages;
       page = page->ParentPageNumber > kTopPageNumberLimit ? SetupPageAt(page->ParentPageNumber) : nullptr) {
    chain[depth++] = page;
  }
  if (depth == 0) return nullptr;
  CHAR16* path = nullptr;
  if (gUiPathDepthMode) {
    AppendTitle(&path, UiFindPageById(kTopPageId));
    const UINT32 keep = gUiPathDepth < depth ? gUiPathDepth : depth;
    for (UINT32 i = keep; i > 0; --i) AppendTitle(&path, chain[i - 1]);
  } else {
    for (UINT32 i = depth; i > 0; --i) AppendTitle(&path, chain[i - 1]);
  }
  return path;
}

// Change detection --------------------------------------------------------------------------------

void PageNodeDetectChanges(PAGE_NODE* tree) {
  PageNodeForEachPreOrder(tree, [](PAGE_NODE* node) {
    if (node->ValueKind != 0 && node->DirtyLevel < DIRTY_VALUES) node->DirtyLevel = DIRTY_VALUES;
    if (node->WidgetType == WIDGET_FREE_PLACEMENT && node->DirtyLevel < DIRTY_VALUES) node->DirtyLevel = DIRTY_VALUES;
    if (node->WidgetType == WIDGET_SETUP_PAGE && node->DirtyLevel == DIRTY_CLEAN) node->DirtyLevel = DIRTY_STATE;
    if (node->ValueType == 0 || !IsControlDescriptor(node->Data)) return;
    void* content = nullptr;
    UINTN length = 0;
    if (PageNodeGetContent(node->Data, &content, &length) != EFI_SUCCESS) return;
    if (length == 0) {
      FreePool(content);
      return;
    }
    auto* descriptor = static_cast<UI_CONTROL_DESC*>(node->Data);
    FreePool(descriptor->Text);
    descriptor->Text = static_cast<CHAR16*>(content);
    descriptor->TextLength = static_cast<UINT32>(length);
    if (node->DirtyLevel < DIRTY_TEXT) node->DirtyLevel = DIRTY_TEXT;
  });
}

void PageNodeRefreshRow(PAGE_NODE* row, bool withPrompt) {
  if (row == nullptr || !IsControlDescriptor(row->Data)) return;
  auto* descriptor = static_cast<UI_CONTROL_DESC*>(row->Data);
  if (descriptor->TypeId != UI_TYPE_CONTROL_ROW) return;
  const auto state = static_cast<UINT8>(UiControlState(descriptor));
  RaiseState(row, state);
  for (PAGE_NODE* child = row->FirstChild; child != nullptr; child = child->Next) {
    if (!IsControlDescriptor(child->Data)) continue;
    RaiseState(child, state);
    const UINT32 type = static_cast<UI_CONTROL_DESC*>(child->Data)->TypeId;
    if (type == UI_TYPE_VALUE || (withPrompt && type == UI_TYPE_PROMPT)) RefreshChildContent(child);
  }
}

PAGE_NODE* PageNodeFindPanel(PAGE_NODE* tree) {
  if (tree == nullptr) return nullptr;
  auto isPanel = [](const PAGE_NODE* node) {
    return IsControlDescriptor(node->Data) &&
           static_cast<const UI_CONTROL_DESC*>(node->Data)->TypeId == UI_TYPE_PANEL_HEADER;
  };
  if (isPanel(tree)) return tree;
  for (PAGE_NODE* child = tree->FirstChild; child != nullptr; child = child->Next) {
    if (isPanel(child)) {
      CViewElement* view = PageNodeView(child);
      if (child->Widget == nullptr || (view != nullptr && view->GetVisible())) return child;
    }
    if (PAGE_NODE* found = PageNodeFindPanel(child)) return found;
  }
  return nullptr;
}

void PageNodeRefreshPanelRows(PAGE_NODE* node) {
  if (node == nullptr) return;
  PAGE_NODE* panel = PageNodeFindPanel(node);
  if (panel == nullptr || !IsControlDescriptor(panel->Data)) return;
  for (PAGE_NODE* row = panel->FirstChild; row != nullptr; row = row->Next) PageNodeRefreshRow(row, true);
}

void UiRefreshRootPanels() {
  for (PAGE_NODE* root : {gFrontPage, gBootMenuPage, gBbsPopupPage})
    if (root != nullptr && root->Widget != nullptr) PageNodeDetectChanges(root);
  UiRefreshModeRoots();
}

void UiRefreshCurrentPage() {
  if (gUiRebuildRequest) {
    UiRefreshRootPanels();
    gUiRebuildRequest = 0;
  } else if (IsAdvancedFrameCurrent()) {
    PageNodeRefreshPanelRows(gUiCurrentTab);
  } else if (gUiCurrentFrame != nullptr) {
    PageNodeRefreshPanelRows(gUiCurrentFrame->FirstChild);
  }
  if (gUiCurrentFrame != nullptr) PageNodeRefresh(gUiCurrentFrame);
}

void UiRefreshCountdown(PAGE_NODE* tree, bool* changed) {
  if (tree == nullptr || changed == nullptr) return;
  RefreshCountdownNode(tree, changed);
}

// The rows of a panel follow the page's controls in order after a form set was parsed again.
void FrontEnd::RebindDynamicPages() {
  const UINT32 pages = OffsetListCount(gPageList);
  for (UINT32 i = 0; i < pages; ++i) {
    const SETUP_PAGE* page = SetupPageAt(i);
    if (page == nullptr || page->HiiHandle == kNoFormSetHandle) continue;
    auto* tab = static_cast<PAGE_NODE*>(AdvFindTabByPage(page->PageNumber, page->FormId, page->HiiHandle));
    if (tab == nullptr || !IsControlDescriptor(tab->Data)) continue;
    static_cast<UI_CONTROL_DESC*>(tab->Data)->Target = const_cast<SETUP_PAGE*>(page);
    PAGE_NODE* panel = PageNodeFindPanel(tab);
    if (panel == nullptr) continue;
    static_cast<UI_CONTROL_DESC*>(panel->Data)->Target = const_cast<SETUP_PAGE*>(page);
    UINTN position = 0;
    for (PAGE_NODE* row = panel->FirstChild; row != nullptr; row = row->Next) {
      if (!IsControlDescriptor(row->Data) || static_cast<UI_CONTROL_DESC*>(row->Data)->TypeId != UI_TYPE_CONTROL_ROW)
        continue;
      SETUP_CONTROL* control = nullptr;
      if (EFI_ERROR(PageGetControl(i, position++, &control))) break;
      static_cast<UI_CONTROL_DESC*>(row->Data)->Target = control;
      for (PAGE_NODE* child = row->FirstChild; child != nullptr; child = child->Next)
        if (IsControlDescriptor(child->Data)) static_cast<UI_CONTROL_DESC*>(child->Data)->Target = control;
    }
  }
}

EFI_STATUS UiExpandListControl(PAGE_NODE*, const SETUP_CONTROL*) { return EFI_UNSUPPORTED; }
