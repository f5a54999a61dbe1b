// Render-manager members that the input loop needs before the render manager offers them.
#pragma once

#include "uefi/base.h"

class CViewElement;

// The pointer cursor view follows the pointer; nothing moves without one.
void SetCursorView(CViewElement* view);
void MoveCursorView(INT32 x, INT32 y);
// Runs the deferred updates of the views flagged since the last pass.
void FlushDirtyObjectList();
