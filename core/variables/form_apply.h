// Applying or discarding one form at a driver's request: the questions of a page and of the
// pages it links to are written to their stores, or read back from them, each page once. The
// pages met are remembered until FormVisitedPagesClear, so that pages linking to each other end.
#pragma once

#include "uefi/base.h"

// Writes the cached value of every question of the page and its sub-pages into its store; the
// rest of each variable keeps what the store holds. The first failure, after writing the rest.
EFI_STATUS FormApply(UINTN pageNumber);
// Puts the stored value of every question of the page and its sub-pages back into the cache.
EFI_STATUS FormDiscard(UINTN pageNumber);
// Empties the visited-page list; its room stays for the next request.
void FormVisitedPagesClear();
