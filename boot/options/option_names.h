// Names of the load-option variables ("Boot0001", "Driver0A00", "Key0003") and the walk over
// the names of the global variables.
#pragma once

#include <type_traits>

#include "uefi/base.h"

constexpr const CHAR16* kBootPrefix = u"Boot";
constexpr const CHAR16* kDriverPrefix = u"Driver";
constexpr const CHAR16* kKeyPrefix = u"Key";
// The longest name, "Driver####", with its terminator.
constexpr UINTN kOptionNameCharacters = 11;

// Whether name (size bytes with its terminator, as GetNextVariableName reports it) is prefix
// and four hexadecimal digits, letters in either case; *number gets the digits' value.
bool ParseOptionName(const CHAR16* name, UINTN size, const CHAR16* prefix, UINT16* number);
// prefix and number as four upper-case digits.
void OptionVariableName(CHAR16 (&name)[kOptionNameCharacters], const CHAR16* prefix, UINT16 number);

// Calls visit for every variable name under EFI_GLOBAL_VARIABLE, with its size in bytes, until
// visit returns false. The same name under another GUID is not ours and is passed over. The
// walk ends at the first error of the store, and after a bounded number of names so that a
// store that never reports the end cannot hold the boot.
using VARIABLE_NAME_VISITOR = bool (*)(void* context, const CHAR16* name, UINTN size);
void ForEachGlobalVariableNameWith(VARIABLE_NAME_VISITOR visit, void* context);

template <typename Visit>
void ForEachGlobalVariableName(Visit&& visit) {
  using VisitType = std::remove_reference_t<Visit>;
  ForEachGlobalVariableNameWith(
      [](void* context, const CHAR16* name, UINTN size) { return (*static_cast<VisitType*>(context))(name, size); },
      &visit);
}
