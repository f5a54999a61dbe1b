// Stand-in for the image setter of the view and the render manager's cursor view until the
// rendering side has them; the real members replace these calls at merge.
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
