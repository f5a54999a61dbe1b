#include "core/support/platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteCompare, ZeroOnlyWhenEqual) {
  const UINT8 a[] = {1, 2, 3, 4};
  const UINT8 b[] = {1, 2, 9, 0};
  EXPECT_EQ(ByteCompare(a, b, 2), 0);
  EXPECT_EQ(ByteCompare(a, b, 0), 0);
  EXPECT_EQ(ByteCompare(a, b, 4), 3 - 9);
  EXPECT_EQ(ByteCompare(b, a, 4), 9 - 3);
  const UINT8 high[] = {0xFF};
  const UINT8 low[] = {0x01};
  EXPECT_EQ(ByteCompare(high, low, 1), static_cast<INT8>(0xFF - 0x01));
}

// A HOB list in an 8-byte aligned buffer: records of (type, length).
class HobList {
 public:
  HobList& Add(UINT16 type, UINT16 length) {
    const UINTN at = bytes_.size();
    bytes_.resize(at + length / sizeof(UINT64) + (length < sizeof(UINT64) ? 1 : 0));
    auto* header = reinterpret_cast<EFI_HOB_GENERIC_HEADER*>(bytes_.data() + at);
    header->HobType = type;
    header->HobLength = length;
    offsets_.push_back(at);
    return *this;
  }
  const EFI_HOB_GENERIC_HEADER* At(UINTN index) const {
    return reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(bytes_.data() + offsets_[index]);
  }

 private:
  std::vector<UINT64> bytes_;
  std::vector<UINTN> offsets_;
};

TEST(HobNextUefiCapsule, StepsFromCapsuleToCapsule) {
  HobList list;
  list.Add(EFI_HOB_TYPE_HANDOFF, sizeof(EFI_HOB_HANDOFF_INFO_TABLE))
      .Add(EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(EFI_HOB_UEFI_CAPSULE))
      .Add(EFI_HOB_TYPE_MEMORY_ALLOCATION, sizeof(EFI_HOB_MEMORY_ALLOCATION))
      .Add(EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(EFI_HOB_UEFI_CAPSULE))
      .Add(EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER));

  const EFI_HOB_GENERIC_HEADER* hob = list.At(0);
  ASSERT_EQ(HobNextUefiCapsule(&hob), EFI_SUCCESS);
  EXPECT_EQ(hob, list.At(1));
  ASSERT_EQ(HobNextUefiCapsule(&hob), EFI_SUCCESS);
  EXPECT_EQ(hob, list.At(3));
  EXPECT_EQ(HobNextUefiCapsule(&hob), EFI_NOT_FOUND);

  hob = list.At(4);
  EXPECT_EQ(HobNextUefiCapsule(&hob), EFI_NOT_FOUND) << "nothing follows the end of the list";
  EXPECT_EQ(HobNextUefiCapsule(nullptr), EFI_INVALID_PARAMETER);
  hob = nullptr;
  EXPECT_EQ(HobNextUefiCapsule(&hob), EFI_INVALID_PARAMETER);
}

TEST(HobNextUefiCapsule, ARecordShorterThanItsHeaderEndsTheWalk) {
  for (UINT16 length : {0, 4}) {
    HobList list;
    list.Add(EFI_HOB_TYPE_HANDOFF, sizeof(EFI_HOB_HANDOFF_INFO_TABLE))
        .Add(EFI_HOB_TYPE_MEMORY_POOL, length)
        .Add(EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(EFI_HOB_UEFI_CAPSULE))
        .Add(EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER));
    const EFI_HOB_GENERIC_HEADER* hob = list.At(0);
    EXPECT_EQ(HobNextUefiCapsule(&hob), EFI_NOT_FOUND) << length;
    EXPECT_EQ(hob, list.At(0));
  }
}

}  // namespace
