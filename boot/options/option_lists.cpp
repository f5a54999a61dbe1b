#include "boot/options/option_lists.h"

#include <cstring>
#include <vector>

#include "boot/options/boot_options.h"
#include "core/browser/question_fields.h"
#include "core/browser/special_controls.h"
#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/post/boot_flow_services.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "core/support/wide_string.h"
#include "core/variables/defaults.h"
#include "core/variables/var_cache.h"
#include "textui/text_services.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINTN kPromptAt = 2;
constexpr UINTN kVarStoreInfoAt = 10;
constexpr UINTN kOptionTextAt = 2;
constexpr UINTN kOptionFlagsAt = 4;
constexpr UINTN kOptionValueAt = 6;
// A legacy group's entries follow its 4-byte type and 2-byte length in LegacyDevOrder.
constexpr UINT64 kLegacyGroupHeaderSize = 6;
constexpr UINT8 kEndOpcode[] = {EFI_IFR_END_OP, 2};

struct LIST_OPTION {
  EFI_STRING_ID Text;
  UINT16 Value;
  UINT8 Flags;
};

// A table's string ids by option position, bound to the form set they were made in.
struct STRING_ID_CACHE {
  std::vector<EFI_STRING_ID> Ids;
  EFI_HII_HANDLE Bound = nullptr;
};
STRING_ID_CACHE gBootStringIds;
STRING_ID_CACHE gDriverStringIds;

EFI_HII_HANDLE HandleOf(const SETUP_CONTROL& control) { return reinterpret_cast<EFI_HII_HANDLE>(control.HiiHandle); }

UINT8 FlagsAt(UINTN position, UINTN defaultIndex) {
  return position == defaultIndex ? kListDefaultOptionFlags : kListOptionFlags;
}

// The question's first option, as the template of the new ones; empty when it has none.
std::vector<UINT8> OptionTemplate(const SETUP_CONTROL& question) {
  const Bytes ifr = IfrBytesFrom(question.Opcode);
  const IFR_OPCODE opcode = IfrOpcodeAt(ifr, 0);
  if (!opcode || !opcode.Scope) return {};
  const UINTN end = IfrScopeEnd(ifr, 0);
  for (UINTN at = opcode.Length; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) break;
    if (op.OpCode == EFI_IFR_ONE_OF_OPTION_OP && op.Has(kOptionValueAt, sizeof(UINT8))) {
      return {op.Data, op.Data + op.Length};
    }
    at = IfrSkipOpcode(ifr, at);
  }
  return {};
}

// Rewrites the question's options: a private copy of its IFR holds the question, one copy of the
// template per option with its text, flags and value, and an END.
EFI_STATUS WriteOptions(SETUP_CONTROL* question, const std::vector<UINT8>& option,
                        const std::vector<LIST_OPTION>& options) {
  if (option.size() > kClonedOptionRoom) return EFI_UNSUPPORTED;
  UINT8* opcode = ControlCloneIfrForOptions(options.size(), question);
  if (!opcode) return EFI_OUT_OF_RESOURCES;
  UINT8* at = opcode + IfrOpcodeLength(opcode);
  for (const LIST_OPTION& entry : options) {
    std::memcpy(at, option.data(), option.size());
    std::memcpy(at + kOptionTextAt, &entry.Text, sizeof(entry.Text));
    at[kOptionFlagsAt] = entry.Flags;
    // The value is a 16-bit option number or index; a one-byte option takes its low byte.
    const UINTN width = option.size() - kOptionValueAt < sizeof(UINT16) ? 1 : sizeof(UINT16);
    std::memcpy(at + kOptionValueAt, &entry.Value, width);
    at += option.size();
  }
  std::memcpy(at, kEndOpcode, sizeof(kEndOpcode));
  question->HelpId = IfrGetHelpId(question->Opcode);
  return EFI_SUCCESS;
}

EFI_STRING_ID DisabledText(EFI_HII_HANDLE handle) {
  const PoolPtr<CHAR16> text(HiiLoadString(kOwnStrings, kDisabledStringId, nullptr));
  return text ? HiiAddStringAllLanguages(handle, text.Get()) : kNoStringId;
}

EFI_STRING_ID CachedStringId(STRING_ID_CACHE& cache, EFI_HII_HANDLE handle, UINTN index, const CHAR16* name) {
  if (handle != cache.Bound) return HiiAddStringAllLanguages(handle, name);
  if (cache.Ids.size() <= index) cache.Ids.resize(index + 1, kNoStringId);
  EFI_STRING_ID& id = cache.Ids[index];
  if (id != kNoStringId && !gVarCacheChanged) {
    const PoolPtr<CHAR16> stored(HiiLoadString(handle, id, nullptr));
    if (!stored || WideStrCmp(stored.Get(), name) != 0) HiiStoreStringAllLanguages(handle, id, name);
    return id;
  }
  id = HiiAddStringAllLanguages(handle, name);
  return id;
}

// The ids a cache holds belong to the form set last filled; filling another starts afresh.
void BindCache(STRING_ID_CACHE& cache, EFI_HII_HANDLE handle) {
  if (cache.Bound == handle) return;
  cache.Ids.assign(cache.Ids.size(), kNoStringId);
  cache.Bound = handle;
}

EFI_STRING_ID OptionName(const BOOT_OPTION_TABLE& table, STRING_ID_CACHE& cache, EFI_HII_HANDLE handle, UINTN index,
                         bool boot) {
  if (index >= table.Count) return kNoStringId;
  const BOOT_OPTION& option = table.Options[index];
  const CHAR16* name = boot ? BootOptionGetName(option) : option.Description;
  return CachedStringId(cache, handle, index, name ? name : u"");
}

EFI_STATUS FillFromTable(SETUP_CONTROL* question, UINTN defaultIndex, const BOOT_OPTION_TABLE& table,
                         STRING_ID_CACHE& cache, bool boot, UINT16 disabledValue) {
  if (!question) return EFI_INVALID_PARAMETER;
  const std::vector<UINT8> option = OptionTemplate(*question);
  if (option.empty()) return EFI_NOT_FOUND;
  const EFI_HII_HANDLE handle = HandleOf(*question);
  BindCache(cache, handle);
  std::vector<LIST_OPTION> options;
  for (UINTN i = 0; i < table.Count; ++i) {
    if (BootOptionIsHidden(table.Options[i])) continue;
    options.push_back(
        {OptionName(table, cache, handle, i, boot), table.Options[i].OptionNumber, FlagsAt(i, defaultIndex)});
  }
  options.push_back({DisabledText(handle), disabledValue, FlagsAt(table.Count, defaultIndex)});
  return WriteOptions(question, option, options);
}

bool HasPrompt(UINT8 op) {
  switch (op) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP: return true;
    default: return false;
  }
}

// A copy of one of the question's texts in the driver's own strings; 0 when it has none.
EFI_STRING_ID CopyToOwnStrings(EFI_HII_HANDLE handle, EFI_STRING_ID id) {
  const PoolPtr<CHAR16> text(id ? HiiLoadString(handle, id, nullptr) : nullptr);
  return text ? HiiAddStringAllLanguages(kOwnStrings, text.Get()) : EFI_STRING_ID{0};
}

}  // namespace

EFI_STATUS FillBootOptionOptions(SETUP_CONTROL* question, UINTN defaultIndex) {
  return FillFromTable(question, defaultIndex, gBootOptionTable, gBootStringIds, true, gBootDisabledValue);
}

EFI_STATUS FillDriverOptionOptions(SETUP_CONTROL* question, UINTN defaultIndex) {
  return FillFromTable(question, defaultIndex, gDriverOptionTable, gDriverStringIds, false, gDriverDisabledValue);
}

EFI_STATUS FillLegacyDeviceOptions(SETUP_CONTROL* question, UINTN defaultIndex) {
  if (!question) return EFI_INVALID_PARAMETER;
  const BOOT_OPTION* group = gCurrentLegacyGroup;
  if (!group) return EFI_NOT_READY;
  const std::vector<UINT8> option = OptionTemplate(*question);
  if (option.empty()) return EFI_NOT_FOUND;
  const EFI_HII_HANDLE handle = HandleOf(*question);
  std::vector<LIST_OPTION> options;
  for (UINTN i = 0; i < group->DeviceCount; ++i) {
    const LEGACY_DEVICE_ENTRY& device = group->Devices[i];
    CHAR16 name[kLegacyDeviceNameCharacters + 1] = {};
    std::memcpy(name, device.Name, sizeof(device.Name));
    options.push_back({HiiAddStringAllLanguages(handle, name), device.BbsIndex, FlagsAt(i, defaultIndex)});
  }
  options.push_back({DisabledText(handle), gBootDisabledValue, FlagsAt(group->DeviceCount, defaultIndex)});
  const EFI_STATUS status = WriteOptions(question, option, options);
  if (EFI_ERROR(status)) return status;
  // Position k of the question edits the group's entry k.
  if (question->Opcode[0] == EFI_IFR_ONE_OF_OP) {
    auto* copy = const_cast<UINT8*>(question->Opcode);
    UINT16 offset = 0;
    std::memcpy(&offset, copy + kVarStoreInfoAt, sizeof(offset));
    offset = static_cast<UINT16>(offset + group->LegacyGroupOffset + kLegacyGroupHeaderSize);
    std::memcpy(copy + kVarStoreInfoAt, &offset, sizeof(offset));
  }
  return EFI_SUCCESS;
}

EFI_STATUS FillLanguageOptions(SETUP_CONTROL* question) {
  if (!question) return EFI_INVALID_PARAMETER;
  const std::vector<UINT8> option = OptionTemplate(*question);
  if (option.empty()) return EFI_NOT_FOUND;
  std::vector<LIST_OPTION> options;
  for (UINT32 i = 0; i < gLanguageCount; ++i) {
    LANGUAGE_ENTRY& language = gLanguageList[i];
    const EFI_STRING_ID id = HiiStoreStringAllLanguages(kOwnStrings, language.NameStringId, language.Name);
    if (id != kNoStringId) language.NameStringId = id;
    options.push_back({language.NameStringId, static_cast<UINT16>(i), kListOptionFlags});
  }
  const EFI_HII_HANDLE handle = HandleOf(*question);
  const EFI_STRING_ID prompt = CopyToOwnStrings(handle, question->PromptId);
  const EFI_STRING_ID help = CopyToOwnStrings(handle, question->HelpId);
  EFI_STATUS status = WriteOptions(question, option, options);
  if (EFI_ERROR(status)) return status;
  auto* copy = const_cast<UINT8*>(question->Opcode);
  if (HasPrompt(copy[0]) && prompt) {
    std::memcpy(copy + kPromptAt, &prompt, sizeof(prompt));
    question->PromptId = prompt;
  }
  if (help) question->HelpId = help;
  question->HiiHandle = kCoreStringsHandle;
  return EFI_SUCCESS;
}

const UINT8* IfrFindSpecialCondition(const SETUP_CONTROL* control, UINT32* variableIndex) {
  return ControlFindSpecialVariable(control, variableIndex, nullptr);
}

EFI_STRING_ID BootOptionStringId(EFI_HII_HANDLE hiiHandle, UINTN index) {
  return OptionName(gBootOptionTable, gBootStringIds, hiiHandle, index, true);
}

EFI_STRING_ID DriverOptionStringId(EFI_HII_HANDLE hiiHandle, UINTN index) {
  return OptionName(gDriverOptionTable, gDriverStringIds, hiiHandle, index, false);
}

void OptionStringIdsFree() {
  gBootStringIds = {};
  gDriverStringIds = {};
}

bool BootTableHoldsLegacyGroup(const BOOT_OPTION* group) {
  for (UINTN i = 0; group && i < gBootOptionTable.Count; ++i) {
    if (&gBootOptionTable.Options[i] == group) return true;
  }
  return false;
}
