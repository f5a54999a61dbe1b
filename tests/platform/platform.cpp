/*
 * Builds and tears down the one in-memory UEFI that a test runs against. The constructor fills the
 * service tables, installs the console and HII protocols on handles, adds the running image, and
 * then hands the image handle and system table to RuntimeBind. Service calls come back through
 * Platform::Current(), which reads a file-level pointer that is set for as long as a Platform
 * lives. The system table's checksum is computed anew after each change this code makes to it once
 * the consoles are in place.
 */
#include "tests/platform/platform.h"

#include "runtime/efi_globals.h"
#include "tests/platform/platform_check.h"
#include "tests/platform/services.h"

namespace {

// Set in the constructor body and cleared in the destructor body. The members are built before it
// is set and destroyed after it is cleared, so their constructors and destructors must not call
// Current().
Platform* gPlatform = nullptr;

// The major version is in the high half and ten times the minor in the low half, so 2.10 gives
// 0x00020064.
constexpr UINT32 kUefiRevision = (2 << 16) | 100;                    // 2.10
constexpr UINT64 kBootServicesSignature = 0x56524553544f4f42ull;     // "BOOTSERV"
constexpr UINT64 kRuntimeServicesSignature = 0x56524553544e5552ull;  // "RUNTSERV"
constexpr UINT32 kFirmwareRevision = 0x00010000;
CHAR16 gFirmwareVendor[] = u"Vemo host platform";

// Call it after the last field is filled: the checksum covers the whole table, function pointers
// included. The CRC field counts as zero in its own sum, so it is cleared first.
template <typename TABLE>
void SealHeader(TABLE* table, UINT64 signature) {
  table->Hdr.Signature = signature;
  table->Hdr.Revision = kUefiRevision;
  table->Hdr.HeaderSize = sizeof(TABLE);
  table->Hdr.CRC32 = 0;
  table->Hdr.CRC32 = PlatformCrc32(table, sizeof(TABLE));
}

}  // namespace

Platform& Platform::Current() {
  if (!gPlatform) PlatformFail("a UEFI service was called with no Platform alive");
  return *gPlatform;
}

// Lets a caller ask first, where Current() would end the test.
bool Platform::Exists() { return gPlatform != nullptr; }

Platform::Platform() {
  if (gPlatform) PlatformFail("a second Platform was made while one is alive");
  gPlatform = this;
  PlatformHardware::Instance().Clear();
  // handles_ can hold an event given to RegisterProtocolNotify, so it must drop the event when
  // events_ closes it.
  events_.SetCloseObserver([this](EFI_EVENT event) { handles_.ForgetEvent(event); });
  // The tables come before the consoles, because InstallConsoles checksums the system table with
  // the service pointers already in it.
  BuildTables();
  keyboard_.Start();
  InstallConsoles();
  imageHandle_ = images_.AddRunningImage(nullptr, nullptr);
  // Comes last, as it needs the finished table and the image handle from the line before.
  RuntimeBind(imageHandle_, &systemTable_);
}

Platform::~Platform() {
  // The globals are unbound first, while the tables they point to still exist as members.
  RuntimeBind(nullptr, nullptr);
  gPlatform = nullptr;
}

void Platform::BuildTables() {
  PlatformFillBootServices(&bootServices_);
  PlatformFillRuntimeServices(&runtimeServices_);
  SealHeader(&bootServices_, kBootServicesSignature);
  SealHeader(&runtimeServices_, kRuntimeServicesSignature);
  systemTable_.FirmwareVendor = gFirmwareVendor;
  systemTable_.FirmwareRevision = kFirmwareRevision;
  systemTable_.BootServices = &bootServices_;
  systemTable_.RuntimeServices = &runtimeServices_;
}

void Platform::InstallConsoles() {
  EFI_HANDLE consoleIn = nullptr, consoleOut = nullptr, standardError = nullptr, statusCode = nullptr;
  // EFI_SUCCESS is 0, so each ! reads as "succeeded" and the chain stops at the first failure. A
  // null handle variable gets a new handle from its first Install, and the next Install with the
  // same variable adds to that handle.
  const bool installed =
      !handles_.Install(&consoleIn, &EFI_SIMPLE_TEXT_INPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, keyboard_.Protocol()) &&
      !handles_.Install(&consoleIn, &EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                        keyboard_.ProtocolEx()) &&
      !handles_.Install(&consoleOut, &EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                        textOut_.Protocol()) &&
      !handles_.Install(&consoleOut, &EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, graphics_.Protocol()) &&
      !handles_.Install(&standardError, &EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                        stdErr_.Protocol()) &&
      !handles_.Install(&statusCode, &EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID, EFI_NATIVE_INTERFACE,
                        PlatformDebugLog::Protocol()) &&
      !handles_.Install(&hiiHandle_, &EFI_HII_DATABASE_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, hii_.Database()) &&
      !handles_.Install(&hiiHandle_, &EFI_HII_STRING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, hii_.Strings()) &&
      !handles_.Install(&hiiHandle_, &EFI_HII_FONT_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, hii_.Font()) &&
      !handles_.Install(&hiiHandle_, &EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, hii_.ConfigRouting());
  if (!installed) PlatformFail("the consoles could not be installed");
  systemTable_.ConsoleInHandle = consoleIn;
  systemTable_.ConIn = keyboard_.Protocol();
  systemTable_.ConsoleOutHandle = consoleOut;
  systemTable_.ConOut = textOut_.Protocol();
  systemTable_.StandardErrorHandle = standardError;
  systemTable_.StdErr = stdErr_.Protocol();
  consoleHandle_ = consoleOut;
  stdErrHandle_ = standardError;
  statusCodeHandle_ = statusCode;
  systemTable_.Hdr.Signature = EFI_SYSTEM_TABLE_SIGNATURE;
  systemTable_.Hdr.Revision = kUefiRevision;
  systemTable_.Hdr.HeaderSize = sizeof(EFI_SYSTEM_TABLE);
  systemTable_.Hdr.CRC32 = 0;
  systemTable_.Hdr.CRC32 = PlatformCrc32(&systemTable_, sizeof(systemTable_));
}

void Platform::RemoveHiiServices() {
  // These must be the same GUID and interface pairs that InstallConsoles put on hiiHandle_.
  const EFI_STATUS status =
      handles_.UninstallMultiple(hiiHandle_, {{&EFI_HII_DATABASE_PROTOCOL_GUID, hii_.Database()},
                                              {&EFI_HII_STRING_PROTOCOL_GUID, hii_.Strings()},
                                              {&EFI_HII_FONT_PROTOCOL_GUID, hii_.Font()},
                                              {&EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, hii_.ConfigRouting()}});
  if (EFI_ERROR(status)) PlatformFail("the HII services could not be removed");
  hiiHandle_ = nullptr;
}

EFI_STATUS Platform::InstallConfigurationTable(const EFI_GUID* guid, void* table) {
  if (!guid) return EFI_INVALID_PARAMETER;
  auto found = std::find_if(configTables_.begin(), configTables_.end(),
                            [guid](const EFI_CONFIGURATION_TABLE& entry) { return entry.VendorGuid == *guid; });
  // A null table removes the entry, a known GUID has its pointer replaced, and a new GUID is
  // appended. Appending is the one case that counts as an allocation and can run out of resources.
  if (!table) {
    if (found == configTables_.end()) return EFI_NOT_FOUND;
    configTables_.erase(found);
  } else if (found != configTables_.end()) {
    found->VendorTable = table;
  } else {
    if (!memory_.TakeAllocation()) return EFI_OUT_OF_RESOURCES;
    configTables_.push_back(EFI_CONFIGURATION_TABLE{*guid, table});
  }
  // Erasing or appending can change the vector's size and storage, so count and pointer are read
  // again. Removing the last entry leaves 0 and null.
  systemTable_.NumberOfTableEntries = configTables_.size();
  systemTable_.ConfigurationTable = configTables_.empty() ? nullptr : configTables_.data();
  systemTable_.Hdr.CRC32 = 0;
  systemTable_.Hdr.CRC32 = PlatformCrc32(&systemTable_, sizeof(systemTable_));
  // The standard has the table's GUID signalled as an event group.
  events_.SignalGroup(*guid);
  return EFI_SUCCESS;
}
