// Applying and discarding a page whose questions edit the variables that the cache holds in
// another form than the store: the language (a position in the language list) and BootOrder.
#include "core/variables/form_apply.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/forms/app_tables.h"
#include "core/forms/ifr_bytes.h"
#include "tests/host/core/variables/variable_list_fixture.h"
#include "uefi/hii/ifr.h"

namespace {

using Bytes8 = std::vector<UINT8>;

// ONE_OF questions of two bytes at offset 0, and one of a byte at offset 3.
const UINT8 kWordOneOf[] = {EFI_IFR_ONE_OF_OP,
                            27,
                            0,
                            0,
                            0,
                            0,
                            1,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            EFI_IFR_NUMERIC_SIZE_2,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0};
const UINT8 kByteOneOf[] = {EFI_IFR_ONE_OF_OP, 16, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, EFI_IFR_NUMERIC_SIZE_1, 0, 0};

// One page (number 1) of the given controls, behind an empty root page.
class OnePage {
 public:
  explicit OnePage(const std::vector<SETUP_CONTROL>& controls) {
    for (const SETUP_CONTROL& control : controls) {
      const auto* bytes = reinterpret_cast<const UINT8*>(&control);
      area_.insert(area_.end(), bytes, bytes + sizeof(control));
    }
    const UINT32 header = 16;  // the count and two offsets, 8-byte aligned
    list_.assign(header + 2 * SetupPageSize(static_cast<UINT32>(controls.size())), 0);
    const UINT32 offsets[] = {2, header, header + static_cast<UINT32>(SetupPageSize(0))};
    std::memcpy(list_.data(), offsets, sizeof(offsets));
    SETUP_PAGE page{};
    page.HiiHandle = 0x1234;
    page.PageNumber = 1;
    page.ControlCount = static_cast<UINT32>(controls.size());
    std::memcpy(list_.data() + offsets[2], &page, sizeof(page));
    for (UINT32 k = 0; k < controls.size(); ++k) {
      const UINT32 offset = k * sizeof(SETUP_CONTROL);
      std::memcpy(list_.data() + offsets[2] + sizeof(page) + 4 * k, &offset, sizeof(offset));
    }
    gPageList = reinterpret_cast<const OFFSET_LIST*>(list_.data());
    gControlArea = area_.data();
    gControlAreaSize = area_.size();
    IfrBlockAdd(kWordOneOf, sizeof(kWordOneOf));
    IfrBlockAdd(kByteOneOf, sizeof(kByteOneOf));
  }
  ~OnePage() {
    IfrBlockRemove(kWordOneOf);
    IfrBlockRemove(kByteOneOf);
    gPageList = nullptr;
    gControlArea = nullptr;
    gControlAreaSize = 0;
  }

 private:
  std::vector<UINT8> list_;
  std::vector<UINT8> area_;
};

SETUP_CONTROL Question(UINT32 variableIndex, const UINT8* opcode) {
  SETUP_CONTROL control{};
  control.HiiHandle = 0x1234;
  control.VariableIndex = variableIndex;
  control.Type = CTRL_ONE_OF;
  control.Opcode = opcode;
  return control;
}

TEST(FormApply, TheLanguageIsWrittenAsItsCodeAndTheRestByteForByte) {
  Platform platform;
  VariableList list;
  VariableList::Preset(VAR_INDEX_LANGUAGE, {'e', 'n', '-', 'U', 'S', 0});
  VariableList::Preset(16, {1, 2, 3, 4});
  ASSERT_EQ(VarCacheLoad(&gVarCache, nullptr), EFI_SUCCESS);
  const OnePage page({Question(VAR_INDEX_LANGUAGE, kWordOneOf), Question(16, kByteOneOf)});
  // What a driver's edit left in the cache; the language as the cache holds it, not written yet.
  const char french[] = "fr-FR";
  ASSERT_EQ(VarCacheAccess(true, gVarCache, VAR_INDEX_LANGUAGE, 0, sizeof(french), const_cast<char*>(french)),
            EFI_SUCCESS);
  const UINT8 edited[] = {9, 9};
  ASSERT_EQ(VarCacheAccess(true, gVarCache, 16, 2, 2, const_cast<UINT8*>(edited)), EFI_SUCCESS);

  EXPECT_EQ(FormApply(1), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Stored(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(VariableList::Stored(16), (Bytes8{1, 2, 3, 9})) << "only the question's byte";
  EXPECT_EQ(VariableList::Cached(16), (Bytes8{1, 2, 9, 9}));

  // Discarding takes the stored bytes back, the language whole.
  const char german[] = "de-DE";
  VarCacheAccess(true, gVarCache, VAR_INDEX_LANGUAGE, 0, sizeof(german), const_cast<char*>(german));
  FormVisitedPagesClear();
  EXPECT_EQ(FormDiscard(1), EFI_SUCCESS);
  EXPECT_EQ(VariableList::Cached(VAR_INDEX_LANGUAGE), (Bytes8{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(VariableList::Cached(16), (Bytes8{1, 2, 9, 9}));
  VarCacheFreeStoredCopy();
  VarCacheFree();
}

}  // namespace
