#include "gui/toolkit/style_table.h"

#include "core/support/pool.h"
#include "gui/toolkit/page_node.h"
#include "gui/toolkit/ui_scale.h"

namespace {

struct ATTRIBUTE_RANGE {
  UINT32 First;
  UINT32 Last;
  ATTRIBUTE_FORMAT Format;
};

constexpr ATTRIBUTE_FORMAT kSignedX{4, ATTRIBUTE_SCALING::SignedX};
constexpr ATTRIBUTE_FORMAT kSignedY{4, ATTRIBUTE_SCALING::SignedY};
constexpr ATTRIBUTE_FORMAT kUnsignedX{4, ATTRIBUTE_SCALING::UnsignedX};
constexpr ATTRIBUTE_FORMAT kUnsignedY{4, ATTRIBUTE_SCALING::UnsignedY};
constexpr ATTRIBUTE_FORMAT kWord{4, ATTRIBUTE_SCALING::None};
constexpr ATTRIBUTE_FORMAT kByte{1, ATTRIBUTE_SCALING::None};
constexpr ATTRIBUTE_FORMAT kShort{2, ATTRIBUTE_SCALING::None};
constexpr ATTRIBUTE_FORMAT kQuad{8, ATTRIBUTE_SCALING::None};
constexpr ATTRIBUTE_FORMAT kPayload{16, ATTRIBUTE_SCALING::None};

// Every attribute that a reader knows, at its width. Positions and offsets scale with the
// screen; sizes, gaps and font sizes too, by their own axis. Ids not listed are dropped.
constexpr ATTRIBUTE_RANGE kAttributeFormats[] = {
    {301, 301, kSignedX},   {302, 302, kSignedY},   {303, 303, kUnsignedX}, {304, 304, kUnsignedY},
    {305, 306, kWord},      {309, 309, kPayload},   {310, 310, kUnsignedY}, {312, 312, kByte},
    {313, 313, kPayload},   {314, 317, kWord},      {322, 322, kSignedX},   {323, 323, kSignedY},
    {324, 324, kPayload},   {326, 327, kPayload},   {328, 332, kByte},      {333, 334, kSignedX},
    {335, 335, kByte},      {336, 347, kWord},      {348, 349, kByte},      {350, 351, kUnsignedX},
    {352, 355, kByte},      {356, 361, kQuad},      {362, 365, kUnsignedX}, {366, 366, kByte},
    {367, 368, kPayload},   {370, 371, kPayload},   {372, 373, kShort},     {375, 376, kShort},
    {377, 381, kPayload},  // the five icon GUIDs; the text button reads 380 for its hover-focused icon
    {382, 386, kShort},     {387, 387, kQuad},      {388, 388, kByte},      {389, 389, kWord},
    {390, 395, kByte},      {396, 397, kWord},  // 396, the label background, is read beside 397
    {398, 401, kByte},      {402, 404, kUnsignedX}, {405, 406, kByte},      {407, 407, kWord},
    {408, 409, kByte},      {501, 510, kPayload},   {512, 512, kUnsignedY}, {513, 513, kUnsignedX},
    {514, 516, kPayload},   {517, 518, kWord},      {519, 526, kPayload},   {527, 527, kUnsignedX},
    {528, 528, kUnsignedY}, {529, 536, kPayload},   {537, 537, kUnsignedX}, {538, 538, kUnsignedY},
    {539, 548, kPayload},   {549, 558, kShort},     {559, 561, kPayload},   {562, 564, kShort},
    {565, 571, kPayload},   {573, 581, kPayload},   {582, 597, kShort},     {599, 605, kShort},
    {1000, 1024, kWord},
};

float ScaleFor(ATTRIBUTE_SCALING scaling) {
  switch (scaling) {
    case ATTRIBUTE_SCALING::SignedX:
    case ATTRIBUTE_SCALING::UnsignedX: return gUiScaleX;
    case ATTRIBUTE_SCALING::SignedY:
    case ATTRIBUTE_SCALING::UnsignedY: return gUiScaleY;
    case ATTRIBUTE_SCALING::None: break;
  }
  return 1.0f;
}

// The record's value as the list keeps it: its first Length bytes, geometry scaled.
void ReadStyleValue(const STYLE_RECORD& record, ATTRIBUTE_FORMAT format, UINT8* out) {
  std::memcpy(out, record.Value, format.Length);
  if (format.Scaling == ATTRIBUTE_SCALING::None) return;
  const float factor = ScaleFor(format.Scaling);
  UINT32 raw;
  std::memcpy(&raw, record.Value, sizeof(raw));
  const bool isSigned = format.Scaling == ATTRIBUTE_SCALING::SignedX || format.Scaling == ATTRIBUTE_SCALING::SignedY;
  const UINT32 scaled = isSigned ? static_cast<UINT32>(ScaleSignedValue(static_cast<INT32>(raw), factor))
                                 : ScaleUnsignedValue(raw, factor);
  std::memcpy(out, &scaled, sizeof(scaled));
}

const STYLE_RECORD* FindGroup(const STYLE_RECORD* table, UINT32 nodeId) {
  for (const STYLE_RECORD* record = table; record->NodeId != 0; ++record) {
    if (record->NodeId == nodeId) return record;
  }
  return nullptr;
}

void ApplyStyleToNode(PAGE_NODE* node, const STYLE_RECORD* table) {
  node->DirtyLevel = DIRTY_VALUES;
  const STYLE_RECORD* group = FindGroup(table, node->NodeId);
  if (group != nullptr) PageNodeBuildAttributes(&node->Attributes, group);
}

}  // namespace

ATTRIBUTE_FORMAT AttributeFormat(UINT32 attributeId) {
  for (const ATTRIBUTE_RANGE& range : kAttributeFormats) {
    if (attributeId >= range.First && attributeId <= range.Last) return range.Format;
  }
  return ATTRIBUTE_FORMAT{0, ATTRIBUTE_SCALING::None};
}

// Truncated through a 64-bit integer and kept as its low 32 bits, so a value scaled past the
// 32-bit range wraps the same way on every target instead of being undefined.
INT32 ScaleSignedValue(INT32 value, float factor) {
  const auto wide = static_cast<INT64>(static_cast<float>(value) * factor);
  return static_cast<INT32>(static_cast<UINT32>(static_cast<UINT64>(wide)));
}

UINT32 ScaleUnsignedValue(UINT32 value, float factor) {
  const auto wide = static_cast<INT64>(static_cast<float>(value) * factor);
  return static_cast<UINT32>(static_cast<UINT64>(wide));
}

void PageNodeApplyStyleTable(PAGE_NODE* tree, const STYLE_RECORD* table) {
  if (tree == nullptr || table == nullptr) return;
  PageNodeForEachPreOrder(tree, [&](PAGE_NODE* node) { ApplyStyleToNode(node, table); });
}

EFI_STATUS PageNodeBuildAttributes(ATTRIBUTE_RECORD** list, const STYLE_RECORD* first) {
  FreePropertyList(list);
  if (first == nullptr) return EFI_SUCCESS;
  UINT8 value[kStyleValueBytes];
  for (const STYLE_RECORD* record = first; record->AttributeId != 0; ++record) {
    const ATTRIBUTE_FORMAT format = AttributeFormat(record->AttributeId);
    if (format.Length == 0) continue;
    ReadStyleValue(*record, format, value);
    if (PageNodeAddAttribute(list, record->AttributeId, format.Length, value) != EFI_SUCCESS) {
      FreePropertyList(list);
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS PageNodeAddAttribute(ATTRIBUTE_RECORD** list, UINT32 attributeId, UINT16 length, const void* value) {
  auto* record = static_cast<ATTRIBUTE_RECORD*>(PoolAllocZeroed(sizeof(ATTRIBUTE_RECORD) + length));
  if (record == nullptr) return EFI_OUT_OF_RESOURCES;
  record->Id = attributeId;
  record->Length = length;
  if (length != 0 && value != nullptr) std::memcpy(record->Value(), value, length);
  ATTRIBUTE_RECORD** tail = list;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = record;
  return EFI_SUCCESS;
}

const ATTRIBUTE_RECORD* FindAttribute(const ATTRIBUTE_RECORD* list, UINT32 attributeId) {
  for (; list != nullptr; list = list->Next) {
    if (list->Id == attributeId) return list;
  }
  return nullptr;
}

void FreePropertyList(ATTRIBUTE_RECORD** list) {
  if (list == nullptr) return;
  ATTRIBUTE_RECORD* record = *list;
  *list = nullptr;
  while (record != nullptr) {
    ATTRIBUTE_RECORD* next = record->Next;
    FreePool(record);
    record = next;
  }
}
