// Stand-in for the image setter of the view and the render manager's cursor view until the
// rendering side has them; the real members replace these calls at merge.
// Render-manager members that the input loop needs before the render manager offers them.
#pragma once

#include "uefi/base.h"

class CViewElement;

// The view shows the image of the image-resource file guid with that id (id 0: the
// firmware-volume file guid).
void ViewSetImageFromCache(CViewElement* view, const EFI_GUID* guid, UINT16 id);
// The last image given to the view, for tests: false when none was.
bool ViewShownImage(const CViewElement* view, EFI_GUID* guid, UINT16* id);
// The pointer cursor's view, or null before the front end made one.
CViewElement* RenderCursorView();
// The pointer cursor view follows the pointer; nothing moves without one.
void SetCursorView(CViewElement* view);
void MoveCursorView(INT32 x, INT32 y);
// Runs the deferred updates of the views flagged since the last pass.
void FlushDirtyObjectList();
