// The boot-logo ACPI table (BGRT) that the quiet-boot logo publishes, and its table key.
#pragma once

#include "uefi/base.h"

constexpr UINTN kBgrtTableSize = 56;
constexpr UINTN kBgrtChecksumOffset = 9;
constexpr UINTN kBgrtStatusOffset = 38;

// Null until a logo was published.
extern UINT8* gBgrtTable;
extern UINTN gBgrtTableKey;
