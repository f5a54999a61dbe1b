// Forms packages written in a test, opcode by opcode:
//
//   IfrBuilder ifr;
//   ifr.FormSet(kGuid, kTitle).Form(1, kFormTitle)
//      .SuppressIf().EqIdVal(1, 0).End()
//        .OneOf(1, kStore, 0, EFI_IFR_NUMERIC_SIZE_1).Option(kYes, EFI_IFR_OPTION_DEFAULT, 1).End()
//      .End()
//   .End().End();
//   std::vector<UINT8> list = ifr.PackageList(kListGuid, {{1, u"Name"}});
//
// Every opcode opening a scope is closed by End(). Raw() and Bytes() make what no builder method
// does, such as opcodes with hostile lengths; Append() adds bytes as they are.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "uefi/hii/ifr.h"
#include "uefi/hii/package.h"

class IfrBuilder {
 public:
  using Bytes = std::vector<UINT8>;

  // A raw opcode: the header with length = 2 + body size (or the length given), then body.
  IfrBuilder& Raw(UINT8 opcode, const Bytes& body, bool scope = false, int length = -1) {
    mark_ = ifr_.size();
    ifr_.push_back(opcode);
    const int total = length >= 0 ? length : static_cast<int>(2 + body.size());
    ifr_.push_back(static_cast<UINT8>((total & kIfrLengthMask) | (scope ? kIfrScopeBit : 0)));
    ifr_.insert(ifr_.end(), body.begin(), body.end());
    return *this;
  }
  IfrBuilder& Append(const Bytes& bytes) {
    ifr_.insert(ifr_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  IfrBuilder& End() { return Raw(EFI_IFR_END_OP, {}); }

  // ---- form sets, forms, stores
  IfrBuilder& FormSet(const EFI_GUID& guid, UINT16 title, UINT16 help = 0,
                      const EFI_GUID& classGuid = EFI_HII_PLATFORM_SETUP_FORMSET_GUID) {
    Bytes body;
    Put(body, guid);
    Put(body, title);
    Put(body, help);
    body.push_back(1);  // one class GUID
    Put(body, classGuid);
    return Raw(EFI_IFR_FORM_SET_OP, body, true);
  }
  IfrBuilder& Form(UINT16 formId, UINT16 title) { return Raw(EFI_IFR_FORM_OP, Fields(formId, title), true); }
  IfrBuilder& FormMap(UINT16 formId, const std::vector<std::pair<UINT16, EFI_GUID>>& methods) {
    Bytes body = Fields(formId);
    for (const auto& [title, guid] : methods) {
      Put(body, title);
      Put(body, guid);
    }
    return Raw(EFI_IFR_FORM_MAP_OP, body, true);
  }
  IfrBuilder& ClassGuid(UINT8 kind, UINT16 value) {  // 3: class, 4: subclass
    Bytes body;
    Put(body, kExtendedGuid);
    body.push_back(kind);
    Put(body, value);
    return Raw(EFI_IFR_GUID_OP, body);
  }
  IfrBuilder& Guid(const EFI_GUID& guid) {
    Bytes body;
    Put(body, guid);
    return Raw(EFI_IFR_GUID_OP, body);
  }
  IfrBuilder& VarStore(const EFI_GUID& guid, UINT16 id, UINT16 size, const std::string& name) {
    Bytes body;
    Put(body, guid);
    Put(body, id);
    Put(body, size);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    return Raw(EFI_IFR_VARSTORE_OP, body);
  }
  IfrBuilder& VarStoreEfi(const EFI_GUID& guid, UINT16 id, UINT32 attributes, UINT16 size, const std::string& name) {
    Bytes body = Fields(id);
    Put(body, guid);
    Put(body, attributes);
    Put(body, size);
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    return Raw(EFI_IFR_VARSTORE_EFI_OP, body);
  }
  IfrBuilder& VarStoreNameValue(const EFI_GUID& guid, UINT16 id) {
    Bytes body = Fields(id);
    Put(body, guid);
    return Raw(EFI_IFR_VARSTORE_NAME_VALUE_OP, body);
  }

  // ---- statements and questions (flags: the question flags byte)
  IfrBuilder& Subtitle(UINT16 prompt, bool scope = false) {
    Bytes body = Fields(prompt, UINT16{0});
    body.push_back(0);
    return Raw(EFI_IFR_SUBTITLE_OP, body, scope);
  }
  IfrBuilder& Text(UINT16 prompt, UINT16 help = 0) { return Raw(EFI_IFR_TEXT_OP, Fields(prompt, help, UINT16{0})); }
  IfrBuilder& OneOf(UINT16 questionId, UINT16 varStoreId, UINT16 offset, UINT8 sizeFlags, UINT8 flags = 0) {
    Bytes body = Question(questionId, varStoreId, offset, flags);
    body.push_back(sizeFlags);
    AppendMinMaxStep(body, sizeFlags, 0, 0, 0);
    return Raw(EFI_IFR_ONE_OF_OP, body, true);
  }
  IfrBuilder& Numeric(UINT16 questionId, UINT16 varStoreId, UINT16 offset, UINT8 sizeFlags, UINT64 minimum,
                      UINT64 maximum, bool scope = false, UINT8 flags = 0) {
    Bytes body = Question(questionId, varStoreId, offset, flags);
    body.push_back(sizeFlags);
    AppendMinMaxStep(body, sizeFlags, minimum, maximum, 1);
    return Raw(EFI_IFR_NUMERIC_OP, body, scope);
  }
  IfrBuilder& Checkbox(UINT16 questionId, UINT16 varStoreId, UINT16 offset, UINT8 checkboxFlags, bool scope = false,
                       UINT8 flags = 0) {
    Bytes body = Question(questionId, varStoreId, offset, flags);
    body.push_back(checkboxFlags);
    return Raw(EFI_IFR_CHECKBOX_OP, body, scope);
  }
  IfrBuilder& String(UINT16 questionId, UINT16 varStoreId, UINT16 offset, UINT8 minSize, UINT8 maxSize) {
    Bytes body = Question(questionId, varStoreId, offset, 0);
    body.insert(body.end(), {minSize, maxSize, 0});
    return Raw(EFI_IFR_STRING_OP, body);
  }
  IfrBuilder& OrderedList(UINT16 questionId, UINT16 varStoreId, UINT16 offset, UINT8 maxContainers) {
    Bytes body = Question(questionId, varStoreId, offset, 0);
    body.insert(body.end(), {maxContainers, 0});
    return Raw(EFI_IFR_ORDERED_LIST_OP, body, true);
  }
  IfrBuilder& Action(UINT16 questionId, UINT16 config = 0) {
    Bytes body = Question(questionId, 0, 0, EFI_IFR_FLAG_CALLBACK);
    Put(body, config);
    return Raw(EFI_IFR_ACTION_OP, body);
  }
  IfrBuilder& Ref(UINT16 questionId, UINT16 formId, UINT16 prompt = 0) {
    Bytes body = Question(questionId, 0, 0, 0, prompt);
    Put(body, formId);
    return Raw(EFI_IFR_REF_OP, body);
  }
  IfrBuilder& Ref3(UINT16 questionId, UINT16 formId, UINT16 targetQuestion, const EFI_GUID& formSet) {
    Bytes body = Question(questionId, 0, 0, 0);
    Put(body, formId);
    Put(body, targetQuestion);
    Put(body, formSet);
    return Raw(EFI_IFR_REF_OP, body);
  }
  IfrBuilder& ResetButton(UINT16 prompt, UINT16 defaultId) {
    return Raw(EFI_IFR_RESET_BUTTON_OP, Fields(prompt, UINT16{0}, defaultId));
  }
  IfrBuilder& Rule(UINT8 ruleId) { return Raw(EFI_IFR_RULE_OP, {ruleId}, true); }

  // ---- inside questions
  IfrBuilder& Option(UINT16 text, UINT8 flags, UINT64 value, UINT8 type = EFI_IFR_TYPE_NUM_SIZE_8) {
    Bytes body = Fields(text);
    body.insert(body.end(), {flags, type});
    AppendValue(body, type, value);
    return Raw(EFI_IFR_ONE_OF_OPTION_OP, body);
  }
  IfrBuilder& Default(UINT16 defaultId, UINT64 value, UINT8 type = EFI_IFR_TYPE_NUM_SIZE_8) {
    Bytes body = Fields(defaultId);
    body.push_back(type);
    AppendValue(body, type, value);
    return Raw(EFI_IFR_DEFAULT_OP, body);
  }
  IfrBuilder& DefaultBuffer(UINT16 defaultId, const Bytes& value) {
    Bytes body = Fields(defaultId);
    body.push_back(EFI_IFR_TYPE_BUFFER);
    body.insert(body.end(), value.begin(), value.end());
    return Raw(EFI_IFR_DEFAULT_OP, body);
  }
  // DEFAULT { VALUE { ... } }: both scopes are closed by two End() calls.
  IfrBuilder& DefaultExpression(UINT16 defaultId, UINT8 type = EFI_IFR_TYPE_OTHER) {
    Bytes body = Fields(defaultId);
    body.push_back(type);
    Raw(EFI_IFR_DEFAULT_OP, body, true);
    return Raw(EFI_IFR_VALUE_OP, {}, true);
  }
  IfrBuilder& Refresh(UINT8 seconds) { return Raw(EFI_IFR_REFRESH_OP, {seconds}); }
  IfrBuilder& RefreshId(const EFI_GUID& group) {
    Bytes body;
    Put(body, group);
    return Raw(EFI_IFR_REFRESH_ID_OP, body);
  }
  IfrBuilder& VarStoreDevice(UINT16 path) { return Raw(EFI_IFR_VARSTORE_DEVICE_OP, Fields(path)); }
  IfrBuilder& Locked() { return Raw(EFI_IFR_LOCKED_OP, {}); }
  IfrBuilder& ModalTag() { return Raw(EFI_IFR_MODAL_TAG_OP, {}); }
  IfrBuilder& Read() { return Raw(EFI_IFR_READ_OP, {}, true); }

  // ---- conditions and expressions
  IfrBuilder& SuppressIf() { return Raw(EFI_IFR_SUPPRESS_IF_OP, {}, true); }
  IfrBuilder& GrayOutIf() { return Raw(EFI_IFR_GRAY_OUT_IF_OP, {}, true); }
  IfrBuilder& DisableIf() { return Raw(EFI_IFR_DISABLE_IF_OP, {}, true); }
  IfrBuilder& InconsistentIf(UINT16 error) { return Raw(EFI_IFR_INCONSISTENT_IF_OP, Fields(error), true); }
  IfrBuilder& NoSubmitIf(UINT16 error) { return Raw(EFI_IFR_NO_SUBMIT_IF_OP, Fields(error), true); }
  IfrBuilder& EqIdVal(UINT16 questionId, UINT16 value) { return Raw(EFI_IFR_EQ_ID_VAL_OP, Fields(questionId, value)); }
  IfrBuilder& True() { return Raw(EFI_IFR_TRUE_OP, {}); }
  IfrBuilder& False() { return Raw(EFI_IFR_FALSE_OP, {}); }
  IfrBuilder& Uint8(UINT8 value) { return Raw(EFI_IFR_UINT8_OP, {value}); }

  // ---- results
  const Bytes& Ifr() const { return ifr_; }
  UINTN Size() const { return ifr_.size(); }
  // The offset of the last opcode written, to find it in the package later.
  UINTN Mark() const { return mark_; }

  // The forms package: its header, then the opcodes.
  Bytes FormsPackage() const {
    Bytes package(sizeof(EFI_HII_PACKAGE_HEADER));
    package.insert(package.end(), ifr_.begin(), ifr_.end());
    auto* header = reinterpret_cast<EFI_HII_PACKAGE_HEADER*>(package.data());
    SetHiiPackageLength(*header, static_cast<UINT32>(package.size()));
    header->Type = EFI_HII_PACKAGE_FORMS;
    return package;
  }

  // A package list with the forms package and, when strings are given, an "en-US" string
  // package holding them by id.
  Bytes PackageList(const EFI_GUID& listGuid,
                    const std::vector<std::pair<UINT16, std::u16string>>& strings = {}) const {
    Bytes list;
    Put(list, listGuid);
    Put(list, UINT32{0});
    const Bytes forms = FormsPackage();
    list.insert(list.end(), forms.begin(), forms.end());
    if (!strings.empty()) {
      const Bytes stringPackage = StringPackage(strings);
      list.insert(list.end(), stringPackage.begin(), stringPackage.end());
    }
    const UINT8 end[4] = {4, 0, 0, EFI_HII_PACKAGE_END};
    list.insert(list.end(), end, end + 4);
    const auto length = static_cast<UINT32>(list.size());
    std::memcpy(list.data() + sizeof(EFI_GUID), &length, sizeof(length));
    return list;
  }

  template <typename T>
  static void Put(Bytes& out, const T& value) {
    const auto* bytes = reinterpret_cast<const UINT8*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
  }

 private:
  // The GUID of the extended opcodes that carry a form set's class and subclass.
  static constexpr EFI_GUID kExtendedGuid = {
      0x0F0B1735, 0x87A0, 0x4193, {0xB2, 0x66, 0x53, 0x8C, 0x38, 0xAF, 0x48, 0xCE}};

  template <typename... T>
  static Bytes Fields(T... values) {
    Bytes out;
    (Put(out, values), ...);
    return out;
  }
  static Bytes Question(UINT16 questionId, UINT16 varStoreId, UINT16 offset, UINT8 flags, UINT16 prompt = 0) {
    Bytes out = Fields(prompt, UINT16{0}, questionId, varStoreId, offset);
    out.push_back(flags);
    return out;
  }
  static void AppendMinMaxStep(Bytes& out, UINT8 sizeFlags, UINT64 minimum, UINT64 maximum, UINT64 step) {
    const UINTN width = UINTN{1} << (sizeFlags & EFI_IFR_NUMERIC_SIZE);
    for (UINT64 value : {minimum, maximum, step})
      out.insert(out.end(), reinterpret_cast<UINT8*>(&value), reinterpret_cast<UINT8*>(&value) + width);
  }
  static void AppendValue(Bytes& out, UINT8 type, UINT64 value) {
    UINTN width = 0;
    switch (type) {
      case EFI_IFR_TYPE_NUM_SIZE_8:
      case EFI_IFR_TYPE_BOOLEAN: width = 1; break;
      case EFI_IFR_TYPE_NUM_SIZE_16:
      case EFI_IFR_TYPE_STRING: width = 2; break;
      case EFI_IFR_TYPE_NUM_SIZE_32: width = 4; break;
      case EFI_IFR_TYPE_NUM_SIZE_64: width = 8; break;
      default: break;
    }
    out.insert(out.end(), reinterpret_cast<UINT8*>(&value), reinterpret_cast<UINT8*>(&value) + width);
  }
  static Bytes StringPackage(const std::vector<std::pair<UINT16, std::u16string>>& strings) {
    Bytes out(offsetof(EFI_HII_STRING_PACKAGE_HDR, Language));
    const std::string language = "en-US";
    out.insert(out.end(), language.begin(), language.end());
    out.push_back(0);
    const auto headerSize = static_cast<UINT32>(out.size());
    std::memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, HdrSize), &headerSize, 4);
    std::memcpy(out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, StringInfoOffset), &headerSize, 4);
    UINT16 next = 1;
    for (const auto& [id, text] : strings) {
      if (id > next) {  // skip to the id
        const UINT16 skip = static_cast<UINT16>(id - next);
        out.push_back(EFI_HII_SIBT_SKIP2);
        Put(out, skip);
      }
      out.push_back(EFI_HII_SIBT_STRING_UCS2);
      for (CHAR16 c : text) Put(out, c);
      Put(out, CHAR16{0});
      next = static_cast<UINT16>(id + 1);
    }
    out.push_back(EFI_HII_SIBT_END);
    auto* header = reinterpret_cast<EFI_HII_PACKAGE_HEADER*>(out.data());
    SetHiiPackageLength(*header, static_cast<UINT32>(out.size()));
    header->Type = EFI_HII_PACKAGE_STRINGS;
    return out;
  }

  Bytes ifr_;
  UINTN mark_ = 0;
};
