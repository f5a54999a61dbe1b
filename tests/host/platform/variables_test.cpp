#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "runtime/efi_globals.h"
#include "tests/platform/platform.h"

namespace {

constexpr EFI_GUID kVendor = {0xA1B2C3D4, 0x1111, 0x2222, {3, 3, 3, 3, 3, 3, 3, 3}};
constexpr UINT32 kNvBs = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 kNvBsRt = kNvBs | EFI_VARIABLE_RUNTIME_ACCESS;

EFI_STATUS Set(const CHAR16* name, UINT32 attributes, const std::vector<UINT8>& data) {
  return gRT->SetVariable(name, &kVendor, attributes, data.size(), data.empty() ? nullptr : data.data());
}

std::vector<UINT8> Stored(Platform& platform, const CHAR16* name) {
  const auto variable = platform.Variables().Find(name, kVendor);
  return variable ? variable->Data : std::vector<UINT8>{0xDE, 0xAD};
}

}  // namespace

TEST(PlatformVariables, SetVariableFollowsTheStandard) {
  Platform platform;
  ASSERT_EQ(Set(u"Mode", kNvBsRt, {1, 2}), EFI_SUCCESS);
  struct CASE {
    const char* What;
    const CHAR16* Name;
    UINT32 Attributes;
    std::vector<UINT8> Data;
    EFI_STATUS Expected;
    std::vector<UINT8> After;  // the stored value of Mode afterwards
  };
  const CASE cases[] = {
      {"runtime without boot access", u"Other", EFI_VARIABLE_RUNTIME_ACCESS, {1}, EFI_INVALID_PARAMETER, {1, 2}},
      {"empty name", u"", kNvBs, {1}, EFI_INVALID_PARAMETER, {1, 2}},
      {"other attributes", u"Mode", kNvBs, {9}, EFI_INVALID_PARAMETER, {1, 2}},
      {"authenticated write",
       u"Mode",
       kNvBsRt | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS,
       {9},
       EFI_SECURITY_VIOLATION,
       {1, 2}},
      {"append", u"Mode", kNvBsRt | EFI_VARIABLE_APPEND_WRITE, {3}, EFI_SUCCESS, {1, 2, 3}},
      {"append nothing", u"Mode", kNvBsRt | EFI_VARIABLE_APPEND_WRITE, {}, EFI_SUCCESS, {1, 2, 3}},
      {"rewrite", u"Mode", kNvBsRt, {7}, EFI_SUCCESS, {7}},
      {"delete a missing one", u"Missing", kNvBs, {}, EFI_NOT_FOUND, {7}},
      {"delete with other attributes", u"Mode", kNvBs, {}, EFI_INVALID_PARAMETER, {7}},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(Set(c.Name, c.Attributes, c.Data), c.Expected) << c.What;
    EXPECT_EQ(Stored(platform, u"Mode"), c.After) << c.What;
  }
  // Size 0 deletes, and so do attributes 0.
  EXPECT_EQ(Set(u"Mode", kNvBsRt, {}), EFI_SUCCESS);
  EXPECT_FALSE(platform.Variables().Find(u"Mode", kVendor));
  ASSERT_EQ(Set(u"Mode", kNvBs, {5}), EFI_SUCCESS);
  EXPECT_EQ(Set(u"Mode", 0, {5}), EFI_SUCCESS);
  EXPECT_FALSE(platform.Variables().Find(u"Mode", kVendor));
}

TEST(PlatformVariables, GetVariableReportsTheSizeItNeeds) {
  Platform platform;
  platform.Variables().PresetValue(u"Timeout", EFI_GLOBAL_VARIABLE_GUID, kNvBsRt, UINT16{10});
  UINT32 attributes = 0;
  UINTN size = 1;
  UINT16 value = 0;
  EXPECT_EQ(gRT->GetVariable(u"Timeout", &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, &value), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(gRT->GetVariable(u"Timeout", &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, nullptr),
            EFI_INVALID_PARAMETER);
  ASSERT_EQ(gRT->GetVariable(u"Timeout", &EFI_GLOBAL_VARIABLE_GUID, &attributes, &size, &value), EFI_SUCCESS);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(attributes, kNvBsRt);
  EXPECT_EQ(gRT->GetVariable(u"Timeout", &kVendor, nullptr, &size, &value), EFI_NOT_FOUND);
}

TEST(PlatformVariables, GetNextVariableNameWalksTheStore) {
  Platform platform;
  platform.Variables().Preset(u"A", kVendor, kNvBs, {1});
  platform.Variables().Preset(u"LongerName", EFI_GLOBAL_VARIABLE_GUID, kNvBs, {1});
  CHAR16 name[16] = {0};
  EFI_GUID guid{};
  UINTN size = 2;
  EXPECT_EQ(gRT->GetNextVariableName(&size, name, &guid), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 4u);
  size = sizeof(name);
  ASSERT_EQ(gRT->GetNextVariableName(&size, name, &guid), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"A");
  EXPECT_EQ(guid, kVendor);
  size = 4;  // the old name fits, the next one does not
  EXPECT_EQ(gRT->GetNextVariableName(&size, name, &guid), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof(u"LongerName"));
  size = sizeof(name);
  ASSERT_EQ(gRT->GetNextVariableName(&size, name, &guid), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"LongerName");
  EXPECT_EQ(gRT->GetNextVariableName(&size, name, &guid), EFI_NOT_FOUND);

  // A name that is not in the store, or not ended within the buffer, is refused.
  CHAR16 unknown[] = u"Nobody";
  size = sizeof(unknown);
  EXPECT_EQ(gRT->GetNextVariableName(&size, unknown, &guid), EFI_INVALID_PARAMETER);
  CHAR16 unterminated[] = {u'A', u'B'};
  size = sizeof(unterminated);
  EXPECT_EQ(gRT->GetNextVariableName(&size, unterminated, &guid), EFI_INVALID_PARAMETER);
}

TEST(PlatformVariables, WritesCanFailOnPurpose) {
  Platform platform;
  std::vector<UINT8> big(PlatformVariables::kDefaultMaxDataSize + 1, 0x5A);
  EXPECT_EQ(Set(u"Big", kNvBs, big), EFI_OUT_OF_RESOURCES);
  big.pop_back();
  EXPECT_EQ(Set(u"Big", kNvBs, big), EFI_SUCCESS);
  EXPECT_EQ(Set(u"Big", kNvBs | EFI_VARIABLE_APPEND_WRITE, {1}), EFI_OUT_OF_RESOURCES);
  platform.Variables().SetMaxDataSize(4);
  EXPECT_EQ(Set(u"Small", kNvBs, {1, 2, 3, 4, 5}), EFI_OUT_OF_RESOURCES);

  platform.Variables().FailNthWrite(2);
  EXPECT_EQ(Set(u"First", kNvBs, {1}), EFI_SUCCESS);
  EXPECT_EQ(Set(u"Second", kNvBs, {1}), EFI_DEVICE_ERROR);
  EXPECT_FALSE(platform.Variables().Find(u"Second", kVendor));
  EXPECT_EQ(Set(u"Second", kNvBs, {1}), EFI_SUCCESS);

  platform.Variables().RefuseWrites(u"Locked");
  EXPECT_EQ(Set(u"Locked", kNvBs, {1}), EFI_WRITE_PROTECTED);
  platform.Variables().AllowWrites(u"Locked");
  EXPECT_EQ(Set(u"Locked", kNvBs, {1}), EFI_SUCCESS);
}

TEST(PlatformVariables, VariableServicesStopAtCallback) {
  Platform platform;
  gBS->RaiseTPL(TPL_NOTIFY);
  UINTN size = 0;
  EXPECT_DEATH(gRT->GetVariable(u"X", &kVendor, nullptr, &size, nullptr), "GetVariable called at TPL 16");
}
