#include "core/forms/form_walker.h"

#include <cstring>
#include <vector>

#include "core/browser/questions.h"
#include "core/forms/form_graph.h"
#include "core/forms/ifr_bytes.h"
#include "core/forms/refresh_events.h"
#include "core/forms/varstores.h"
#include "core/hii/hii_strings.h"
#include "core/support/pool.h"

UINT32 gCurVarIndex = 0;
UINT8 gExtraDefaultCount = 0;
bool gFormSetCondActive = false;
const UINT8* gFormSetCondStart = nullptr;
bool gCheckRewalkPending = false;
bool gInCheckRewalk = false;
EFI_GUID gRefreshGroupGuid = {};
bool gFormWalkStopped = false;

namespace {

// An INCONSISTENT_IF while the walk runs; stored as CTRL_INCONSISTENT_IF.
constexpr UINT16 kWalkInconsistentIf = 21;

constexpr UINTN kQuestionHeaderAt = sizeof(EFI_IFR_OP_HEADER);
constexpr UINTN kPromptAt = kQuestionHeaderAt + offsetof(EFI_IFR_STATEMENT_HEADER, Prompt);
constexpr UINTN kHelpAt = kQuestionHeaderAt + offsetof(EFI_IFR_STATEMENT_HEADER, Help);
constexpr UINTN kQuestionIdAt = kQuestionHeaderAt + offsetof(EFI_IFR_QUESTION_HEADER, QuestionId);
constexpr UINTN kVarStoreIdAt = kQuestionHeaderAt + offsetof(EFI_IFR_QUESTION_HEADER, VarStoreId);
constexpr UINTN kVarStoreInfoAt = kQuestionHeaderAt + offsetof(EFI_IFR_QUESTION_HEADER, VarStoreInfo);
constexpr UINTN kQuestionFlagsAt = kQuestionHeaderAt + offsetof(EFI_IFR_QUESTION_HEADER, Flags);
constexpr UINTN kQuestionExtraAt = sizeof(EFI_IFR_OP_HEADER) + sizeof(EFI_IFR_QUESTION_HEADER);  // byte 13

constexpr UINT8 kRefreshTicksPerSecond = 5;
constexpr UINT8 kRefreshSecondsMax = 51;
constexpr UINT8 kRefreshTicksMax = 255;
constexpr UINT16 kActionRefreshValue = 11;  // an ACTION whose suppress condition tests 11 refreshes

bool IsConditionOpener(UINT8 op) {
  return op == EFI_IFR_SUPPRESS_IF_OP || op == EFI_IFR_GRAY_OUT_IF_OP || op == EFI_IFR_DISABLE_IF_OP;
}
bool IsCheck(UINT8 op) { return op == EFI_IFR_NO_SUBMIT_IF_OP || op == EFI_IFR_INCONSISTENT_IF_OP; }
// The control type an opcode makes, or false when it makes no record.
bool RecordTypeOf(UINT8 op, UINT16* type) {
  switch (op) {
    case EFI_IFR_REF_OP: *type = CTRL_SUBMENU; return true;
    case EFI_IFR_TEXT_OP: *type = CTRL_TEXT; return true;
    case EFI_IFR_DATE_OP: *type = CTRL_DATE; return true;
    case EFI_IFR_TIME_OP: *type = CTRL_TIME; return true;
    case EFI_IFR_ONE_OF_OP: *type = CTRL_ONE_OF; return true;
    case EFI_IFR_SUBTITLE_OP: *type = CTRL_SUBTITLE; return true;
    case EFI_IFR_INCONSISTENT_IF_OP: *type = kWalkInconsistentIf; return true;
    case EFI_IFR_CHECKBOX_OP: *type = CTRL_CHECKBOX; return true;
    case EFI_IFR_NUMERIC_OP: *type = CTRL_NUMERIC; return true;
    case EFI_IFR_PASSWORD_OP: *type = CTRL_PASSWORD; return true;
    case EFI_IFR_ORDERED_LIST_OP: *type = CTRL_ORDERED_LIST; return true;
    case EFI_IFR_STRING_OP: *type = CTRL_STRING; return true;
    case EFI_IFR_NO_SUBMIT_IF_OP: *type = CTRL_NO_SUBMIT_IF; return true;
    case EFI_IFR_ACTION_OP: *type = CTRL_ACTION; return true;
    case EFI_IFR_RESET_BUTTON_OP: *type = CTRL_RESET_BUTTON; return true;
    case EFI_IFR_RULE_OP: *type = CTRL_RULE; return true;
    case EFI_IFR_LOCKED_OP:
    case EFI_IFR_MODAL_TAG_OP: *type = CTRL_NONE; return true;
    default: return false;
  }
}

// Calls visit(op, offset) for the opcode at 0 of ifr and, when it opens one, every opcode of its
// scope up to (not with) the closing END; visit returns false to stop early.
template <typename Visit>
void ForEachInScope(Bytes ifr, Visit visit) {
  const IFR_OPCODE first = IfrOpcodeAt(ifr, 0);
  if (!first || !visit(first, 0)) return;
  if (!first.Scope) return;
  UINTN depth = 1;
  for (UINTN at = first.Length;;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) return;
    if (op.OpCode == EFI_IFR_END_OP && --depth == 0) return;
    if (!visit(op, at)) return;
    if (op.Scope) ++depth;
    at += op.Length;
  }
}

bool ScopeHoldsValueExpression(Bytes ifr) {
  bool holds = false;
  ForEachInScope(ifr, [&](const IFR_OPCODE& op, UINTN at) {
    holds = at != 0 && (op.OpCode == EFI_IFR_MAP_OP || op.OpCode == EFI_IFR_READ_OP || op.OpCode == EFI_IFR_WRITE_OP);
    return !holds;
  });
  return holds;
}

UINT16 ScopeDevicePathId(Bytes ifr) {
  UINT16 id = 0;
  ForEachInScope(ifr, [&](const IFR_OPCODE& op, UINTN at) {
    if (at == 0 || op.OpCode != EFI_IFR_VARSTORE_DEVICE_OP) return true;
    id = op.Field<UINT16>(offsetof(EFI_IFR_VARSTORE_DEVICE, DevicePath));
    return false;
  });
  return id;
}

// A SUBTITLE whose scope holds statements: its scope is part of the form, not of the subtitle.
bool IsSubtitleWithChildren(Bytes ifr, const IFR_OPCODE& op) {
  if (op.OpCode != EFI_IFR_SUBTITLE_OP || !op.Scope) return false;
  const IFR_OPCODE next = IfrOpcodeAt(ifr, op.Length);
  return next && next.OpCode != EFI_IFR_END_OP;
}

// ---- Storage of one question ------------------------------------------------------------------

struct STORAGE_READ {
  QUESTION_STORAGE* Storage;
  UINTN ExtraCapacity = 0;
  UINT8 QuestionFlags = 0;
  UINT16 QuestionSize = 0;
  UINT16 VarStoreInfo = 0;
  UINT8 Ticks = 0;
  bool VariableFound = false;
  bool ExtrasFailed = false;
};

void LookUpVariable(UINT64 hiiHandle, Bytes ifr, const IFR_OPCODE& op, STORAGE_READ& read) {
  gCurVarIndex = VarStoreMapLookup(op.Field<UINT16>(kVarStoreIdAt), hiiHandle, ifr);
  read.VariableFound = true;
  read.QuestionFlags = op.Field<UINT8>(kQuestionFlagsAt);
  read.VarStoreInfo = op.Field<UINT16>(kVarStoreInfoAt);
}

void AddExtraDefault(STORAGE_READ& read, UINT16 defaultId, const UINT8* value) {
  QUESTION_STORAGE& storage = *read.Storage;
  if (storage.ExtraCount >= 0xFF || read.ExtrasFailed) return;  // the record counts them in a byte
  if (storage.ExtraCount == read.ExtraCapacity) {
    const UINTN capacity = read.ExtraCapacity ? read.ExtraCapacity * 2 : 4;
    auto* grown = static_cast<QUESTION_DEFAULT*>(MemReallocate(
        storage.Extras, read.ExtraCapacity * sizeof(QUESTION_DEFAULT), capacity * sizeof(QUESTION_DEFAULT)));
    if (!grown) {
      read.ExtrasFailed = true;
      return;
    }
    storage.Extras = grown;
    read.ExtraCapacity = capacity;
  }
  QUESTION_DEFAULT& extra = storage.Extras[storage.ExtraCount++];
  extra.DefaultId = defaultId;
  std::memcpy(extra.Value, value, kMaxValueSize);
}

void ReadOption(const IFR_OPCODE& op, STORAGE_READ& read) {
  const auto flags = op.Field<UINT8>(offsetof(EFI_IFR_ONE_OF_OPTION, Flags));
  const auto type = op.Field<UINT8>(offsetof(EFI_IFR_ONE_OF_OPTION, Type));
  const Bytes value =
      Bytes(op.Data, op.Length)
          .subspan(op.Has(0, offsetof(EFI_IFR_ONE_OF_OPTION, Value)) ? offsetof(EFI_IFR_ONE_OF_OPTION, Value)
                                                                     : op.Length);
  QUESTION_STORAGE& storage = *read.Storage;
  if (flags & EFI_IFR_OPTION_DEFAULT) {
    storage.ValueSize = static_cast<UINT16>(IfrCopyTypedValue(type, value, storage.ValueSize, storage.Standard, {}));
  }
  if (flags & EFI_IFR_OPTION_DEFAULT_MFG) {
    storage.ValueSize =
        static_cast<UINT16>(IfrCopyTypedValue(type, value, storage.ValueSize, storage.Manufacturing, {}));
  }
}

void ReadDefault(Bytes ifr, const IFR_OPCODE& op, STORAGE_READ& read, UINT32* flags) {
  constexpr UINTN kValueAt = offsetof(EFI_IFR_DEFAULT, Value);
  const auto defaultId = op.Field<UINT16>(offsetof(EFI_IFR_DEFAULT, DefaultId));
  const auto type = op.Field<UINT8>(offsetof(EFI_IFR_DEFAULT, Type));
  const Bytes value = Bytes(op.Data, op.Length).subspan(op.Length > kValueAt ? kValueAt : op.Length);
  QUESTION_STORAGE& storage = *read.Storage;
  if (type == EFI_IFR_TYPE_BUFFER) storage.ValueSize = static_cast<UINT16>(value.size());
  if (type == EFI_IFR_TYPE_REF) storage.ValueSize = sizeof(EFI_HII_REF);

  UINT8 copied[kMaxValueSize] = {};
  if (op.Scope && type > EFI_IFR_TYPE_BUFFER) {
    *flags |= CF_DEFAULT_BY_EXPRESSION;
  } else {
    storage.ValueSize = static_cast<UINT16>(IfrCopyTypedValue(type, value, storage.ValueSize, copied, ifr));
    if (defaultId == kDefaultIdStandard) std::memcpy(storage.Standard, copied, sizeof(copied));
    if (defaultId == kDefaultIdManufacturing) std::memcpy(storage.Manufacturing, copied, sizeof(copied));
    if (storage.ValueSize == 0 && type == EFI_IFR_TYPE_OTHER) *flags |= CF_DEFAULT_BY_EXPRESSION;
  }
  AddExtraDefault(read, defaultId, copied);
  if (read.QuestionSize != 0) storage.ValueSize = read.QuestionSize;
}

// One opcode of the question's own opcode and scope; at is its offset in ifr (0: the question).
void ReadStorageOpcode(UINT64 hiiHandle, Bytes ifr, const IFR_OPCODE& op, UINTN at, STORAGE_READ& read, UINT32* flags,
                       const UINT8* conditionStart) {
  QUESTION_STORAGE& storage = *read.Storage;
  const Bytes here = ifr.subspan(at);
  switch (op.OpCode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      LookUpVariable(hiiHandle, here, op, read);
      read.QuestionSize = IfrNumericWidth(op.Field<UINT8>(kQuestionExtraAt));
      if (op.OpCode == EFI_IFR_NUMERIC_OP) read.Ticks = 0;
      break;
    case EFI_IFR_CHECKBOX_OP: {
      LookUpVariable(hiiHandle, here, op, read);
      const auto checkboxFlags = op.Field<UINT8>(kQuestionExtraAt);
      if (checkboxFlags & EFI_IFR_CHECKBOX_DEFAULT) {
        storage.Standard[0] = 1;
        storage.ValueSize = 1;
      }
      if (checkboxFlags & EFI_IFR_CHECKBOX_DEFAULT_MFG) {
        storage.Manufacturing[0] = 1;
        storage.ValueSize = 1;
      }
      read.QuestionSize = 1;
      read.Ticks = 0;
      break;
    }
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP: LookUpVariable(hiiHandle, here, op, read); break;
    case EFI_IFR_ACTION_OP:
      LookUpVariable(hiiHandle, here, op, read);
      if (IfrGetSuppressIfValue(conditionStart, op.Data) == kActionRefreshValue) read.Ticks = 1;
      break;
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
      LookUpVariable(hiiHandle, here, op, read);
      if ((op.Field<UINT8>(kQuestionExtraAt) & EFI_QF_DATE_STORAGE) == QF_DATE_STORAGE_TIME) {
        read.Ticks = kRefreshTicksPerSecond;
      }
      break;
    case EFI_IFR_ORDERED_LIST_OP:
      LookUpVariable(hiiHandle, here, op, read);
      read.QuestionSize = op.Field<UINT8>(offsetof(EFI_IFR_ORDERED_LIST, MaxContainers));
      break;
    case EFI_IFR_REF_OP: read.QuestionFlags = op.Field<UINT8>(kQuestionFlagsAt); break;
    case EFI_IFR_LOCKED_OP:
      if (at != 0) read.QuestionFlags |= EFI_IFR_FLAG_READ_ONLY;
      break;
    case EFI_IFR_ONE_OF_OPTION_OP: ReadOption(op, read); break;
    case EFI_IFR_DEFAULT_OP: ReadDefault(here, op, read, flags); break;
    case EFI_IFR_REFRESH_OP: {
      const auto interval = op.Field<UINT8>(offsetof(EFI_IFR_REFRESH, RefreshInterval));
      read.Ticks =
          interval <= kRefreshSecondsMax ? static_cast<UINT8>(interval * kRefreshTicksPerSecond) : kRefreshTicksMax;
      break;
    }
    case EFI_IFR_REFRESH_ID_OP:
      gRefreshGroupGuid = op.Field<EFI_GUID>(offsetof(EFI_IFR_REFRESH_ID, RefreshEventGroupId));
      *flags |= CF_REFRESH_EVENT_GROUP;
      break;
    case EFI_IFR_NO_SUBMIT_IF_OP:
    case EFI_IFR_INCONSISTENT_IF_OP:
      // The checks inside a question's scope are recorded by a second walk over that scope.
      if (at != 0 && !gInCheckRewalk) gCheckRewalkPending = true;
      break;
    default: break;
  }
}

// A name/value record takes its name from the question that first uses it.
void NameVariableAfterQuestion(const STORAGE_READ& read) {
  if (!read.VariableFound) return;
  SETUP_VARIABLE* variable = WorkingVariable(gCurVarIndex);
  if (!variable || !(variable->StoreFlags & (StoreFlag::NameValue | StoreFlag::EfiVarStore))) return;
  variable->NameStringId = read.VarStoreInfo;
  if (variable->Name[0] != 0) return;
  PoolPtr<CHAR16> text(
      HiiLoadString(reinterpret_cast<EFI_HII_HANDLE>(variable->HiiHandle), read.VarStoreInfo, nullptr));
  if (!text) return;
  UINTN length = 0;
  while (text.Get()[length] != 0) ++length;
  if (length >= kVariableNameCharacters) return;
  std::memcpy(variable->Name, text.Get(), (length + 1) * sizeof(CHAR16));
}

// ---- The walk of one form --------------------------------------------------------------------

struct WALK {
  UINT64 HiiHandle;
  Bytes Form;
  PAGE_BUFFER* Page;
  std::vector<UINT8> Scopes;  // opcodes whose scope is open
  bool ChainClosed = true;
  const UINT8* ChainStart = nullptr;
  UINTN ChainNesting = 0;
  bool Locked = false;
  UINT16 Skipped = 0;
};

void OpenChain(WALK& walk, const IFR_OPCODE& op) {
  if (walk.ChainClosed) {
    walk.ChainClosed = false;
    walk.ChainStart = gFormSetCondActive ? gFormSetCondStart : op.Data;
  }
  ++walk.ChainNesting;
}

// An END: true when it closes the form.
bool CloseScope(WALK& walk) {
  if (walk.Scopes.empty()) return false;
  const UINT8 closed = walk.Scopes.back();
  walk.Scopes.pop_back();
  if (closed == EFI_IFR_FORM_OP || closed == EFI_IFR_FORM_MAP_OP) return true;
  if ((IsConditionOpener(closed) || IsCheck(closed)) && walk.ChainNesting > 0 && --walk.ChainNesting == 0) {
    walk.ChainClosed = true;
    walk.ChainStart = nullptr;
  }
  return false;
}

// The offset of the END that closes the question's scope, counting the opcodes passed (that END
// included) into the walk's skipped count. Options are passed over by their length alone.
UINTN SkipQuestionScope(WALK& walk, UINTN at, const IFR_OPCODE& question) {
  UINTN position = at + question.Length;
  for (UINTN depth = 1;;) {
    const IFR_OPCODE op = IfrOpcodeAt(walk.Form, position);
    if (!op) return walk.Form.size();
    ++walk.Skipped;
    if (op.OpCode == EFI_IFR_END_OP && --depth == 0) return position;
    if (op.Scope && op.OpCode != EFI_IFR_ONE_OF_OPTION_OP) ++depth;
    position += op.Length;
  }
}

struct RECORD_FIELDS {
  UINT16 Type;
  UINT16 DestinationPage;
  UINT16 DestinationQuestionId;
  UINT32 Flags;
  const UINT8* RuleExpression;
};

// Builds the control record of the opcode at `at` and appends it. False when the walk must stop.
bool MakeRecord(WALK& walk, UINTN at, const IFR_OPCODE& op, RECORD_FIELDS& fields) {
  const Bytes here = walk.Form.subspan(at);
  const bool subtitleWithChildren = IsSubtitleWithChildren(here, op);
  const UINT16 devicePathId = op.Scope ? ScopeDevicePathId(here) : 0;

  // A subtitle's scope holds statements of its own, not storage of the subtitle.
  QUESTION_STORAGE storage{};
  const Bytes storageScope = subtitleWithChildren ? here.first(op.Length) : here;
  const UINTN extras = IfrReadQuestionStorage(walk.HiiHandle, storageScope, &storage, &fields.Flags, walk.ChainStart);
  PoolPtr<QUESTION_DEFAULT> extraDefaults(storage.Extras);
  gExtraDefaultCount = static_cast<UINT8>(extras);
  if (walk.Locked) fields.Flags |= CF_READ_ONLY;

  const UINTN valueSize = storage.ValueSize;
  const UINTN size = SetupControlSize(valueSize, extras);
  PoolPtr<UINT8> record(static_cast<UINT8*>(PoolAllocZeroed(size)));
  if (!record) return false;
  auto* control = reinterpret_cast<SETUP_CONTROL*>(record.Get());
  const bool question = IfrIsQuestionOpcode(op.OpCode);
  control->HiiHandle = walk.HiiHandle;
  control->VariableIndex = gCurVarIndex;
  control->QuestionId = question                       ? op.Field<UINT16>(kQuestionIdAt)
                        : op.OpCode == EFI_IFR_RULE_OP ? op.Field<UINT8>(offsetof(EFI_IFR_RULE, RuleId))
                                                       : UINT16{0};
  control->DevicePathStringId = devicePathId;
  control->ExtraDefaultCount = static_cast<UINT8>(extras);
  control->DestinationQuestionId = fields.DestinationQuestionId;
  control->Type = (fields.Type == kWalkInconsistentIf ? UINT16{CTRL_INCONSISTENT_IF} : fields.Type) & kControlTypeMask;
  control->PageNumber = static_cast<UINT16>(WorkingPageCount());
  control->DestinationPage = fields.DestinationPage;
  control->HelpId = question || op.OpCode == EFI_IFR_TEXT_OP ? op.Field<UINT16>(kHelpAt) : UINT16{0};
  control->SkippedOpcodes = walk.Skipped;
  control->Opcode = IsCheck(op.OpCode) ? nullptr : op.Data;
  control->ConditionStart = fields.RuleExpression ? fields.RuleExpression
                            : gFormSetCondActive  ? gFormSetCondStart
                                                  : walk.ChainStart;
  control->ValueSize = control->RecordValueSize = static_cast<UINT16>(valueSize);
  control->PromptId = question || op.OpCode == EFI_IFR_TEXT_OP || op.OpCode == EFI_IFR_SUBTITLE_OP
                          ? op.Field<UINT16>(kPromptAt)
                          : UINT16{0};
  UINT8* values = record.Get() + sizeof(SETUP_CONTROL);
  std::memcpy(values, storage.Manufacturing, valueSize);
  std::memcpy(values + valueSize, storage.Standard, valueSize);
  for (UINTN k = 0; k < extras; ++k) {
    UINT8* entry = values + 2 * valueSize + k * (sizeof(UINT16) + valueSize);
    std::memcpy(entry, &storage.Extras[k].DefaultId, sizeof(UINT16));
    std::memcpy(entry + sizeof(UINT16), storage.Extras[k].Value, valueSize);
  }

  if ((PageBufferHeader(*walk.Page)->Flags & PageFlag::StandardMap) && op.Scope && control->Type != CTRL_NONE &&
      !subtitleWithChildren && ScopeHoldsValueExpression(here)) {
    fields.Flags |= CF_VALUE_EXPRESSIONS;
  }
  control->Flags = fields.Flags;
  if (op.OpCode == EFI_IFR_CHECKBOX_OP) control->Type = IfrCheckboxControlType(op.Data);
  if ((control->Flags & CF_REFRESH_EVENT_GROUP) && EFI_ERROR(QuestionRefreshEventCreate(control))) return false;

  UINT32 offset = 0;
  if (EFI_ERROR(ControlAreaAppend(record.Get(), size, &offset))) return false;
  return !EFI_ERROR(
      OffsetListAppend(&walk.Page->Record, &walk.Page->Capacity, &walk.Page->Used, &offset, sizeof(offset)));
}

// The question's checks get records of their own right after it: its scope is walked once more.
void RewalkChecks(WALK& walk, UINTN contentStart, UINTN contentEnd) {
  if (!gCheckRewalkPending || gInCheckRewalk) return;
  gCheckRewalkPending = false;
  gInCheckRewalk = true;
  const bool condActive = gFormSetCondActive;
  gFormSetCondActive = false;
  IfrParseFormBody(walk.HiiHandle, walk.Form.subspan(contentStart, contentEnd - contentStart), walk.Page);
  gFormSetCondActive = condActive;
  gInCheckRewalk = false;
}

}  // namespace

UINTN IfrParseFormBody(UINT64 hiiHandle, Bytes form, PAGE_BUFFER* page) {
  WALK walk{hiiHandle, form, page};
  for (UINTN at = 0; at < form.size();) {
    const IFR_OPCODE op = IfrOpcodeAt(form, at);
    if (!op) {
      gFormWalkStopped = true;
      return form.size();
    }

    RECORD_FIELDS fields{CTRL_NONE, kNoDestinationPage, 0, CF_DISPLAYABLE, nullptr};
    gCurVarIndex = 0;
    if (op.Scope) walk.Scopes.push_back(op.OpCode);

    bool makeRecord = RecordTypeOf(op.OpCode, &fields.Type);
    switch (op.OpCode) {
      case EFI_IFR_REF_OP:
        fields.DestinationPage = FormGraphGetPage(op.Field<UINT16>(offsetof(EFI_IFR_REF, FormId)));
        if (op.Length > sizeof(EFI_IFR_REF) + 1) {
          fields.DestinationQuestionId = op.Field<UINT16>(offsetof(EFI_IFR_REF2, QuestionId));
        }
        break;
      case EFI_IFR_RULE_OP: fields.RuleExpression = at + op.Length < form.size() ? op.Data + op.Length : nullptr; break;
      case EFI_IFR_LOCKED_OP: walk.Locked = true; break;
      case EFI_IFR_MODAL_TAG_OP: PageBufferHeader(*page)->Flags |= PageFlag::Modal; break;
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP: IfrParseVarStore(form.subspan(at), hiiHandle); break;
      case EFI_IFR_END_OP:
        if (CloseScope(walk)) return at + op.Length;
        break;
      default: break;
    }
    if (IsConditionOpener(op.OpCode) || IsCheck(op.OpCode)) OpenChain(walk, op);

    UINTN skippedTo = at + op.Length;
    if (makeRecord) {
      if (!MakeRecord(walk, at, op, fields)) {
        gFormWalkStopped = true;
        gCheckRewalkPending = false;
        return form.size();
      }
      if (op.Scope && fields.Type != CTRL_NONE && !IsSubtitleWithChildren(form.subspan(at), op)) {
        skippedTo = SkipQuestionScope(walk, at, op);
      }
      RewalkChecks(walk, at + op.Length, skippedTo);
    }
    at = skippedTo;
  }
  return form.size();
}

UINTN IfrReadQuestionStorage(UINT64 hiiHandle, Bytes question, QUESTION_STORAGE* storage, UINT32* flags,
                             const UINT8* conditionStart) {
  *storage = {};
  STORAGE_READ read{storage};
  ForEachInScope(question, [&](const IFR_OPCODE& op, UINTN at) {
    ReadStorageOpcode(hiiHandle, question, op, at, read, flags, conditionStart);
    return true;
  });
  constexpr UINT32 kQuestionFlagBits = CF_RESET_REQUIRED | CF_READ_ONLY | CF_CALLBACK;
  *flags &= ~(kQuestionFlagBits | CF_REFRESH_TICKS);
  if (read.QuestionFlags & EFI_IFR_FLAG_RESET_REQUIRED) *flags |= CF_RESET_REQUIRED;
  if (read.QuestionFlags & EFI_IFR_FLAG_READ_ONLY) *flags |= CF_READ_ONLY;
  if (read.QuestionFlags & EFI_IFR_FLAG_CALLBACK) *flags |= CF_CALLBACK;
  *flags |= UINT32{read.Ticks} << kRefreshTicksShift;
  NameVariableAfterQuestion(read);
  return storage->ExtraCount;
}

UINTN IfrCopyTypedValue(UINT8 type, Bytes value, UINTN size, UINT8* out, Bytes opcode) {
  UINTN width = 0;
  switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN: width = 1; break;
    case EFI_IFR_TYPE_NUM_SIZE_16:
    case EFI_IFR_TYPE_STRING: width = 2; break;
    case EFI_IFR_TYPE_NUM_SIZE_32: width = 4; break;
    case EFI_IFR_TYPE_NUM_SIZE_64: width = 8; break;
    case EFI_IFR_TYPE_TIME: width = sizeof(EFI_HII_TIME); break;
    case EFI_IFR_TYPE_DATE: width = sizeof(EFI_HII_DATE); break;
    case EFI_IFR_TYPE_BUFFER:
    case EFI_IFR_TYPE_REF: width = size < kMaxValueSize ? size : kMaxValueSize; break;
    case EFI_IFR_TYPE_OTHER: {
      // DEFAULT { VALUE { UINTn constant } }: the constant is the value.
      const IFR_OPCODE defaultOp = IfrOpcodeAt(opcode, 0);
      const IFR_OPCODE valueOp = defaultOp.Scope ? IfrOpcodeAt(opcode, defaultOp.Length) : IFR_OPCODE{};
      const IFR_OPCODE constant =
          valueOp.OpCode == EFI_IFR_VALUE_OP ? IfrOpcodeAt(opcode, defaultOp.Length + valueOp.Length) : IFR_OPCODE{};
      if (constant && constant.OpCode >= EFI_IFR_UINT8_OP && constant.OpCode <= EFI_IFR_UINT64_OP) {
        width = UINTN{1} << (constant.OpCode - EFI_IFR_UINT8_OP);
        value = Bytes(constant.Data, constant.Length).subspan(sizeof(EFI_IFR_OP_HEADER));
      }
      break;
    }
    default:
      if (out) out[0] = 0;
      return 0;
  }
  if (out) {
    const UINTN present = value.size() < width ? value.size() : width;
    std::memset(out, 0, width > 8 ? width : 8);
    if (present) std::memcpy(out, value.data(), present);
  }
  return width;
}
