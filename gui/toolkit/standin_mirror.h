// Stand-in for what the pages call of the mirroring of setup controls until it is in the tree;
// its own header (control_mirror.h) replaces this one at merge.
#pragma once

#include "core/forms/records.h"
#include "gui/toolkit/page_node.h"

// The fields of a value node by its control's type; other types keep theirs.
void UiClassifyControl(PAGE_NODE* node, const SETUP_CONTROL* control);
// Expands a list-type special control into one row per entry under node.
EFI_STATUS UiExpandListControl(PAGE_NODE* node, const SETUP_CONTROL* control);
// The first page of the setup core's own form set with the page id; null when none.
const SETUP_PAGE* UiFindPageById(UINT16 pageId);
// The panel (row list) of a tab page, or null.
PAGE_NODE* PageNodeFindPanel(PAGE_NODE* tree);
// Re-reads the texts of a subtree and raises the dirty levels of changed nodes.
void PageNodeDetectChanges(PAGE_NODE* tree);
