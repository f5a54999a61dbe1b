#include "core/browser/config_access.h"

#include <cstring>
#include <utility>

#include "core/browser/browser_context.h"
#include "core/browser/package_notify.h"
#include "core/browser/question_fields.h"
#include "core/forms/ifr_bytes.h"
#include "core/hii/hii_strings.h"
#include "core/support/pool.h"
#include "core/support/secret.h"
#include "core/support/wide_string.h"
#include "core/variables/password_copy.h"
#include "core/variables/setup_control.h"
#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "uefi/hii/ifr.h"

namespace {

constexpr UINTN kPromptAt = 2;
constexpr UINTN kQuestionConfigAt = 13;
constexpr UINTN kNumericFlagsAt = 13;
constexpr UINT8 kNumericSizeMask = 0x03;

// The old value of the question being changed, written back while the driver decides.
PoolPtr<UINT8> gSavedQuestionValue;
UINTN gSavedQuestionValueSize = 0;
// The text typed for a password question.
Secret gSavedQuestionText;

bool HasCallback(const SETUP_CONTROL& control) { return control.Flags & CF_CALLBACK; }

EFI_HII_HANDLE HandleOf(const SETUP_CONTROL& control) { return reinterpret_cast<EFI_HII_HANDLE>(control.HiiHandle); }

bool MapAction(UINTN argument, EFI_BROWSER_ACTION* action) {
  switch (argument) {
    case QUESTION_CALLBACK_CHANGED: *action = EFI_BROWSER_ACTION_CHANGING; return true;
    case QUESTION_CALLBACK_RETRIEVE: *action = EFI_BROWSER_ACTION_RETRIEVE; return true;
    case QUESTION_CALLBACK_FORM_OPEN: *action = EFI_BROWSER_ACTION_FORM_OPEN; return true;
    case QUESTION_CALLBACK_FORM_CLOSE: *action = EFI_BROWSER_ACTION_FORM_CLOSE; return true;
    case QUESTION_CALLBACK_DEFAULT_STANDARD: *action = EFI_BROWSER_ACTION_DEFAULT_STANDARD; return true;
    case QUESTION_CALLBACK_DEFAULT_MANUFACTURING: *action = EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING; return true;
    default: return false;
  }
}

// The value type the driver expects for the question's opcode; false for opcodes that make no
// callback.
bool ValueTypeOf(const UINT8* opcode, UINT8* type) {
  switch (opcode[0]) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      *type = IfrOpcodeLength(opcode) > kNumericFlagsAt ? opcode[kNumericFlagsAt] & kNumericSizeMask : 0;
      return true;
    case EFI_IFR_CHECKBOX_OP: *type = EFI_IFR_TYPE_BOOLEAN; return true;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP: *type = EFI_IFR_TYPE_STRING; return true;
    case EFI_IFR_ACTION_OP: *type = EFI_IFR_TYPE_OTHER; return true;
    case EFI_IFR_REF_OP: *type = EFI_IFR_TYPE_REF; return true;
    case EFI_IFR_DATE_OP: *type = EFI_IFR_TYPE_DATE; return true;
    case EFI_IFR_TIME_OP: *type = EFI_IFR_TYPE_TIME; return true;
    case EFI_IFR_ORDERED_LIST_OP: *type = EFI_IFR_TYPE_BUFFER; return true;
    default: return false;
  }
}

bool IsText(UINT8 op) { return op == EFI_IFR_PASSWORD_OP || op == EFI_IFR_STRING_OP; }
bool CarriesValue(UINT8 op) { return op != EFI_IFR_ACTION_OP && op != EFI_IFR_REF_OP; }

bool FollowsWithChanged(UINT8 op) {
  switch (op) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP: return true;
    default: return false;
  }
}

UINT16 OpcodeWord(const UINT8* opcode, UINTN offset) {
  return IfrOpcodeAt(IfrBytesFrom(opcode), 0).Field<UINT16>(offset);
}

// The value handed to the driver: at least the 22 bytes of the value union, more for a longer
// ordered list, which the driver reads in place of the union; text questions have room for a
// terminator.
struct CALLBACK_VALUE {
  Secret Bytes;
  UINT8 Type = EFI_IFR_TYPE_UNDEFINED;
  UINT16 Width = 0;
  UINT16 Offset = 0;
  EFI_STRING_ID TextId = 0;

  EFI_IFR_TYPE_VALUE* Value() const { return reinterpret_cast<EFI_IFR_TYPE_VALUE*>(Bytes.Data()); }
};

EFI_STATUS AllocateValue(CALLBACK_VALUE* value, UINTN width) {
  const UINTN size =
      width + sizeof(CHAR16) > sizeof(EFI_IFR_TYPE_VALUE) ? width + sizeof(CHAR16) : sizeof(EFI_IFR_TYPE_VALUE);
  value->Bytes = Secret(size);
  return value->Bytes.Ok() ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// The question's value as the driver is to see it; the cache shows the old value meanwhile.
EFI_STATUS FillValue(const SETUP_CONTROL& control, const UINT8* opcode, CALLBACK_VALUE* value) {
  value->Width = QuestionValueWidth(control);
  value->Offset = IfrGetVarOffset(opcode);
  EFI_STATUS status = AllocateValue(value, value->Width);
  if (EFI_ERROR(status)) return status;
  if (opcode[0] == EFI_IFR_PASSWORD_OP && gSavedQuestionText.Ok()) {
    const UINTN size = gSavedQuestionText.Size() < value->Width ? gSavedQuestionText.Size() : value->Width;
    std::memcpy(value->Bytes.Data(), gSavedQuestionText.Data(), size);
  } else {
    status = VarCacheGetValue(control.VariableIndex, value->Offset, value->Width, value->Bytes.Data(), false);
    if (EFI_ERROR(status)) return status;
  }
  if (gSavedQuestionValue) {
    status = VarCacheSetValue(control.VariableIndex, value->Offset, gSavedQuestionValueSize, gSavedQuestionValue.Get());
    if (EFI_ERROR(status)) return status;
  }
  if (IsText(opcode[0])) {
    value->TextId = HiiStoreStringAllLanguages(HandleOf(control), 0, value->Bytes.Wide());
    std::memset(value->Bytes.Data(), 0, value->Bytes.Size());
    value->Value()->string = value->TextId;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PrepareValue(const SETUP_CONTROL& control, const UINT8* opcode, EFI_BROWSER_ACTION action,
                        CALLBACK_VALUE* value) {
  if (action == EFI_BROWSER_ACTION_FORM_OPEN) return AllocateValue(value, 0);
  if (!ValueTypeOf(opcode, &value->Type)) return EFI_UNSUPPORTED;
  if (CarriesValue(opcode[0])) return FillValue(control, opcode, value);
  EFI_STATUS status = AllocateValue(value, 0);
  if (!EFI_ERROR(status) && opcode[0] == EFI_IFR_ACTION_OP) value->Value()->u16 = OpcodeWord(opcode, kQuestionConfigAt);
  return status;
}

EFI_STATUS CallInContext(const SETUP_CONTROL& control, UINT16 questionId, CALLBACK_VALUE* value,
                         EFI_BROWSER_ACTION action) {
  BrowserContextSwitch(HandleOf(control), control.VariableIndex);
  gFormDiscardRequested = false;
  const EFI_STATUS status = ConfigAccessCallback(HandleOf(control), questionId, value->Type, value->Value(), action);
  BrowserContextSwitch(nullptr, 0);
  return status;
}

// The text of the string the driver left, cut to the question's width and zero-padded.
EFI_STATUS StoreText(const SETUP_CONTROL& control, const CALLBACK_VALUE& value) {
  if (value.Width == 0) return EFI_OUT_OF_RESOURCES;
  Secret bytes(value.Width);
  if (!bytes.Ok()) return EFI_OUT_OF_RESOURCES;
  CHAR16* text = HiiLoadString(HandleOf(control), value.Value()->string, nullptr);
  const UINTN units = value.Width / sizeof(CHAR16);
  for (UINTN i = 0; text && i < units && text[i]; ++i) bytes.Wide()[i] = text[i];
  if (text) {
    MemWipe(text, WideStrSize(text));
    FreePool(text);
  }
  // The password stores keep their passwords encoded, whoever gave the text.
  if (ControlIsPasswordStore(control) && bytes.Wide()[0]) {
    CHAR16* encoded = EncodePasswordCopy(bytes.Wide(), value.Width);
    if (!encoded) return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status = VarCacheSetValue(control.VariableIndex, value.Offset, value.Width, encoded);
    MemWipe(encoded, value.Width);
    FreePool(encoded);
    return status;
  }
  return VarCacheSetValue(control.VariableIndex, value.Offset, value.Width, bytes.Data());
}

EFI_STATUS StoreDriversValue(const SETUP_CONTROL& control, const UINT8* opcode, const CALLBACK_VALUE& value) {
  if (IsText(opcode[0])) return StoreText(control, value);
  if (value.Width == 0) return EFI_SUCCESS;
  return VarCacheSetValue(control.VariableIndex, value.Offset, value.Width, value.Bytes.Data());
}

void ForgetSavedValues() {
  gSavedQuestionValue.Reset();
  gSavedQuestionValueSize = 0;
  gSavedQuestionText.Clear();
}

EFI_STATUS InvokeQuestion(const SETUP_CONTROL& control, UINT16 questionId, EFI_BROWSER_ACTION action) {
  // An opcode outside its form set's IFR reads as no opcode.
  const UINT8* opcode = IfrOpcodeLength(ControlOpcode(control)) ? ControlOpcode(control) : nullptr;
  if (!opcode && action != EFI_BROWSER_ACTION_FORM_OPEN) return EFI_UNSUPPORTED;
  CALLBACK_VALUE value;
  EFI_STATUS status = PrepareValue(control, opcode, action, &value);
  if (EFI_ERROR(status)) return status;
  status = CallInContext(control, questionId, &value, action);
  if (control.Type == CTRL_SUBMENU || action == EFI_BROWSER_ACTION_FORM_OPEN) return status;

  const bool stored = status == EFI_SUCCESS || status == EFI_NOT_FOUND;
  if (stored && CarriesValue(opcode[0]) && !gFormDiscardRequested) {
    const EFI_STATUS store = StoreDriversValue(control, opcode, value);
    if (EFI_ERROR(store)) status = store;
  }
  if (action == EFI_BROWSER_ACTION_CHANGING && status == EFI_SUCCESS && control.HiiHandle &&
      FollowsWithChanged(opcode[0])) {
    CallInContext(control, questionId, &value, EFI_BROWSER_ACTION_CHANGED);
  }
  if (IsText(opcode[0]) && value.TextId) HiiStringClearAllLanguages(HandleOf(control), value.TextId);
  return status;
}

}  // namespace

EFI_STATUS ConfigAccessOf(EFI_HII_HANDLE handle, EFI_HII_CONFIG_ACCESS_PROTOCOL** access) {
  EFI_STATUS status = HiiLocateProtocols();
  if (EFI_ERROR(status)) return status;
  EFI_HANDLE driver = nullptr;
  status = gHiiDatabase->GetPackageListHandle(gHiiDatabase, handle, &driver);
  if (EFI_ERROR(status)) return status;
  void* interface = nullptr;
  status = gBS->HandleProtocol(driver, &EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID, &interface);
  if (EFI_ERROR(status)) return status;
  *access = static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL*>(interface);
  return EFI_SUCCESS;
}

EFI_STATUS ConfigAccessCallback(EFI_HII_HANDLE handle, UINT16 questionId, UINT8 type, EFI_IFR_TYPE_VALUE* value,
                                EFI_BROWSER_ACTION action) {
  EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
  EFI_STATUS status = ConfigAccessOf(handle, &access);
  if (EFI_ERROR(status)) return status;

  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  {
    FlagScope routing(gInConfigRouting);
    FlagScope callback(gInBrowserCallback);
    status = access->Callback(access, action, questionId, type, value, &request);
  }
  if (EFI_ERROR(status)) return status;
  const EFI_STATUS finished = AppDataFinishUpdate();
  return request != EFI_BROWSER_ACTION_REQUEST_NONE ? BrowserDispatchActionRequest(request) : finished;
}

EFI_STATUS QuestionInvokeCallback(const SETUP_CONTROL* control, UINT16 questionId, UINTN argument) {
  EFI_BROWSER_ACTION action = 0;
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (control && MapAction(argument, &action)) {
    status = HandleOf(*control) == kOwnStrings ? EFI_SUCCESS : InvokeQuestion(*control, questionId, action);
  }
  ForgetSavedValues();
  return status;
}

EFI_STATUS QuestionInvokeCallbackOther(const SETUP_CONTROL* control, UINT16 questionId) {
  if (!control || !IfrOpcodeLength(ControlOpcode(*control))) return EFI_UNSUPPORTED;
  const UINT8* opcode = ControlOpcode(*control);
  CALLBACK_VALUE value;
  EFI_STATUS status = AllocateValue(&value, 0);
  if (EFI_ERROR(status)) return status;
  value.Type = EFI_IFR_TYPE_OTHER;
  value.Value()->u16 = OpcodeWord(opcode, kPromptAt);
  return CallInContext(*control, questionId, &value, EFI_BROWSER_ACTION_CHANGING);
}

void QuestionSaveOldValue(const SETUP_CONTROL* control) {
  gSavedQuestionValue.Reset();
  gSavedQuestionValueSize = 0;
  if (!control || !HasCallback(*control)) return;
  const UINT16 width = QuestionValueWidth(*control);
  if (width == 0) return;
  PoolPtr<UINT8> old(static_cast<UINT8*>(PoolAllocZeroed(width)));
  const UINT16 offset = IfrGetVarOffset(ControlOpcode(*control));
  if (!old || EFI_ERROR(VarCacheGetValue(control->VariableIndex, offset, width, old.Get(), false))) return;
  gSavedQuestionValue = std::move(old);
  gSavedQuestionValueSize = width;
}

void QuestionSaveOldString(const SETUP_CONTROL* control, const CHAR16* text) {
  gSavedQuestionText.Clear();
  if (!control || !HasCallback(*control) || !text) return;
  const UINT16 width = IfrGetStorageWidth(ControlOpcode(*control));
  if (width == 0) return;
  gSavedQuestionText = Secret(width);
  if (!gSavedQuestionText.Ok()) return;
  const UINTN units = width / sizeof(CHAR16);
  for (UINTN i = 0; i < units && text[i]; ++i) gSavedQuestionText.Wide()[i] = text[i];
}
