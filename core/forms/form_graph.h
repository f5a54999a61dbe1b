// The form graph of the form set being parsed: for every form its page number and the page it
// hangs under, so that links between forms become links between pages.
#pragma once

#include <unordered_map>
#include <vector>

#include "runtime/bytes.h"
#include "uefi/base.h"

struct FORM_GRAPH_ENTRY {
  UINT16 FormId;
  UINT16 ParentPage;  // 0: a top-level form
  UINT16 Page;        // 0: a form that links name but that has no FORM of its own
};

struct FORM_GRAPH {
  std::vector<FORM_GRAPH_ENTRY> Entries;
  std::unordered_map<UINT16, UINTN> ByFormId;  // index into Entries
  std::unordered_map<UINT16, UINTN> ByPage;    // index into Entries; rebuilt by FormGraphReindex
};

extern FORM_GRAPH* gFormGraph;

// Builds gFormGraph for the FORM_SET at formSetOffset of ifr; its first form takes page firstPage.
EFI_STATUS IfrBuildFormGraph(Bytes ifr, UINTN formSetOffset, UINT16 firstPage);

// Page number of formId in the current graph, 0 when absent.
UINT16 FormGraphGetPage(UINT16 formId);

// Parent page of the form whose page is pageNumber, 0 when none.
UINT16 FormGraphParentOfPage(UINT16 pageNumber);

// After entries were renumbered in place.
void FormGraphReindex();

void FormGraphFree();
