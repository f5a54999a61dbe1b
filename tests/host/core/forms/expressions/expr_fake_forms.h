// Forms in memory for the expression engine: one forms package (a registered block of IFR),
// pages, a control area, variables, strings, store ids, driver device paths and Unicode
// collation, served to the engine through gExprContext. No test framework here: the fuzzer uses
// it too.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/forms/expressions/expressions.h"
#include "core/support/pool.h"

// ---- IFR builders ----------------------------------------------------------------------------

using Ifr = std::vector<UINT8>;

inline Ifr operator+(Ifr a, const Ifr& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

template <typename T>
Ifr Le(T value) {
  Ifr bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

inline Ifr Op(UINT8 opcode, const Ifr& fields = {}, bool scope = false) {
  const auto length = static_cast<UINT8>(sizeof(EFI_IFR_OP_HEADER) + fields.size());
  return Ifr{opcode, static_cast<UINT8>(length | (scope ? kIfrScopeBit : 0))} + fields;
}
inline Ifr Scoped(UINT8 opcode, const Ifr& fields = {}) { return Op(opcode, fields, true); }
inline Ifr End() { return Op(EFI_IFR_END_OP); }

inline Ifr U8(UINT8 v) { return Op(EFI_IFR_UINT8_OP, Le(v)); }
inline Ifr U16(UINT16 v) { return Op(EFI_IFR_UINT16_OP, Le(v)); }
inline Ifr U32(UINT32 v) { return Op(EFI_IFR_UINT32_OP, Le(v)); }
inline Ifr U64(UINT64 v) { return Op(EFI_IFR_UINT64_OP, Le(v)); }
inline Ifr True() { return Op(EFI_IFR_TRUE_OP); }
inline Ifr False() { return Op(EFI_IFR_FALSE_OP); }
inline Ifr Str(EFI_STRING_ID id) { return Op(EFI_IFR_STRING_REF1_OP, Le(id)); }

// A condition around an expression, closed by its END.
inline Ifr SuppressIf(const Ifr& expression) { return Scoped(EFI_IFR_SUPPRESS_IF_OP) + expression + End(); }

// A question header: prompt, help, QuestionId, VarStoreId 0, VarStoreInfo, flags.
inline Ifr QuestionHeader(EFI_QUESTION_ID questionId, UINT16 varOffset) {
  return Le<UINT16>(0) + Le<UINT16>(0) + Le(questionId) + Le<UINT16>(0) + Le(varOffset) + Ifr{0};
}
// A NUMERIC of 1 << sizeFlag bytes (no minimum, maximum or step).
inline Ifr Numeric(EFI_QUESTION_ID questionId, UINT16 varOffset, UINT8 sizeFlag, bool scope = false) {
  return Op(EFI_IFR_NUMERIC_OP, QuestionHeader(questionId, varOffset) + Ifr{sizeFlag}, scope);
}
// A STRING of at most maxSize characters.
inline Ifr StringQuestion(EFI_QUESTION_ID questionId, UINT16 varOffset, UINT8 maxSize, bool scope = false) {
  return Op(EFI_IFR_STRING_OP, QuestionHeader(questionId, varOffset) + Ifr{0, maxSize, 0}, scope);
}

// ---- The forms ----------------------------------------------------------------------------------

class FakeForms {
 public:
  static constexpr UINT64 kFormSet = 0x5E7;
  static constexpr UINT64 kOtherFormSet = 0x0F5;
  static constexpr UINTN kPackageCapacity = 1 << 16;
  static constexpr UINTN kControlCapacity = 256;
  static constexpr EFI_STRING_ID kFirstNewString = 0x400;

  // The package holds at most packageCapacity bytes, in a block of exactly that size.
  explicit FakeForms(UINTN packageCapacity = kPackageCapacity) : capacity_(packageCapacity) {
    package_.reserve(capacity_);
    controls_.reserve(kControlCapacity);
    Self() = this;
    gExprContext = &context_;
    gUnicodeCollation = nullptr;
    AddPage(kNoFormSetHandle);  // page 0, the root page
  }
  ~FakeForms() {
    IfrBlockRemove(package_.data());
    gExprContext = nullptr;
    gUnicodeCollation = nullptr;
    Self() = nullptr;
  }
  FakeForms(const FakeForms&) = delete;
  FakeForms& operator=(const FakeForms&) = delete;

  // Appends opcodes to the package; the result points at them and stays valid.
  const UINT8* Add(const Ifr& ifr) {
    if (package_.size() + ifr.size() > capacity_) return nullptr;
    const UINTN offset = package_.size();
    package_.insert(package_.end(), ifr.begin(), ifr.end());
    IfrBlockRemove(package_.data());
    IfrBlockAdd(package_.data(), package_.size());
    return package_.data() + offset;
  }

  UINT16 AddPage(UINT64 hiiHandle, UINT16 parent = 0, const EFI_GUID& formSet = {}) {
    const auto number = static_cast<UINT16>(pages_.size());
    pages_.push_back(PAGE{{hiiHandle, 0, 0, 0, 0, number, parent, 0, 0, 0}, formSet, {}});
    Rebuild(pages_.back());
    return number;
  }

  // A record on a page; a page number past the list makes one that no page lists.
  const SETUP_CONTROL* AddControl(UINT16 page, SETUP_CONTROL_TYPE type, UINT16 questionId, const UINT8* opcode,
                                  const UINT8* conditionStart = nullptr, UINT32 variableIndex = 0) {
    if (controls_.size() == kControlCapacity) return nullptr;
    SETUP_CONTROL record{};
    record.HiiHandle = page < pages_.size() ? pages_[page].Header.HiiHandle : kFormSet;
    record.VariableIndex = variableIndex;
    record.QuestionId = questionId;
    record.Type = type;
    record.PageNumber = page;
    record.DestinationPage = kNoDestinationPage;
    record.Flags = CF_DISPLAYABLE;
    record.Opcode = opcode;
    record.ConditionStart = conditionStart;
    controls_.push_back(record);
    if (page < pages_.size()) {
      pages_[page].Offsets.push_back(static_cast<UINT32>((controls_.size() - 1) * sizeof(SETUP_CONTROL)));
      Rebuild(pages_[page]);
    }
    return &controls_.back();
  }

  std::vector<UINT8>& Variable(UINT32 index) { return variables_[index]; }
  void MapVarStore(EFI_VARSTORE_ID varStoreId, UINT32 variableIndex) { varStores_[varStoreId] = variableIndex; }

  void SetString(UINT64 hiiHandle, EFI_STRING_ID id, const std::u16string& text) { strings_[{hiiHandle, id}] = text; }
  EFI_STRING_ID AddText(const std::u16string& text) {
    SetString(kFormSet, next_, text);
    return next_++;
  }
  // The text of a string id; "<none>" when it has none.
  std::u16string Text(EFI_STRING_ID id, UINT64 hiiHandle = kFormSet) const {
    const auto found = strings_.find({hiiHandle, id});
    return found == strings_.end() ? u"<none>" : found->second;
  }
  void FailNewStrings() { failNewStrings_ = true; }

  void SetDriverDevicePath(UINT64 hiiHandle, const std::u16string& text) { devicePaths_[hiiHandle] = text; }
  void FailCollation(EFI_STATUS status) { collationStatus_ = status; }
  UINTN CollationLocations() const { return collationLocations_; }

 private:
  struct PAGE {
    SETUP_PAGE Header;
    EFI_GUID FormSet;
    std::vector<UINT32> Offsets;
    std::vector<UINT64> Record;  // the header and the offsets as the page list holds them
  };

  static FakeForms*& Self() {
    static FakeForms* self = nullptr;
    return self;
  }
  static FakeForms& F() { return *Self(); }

  static void Rebuild(PAGE& page) {
    page.Header.ControlCount = static_cast<UINT32>(page.Offsets.size());
    const UINTN bytes = SetupPageSize(page.Header.ControlCount);
    page.Record.assign((bytes + 7) / 8, 0);
    std::memcpy(page.Record.data(), &page.Header, sizeof(SETUP_PAGE));
    if (!page.Offsets.empty())
      std::memcpy(reinterpret_cast<UINT8*>(page.Record.data()) + sizeof(SETUP_PAGE), page.Offsets.data(),
                  page.Offsets.size() * sizeof(UINT32));
  }

  // ---- The context ----

  static const SETUP_PAGE* PageAt(UINTN number) {
    if (number >= F().pages_.size()) return nullptr;
    return reinterpret_cast<const SETUP_PAGE*>(F().pages_[number].Record.data());
  }
  static const SETUP_CONTROL* ControlAt(UINT32 offset) {
    const UINTN index = offset / sizeof(SETUP_CONTROL);
    if (offset % sizeof(SETUP_CONTROL) || index >= F().controls_.size()) return nullptr;
    return &F().controls_[index];
  }
  static const EFI_GUID* PageFormSetGuid(const SETUP_PAGE* page) { return &F().pages_[page->PageNumber].FormSet; }
  static const CHAR16* DriverDevicePathText(UINT64 hiiHandle) {
    const auto found = F().devicePaths_.find(hiiHandle);
    return found == F().devicePaths_.end() ? nullptr : found->second.c_str();
  }
  // The widths of the question kinds that the tests build.
  static UINT16 StorageWidth(const UINT8* question) {
    const Bytes opcode = IfrBytesFrom(question);
    if (opcode[0] == EFI_IFR_NUMERIC_OP && opcode.size() > 13)
      return static_cast<UINT16>(1u << (opcode[13] & EFI_IFR_NUMERIC_SIZE));
    if (opcode[0] == EFI_IFR_STRING_OP && opcode.size() > 14) return static_cast<UINT16>(opcode[14] * sizeof(CHAR16));
    return 0;
  }
  static EFI_STATUS GetValue(UINT32 index, UINTN offset, UINTN width, void* value) {
    auto* out = static_cast<UINT8*>(value);
    std::memset(out, 0, width);
    const std::vector<UINT8>& bytes = F().variables_[index];
    for (UINTN k = 0; k < width && offset + k < bytes.size(); ++k) out[k] = bytes[offset + k];
    return EFI_SUCCESS;
  }
  static EFI_STATUS SetValue(UINT32 index, UINTN offset, UINTN width, const void* value) {
    std::vector<UINT8>& bytes = F().variables_[index];
    if (bytes.size() < offset + width) bytes.resize(offset + width);
    std::memcpy(bytes.data() + offset, value, width);
    return EFI_SUCCESS;
  }
  static EFI_STATUS FindVarStore(UINT16 varStoreId, const SETUP_CONTROL*, UINT32* index) {
    const auto found = F().varStores_.find(varStoreId);
    if (found == F().varStores_.end()) return EFI_NOT_FOUND;
    *index = found->second;
    return EFI_SUCCESS;
  }
  static CHAR16* LoadString(UINT64 hiiHandle, EFI_STRING_ID id) {
    const auto found = F().strings_.find({hiiHandle, id});
    if (found == F().strings_.end()) return nullptr;
    const UINTN bytes = (found->second.size() + 1) * sizeof(CHAR16);
    return static_cast<CHAR16*>(PoolDuplicate(found->second.c_str(), bytes));
  }
  static EFI_STRING_ID AddString(UINT64 hiiHandle, const CHAR16* text) {
    if (F().failNewStrings_) return kExprNoStringId;
    F().SetString(hiiHandle, F().next_, text);
    return F().next_++;
  }
  static EFI_STATUS LocateCollation(EFI_UNICODE_COLLATION_PROTOCOL** collation) {
    ++F().collationLocations_;
    if (EFI_ERROR(F().collationStatus_)) return F().collationStatus_;
    *collation = &F().collation_;
    return EFI_SUCCESS;
  }

  // ---- Unicode collation over ASCII letters, with "*" and "?" patterns ----

  static bool Matches(const CHAR16* s, const CHAR16* p) {
    if (*p == 0) return *s == 0;
    if (*p == u'*') return Matches(s, p + 1) || (*s && Matches(s + 1, p));
    return *s && (*p == u'?' || Upper(*s) == Upper(*p)) && Matches(s + 1, p + 1);
  }
  static CHAR16 Upper(CHAR16 c) { return c >= u'a' && c <= u'z' ? static_cast<CHAR16>(c - 32) : c; }
  static CHAR16 Lower(CHAR16 c) { return c >= u'A' && c <= u'Z' ? static_cast<CHAR16>(c + 32) : c; }
  static BOOLEAN EFIAPI MetaiMatch(EFI_UNICODE_COLLATION_PROTOCOL*, const CHAR16* s, const CHAR16* p) {
    return Matches(s, p);
  }
  static void EFIAPI StrLwr(EFI_UNICODE_COLLATION_PROTOCOL*, CHAR16* s) {
    for (; *s; ++s) *s = Lower(*s);
  }
  static void EFIAPI StrUpr(EFI_UNICODE_COLLATION_PROTOCOL*, CHAR16* s) {
    for (; *s; ++s) *s = Upper(*s);
  }

  EXPR_CONTEXT context_{&PageAt,       &ControlAt, &PageFormSetGuid, &DriverDevicePathText,
                        &StorageWidth, &GetValue,  &SetValue,        &FindVarStore,
                        &LoadString,   &AddString, &LocateCollation};
  EFI_UNICODE_COLLATION_PROTOCOL collation_{nullptr, &MetaiMatch, &StrLwr, &StrUpr, nullptr, nullptr, nullptr};

  UINTN capacity_;
  std::vector<UINT8> package_;
  std::vector<PAGE> pages_;
  std::vector<SETUP_CONTROL> controls_;
  std::map<UINT32, std::vector<UINT8>> variables_;
  std::map<EFI_VARSTORE_ID, UINT32> varStores_;
  std::map<std::pair<UINT64, EFI_STRING_ID>, std::u16string> strings_;
  std::map<UINT64, std::u16string> devicePaths_;
  EFI_STRING_ID next_ = kFirstNewString;
  bool failNewStrings_ = false;
  EFI_STATUS collationStatus_ = EFI_SUCCESS;
  UINTN collationLocations_ = 0;
};
