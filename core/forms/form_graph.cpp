#include "core/forms/form_graph.h"

#include <new>

#include "core/forms/ifr_bytes.h"

FORM_GRAPH* gFormGraph = nullptr;

namespace {

FORM_GRAPH_ENTRY* EntryOf(FORM_GRAPH& graph, UINT16 formId) {
  const auto found = graph.ByFormId.find(formId);
  return found == graph.ByFormId.end() ? nullptr : &graph.Entries[found->second];
}

void AddEntry(FORM_GRAPH& graph, const FORM_GRAPH_ENTRY& entry) {
  graph.ByFormId.emplace(entry.FormId, graph.Entries.size());
  graph.Entries.push_back(entry);
}

// Pages and parents from the forms and the links between them, in order of appearance.
void CollectForms(FORM_GRAPH& graph, Bytes ifr, UINTN formSetOffset, UINT16 firstPage) {
  const UINTN end = IfrScopeEnd(ifr, formSetOffset);
  UINTN page = firstPage;
  bool haveRoot = false;
  UINT16 rootFormId = 0;
  for (UINTN at = formSetOffset + IfrOpcodeAt(ifr, formSetOffset).Length; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(ifr, at);
    if (!op) break;
    if (op.OpCode == EFI_IFR_FORM_OP || op.OpCode == EFI_IFR_FORM_MAP_OP) {
      const auto formId = op.Field<UINT16>(offsetof(EFI_IFR_FORM, FormId));
      if (!haveRoot) {
        haveRoot = true;
        rootFormId = formId;
      }
      if (FORM_GRAPH_ENTRY* known = EntryOf(graph, formId)) {
        known->Page = static_cast<UINT16>(page);
      } else {
        AddEntry(graph, {formId, formId == rootFormId ? UINT16{0} : firstPage, static_cast<UINT16>(page)});
      }
      ++page;
    } else if (op.OpCode == EFI_IFR_REF_OP) {
      const auto target = op.Field<UINT16>(offsetof(EFI_IFR_REF, FormId));
      const auto here = static_cast<UINT16>(page - 1);  // the page of the form holding the link
      if (FORM_GRAPH_ENTRY* known = EntryOf(graph, target)) {
        if (!(haveRoot && target == rootFormId) && known->Page != here) known->ParentPage = here;
      } else {
        AddEntry(graph, {target, here, 0});
      }
    }
    at += op.Length;
  }
}

// A form that links back to one of its ancestors would hang under itself. Taking the forms in
// order and following each one's parents up to the first form, a form whose chain comes back
// onto a page already on it is hung under the first form instead.
//
// Following every chain costs time in proportion to its length for every form. The same result
// comes from one pass over the parent links: a form is re-hung exactly when its chain runs into a
// loop and it comes before (in order) every other form reachable from it, since any such form
// that came earlier was re-hung at its own turn and would have ended the chain.
void CutLoops(FORM_GRAPH& graph, UINT16 firstPage) {
  constexpr UINTN kNone = ~UINTN{0};
  const UINTN count = graph.Entries.size();
  std::unordered_map<UINT16, UINTN> byPage;  // page number -> entry index
  for (UINTN i = 0; i < count; ++i) {
    if (graph.Entries[i].Page != 0) byPage.emplace(graph.Entries[i].Page, i);
  }
  auto next = [&](UINTN i) {
    const UINT16 parent = graph.Entries[i].ParentPage;
    if (parent == 0 || parent == firstPage) return kNone;
    const auto found = byPage.find(parent);
    return found == byPage.end() ? kNone : found->second;
  };

  enum : UINT8 { kUnseen, kOnPath, kDone };
  std::vector<UINT8> state(count, kUnseen);
  std::vector<UINTN> firstReachable(count, kNone);  // lowest index reachable, itself included
  std::vector<bool> loops(count, false);            // the chain runs into a loop
  std::vector<bool> rehang(count, false);
  std::vector<UINTN> path;
  for (UINTN start = 0; start < count; ++start) {
    if (state[start] != kUnseen) continue;
    path.clear();
    UINTN at = start;
    for (; at != kNone && state[at] == kUnseen; at = next(at)) {
      state[at] = kOnPath;
      path.push_back(at);
    }
    UINTN tail = path.size();  // path[tail..] is a loop closed just now
    if (at != kNone && state[at] == kOnPath) {
      while (path[tail - 1] != at) --tail;
      --tail;
      UINTN lowest = kNone;
      for (UINTN k = tail; k < path.size(); ++k) lowest = path[k] < lowest ? path[k] : lowest;
      for (UINTN k = tail; k < path.size(); ++k) {
        state[path[k]] = kDone;
        loops[path[k]] = true;
        firstReachable[path[k]] = lowest;
        rehang[path[k]] = path[k] == lowest;
      }
    }
    for (UINTN k = tail; k-- > 0;) {
      const UINTN entry = path[k];
      const UINTN parent = next(entry);
      state[entry] = kDone;
      loops[entry] = parent != kNone && loops[parent];
      const UINTN beyond = parent == kNone ? kNone : firstReachable[parent];
      firstReachable[entry] = entry < beyond ? entry : beyond;
      rehang[entry] = loops[entry] && entry < beyond;
    }
  }
  for (UINTN i = 0; i < count; ++i) {
    if (rehang[i]) graph.Entries[i].ParentPage = firstPage;
  }
}

}  // namespace

EFI_STATUS IfrBuildFormGraph(Bytes ifr, UINTN formSetOffset, UINT16 firstPage) {
  FormGraphFree();
  gFormGraph = new (std::nothrow) FORM_GRAPH;
  if (!gFormGraph) return EFI_OUT_OF_RESOURCES;
  CollectForms(*gFormGraph, ifr, formSetOffset, firstPage);
  CutLoops(*gFormGraph, firstPage);
  FormGraphReindex();
  return EFI_SUCCESS;
}

UINT16 FormGraphParentOfPage(UINT16 pageNumber) {
  if (!gFormGraph) return 0;
  const auto found = gFormGraph->ByPage.find(pageNumber);
  return found == gFormGraph->ByPage.end() ? UINT16{0} : gFormGraph->Entries[found->second].ParentPage;
}

void FormGraphReindex() {
  if (!gFormGraph) return;
  gFormGraph->ByPage.clear();
  for (UINTN i = 0; i < gFormGraph->Entries.size(); ++i) gFormGraph->ByPage.emplace(gFormGraph->Entries[i].Page, i);
}

UINT16 FormGraphGetPage(UINT16 formId) {
  if (!gFormGraph) return 0;
  const FORM_GRAPH_ENTRY* entry = EntryOf(*gFormGraph, formId);
  return entry ? entry->Page : 0;
}

void FormGraphFree() {
  delete gFormGraph;
  gFormGraph = nullptr;
}
