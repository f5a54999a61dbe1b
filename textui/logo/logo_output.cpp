#include "textui/logo/logo_output.h"

#include "core/support/pool.h"

LogoOutput::~LogoOutput() {
  if (allocated_) FreePoolAndClear(blt_);
}

EFI_STATUS LogoOutput::Take(UINTN neededBytes) {
  if (*blt_ == nullptr) {
    *blt_ = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(PoolAlloc(neededBytes));
    if (*blt_ == nullptr) return EFI_OUT_OF_RESOURCES;
    allocated_ = true;
    *bltSize_ = neededBytes;
    return EFI_SUCCESS;
  }
  if (*bltSize_ < neededBytes) {
    *bltSize_ = neededBytes;
    return EFI_BUFFER_TOO_SMALL;
  }
  return EFI_SUCCESS;
}
