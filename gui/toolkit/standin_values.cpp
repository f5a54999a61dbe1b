#include "gui/toolkit/standin_values.h"

#include "core/support/pool.h"

namespace {
struct OPTIONS_DESCRIPTOR {
  UINT32 Kind;
  UINT8 OptionCount;
  void* Options;
};
}  // namespace

void FreeValueDescriptor(void* descriptor, UINT32 kind) {
  if (descriptor == nullptr) return;
  auto* options = static_cast<OPTIONS_DESCRIPTOR*>(descriptor);
  if (kind == VALUE_DESC_OPTIONS && options->OptionCount != 0) FreePool(options->Options);
  FreePool(descriptor);
}
