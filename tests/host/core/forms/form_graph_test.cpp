// The form graph: pages and parents of a form set's forms from the links between them, with
// loops cut. The graph is built in one pass; these tests hold it to the plain reading of the
// rules (follow every chain, form by form) on many random form sets.
#include "core/forms/form_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/host/core/forms/ifr_builder.h"

namespace {

constexpr EFI_GUID kFormSetGuid = {0x6A6A0000, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

struct FORM {
  UINT16 FormId;
  std::vector<UINT16> Links;  // FormIds that its REFs name
};

IfrBuilder FormSetOf(const std::vector<FORM>& forms) {
  IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, 1);
  for (const FORM& form : forms) {
    ifr.Form(form.FormId, 2);
    for (UINT16 target : form.Links) ifr.SuppressIf().False().Ref(1, target).End();
    ifr.End();
  }
  ifr.End();
  return ifr;
}

// The rules as written: entries in order of appearance, REFs hanging their target under the
// linking form's page, then every chain followed from every form, re-hanging the form whose chain
// comes back onto itself under the first form.
std::vector<FORM_GRAPH_ENTRY> ByTheRules(const std::vector<FORM>& forms, UINT16 first) {
  std::vector<FORM_GRAPH_ENTRY> entries;
  auto find = [&](UINT16 formId) -> FORM_GRAPH_ENTRY* {
    for (FORM_GRAPH_ENTRY& entry : entries) {
      if (entry.FormId == formId) return &entry;
    }
    return nullptr;
  };
  UINT16 page = first;
  const UINT16 root = forms.front().FormId;
  for (const FORM& form : forms) {
    if (FORM_GRAPH_ENTRY* known = find(form.FormId)) {
      known->Page = page;
    } else {
      entries.push_back({form.FormId, form.FormId == root ? UINT16{0} : first, page});
    }
    const UINT16 here = page++;
    for (UINT16 target : form.Links) {
      if (FORM_GRAPH_ENTRY* known = find(target)) {
        if (target != root && known->Page != here) known->ParentPage = here;
      } else {
        entries.push_back({target, here, 0});
      }
    }
  }
  for (FORM_GRAPH_ENTRY& start : entries) {
    if (start.ParentPage == 0) continue;
    std::vector<UINT16> chain{start.Page};
    for (const FORM_GRAPH_ENTRY* at = &start;;) {
      const UINT16 parent = at->ParentPage;
      if (parent == 0 || parent == first) break;
      if (std::find(chain.begin(), chain.end(), parent) != chain.end()) {
        start.ParentPage = first;
        break;
      }
      const FORM_GRAPH_ENTRY* next = nullptr;
      for (const FORM_GRAPH_ENTRY& entry : entries) {
        if (entry.Page == parent) {
          next = &entry;
          break;
        }
      }
      if (!next) break;
      chain.push_back(parent);
      at = next;
    }
  }
  return entries;
}

void ExpectSameGraph(const std::vector<FORM_GRAPH_ENTRY>& expected) {
  ASSERT_NE(gFormGraph, nullptr);
  ASSERT_EQ(gFormGraph->Entries.size(), expected.size());
  for (UINTN i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(gFormGraph->Entries[i].FormId, expected[i].FormId) << "entry " << i;
    EXPECT_EQ(gFormGraph->Entries[i].Page, expected[i].Page) << "entry " << i;
    EXPECT_EQ(gFormGraph->Entries[i].ParentPage, expected[i].ParentPage) << "entry " << i;
  }
}

Bytes BytesOf(const IfrBuilder& ifr) { return Bytes(ifr.Ifr().data(), ifr.Ifr().size()); }

TEST(FormGraph, LinksHangFormsUnderTheFormThatLinksThem) {
  // 1 -> 2 -> 3, and 3 links back to 2: a loop that the first form's page cuts.
  const std::vector<FORM> forms = {{1, {2}}, {2, {3}}, {3, {2, 9}}};
  const IfrBuilder ifr = FormSetOf(forms);
  ASSERT_EQ(IfrBuildFormGraph(BytesOf(ifr), 0, 5), EFI_SUCCESS);
  EXPECT_EQ(FormGraphGetPage(1), 5);
  EXPECT_EQ(FormGraphGetPage(3), 7);
  EXPECT_EQ(FormGraphGetPage(9), 0);  // linked to, but no form of its own
  EXPECT_EQ(FormGraphParentOfPage(5), 0);
  EXPECT_EQ(FormGraphParentOfPage(6), 5);
  EXPECT_EQ(FormGraphParentOfPage(7), 6);
  ExpectSameGraph(ByTheRules(forms, 5));
  FormGraphFree();
}

TEST(FormGraph, OnePassCutsLoopsAsFollowingEveryChainWould) {
  std::mt19937 random(20261229);
  for (int round = 0; round < 400; ++round) {
    const UINTN count = 1 + random() % 24;
    std::vector<FORM> forms(count);
    for (UINTN i = 0; i < count; ++i) {
      forms[i].FormId = static_cast<UINT16>(1 + random() % (count + 3));  // repeats and gaps
      const UINTN links = random() % 4;
      for (UINTN k = 0; k < links; ++k) forms[i].Links.push_back(static_cast<UINT16>(1 + random() % (count + 3)));
    }
    SCOPED_TRACE(round);
    const IfrBuilder ifr = FormSetOf(forms);
    ASSERT_EQ(IfrBuildFormGraph(BytesOf(ifr), 0, 3), EFI_SUCCESS);
    ExpectSameGraph(ByTheRules(forms, 3));
    FormGraphFree();
    if (HasFailure()) break;
  }
}

TEST(FormGraph, ATruncatedFormSetGivesTheFormsUpToItsEnd) {
  IfrBuilder ifr = FormSetOf({{1, {2}}, {2, {}}});
  Bytes bytes = BytesOf(ifr).first(ifr.Size() - 3);  // into the ENDs of the second form and the form set
  ASSERT_EQ(IfrBuildFormGraph(bytes, 0, 1), EFI_SUCCESS);
  EXPECT_EQ(FormGraphGetPage(1), 1);
  EXPECT_EQ(FormGraphGetPage(2), 2);
  FormGraphFree();
}

}  // namespace
