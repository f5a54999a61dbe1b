// One form set's IFR into pages: the walk over the form-set level of a forms package, where
// the form set, its stores, its class and the conditions around whole forms are met, handing each
// form to the form walker.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/browser/form_browser.h"
#include "core/forms/app_data.h"
#include "core/forms/app_tables.h"
#include "core/forms/form_graph.h"
#include "core/forms/form_walker.h"
#include "core/forms/guid_hash.h"
#include "core/forms/ifr_bytes.h"
#include "core/forms/varstores.h"
#include "core/support/pool.h"

namespace {

constexpr UINTN kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr UINTN kClassGuidsAt = sizeof(EFI_IFR_FORM_SET);
constexpr UINTN kFormMapMinimumLength = 22;  // the header, the FormId and one method
constexpr UINT32 kMaxControlsPerPage = 0xFFFE;
constexpr UINTN kMaxPageNumber = 0xFFFE;  // 0xFFFF stands for "no page"

// GUID opcodes of the form set's class and subclass.
constexpr UINTN kGuidExtendedKindAt = sizeof(EFI_IFR_GUID);
constexpr UINTN kGuidExtendedValueAt = kGuidExtendedKindAt + 1;
constexpr UINT8 kGuidKindClass = 3;
constexpr UINT8 kGuidKindSubClass = 4;

constexpr EFI_GUID EFI_HII_STANDARD_FORM_GUID = {
    0x3BD2F4EC, 0xE524, 0x46E4, {0xA9, 0xD8, 0x51, 0x01, 0x17, 0x42, 0x55, 0x62}};

constexpr CHAR16 kDefaultVariableName[] = u"Setup";
constexpr UINT32 kDefaultVariableAttributes = 7;

UINTN ClassGuidCount(const IFR_OPCODE& formSet) {
  const UINTN count = formSet.Field<UINT8>(offsetof(EFI_IFR_FORM_SET, Flags)) & kIfrFormSetClassGuidCountMask;
  UINTN present = 0;
  while (present < count && formSet.Has(kClassGuidsAt + present * sizeof(EFI_GUID), sizeof(EFI_GUID))) ++present;
  return present;
}

EFI_GUID ClassGuid(const IFR_OPCODE& formSet, UINTN index) {
  return formSet.Field<EFI_GUID>(kClassGuidsAt + index * sizeof(EFI_GUID));
}

bool IsAcceptedClass(const IFR_OPCODE& formSet) {
  if (ClassGuidCount(formSet) == 0) return false;
  const EFI_GUID first = ClassGuid(formSet, 0);
  return first == EFI_HII_PLATFORM_SETUP_FORMSET_GUID || first == EFI_HII_DRIVER_HEALTH_FORMSET_GUID;
}

// A form set is named by its own GUID or any of its class GUIDs.
bool FormSetNamedBy(const IFR_OPCODE& formSet, const EFI_GUID& guid) {
  if (formSet.Field<EFI_GUID>(offsetof(EFI_IFR_FORM_SET, Guid)) == guid) return true;
  for (UINTN i = 0; i < ClassGuidCount(formSet); ++i) {
    if (ClassGuid(formSet, i) == guid) return true;
  }
  return false;
}

bool IsDriverHealth(const IFR_OPCODE& formSet) { return FormSetNamedBy(formSet, EFI_HII_DRIVER_HEALTH_FORMSET_GUID); }
bool IsHealthOrCredential(const IFR_OPCODE& formSet) {
  return IsDriverHealth(formSet) || FormSetNamedBy(formSet, EFI_HII_USER_CREDENTIAL_FORMSET_GUID);
}

// The parse of one form set.
struct FORMSET_PARSE {
  FORMSET_ENTRY* Entry;
  Bytes Package;
  UINT64 Handle;
  EFI_STATUS Result = EFI_SUCCESS;
  IFR_OPCODE FormSet;  // the FORM_SET whose scope is open, empty outside one
  EFI_GUID FormSetGuid = {};
  UINT16 Class = 0;
  UINT16 SubClass = 0;
  std::vector<UINT8> Scopes;
  UINTN ConditionDepth = 0;  // depth of Scopes at which the form-set condition opened
  std::unordered_set<EFI_GUID, GuidHash> StaticGuids;
};

void StartFormSet(FORMSET_PARSE& parse, UINTN at, const IFR_OPCODE& op) {
  parse.FormSet = op;
  parse.FormSetGuid = op.Field<EFI_GUID>(offsetof(EFI_IFR_FORM_SET, Guid));
  if (op.Scope) parse.Scopes.push_back(op.OpCode);

  UINT32 index;
  if (!VarListFindSetupVariable(parse.FormSetGuid, &index)) {
    SETUP_VARIABLE variable{};
    variable.Guid = parse.FormSetGuid;
    std::memcpy(variable.Name, kDefaultVariableName, sizeof(kDefaultVariableName));
    variable.Attributes = kDefaultVariableAttributes;
    index = static_cast<UINT32>(WorkingVariableCount());
    if (EFI_ERROR(VariableListAppend(variable))) index = 0;
  }
  VarStoreMapAddDefault(index);

  const auto firstPage = static_cast<UINT16>(WorkingPageCount());
  IfrBuildFormGraph(parse.Package, at, firstPage);
  RootPageAddLink(CTRL_SUBMENU, parse.Handle, firstPage, CF_DISPLAYABLE, nullptr);
}

// The page's title and its standard-form flag, from a FORM or from the methods of a FORM_MAP.
UINT16 FormTitle(const IFR_OPCODE& op, UINT32* flags) {
  if (op.OpCode == EFI_IFR_FORM_OP) return op.Field<UINT16>(offsetof(EFI_IFR_FORM, FormTitle));
  constexpr UINTN kMethodsAt = sizeof(EFI_IFR_FORM_MAP);
  for (UINTN at = kMethodsAt; op.Has(at, sizeof(EFI_IFR_FORM_MAP_METHOD)); at += sizeof(EFI_IFR_FORM_MAP_METHOD)) {
    if (op.Field<EFI_GUID>(at + offsetof(EFI_IFR_FORM_MAP_METHOD, MethodIdentifier)) == EFI_HII_STANDARD_FORM_GUID) {
      *flags |= PageFlag::StandardMap;
      return op.Field<UINT16>(at + offsetof(EFI_IFR_FORM_MAP_METHOD, MethodTitle));
    }
  }
  return op.Field<UINT16>(kMethodsAt + offsetof(EFI_IFR_FORM_MAP_METHOD, MethodTitle));
}

// A form set's forms that hang at the top: offered there, or under the board's page of other
// drivers' form sets; inside SendForm only the form set asked for.
void PlaceTopLevelPage(FORMSET_PARSE& parse, SETUP_PAGE* page) {
  const IFR_OPCODE& formSet = parse.FormSet;
  page->TitleId = formSet.Field<UINT16>(offsetof(EFI_IFR_FORM_SET, FormSetTitle));
  if (!gSendFormHandles) {
    page->Flags |= PageFlag::TopLevel;
    if (!IsHealthOrCredential(formSet)) page->Flags |= PageFlag::Special;
    if (IsDriverHealth(formSet)) parse.Result = EFI_ABORTED;
    return;
  }
  const bool asked = gSendFormGuid ? FormSetNamedBy(formSet, *gSendFormGuid) : IsHealthOrCredential(formSet);
  if (asked) page->Flags |= PageFlag::TopLevel;
}

// A FORM or FORM_MAP at `at`: its page, walked and appended. The offset past the form.
UINTN ParseForm(FORMSET_PARSE& parse, UINTN at, const IFR_OPCODE& op) {
  PAGE_BUFFER page{};
  PAGE_BUFFER_OWNER owner{page};
  const SETUP_PAGE header{};
  if (EFI_ERROR(OffsetListAppend(&page.Record, &page.Capacity, &page.Used, &header, sizeof(header)))) {
    parse.Result = EFI_OUT_OF_RESOURCES;
    return parse.Package.size();
  }
  SETUP_PAGE* record = PageBufferHeader(page);
  record->HiiHandle = parse.Handle;
  record->FormId = op.Field<UINT16>(offsetof(EFI_IFR_FORM, FormId));
  record->PageNumber = static_cast<UINT16>(WorkingPageCount());
  record->FormSetKeyIndex = FormSetKeyFindOrAdd(parse.FormSetGuid, parse.Class, parse.SubClass);
  record->ParentPageNumber = FormGraphParentOfPage(record->PageNumber);
  record->TitleId = FormTitle(op, &record->Flags);
  if (parse.FormSet && record->ParentPageNumber == 0 && !parse.StaticGuids.count(parse.FormSetGuid)) {
    PlaceTopLevelPage(parse, record);
  }
  if (record->Flags & PageFlag::Special) record->ParentPageNumber = gDynamicParentPage;

  gFormWalkStopped = false;
  const UINTN consumed = IfrParseFormBody(parse.Handle, parse.Package.subspan(at), &page);
  if (gFormWalkStopped) parse.Result = EFI_VOLUME_CORRUPTED;
  record = PageBufferHeader(page);
  if (EFI_ERROR(PageDataAppend(record, page.Used))) parse.Result = EFI_OUT_OF_RESOURCES;
  if (record->ControlCount >= kMaxControlsPerPage) ShowUnrecoverableError(u"Reached Lume Maximum supported Controls");
  return at + consumed;
}

// An END at form-set level. The offset to go on from.
UINTN CloseFormSetScope(FORMSET_PARSE& parse, UINTN at, const IFR_OPCODE& op) {
  if (parse.Scopes.empty()) return at + op.Length;
  const UINT8 closed = parse.Scopes.back();
  parse.Scopes.pop_back();
  if (gFormSetCondActive && parse.Scopes.size() < parse.ConditionDepth) {
    gFormSetCondActive = false;
    gFormSetCondStart = nullptr;
  }
  if (closed != EFI_IFR_FORM_SET_OP) return at + op.Length;
  FormGraphFree();
  parse.FormSet = {};
  // What follows the form set's END is reached past a package header's worth of bytes.
  return at + op.Length + kPackageHeaderSize;
}

void ReadClassGuid(FORMSET_PARSE& parse, const IFR_OPCODE& op) {
  const auto kind = op.Field<UINT8>(kGuidExtendedKindAt);
  if (!op.Has(kGuidExtendedValueAt, sizeof(UINT16))) return;
  if (kind == kGuidKindClass) parse.Class = op.Field<UINT16>(kGuidExtendedValueAt);
  if (kind == kGuidKindSubClass) parse.SubClass = op.Field<UINT16>(kGuidExtendedValueAt);
}

}  // namespace

EFI_STATUS IfrParseFormSet(FORMSET_ENTRY* entry) {
  const Bytes package = entry->PackageBytes();
  if (package.size() < kPackageHeaderSize || package[3] != EFI_HII_PACKAGE_FORMS) return EFI_UNSUPPORTED;
  if (IfrBytesFrom(package.data()).empty()) IfrBlockAdd(package.data(), package.size());

  FORMSET_PARSE parse{entry, package, reinterpret_cast<UINT64>(entry->HiiHandle)};
  parse.StaticGuids.insert(gStaticFormSetGuids, gStaticFormSetGuids + gStaticFormSetGuidCount);
  gFormSetCondActive = false;
  gFormSetCondStart = nullptr;
  for (UINTN at = kPackageHeaderSize; at < package.size();) {
    const IFR_OPCODE op = IfrOpcodeAt(package, at);
    if (!op) {
      parse.Result = EFI_VOLUME_CORRUPTED;  // an opcode that does not fit: the rest is unreadable
      break;
    }
    if (WorkingPageCount() > kMaxPageNumber) {
      parse.Result = EFI_OUT_OF_RESOURCES;
      break;
    }
    switch (op.OpCode) {
      case EFI_IFR_FORM_SET_OP:
        if (!IsAcceptedClass(op)) {
          parse.Result = EFI_ABORTED;
          at = package.size();
          continue;
        }
        StartFormSet(parse, at, op);
        break;
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_GRAY_OUT_IF_OP:
      case EFI_IFR_DISABLE_IF_OP:
        if (!gFormSetCondActive) {
          gFormSetCondActive = true;
          gFormSetCondStart = op.Data;
          parse.ConditionDepth = parse.Scopes.size() + 1;
        }
        if (op.Scope) parse.Scopes.push_back(op.OpCode);
        break;
      case EFI_IFR_END_OP: at = CloseFormSetScope(parse, at, op); continue;
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP: IfrParseVarStore(package.subspan(at), parse.Handle); break;
      case EFI_IFR_GUID_OP: ReadClassGuid(parse, op); break;
      case EFI_IFR_FORM_OP:
      case EFI_IFR_FORM_MAP_OP:
        if (op.OpCode == EFI_IFR_FORM_MAP_OP && op.Length < kFormMapMinimumLength) {
          parse.Result = EFI_INVALID_PARAMETER;
          at = package.size();
          continue;
        }
        at = ParseForm(parse, at, op);
        continue;
      default:
        if (op.Scope) parse.Scopes.push_back(op.OpCode);
        break;
    }
    at += op.Length;
  }
  gFormSetCondActive = false;
  gFormSetCondStart = nullptr;
  FormGraphFree();
  VarStoreMapFree();
  entry->Parsed = TRUE;
  return parse.Result;
}

EFI_STATUS IfrReadFormSetClass(FORMSET_ENTRY* entry) {
  entry->Class = entry->SubClass = 0;
  const Bytes package = entry->PackageBytes();
  const IFR_OPCODE formSet = IfrOpcodeAt(package, kPackageHeaderSize);
  if (!formSet || formSet.OpCode != EFI_IFR_FORM_SET_OP) return EFI_SUCCESS;
  const UINTN end = IfrScopeEnd(package, kPackageHeaderSize);
  for (UINTN at = kPackageHeaderSize + formSet.Length; at < end;) {
    const IFR_OPCODE op = IfrOpcodeAt(package, at);
    if (!op) break;
    if (op.OpCode == EFI_IFR_GUID_OP && op.Has(kGuidExtendedValueAt, sizeof(UINT16))) {
      const auto kind = op.Field<UINT8>(kGuidExtendedKindAt);
      if (kind == kGuidKindClass) entry->Class = op.Field<UINT16>(kGuidExtendedValueAt);
      if (kind == kGuidKindSubClass) {
        entry->SubClass = op.Field<UINT16>(kGuidExtendedValueAt);
        break;
      }
    }
    at += op.Length;
  }
  return EFI_SUCCESS;
}
