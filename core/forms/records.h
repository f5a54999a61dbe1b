// The records of the setup forms. The compiled setup data and the working tables built from the
// HII form sets hold pages, controls, variables and form-set keys in the same stored layouts, so
// the build-time compiler of the setup data writes exactly these bytes.
//
// Tables are OFFSET_LISTs: a UINT32 count and count UINT32 offsets, followed by the records they
// name. Pages, controls and variables start at 8-byte aligned offsets and form-set keys at 4-byte
// aligned ones, so every record is read in place through its struct. Fields are little-endian.
#pragma once

#include <cstring>

#include "runtime/bytes.h"
#include "uefi/base.h"
#include "uefi/hii/package.h"

// The lists themselves (OFFSET_LIST) are declared with the setup data (core/setup_data/setup_data.h).

// Bytes of an OFFSET_LIST's count and count offsets.
constexpr UINTN OffsetListHeaderSize(UINTN count) { return sizeof(UINT32) * (1 + count); }

// ---------------------------------------------------------------------------------------------
// SETUP_PAGE: one form. A 32-byte header, then ControlCount UINT32 offsets of the page's
// controls in the control area.

constexpr UINT64 kNoFormSetHandle = 0;         // a page with no form set behind it
constexpr UINT64 kRemovedPageHandle = 0xFFFF;  // its form set was removed, the update not yet finished

namespace PageFlag {
constexpr UINT32 TopLevel = 0x01;     // offered at the top level
constexpr UINT32 Modal = 0x10;        // the form has a MODAL_TAG
constexpr UINT32 Special = 0x20;      // hung under the board's page of other drivers' form sets
constexpr UINT32 StandardMap = 0x40;  // built from a FORM_MAP whose methods include the standard form
}  // namespace PageFlag

struct SETUP_PAGE {
  UINT64 HiiHandle;
  UINT16 FormSetKeyIndex;  // in gFormSetKeyList
  UINT16 FormId;
  UINT16 TextId;  // not written by the parser
  UINT16 TitleId;
  UINT16 PageNumber;        // position in gPageList
  UINT16 ParentPageNumber;  // 0: a top-level page
  UINT32 Flags;             // PageFlag
  UINT32 Reserved;
  UINT32 ControlCount;
};
static_assert(sizeof(SETUP_PAGE) == 32);
static_assert(offsetof(SETUP_PAGE, FormSetKeyIndex) == 0x08);
static_assert(offsetof(SETUP_PAGE, FormId) == 0x0A);
static_assert(offsetof(SETUP_PAGE, TitleId) == 0x0E);
static_assert(offsetof(SETUP_PAGE, PageNumber) == 0x10);
static_assert(offsetof(SETUP_PAGE, ParentPageNumber) == 0x12);
static_assert(offsetof(SETUP_PAGE, Flags) == 0x14);
static_assert(offsetof(SETUP_PAGE, ControlCount) == 0x1C);

constexpr UINTN SetupPageSize(UINT32 controlCount) { return sizeof(SETUP_PAGE) + sizeof(UINT32) * controlCount; }

// Offset in the control area of the page's control at position, or false past the count.
inline bool PageControlOffset(const SETUP_PAGE* page, UINTN position, UINT32* offset) {
  if (!page || position >= page->ControlCount) return false;
  std::memcpy(offset, reinterpret_cast<const UINT8*>(page) + sizeof(SETUP_PAGE) + sizeof(UINT32) * position,
              sizeof(UINT32));
  return true;
}

// ---------------------------------------------------------------------------------------------
// SETUP_CONTROL: one statement, question, check or rule. A 64-byte header, then the defaults.

enum SETUP_CONTROL_TYPE : UINT16 {
  CTRL_NONE = 0,  // LOCKED or MODAL_TAG outside a question, a placeholder record
  CTRL_SUBMENU = 1,
  CTRL_LABEL = 2,
  CTRL_TEXT = 3,
  CTRL_DATE = 4,
  CTRL_TIME = 5,
  CTRL_ONE_OF = 6,
  CTRL_SUBTITLE = 8,
  CTRL_INCONSISTENT_IF = 9,
  CTRL_CHECKBOX = 10,
  CTRL_NUMERIC = 11,
  CTRL_PASSWORD = 13,
  CTRL_MENU_BAR = 14,  // in the compiled setup data: the board's list of other drivers' form sets
  CTRL_ORDERED_LIST = 15,
  CTRL_STRING = 19,
  CTRL_NO_SUBMIT_IF = 22,
  CTRL_ACTION = 27,
  CTRL_RESET_BUTTON = 28,
  CTRL_RULE = 29,
  CTRL_SUBMENU_ALT = 30,
  CTRL_CHECKBOX_ALT = 31,
};

constexpr UINT16 kControlTypeMask = 0x0FFF;  // only the low 12 bits of the type are stored
constexpr UINT16 kNoDestinationPage = 0xFFFF;

// SETUP_CONTROL_FLAGS
constexpr UINT32 CF_DISPLAYABLE = 0x1;
constexpr UINT32 CF_ACCESS_LEVEL = 0x6;  // bits 1-2; see ControlAccessLevel
constexpr UINT32 CF_RESET_REQUIRED = 0x8;
constexpr UINT32 CF_READ_ONLY = 0x10;
constexpr UINT32 CF_CALLBACK = 0x20;
constexpr UINT32 CF_DEFAULT_BY_EXPRESSION = 0x40;
constexpr UINT32 CF_REFRESH_TICKS = 0xFF00;  // bits 8-15: 200 ms ticks, 0 none
constexpr UINT32 CF_REFRESH_EVENT_GROUP = 0x10000;
constexpr UINT32 CF_VALUE_EXPRESSIONS = 0x20000;

constexpr UINT32 kRefreshTicksShift = 8;

constexpr UINT64 kCoreStringsHandle = ~UINT64{0};  // a control of the setup core's own strings

// Default stores by DefaultId.
constexpr UINT16 kDefaultIdStandard = 0x0000;
constexpr UINT16 kDefaultIdManufacturing = 0x0020;

struct SETUP_CONTROL {
  UINT64 HiiHandle;
  UINT32 VariableIndex;  // position in gVariableList
  UINT16 QuestionId;     // DefaultId of a RESET_BUTTON, RuleId of a RULE, 0 for other statements
  UINT16 DevicePathStringId;
  UINT8 ExtraDefaultCount;
  UINT8 Reserved1;
  UINT16 DestinationQuestionId;
  UINT16 Type;  // SETUP_CONTROL_TYPE
  UINT16 PageNumber;
  UINT16 DestinationPage;  // kNoDestinationPage: none
  UINT16 Reserved2;
  UINT32 Flags;  // SETUP_CONTROL_FLAGS
  UINT16 HelpId;
  UINT16 Reserved3;
  UINT16 SkippedOpcodes;  // opcodes skipped inside question scopes before this one in its form walk
  UINT16 Reserved4;
  // Both point into a forms package. In the compiled setup data they hold offsets instead:
  // Opcode from the first byte of the form set's forms package (0: none), ConditionStart a
  // signed offset from Opcode, or from the package's first byte when there is none (0: none).
  const UINT8* Opcode;          // null for INCONSISTENT_IF and NO_SUBMIT_IF records
  const UINT8* ConditionStart;  // first opcode of the enclosing condition chain, null when none
  UINT16 ValueSize;
  UINT16 RecordValueSize;  // the same value; it sizes the record
  UINT16 PromptId;
  UINT16 Reserved5;
  // ValueSize bytes of manufacturing default, ValueSize bytes of standard default, then
  // ExtraDefaultCount entries of a UINT16 DefaultId and ValueSize value bytes.
};
static_assert(sizeof(SETUP_CONTROL) == 64);
static_assert(offsetof(SETUP_CONTROL, VariableIndex) == 0x08);
static_assert(offsetof(SETUP_CONTROL, QuestionId) == 0x0C);
static_assert(offsetof(SETUP_CONTROL, DevicePathStringId) == 0x0E);
static_assert(offsetof(SETUP_CONTROL, ExtraDefaultCount) == 0x10);
static_assert(offsetof(SETUP_CONTROL, DestinationQuestionId) == 0x12);
static_assert(offsetof(SETUP_CONTROL, Type) == 0x14);
static_assert(offsetof(SETUP_CONTROL, PageNumber) == 0x16);
static_assert(offsetof(SETUP_CONTROL, DestinationPage) == 0x18);
static_assert(offsetof(SETUP_CONTROL, Flags) == 0x1C);
static_assert(offsetof(SETUP_CONTROL, HelpId) == 0x20);
static_assert(offsetof(SETUP_CONTROL, SkippedOpcodes) == 0x24);
static_assert(offsetof(SETUP_CONTROL, Opcode) == 0x28);
static_assert(offsetof(SETUP_CONTROL, ConditionStart) == 0x30);
static_assert(offsetof(SETUP_CONTROL, ValueSize) == 0x38);
static_assert(offsetof(SETUP_CONTROL, RecordValueSize) == 0x3A);
static_assert(offsetof(SETUP_CONTROL, PromptId) == 0x3C);

constexpr UINTN SetupControlSize(UINTN valueSize, UINTN extraDefaults) {
  return sizeof(SETUP_CONTROL) + 2 * valueSize + extraDefaults * (sizeof(UINT16) + valueSize);
}
constexpr UINTN SetupControlSize(const SETUP_CONTROL& control) {
  return SetupControlSize(control.RecordValueSize, control.ExtraDefaultCount);
}

constexpr UINT8 ControlAccessLevel(const SETUP_CONTROL& control) { return (control.Flags & CF_ACCESS_LEVEL) >> 1; }
constexpr SETUP_CONTROL_TYPE ControlType(const SETUP_CONTROL& control) {
  return static_cast<SETUP_CONTROL_TYPE>(control.Type & kControlTypeMask);
}

// The default values that follow the header.
inline const UINT8* ControlManufacturingDefault(const SETUP_CONTROL* control) {
  return reinterpret_cast<const UINT8*>(control) + sizeof(SETUP_CONTROL);
}
inline const UINT8* ControlStandardDefault(const SETUP_CONTROL* control) {
  return ControlManufacturingDefault(control) + control->RecordValueSize;
}
// Extra default k: a UINT16 DefaultId (unaligned) and then RecordValueSize value bytes.
inline const UINT8* ControlExtraDefault(const SETUP_CONTROL* control, UINTN k) {
  return ControlStandardDefault(control) + control->RecordValueSize + k * (sizeof(UINT16) + control->RecordValueSize);
}
inline UINT16 ControlExtraDefaultId(const SETUP_CONTROL* control, UINTN k) {
  UINT16 id;
  std::memcpy(&id, ControlExtraDefault(control, k), sizeof(id));
  return id;
}

// ---------------------------------------------------------------------------------------------
// SETUP_VARIABLE: one variable store. The position in gVariableList is its variable index.

constexpr UINTN kVariableNameCharacters = 40;  // terminator included

namespace StoreFlag {
constexpr UINT32 NeverWritten = 0x02;
constexpr UINT32 NotStored = 0x04;  // no storage of its own: read answers the cached value
constexpr UINT32 EfiVarStore = 0x1000;
constexpr UINT32 NameValue = 0x2000;
}  // namespace StoreFlag

struct SETUP_VARIABLE {
  EFI_GUID Guid;
  CHAR16 Name[kVariableNameCharacters];
  UINT32 Attributes;  // 0: non-volatile, boot-service and runtime access
  UINT32 VarStoreId;
  UINT32 StoreFlags;    // StoreFlag
  UINT16 NameStringId;  // name/value store: VarName of the question that named this record
  UINT16 Reserved1;
  UINT64 HiiHandle;  // of the form set owning the store; 0: not yet bound
  UINT16 Size;
  UINT8 Reserved2[6];
};
static_assert(sizeof(SETUP_VARIABLE) == 128);
static_assert(offsetof(SETUP_VARIABLE, Name) == 0x10);
static_assert(offsetof(SETUP_VARIABLE, Attributes) == 0x60);
static_assert(offsetof(SETUP_VARIABLE, VarStoreId) == 0x64);
static_assert(offsetof(SETUP_VARIABLE, StoreFlags) == 0x68);
static_assert(offsetof(SETUP_VARIABLE, NameStringId) == 0x6C);
static_assert(offsetof(SETUP_VARIABLE, HiiHandle) == 0x70);
static_assert(offsetof(SETUP_VARIABLE, Size) == 0x78);

// ---------------------------------------------------------------------------------------------
// FORMSET_KEY: a form set as pages name it (by index in gFormSetKeyList).

struct FORMSET_KEY {
  EFI_GUID FormSetGuid;
  UINT16 Class;
  UINT16 SubClass;
};
static_assert(sizeof(FORMSET_KEY) == 20);
static_assert(offsetof(FORMSET_KEY, Class) == 0x10);
static_assert(offsetof(FORMSET_KEY, SubClass) == 0x12);

// ---------------------------------------------------------------------------------------------
// In this driver's memory only.

// One form set of the build: gFormSetTable. The last entry stands for the compiled setup data.
struct FORMSET_ENTRY {
  const UINT8* Package;  // pool copy of the forms package, null when none
  EFI_HII_HANDLE HiiHandle;
  UINT16 Class;
  UINT64 PackageListSize;  // of the exported package list; 0 for the compiled setup data's entry
  UINT8 Parsed;
  UINT16 SubClass;
  UINT64 PackageLength;  // bytes of Package, checked against the exported list

  Bytes PackageBytes() const { return Package ? Bytes(Package, PackageLength) : Bytes{}; }
};
static_assert(offsetof(FORMSET_ENTRY, PackageListSize) == 0x18);

// APP_DATA is the set of tables that AppDataBuild makes from the compiled setup data and every
// accepted form set: the page list, the control area, the variable list and the form-set key list
// with the form-set table behind them (core/forms/app_data.h).

// The answer of ControlGetCondition.
enum CONTROL_CONDITION : UINT8 {
  CONDITION_NONE = 0,
  CONDITION_SUPPRESSED = 1,
  CONDITION_GRAYED_OUT = 3,
  CONDITION_INCONSISTENT = 4,
  CONDITION_NO_SUBMIT = 5,
};
