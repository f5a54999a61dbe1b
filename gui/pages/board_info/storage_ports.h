// The storage-port list's inner steps: which port a drive is on, and its text from its
// ATA IDENTIFY data.
#pragma once

#include <span>

#include "uefi/base.h"

constexpr UINTN kIdentifyWords = 256;
constexpr UINTN kIdentifyModel = 27;  // 20 words, the two bytes of each swapped
constexpr UINTN kIdentifyModelWords = 20;

// Bytes of the drive: 48-bit or 28-bit sector count times the logical sector size.
UINT64 IdentifyCapacityBytes(std::span<const UINT16, kIdentifyWords> identify);
// Sets the text of a port of the list from its drive's IDENTIFY data; ports past the list are skipped.
void StoragePortDescribe(UINT8 port, std::span<const UINT16, kIdentifyWords> identify);
// Finds the drives of the board's own controllers and describes their ports; stops at a drive
// whose controller the board does not know.
void StoragePortScan();
