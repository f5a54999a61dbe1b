// Load options (Boot####, Driver####) as stored in UEFI variables (UEFI 2.10, section 3.1.3).
#pragma once

#include <optional>

#include "runtime/bytes.h"
#include "uefi/base.h"

// The parts of one load option, as spans into the variable's bytes. Description holds the
// UTF-16 text with its terminator, possibly unaligned; FilePath is the whole FilePathList.
struct LOAD_OPTION_VIEW {
  UINT32 Attributes;
  Bytes Description;
  Bytes FilePath;
  Bytes OptionalData;
};

// A load option comes from a variable that any operating system can write: nullopt unless
// the description is terminated inside the variable and the file path list is one
// well-formed device path of the stated length.
std::optional<LOAD_OPTION_VIEW> ParseLoadOption(Bytes variable);
