// Style tables and the attribute lists built from them.
//
// A style table is a static sheet of records written for the 1024 x 768 design screen: runs of
// records keyed by a page node id, each run ended by a record with attribute id 0, the table by
// a record with node id 0. Dressing a page tree copies each node's run into an attribute list of
// its own, with every attribute at its own width and the geometry scaled to the real screen.
// This is the only place where geometry is scaled; widgets take the values as they find them.
#pragma once

#include <cstring>
#include <type_traits>

#include "uefi/base.h"

struct PAGE_NODE;

constexpr UINTN kStyleValueBytes = 16;

struct STYLE_RECORD {
  UINT32 NodeId;       // the group key; 0 ends the table
  UINT32 AttributeId;  // 0 ends the group
  UINT8 Value[kStyleValueBytes];
};
static_assert(sizeof(STYLE_RECORD) == 24);
static_assert(offsetof(STYLE_RECORD, AttributeId) == 4);
static_assert(offsetof(STYLE_RECORD, Value) == 8);

// One attribute of a node: a pool block holding this header and Length value bytes behind it.
struct ATTRIBUTE_RECORD {
  UINT32 Id;
  UINT16 Length;
  ATTRIBUTE_RECORD* Next;

  UINT8* Value() { return reinterpret_cast<UINT8*>(this + 1); }
  const UINT8* Value() const { return reinterpret_cast<const UINT8*>(this + 1); }
  // The first sizeof(T) value bytes (zero-extended when the value is shorter).
  template <typename T>
  T ValueAs() const {
    static_assert(std::is_trivially_copyable_v<T>);
    T result{};
    std::memcpy(&result, Value(), Length < sizeof(T) ? Length : sizeof(T));
    return result;
  }
};

// How an attribute id is stored in a list: its width, and which scale factor its value takes.
enum class ATTRIBUTE_SCALING : UINT8 { None, SignedX, SignedY, UnsignedX, UnsignedY };
struct ATTRIBUTE_FORMAT {
  UINT16 Length;  // 0: the attribute is not kept in lists
  ATTRIBUTE_SCALING Scaling;
};
ATTRIBUTE_FORMAT AttributeFormat(UINT32 attributeId);

// A 32-bit style value scaled by a factor: through single precision, truncated toward zero.
INT32 ScaleSignedValue(INT32 value, float factor);
UINT32 ScaleUnsignedValue(UINT32 value, float factor);

// Gives the tree and every node below it dirty level 4 and the attribute list of the group
// keyed by its node id; a node whose id has no group keeps the list it has.
void PageNodeApplyStyleTable(PAGE_NODE* tree, const STYLE_RECORD* table);
// Replaces the list with one record per kept attribute of the group starting at first (null
// when the group is empty). EFI_OUT_OF_RESOURCES leaves the list empty.
EFI_STATUS PageNodeBuildAttributes(ATTRIBUTE_RECORD** list, const STYLE_RECORD* first);
// Appends a copy of the value under the id.
EFI_STATUS PageNodeAddAttribute(ATTRIBUTE_RECORD** list, UINT32 attributeId, UINT16 length, const void* value);
// The first record with the id, or null.
const ATTRIBUTE_RECORD* FindAttribute(const ATTRIBUTE_RECORD* list, UINT32 attributeId);
// Frees every record and leaves the list null.
void FreePropertyList(ATTRIBUTE_RECORD** list);

// Writing tables that read like style sheets.
namespace style {

template <typename T>
constexpr STYLE_RECORD Record(UINT32 nodeId, UINT32 attributeId, T value) {
  static_assert(sizeof(T) <= kStyleValueBytes && std::is_integral_v<T>);
  STYLE_RECORD record{nodeId, attributeId, {}};
  using U = std::make_unsigned_t<T>;
  const U bits = static_cast<U>(value);
  for (UINTN i = 0; i < sizeof(T); ++i) record.Value[i] = static_cast<UINT8>(bits >> (8 * i));
  return record;
}
constexpr STYLE_RECORD End(UINT32 nodeId) { return STYLE_RECORD{nodeId, 0, {}}; }
constexpr STYLE_RECORD EndOfTable() { return STYLE_RECORD{0, 0, {}}; }

}  // namespace style
