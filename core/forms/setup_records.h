// The stored records of the setup forms: pages, controls, variables and form-set keys. The
// compiled setup data holds them as built by the firmware build, and the working tables built
// from the HII form sets use the same layouts.
#pragma once

#include "uefi/base.h"

struct SETUP_PAGE {
  UINT64 HiiHandle;  // 0: no form set behind the page; kRemovedPageHandle: its form set was removed
  UINT16 FormSetKeyIndex;
  UINT16 FormId;
  UINT16 TextId;
  UINT16 TitleId;
  UINT16 PageNumber;
  UINT16 ParentPageNumber;  // 0: a top-level page
  UINT32 Flags;
  UINT32 Reserved;
  UINT32 ControlCount;
  // ControlCount UINT32 offsets of the page's controls in the control area follow.
};
static_assert(sizeof(SETUP_PAGE) == 32);
static_assert(offsetof(SETUP_PAGE, TitleId) == 0x0E);
static_assert(offsetof(SETUP_PAGE, Flags) == 0x14);
static_assert(offsetof(SETUP_PAGE, ControlCount) == 0x1C);

constexpr UINT64 kRemovedPageHandle = 0xFFFF;

struct SETUP_CONTROL {
  UINT64 HiiHandle;  // all ones: the setup core's own strings
  UINT32 VariableIndex;
  UINT16 QuestionId;
  UINT16 DevicePathStringId;
  UINT8 ExtraDefaultCount;
  UINT8 Reserved1;
  UINT16 DestinationQuestionId;
  UINT16 Type;
  UINT16 PageNumber;
  UINT16 DestinationPage;  // 0xFFFF: none
  UINT16 Reserved2;
  UINT32 Flags;
  UINT16 HelpId;
  UINT16 Reserved3;
  UINT16 SkippedOpcodes;
  UINT16 Reserved4;
  UINT64 Opcode;  // a pointer; in the compiled setup data an offset
  UINT64 ConditionStart;
  UINT16 ValueSize;
  UINT16 RecordValueSize;
  UINT16 PromptId;
  UINT16 Reserved5;
  // Manufacturing default, standard default (ValueSize bytes each), then ExtraDefaultCount
  // entries of a UINT16 DefaultId and ValueSize bytes.
};
static_assert(sizeof(SETUP_CONTROL) == 64);
static_assert(offsetof(SETUP_CONTROL, Type) == 0x14);
static_assert(offsetof(SETUP_CONTROL, Flags) == 0x1C);
static_assert(offsetof(SETUP_CONTROL, Opcode) == 0x28);
static_assert(offsetof(SETUP_CONTROL, ValueSize) == 0x38);
static_assert(offsetof(SETUP_CONTROL, PromptId) == 0x3C);

constexpr UINTN SetupControlSize(UINT16 valueSize, UINT8 extraDefaults) {
  return sizeof(SETUP_CONTROL) + 2u * valueSize + extraDefaults * (sizeof(UINT16) + valueSize);
}

constexpr UINTN kVariableNameCharacters = 40;  // terminator included

struct SETUP_VARIABLE {
  EFI_GUID Guid;
  CHAR16 Name[kVariableNameCharacters];
  UINT32 Attributes;  // 0: non-volatile, boot-service and runtime access
  UINT32 VarStoreId;
  UINT32 StoreFlags;
  UINT16 NameStringId;  // of the question that named a name/value record
  UINT16 Reserved1;
  UINT64 HiiHandle;  // of the form set owning the store; 0: not yet bound
  UINT16 Size;
  UINT8 Reserved2[6];
};
static_assert(sizeof(SETUP_VARIABLE) == 128);
static_assert(offsetof(SETUP_VARIABLE, Attributes) == 0x60);
static_assert(offsetof(SETUP_VARIABLE, StoreFlags) == 0x68);
static_assert(offsetof(SETUP_VARIABLE, HiiHandle) == 0x70);
static_assert(offsetof(SETUP_VARIABLE, Size) == 0x78);

namespace StoreFlag {
constexpr UINT32 NeverWritten = 0x02;
constexpr UINT32 NotStored = 0x04;  // answered from the variable cache
constexpr UINT32 EfiVarStore = 0x1000;
constexpr UINT32 NameValue = 0x2000;
}  // namespace StoreFlag

struct FORMSET_KEY {
  EFI_GUID FormSetGuid;
  UINT16 Class;
  UINT16 SubClass;
};
static_assert(sizeof(FORMSET_KEY) == 20);
