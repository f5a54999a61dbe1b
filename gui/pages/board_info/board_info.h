// Board facts for the pages: readings for the hardware-monitor panel and the live monitor rows of
// the setup pages. The board's providers fill gBoardInfo at the first setup entry; a member left
// null is a fact the board does not give, and the pages keep what they show.
#pragma once

#include "uefi/base.h"

// Monitor kinds that FindMonitorItem answers: 0-3 a reading with that many extra values, 255 a
// reading shown as one text.
constexpr UINT8 kMonitorKindSingleText = 255;

struct BOARD_INFO_PROVIDERS {
  // A new 81-character text of the fact with that key, or null when there is none.
  CHAR16* (*GetInfoText)(UINT32 key);
  // Whether a question (by its prompt string id, on the page of formId) is a live monitor item,
  // and of which kind.
  BOOLEAN (*FindMonitorItem)(UINT16 promptId, UINT16 formId, UINT8* kind);
  // The counts of the panel's CPU, memory and voltage sections.
  UINT8 MonitorCounts[3];
};

extern BOARD_INFO_PROVIDERS gBoardInfo;
