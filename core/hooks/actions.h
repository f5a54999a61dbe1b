// What the key and pointer hooks turn keys (KEY_RECORD) and pointer events into.
#pragma once

#include "uefi/base.h"
#include "uefi/platform/key_code_input.h"

// What a key or a pointer event asks the text-mode controls and the widgets to do.
enum ACTION_CODE : UINT32 {
  ACTION_NONE = 0,
  ACTION_LEFT = 1,
  ACTION_RIGHT = 2,
  ACTION_UP = 3,
  ACTION_DOWN = 4,
  ACTION_PAGE_UP = 5,
  ACTION_PAGE_DOWN = 6,
  ACTION_NEXT = 7,
  ACTION_PREVIOUS = 8,
  ACTION_SELECT = 9,
  ACTION_PLUS = 10,
  ACTION_MINUS = 11,
  ACTION_BACKSPACE = 12,
  ACTION_ESCAPE = 13,
  ACTION_LETTER = 14,
  ACTION_DIGIT = 15,
  ACTION_KEY_K = 16,
  ACTION_KEY_M = 17,
  ACTION_HOME = 18,
  ACTION_END = 19,
  ACTION_POINTER_EVENT_2 = 20,  // what pointer event 2 maps to
  ACTION_POINTER_DRAG = 21,     // drags the elements of an ordered list
  ACTION_POINTER_EVENT_9 = 22,  // what pointer event 9 maps to
  ACTION_SPACE = 24,
  ACTION_SHOW_END = 25,  // a list reveals its end and lets its last item show the focus once
};

// A pointer event of the text-mode action input: its cell and what happened there.
struct POINTER_EVENT {
  UINT32 Row;
  UINT32 Column;
  UINT32 EventCode;
};
static_assert(sizeof(POINTER_EVENT) == 12);
static_assert(offsetof(POINTER_EVENT, EventCode) == 8);
