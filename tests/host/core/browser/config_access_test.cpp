/*
 * Checks how a question's callback reaches the driver that owns its form set, and what the browser
 * does with the answer. The tests put hand-written IFR opcodes and a form set table into the
 * globals of the application data, seed store 0 through the variable cache, and let FormSetDriver
 * record the calls. Edit follows the order of a user's change: old value saved, new value cached,
 * callback invoked. Results are read back from the cache, the recorded calls and the global flags
 * that mark a callback or routing call in progress.
 */
#include "core/browser/config_access.h"

#include <gtest/gtest.h>

#include <string>

#include "core/browser/browser_context.h"
#include "core/browser/form_browser.h"
#include "tests/host/core/browser/browser_fixture.h"

namespace {

// The opcode array below writes this as one low byte followed by a zero high byte, so it must stay
// under 0x100; a larger constant would be a narrowing error inside the braces.
constexpr UINT16 kQuestionId = 0x31;
constexpr UINT16 kValueOffset = 4;
constexpr UINT32 kCallbackFlags = 0x21;  // displayable, callback

// A ONE_OF of 16-bit values at kValueOffset of the store, with two options.
const UINT8 kOneOf[] = {EFI_IFR_ONE_OF_OP,
                        0x80 | 20,
                        1,
                        0,
                        2,
                        0,
                        kQuestionId,
                        0,
                        0,
                        0,
                        kValueOffset,
                        0,
                        0x04,
                        0x01,
                        0,
                        0,
                        9,
                        0,
                        1,
                        0,
                        EFI_IFR_ONE_OF_OPTION_OP,
                        8,
                        3,
                        0,
                        0,
                        EFI_IFR_TYPE_NUM_SIZE_16,
                        0x02,
                        0x01,
                        EFI_IFR_ONE_OF_OPTION_OP,
                        8,
                        4,
                        0,
                        0,
                        EFI_IFR_TYPE_NUM_SIZE_16,
                        0x06,
                        0x05,
                        EFI_IFR_END_OP,
                        2};

// An ORDERED_LIST of twelve 16-bit entries at offset 0: longer than the value union.
const UINT8 kOrderedList[] = {EFI_IFR_ORDERED_LIST_OP,
                              0x80 | 15,
                              1,
                              0,
                              2,
                              0,
                              0x40,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0x04,
                              12,
                              0,
                              EFI_IFR_ONE_OF_OPTION_OP,
                              8,
                              3,
                              0,
                              0,
                              EFI_IFR_TYPE_NUM_SIZE_16,
                              1,
                              0,
                              EFI_IFR_END_OP,
                              2};

// Length 15 without the 0x80 scope bit that the other two opcodes carry, so no END follows. Its
// question ID is 0x50 and it leads to form 7.
const UINT8 kRef[] = {EFI_IFR_REF_OP, 15, 1, 0, 2, 0, 0x50, 0, 0, 0, 0, 0, 0x04, 7, 0};

// VariableIndex stays 0 from the value initialization, so the control belongs to the first record
// of the test's VariableList. The ID is kQuestionId even where the opcode holds another one, as
// kOrderedList (0x40) and kRef (0x50) do; those tests pass the opcode's ID to
// QuestionInvokeCallback separately.
SETUP_CONTROL Question(const FormSetDriver& driver, const UINT8* opcode, UINT16 type) {
  SETUP_CONTROL control{};
  control.HiiHandle = reinterpret_cast<UINT64>(driver.hii);
  control.QuestionId = kQuestionId;
  control.Type = type;
  control.Flags = kCallbackFlags;
  control.Opcode = opcode;
  return control;
}

// The application data as built: one collected form set, the driver's, whose questions are these.
class BuiltForms {
 public:
  // The globals point straight into this object, so it has to outlive the calls under test.
  // driver.hii must be set already, which the constructor of FormSetDriver does.
  explicit BuiltForms(const FormSetDriver& driver) {
    IfrBlockAdd(kOneOf, sizeof(kOneOf));
    IfrBlockAdd(kOrderedList, sizeof(kOrderedList));
    IfrBlockAdd(kRef, sizeof(kRef));
    entries_[0].HiiHandle = driver.hii;
    entries_[1].HiiHandle = driver.hii;
    gFormSetTable = entries_;
    gFormSetCount = 2;
    gPageDataBase = page_;
  }
  // Blocks are removed by the address they were added with. The globals are cleared because
  // entries_ and page_ end here, and a test may build another BuiltForms right after.
  ~BuiltForms() {
    IfrBlockRemove(kOneOf);
    IfrBlockRemove(kOrderedList);
    IfrBlockRemove(kRef);
    gFormSetTable = nullptr;
    gFormSetCount = 0;
    gPageDataBase = nullptr;
  }

 private:
  FORMSET_ENTRY entries_[2]{};
  UINT8 page_[sizeof(SETUP_PAGE)]{};
};

std::vector<EFI_BROWSER_ACTION> Actions(const FormSetDriver& driver) {
  std::vector<EFI_BROWSER_ACTION> actions;
  for (const CALLBACK_CALL& call : driver.calls) actions.push_back(call.Action);
  return actions;
}

// Reads the first two recorded bytes, least significant first: bytes 06 05 give 0x0506.
UINT16 Word(const std::array<UINT8, sizeof(EFI_IFR_TYPE_VALUE)>& value) { return value[0] | value[1] << 8; }

// What the presentation does when the user picks a new value of a callback question.
EFI_STATUS Edit(const SETUP_CONTROL& control, UINT16 value) {
  // The save has to come before the cache write, which overwrites the old value; a refused edit
  // needs it to get back to 0x0102.
  QuestionSaveOldValue(&control);
  EXPECT_EQ(VarCacheSetValue(control.VariableIndex, kValueOffset, sizeof(value), &value), EFI_SUCCESS);
  return QuestionInvokeCallback(&control, control.QuestionId, QUESTION_CALLBACK_CHANGED);
}

TEST(QuestionInvokeCallback, AnEditIsCheckedWithTheOldValueInViewAndTheDriversValueIsKept) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 8)});
  BuiltForms forms(driver);
  const UINT16 old = 0x0102;
  ASSERT_EQ(VarCacheSetValue(0, kValueOffset, sizeof(old), &old), EFI_SUCCESS);
  // Byte 7 is the last of the store, so the cached value reaches the full 8 bytes that CachedBytes
  // is compared with at the end.
  ASSERT_EQ(VarCacheSetValue(0, 7, 1, "\0"), EFI_SUCCESS);

  std::u16string seen;
  driver.onCallback = [&](CALLBACK_CALL& call, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST*) {
    if (call.Action != EFI_BROWSER_ACTION_CHANGING) return EFI_SUCCESS;
    UINTN size = 0;
    // With no GUID and no name, the request is for the variable of the callback in progress. This
    // first call, with size 0, only learns the size; the second fetches the text.
    EXPECT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, nullptr, TRUE, nullptr, nullptr),
              EFI_BUFFER_TOO_SMALL);
    seen.resize(size / sizeof(CHAR16));
    EXPECT_EQ(gFormBrowser2.BrowserCallback(&gFormBrowser2, &size, seen.data(), TRUE, nullptr, nullptr), EFI_SUCCESS);
    // The size counts the terminating null, which would make the comparison with the literal below
    // fail.
    seen.pop_back();
    value->u16 = 0x0708;  // the driver's own choice
    return EFI_SUCCESS;
  };
  const SETUP_CONTROL control = Question(driver, kOneOf, 6);
  ASSERT_EQ(Edit(control, 0x0506), EFI_SUCCESS);

  ASSERT_EQ(Actions(driver),
            (std::vector<EFI_BROWSER_ACTION>{EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}));
  EXPECT_EQ(driver.calls[0].Type, EFI_IFR_TYPE_NUM_SIZE_16);
  EXPECT_EQ(driver.calls[0].QuestionId, kQuestionId);
  // The fixture copies the value before it runs onCallback, so the first record still holds 0x0506
  // although the lambda then wrote 0x0708 to the same place.
  EXPECT_EQ(Word(driver.calls[0].Value), 0x0506) << "the new value is handed over";
  // The text gives the highest byte first: store bytes 00 00 00 00 02 01 00 00 read as
  // 0000010200000000.
  EXPECT_EQ(seen, u"OFFSET=0&WIDTH=8&VALUE=0000010200000000") << "while the store still shows the old one";
  EXPECT_EQ(Word(driver.calls[1].Value), 0x0708);
  EXPECT_EQ(CachedBytes(0), (std::vector<UINT8>{0, 0, 0, 0, 0x08, 0x07, 0, 0}));
  EXPECT_FALSE(gInBrowserCallback);
  EXPECT_FALSE(gInConfigRouting);
  EXPECT_EQ(gCallbackHiiHandle, nullptr);
}

TEST(QuestionInvokeCallback, TheDriversAnswerDecidesWhetherTheValueIsKept) {
  // Each row pairs the answer to CHANGING with the value left in the cache and the number of calls
  // made. Only a successful answer brings the CHANGED call. A discard request still gets that
  // second call, yet the cache goes back from 0x0506 to 0x0102.
  struct CASE {
    EFI_STATUS Answer;
    EFI_BROWSER_ACTION_REQUEST Request;
    UINT16 Kept;
    size_t Calls;
  } cases[] = {
      {EFI_SUCCESS, EFI_BROWSER_ACTION_REQUEST_NONE, 0x0506, 2},
      {EFI_NOT_FOUND, EFI_BROWSER_ACTION_REQUEST_NONE, 0x0506, 1},        // kept, no CHANGED
      {EFI_DEVICE_ERROR, EFI_BROWSER_ACTION_REQUEST_NONE, 0x0102, 1},     // refused: the old value stays
      {EFI_SUCCESS, EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD, 0x0102, 2},  // discarded
      {EFI_SUCCESS, EFI_BROWSER_ACTION_REQUEST_FORM_APPLY, 0x0506, 2},
  };
  for (const CASE& c : cases) {
    // The objects are rebuilt for each row, so the call list starts empty and no row sees the
    // value or the saved state of the one before.
    Platform platform;
    FormSetDriver driver;
    VariableList variables({BufferStore(driver.hii, u"Setup", 8)});
    BuiltForms forms(driver);
    const UINT16 old = 0x0102;
    ASSERT_EQ(VarCacheSetValue(0, kValueOffset, sizeof(old), &old), EFI_SUCCESS);
    driver.onCallback = [&](CALLBACK_CALL& call, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST* request) {
      if (call.Action != EFI_BROWSER_ACTION_CHANGING) return EFI_SUCCESS;
      *request = c.Request;
      return c.Answer;
    };
    const SETUP_CONTROL control = Question(driver, kOneOf, 6);
    // The driver's own status comes back to the caller, EFI_NOT_FOUND included, even though the
    // new value is kept in that case.
    EXPECT_EQ(Edit(control, 0x0506), c.Answer == EFI_DEVICE_ERROR ? EFI_DEVICE_ERROR : c.Answer);
    UINT16 kept = 0;
    ASSERT_EQ(VarCacheGetValue(0, kValueOffset, sizeof(kept), &kept, false), EFI_SUCCESS);
    EXPECT_EQ(kept, c.Kept) << "answer " << c.Answer << ", request " << c.Request;
    EXPECT_EQ(driver.calls.size(), c.Calls) << "answer " << c.Answer << ", request " << c.Request;
  }
}

TEST(QuestionInvokeCallback, SendsEachActionWithItsType) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 8)});
  BuiltForms forms(driver);
  const SETUP_CONTROL oneOf = Question(driver, kOneOf, 6);
  SETUP_CONTROL own = oneOf;
  // Only the handle differs from oneOf, so the success without a call below is due to kOwnStrings
  // alone.
  own.HiiHandle = reinterpret_cast<UINT64>(kOwnStrings);

  EXPECT_EQ(QuestionInvokeCallback(&own, kQuestionId, QUESTION_CALLBACK_CHANGED), EFI_SUCCESS);
  EXPECT_TRUE(driver.calls.empty()) << "the setup core's own questions have no driver";
  EXPECT_EQ(QuestionInvokeCallback(&oneOf, kQuestionId, 5), EFI_UNSUPPORTED);
  EXPECT_TRUE(driver.calls.empty());

  // Opening a form carries no value, so it works while the store is still empty; RETRIEVE has to
  // read one and fails until the cache is filled.
  ASSERT_EQ(QuestionInvokeCallback(&oneOf, kQuestionId, QUESTION_CALLBACK_FORM_OPEN), EFI_SUCCESS);
  EXPECT_EQ(QuestionInvokeCallback(&oneOf, kQuestionId, QUESTION_CALLBACK_RETRIEVE), EFI_INVALID_PARAMETER)
      << "a store with no value anywhere";
  const UINT16 value = 0x0102;
  ASSERT_EQ(VarCacheSetValue(0, kValueOffset, sizeof(value), &value), EFI_SUCCESS);
  ASSERT_EQ(QuestionInvokeCallback(&oneOf, kQuestionId, QUESTION_CALLBACK_RETRIEVE), EFI_SUCCESS);
  const SETUP_CONTROL ref = Question(driver, kRef, 1);
  ASSERT_EQ(QuestionInvokeCallback(&ref, 0x50, QUESTION_CALLBACK_FORM_CLOSE), EFI_SUCCESS);
  // Six attempts, three calls: the own question, the unknown action 5 and the RETRIEVE without a
  // value did not reach the driver.
  ASSERT_EQ(driver.calls.size(), 3u);
  EXPECT_EQ(driver.calls[0].Action, EFI_BROWSER_ACTION_FORM_OPEN);
  EXPECT_EQ(driver.calls[0].Type, EFI_IFR_TYPE_UNDEFINED);
  EXPECT_EQ(driver.calls[1].Action, EFI_BROWSER_ACTION_RETRIEVE);
  EXPECT_EQ(driver.calls[1].Type, EFI_IFR_TYPE_NUM_SIZE_16);
  EXPECT_EQ(Word(driver.calls[1].Value), 0x0102);
  EXPECT_EQ(driver.calls[2].Type, EFI_IFR_TYPE_REF);
  // The fixture records zeros for a null value as well, so this holds whether the driver got a
  // null pointer or a zeroed union.
  EXPECT_EQ(driver.calls[2].Value, (std::array<UINT8, sizeof(EFI_IFR_TYPE_VALUE)>{}));
}

TEST(QuestionInvokeCallback, HandsOverAWholeOrderedListLongerThanTheValueUnion) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 24)});
  BuiltForms forms(driver);
  std::vector<UINT8> list(24);
  // Each byte holds its own index, so a lost, swapped or shifted byte shows in the comparison.
  for (UINT8 i = 0; i < 24; ++i) list[i] = i;
  ASSERT_EQ(VarCacheSetValue(0, 0, list.size(), list.data()), EFI_SUCCESS);

  std::vector<UINT8> seen;
  driver.onCallback = [&](CALLBACK_CALL& call, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST*) {
    if (call.Action != EFI_BROWSER_ACTION_CHANGING) return EFI_SUCCESS;
    auto* bytes = reinterpret_cast<UINT8*>(value);
    // CALLBACK_CALL keeps only as many bytes as the union has, so the lambda reads all 24 through
    // the pointer itself; the buffer handed over must be at least that long.
    seen.assign(bytes, bytes + 24);
    // The last byte lies beyond the union, so finding it in the cache shows that the whole buffer
    // is written back.
    bytes[23] = 0xEE;
    return EFI_SUCCESS;
  };
  const SETUP_CONTROL control = Question(driver, kOrderedList, 15);
  ASSERT_EQ(QuestionInvokeCallback(&control, 0x40, QUESTION_CALLBACK_CHANGED), EFI_SUCCESS);
  EXPECT_EQ(driver.calls.at(0).Type, EFI_IFR_TYPE_BUFFER);
  EXPECT_EQ(seen, list) << "twelve containers of two bytes each";
  list[23] = 0xEE;
  EXPECT_EQ(CachedBytes(0), list);
}

TEST(ConfigAccessCallback, LeavesAnEnclosingRoutingCallInPlace) {
  Platform platform;
  FormSetDriver driver;
  VariableList variables({BufferStore(driver.hii, u"Setup", 8)});
  BuiltForms forms(driver);
  bool inside = false;
  driver.onCallback = [&](CALLBACK_CALL&, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
    inside = gInBrowserCallback && gInConfigRouting;
    return EFI_SUCCESS;
  };
  EFI_IFR_TYPE_VALUE value{};
  // Stands for a routing call already under way. The callback has to put the flag back to what it
  // found rather than clear it, or the outer call would lose its mark.
  gInConfigRouting = true;
  EXPECT_EQ(ConfigAccessCallback(driver.hii, 1, EFI_IFR_TYPE_NUM_SIZE_8, &value, EFI_BROWSER_ACTION_CHANGED),
            EFI_SUCCESS);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(gInConfigRouting);
  EXPECT_FALSE(gInBrowserCallback);
  gInConfigRouting = false;
  EXPECT_EQ(ConfigAccessCallback(reinterpret_cast<EFI_HII_HANDLE>(0x5151), 1, EFI_IFR_TYPE_NUM_SIZE_8, &value,
                                 EFI_BROWSER_ACTION_CHANGED),
            EFI_INVALID_PARAMETER)
      << "no such form set";
}

}  // namespace
