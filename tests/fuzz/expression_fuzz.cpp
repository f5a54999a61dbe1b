// Arbitrary bytes as the expression scope of a form: evaluated as a control's condition, as a
// check inside a question's scope, as the body of a rule that a condition refers to, as a value
// expression, and measured as a condition scope. The input ends its package exactly where its
// heap block ends, so a read past the package is a read past the block.
//
// Every evaluation must return, stay inside its bytes and leave the scope stack and the check
// opcode as it found them.
#include <cstdlib>
#include <cstring>

#include "core/variables/var_cache.h"
#include "runtime/efi_globals.h"
#include "tests/host/core/forms/expressions/expr_fake_forms.h"

namespace {

EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE, UINTN size, void** buffer) {
  *buffer = std::malloc(size ? size : 1);
  return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS EFIAPI FreePoolBlock(void* buffer) {
  std::free(buffer);
  return EFI_SUCCESS;
}

EFI_BOOT_SERVICES gFuzzBootServices = [] {
  EFI_BOOT_SERVICES services{};
  services.AllocatePool = &AllocatePool;
  services.FreePool = &FreePoolBlock;
  return services;
}();
EFI_SYSTEM_TABLE gFuzzSystemTable = [] {
  EFI_SYSTEM_TABLE table{};
  table.BootServices = &gFuzzBootServices;
  return table;
}();

constexpr UINT16 kPage = 1;
constexpr UINT8 kFuzzRule = 7;

void CheckLeftClean() {
  if (ExprStackDepth(gExprScopeStack) != 0 || gCurrentCheckOpcode) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RuntimeBind(nullptr, &gFuzzSystemTable);
  // A question, a string question and a condition that refers to the rule made of the input,
  // then the input itself.
  const Ifr numericOp = Numeric(1, 0, EFI_IFR_NUMERIC_SIZE_1);
  const Ifr stringOp = StringQuestion(3, 8, 8);
  const Ifr ruleRefOp = SuppressIf(Op(EFI_IFR_RULE_REF_OP, {kFuzzRule}));
  FakeForms forms(numericOp.size() + stringOp.size() + ruleRefOp.size() + size);
  const UINT8* numeric = forms.Add(numericOp);
  const UINT8* string = forms.Add(stringOp);
  const UINT8* ruleRef = forms.Add(ruleRefOp);
  const UINT8* input = forms.Add(Ifr(data, data + size));
  if (!input) return 0;

  forms.Variable(0) = {5, 0, 0x05, 0x01, 0, 0, 0, 0, 'a', 0, 'b', 0};
  forms.MapVarStore(0, 0);
  forms.SetString(FakeForms::kFormSet, 1, u"abcdef");
  forms.SetString(FakeForms::kFormSet, 2, u"cd");
  forms.SetString(FakeForms::kFormSet, 3, u"0x1f");
  forms.SetString(FakeForms::kFormSet, 4, u"");
  forms.AddPage(FakeForms::kFormSet);
  const UINT16 other = forms.AddPage(FakeForms::kOtherFormSet, 0, EFI_GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
  forms.SetDriverDevicePath(FakeForms::kOtherFormSet, u"abcdef");
  forms.AddControl(kPage, CTRL_NUMERIC, 1, numeric);
  forms.AddControl(kPage, CTRL_STRING, 3, string);
  const SETUP_CONTROL* check = forms.AddControl(kPage, CTRL_INCONSISTENT_IF, 0, nullptr, input);
  forms.AddControl(kPage, CTRL_RULE, kFuzzRule, nullptr, input);
  forms.AddControl(other, CTRL_NUMERIC, 1, numeric);
  const SETUP_CONTROL* condition = forms.AddControl(kPage, CTRL_NUMERIC, 1, numeric, input);
  const SETUP_CONTROL* rule = forms.AddControl(kPage, CTRL_NUMERIC, 1, numeric, ruleRef);

  EXPR_VALUE result;
  UINTN consumed;
  for (const SETUP_CONTROL* control : {condition, check, rule}) {
    ExprEvaluate(control, &result, &consumed);
    if (control != rule && consumed > size) std::abort();
    CheckLeftClean();
  }
  ExprEvaluateValue(input, condition, &result);
  CheckLeftClean();
  if (IfrConditionScopeLength(input) > size) std::abort();
  return 0;
}
