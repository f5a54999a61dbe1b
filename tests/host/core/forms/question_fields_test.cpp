#include "core/forms/question_fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/forms/expressions/expr_context.h"
#include "core/forms/ifr_bytes.h"
#include "core/startup/driver_entry.h"
#include "core/support/pool.h"
#include "core/variables/var_cache.h"
#include "tests/platform/platform.h"
#include "uefi/hii/ifr.h"

namespace {

// An IFR block that the readers know, for as long as it lives.
class IfrBlock {
 public:
  explicit IfrBlock(std::vector<UINT8> bytes) : bytes_(std::move(bytes)) { IfrBlockAdd(bytes_.data(), bytes_.size()); }
  ~IfrBlock() { IfrBlockRemove(bytes_.data()); }
  const UINT8* Data() const { return bytes_.data(); }

 private:
  std::vector<UINT8> bytes_;
};

constexpr UINT8 kScope = 0x80;

std::vector<UINT8> Question(UINT8 opcode, UINT8 flags) {
  // Header, prompt 0x100, help, QuestionId 7, VarStoreId 1, VarStoreInfo, flags; then a one-of's
  // size flags and an UINT8 minimum, maximum and step.
  std::vector<UINT8> bytes = {opcode, 0, 0x00, 0x01, 0, 0, 7, 0, 1, 0, 0, 0, flags};
  if (opcode == EFI_IFR_ONE_OF_OP) bytes.insert(bytes.end(), {EFI_IFR_TYPE_NUM_SIZE_8, 0, 0xFF, 1});
  bytes[1] = static_cast<UINT8>(kScope | bytes.size());
  return bytes;
}

void AddOption(std::vector<UINT8>& ifr, EFI_STRING_ID id, UINT8 value) {
  ifr.insert(ifr.end(), {EFI_IFR_ONE_OF_OPTION_OP, 7, static_cast<UINT8>(id & 0xFF), static_cast<UINT8>(id >> 8), 0,
                         EFI_IFR_TYPE_NUM_SIZE_8, value});
}
void AddEnd(std::vector<UINT8>& ifr) { ifr.insert(ifr.end(), {EFI_IFR_END_OP, 2}); }

SETUP_CONTROL Control(const IfrBlock& block) {
  SETUP_CONTROL control{};
  control.HiiHandle = 0x42;
  control.Flags = CF_DISPLAYABLE;
  control.Opcode = block.Data();
  return control;
}

struct OPTIONS {
  EFI_HII_HANDLE handle = nullptr;
  UINT16* ids = nullptr;
  UINT64* values = nullptr;
  UINT16 count = 0;
  BOOLEAN callback = FALSE;
  UINT16 questionId = 0;
  ~OPTIONS() {
    FreePool(ids);
    FreePool(values);
  }
  EFI_STATUS Read(const SETUP_CONTROL& control) {
    return IfrGetOptionList(&control, &handle, &ids, &values, &count, &callback, &questionId);
  }
};

}  // namespace

TEST(QuestionFields, CheckboxHasTheCoresTwoOptions) {
  Platform platform;
  gSetupHiiHandle = reinterpret_cast<EFI_HII_HANDLE>(0x5E);
  std::vector<UINT8> ifr = Question(EFI_IFR_CHECKBOX_OP, EFI_IFR_FLAG_CALLBACK);
  AddEnd(ifr);
  const IfrBlock block(ifr);
  OPTIONS options;
  ASSERT_EQ(options.Read(Control(block)), EFI_SUCCESS);
  ASSERT_EQ(options.count, 2);
  EXPECT_EQ(options.handle, gSetupHiiHandle);
  EXPECT_EQ(options.ids[0], 6);  // "Disabled"
  EXPECT_EQ(options.values[0], 0u);
  EXPECT_EQ(options.ids[1], 5);  // "Enabled"
  EXPECT_EQ(options.values[1], 1u);
  EXPECT_TRUE(options.callback);
  EXPECT_EQ(options.questionId, 7);
  EXPECT_EQ(IfrGetPromptId(block.Data()), 0x100);
}

TEST(QuestionFields, OneOfOptionsGrowAndSuppressedOnesAreLeftOut) {
  Platform platform;
  static const EXPR_CONTEXT kNoForms{};  // a constant condition reads nothing of the forms
  gExprContext = &kNoForms;
  std::vector<UINT8> ifr = Question(EFI_IFR_ONE_OF_OP, 0);
  for (UINT8 i = 0; i < 25; ++i) AddOption(ifr, static_cast<EFI_STRING_ID>(0x200 + i), i);
  ifr.insert(ifr.end(), {EFI_IFR_SUPPRESS_IF_OP, kScope | 2, EFI_IFR_TRUE_OP, 2});
  AddOption(ifr, 0x300, 99);
  AddEnd(ifr);
  AddOption(ifr, 0x301, 100);
  AddEnd(ifr);
  const IfrBlock block(ifr);
  OPTIONS options;
  ASSERT_EQ(options.Read(Control(block)), EFI_SUCCESS);
  ASSERT_EQ(options.count, 26);
  EXPECT_EQ(options.handle, reinterpret_cast<EFI_HII_HANDLE>(0x42));
  EXPECT_EQ(options.ids[24], 0x218);
  EXPECT_EQ(options.values[24], 24u);
  EXPECT_EQ(options.ids[25], 0x301);  // the suppressed option is not among them
  EXPECT_FALSE(options.callback);
}

TEST(QuestionFields, AccessorsAnswerZeroForOtherOpcodesAndUnknownBytes) {
  Platform platform;
  std::vector<UINT8> password = {EFI_IFR_PASSWORD_OP, 17, 0x34, 0x12, 0, 0, 1, 0, 1, 0, 0, 0, 0, 4, 0, 20, 0};
  const IfrBlock block(password);
  EXPECT_EQ(IfrGetPromptId(block.Data()), 0x1234);
  EXPECT_EQ(IfrGetMinimum(block.Data()), 4u);
  EXPECT_EQ(IfrGetMaximum(block.Data()), 20u);
  EXPECT_EQ(IfrGetTitleId(block.Data()), 0);
  const UINT8 unregistered[] = {EFI_IFR_SUBTITLE_OP, 7, 0x55, 0, 0, 0, 0};
  EXPECT_EQ(IfrGetTitleId(unregistered), 0);
  EXPECT_EQ(IfrGetPromptId(nullptr), 0);
  SETUP_CONTROL control = Control(block);
  OPTIONS options;
  EXPECT_EQ(options.Read(control), EFI_UNSUPPORTED);
}
