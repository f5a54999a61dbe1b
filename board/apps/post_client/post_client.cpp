// A program that plays another driver of the board using the POST display protocol: it asks a
// long Yes/No question (once directly, once from a notification function), offers a menu of
// thirty devices with one of them disabled, shows a progress box and asks for a name and a
// masked PIN. Its answers go to the debug log and to the non-volatile variable
// "PostClientAnswers" as one line of text.
#include "core/post/post_display.h"
#include "runtime/debug.h"
#include "runtime/efi_globals.h"
#include "runtime/image_entry.h"
#include "uefi/hii/package.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/runtime_services.h"

namespace {

// Vendor GUID of the answers variable. A reader needs it together with the name, because variables
// are looked up by both.
constexpr EFI_GUID kAnswersGuid = {0x3F6C2B8A, 0x51D4, 0x4E27, {0x9B, 0x0E, 0x6D, 0x42, 0xA1, 0x7C, 0x38, 0xF5}};
constexpr EFI_GUID kStringsGuid = {0x8D1E5A70, 0x2C4B, 0x4F93, {0xA6, 0x15, 0xE0, 0x7B, 0x94, 0x3D, 0x12, 0xC8}};
constexpr UINT32 kYesNoBox = 3;
constexpr UINT8 kProgressCreate = 1;
constexpr UINT8 kProgressUpdate = 2;
constexpr UINT8 kProgressClose = 3;
constexpr UINT8 kDisabledItem = 1;
constexpr UINT8 kLettersOnly = 2;
constexpr UINT8 kDigitsOnly = 1;
constexpr UINT16 kMenuItems = 30;
// A zero-based position, so 2 disables the third entry, "Device 03".
constexpr UINT16 kDisabledDevice = 2;

// The program's strings: ids from 1 in this order, then the thirty device names.
enum : EFI_STRING_ID {
  // The ids are never written into the package. The HII database counts string blocks from 1, so
  // this order has to match the order in which PublishStrings writes them.
  kLanguageName = 1,
  kMenuTitle,
  kMenuLegend,
  kSignInTitle,
  kUserPrompt,
  kPinPrompt,
  // Comes out as 7, one past the six fixed strings, so "Device 01" has id 7 and "Device 30" has id
  // 36. A new fixed string needs its enumerator before this one and its text at the same place in
  // kFixedStrings.
  kFirstDevice,
};
constexpr const CHAR16* kFixedStrings[] = {
    u"English",
    u"Choose a network device",
    u"\x2191\x2193 move, ENTER chooses, ESC cancels",
    u"Sign in to the network",
    u"User name",
    u"PIN",
};

// The package list grows here piece by piece. gPackageSize is both the fill level and the offset
// of the next write, and it has to be zero when PublishStrings starts, because the list header is
// later patched at the very start of the buffer.
UINT8 gPackageList[8192];
UINTN gPackageSize = 0;

// Appends bytes without padding, since string blocks follow each other directly. A piece that
// would pass the end is dropped whole and the fill level stays as it was.
void Put(const void* data, UINTN size) {
  if (gPackageSize + size > sizeof(gPackageList)) return;
  __builtin_memcpy(gPackageList + gPackageSize, data, size);
  gPackageSize += size;
}

// Writes one string block: a kind byte, then the text with its terminator. "PIN" takes 1 + 4 * 2 =
// 9 bytes.
void PutString(const CHAR16* text) {
  const UINT8 kind = EFI_HII_SIBT_STRING_UCS2;
  Put(&kind, 1);
  UINTN length = 0;
  while (text[length]) ++length;
  Put(text, (length + 1) * sizeof(CHAR16));
}

// One English string package with the fixed strings and "Device 01" to "Device 30".
EFI_HII_HANDLE PublishStrings() {
  // The total length is still unknown, so it is zero here and filled in once the end package has
  // been written.
  EFI_HII_PACKAGE_LIST_HEADER list{kStringsGuid, 0};
  Put(&list, sizeof(list));
  const UINTN packageAt = gPackageSize;
  constexpr char kLanguage[] = "en-US";
  EFI_HII_STRING_PACKAGE_HDR header{};
  // The header ends in a language tag of variable length, so its size is the offset of that field
  // plus the 6 bytes of "en-US" with its terminator. The string blocks start right behind it.
  header.HdrSize = offsetof(EFI_HII_STRING_PACKAGE_HDR, Language) + sizeof(kLanguage);
  header.StringInfoOffset = header.HdrSize;
  header.LanguageName = kLanguageName;
  header.Header.Type = EFI_HII_PACKAGE_STRINGS;
  Put(&header, offsetof(EFI_HII_STRING_PACKAGE_HDR, Language));
  Put(kLanguage, sizeof(kLanguage));
  for (const CHAR16* text : kFixedStrings) PutString(text);
  for (UINT16 i = 1; i <= kMenuItems; ++i) {
    CHAR16 name[] = u"Device 00";
    // The digits sit at indexes 7 and 8: i = 7 gives "Device 07" and i = 30 gives "Device 30".
    name[7] = static_cast<CHAR16>(u'0' + i / 10);
    name[8] = static_cast<CHAR16>(u'0' + i % 10);
    PutString(name);
  }
  const UINT8 end = EFI_HII_SIBT_END;
  Put(&end, 1);
  // Measured before the end package is added, so it covers just the string package from its header
  // to its end block. The length field has 24 bits and is stored low byte first.
  const UINT32 packageSize = static_cast<UINT32>(gPackageSize - packageAt);
  auto* package = reinterpret_cast<EFI_HII_PACKAGE_HEADER*>(gPackageList + packageAt);
  package->Length[0] = packageSize & 0xFF;
  package->Length[1] = (packageSize >> 8) & 0xFF;
  package->Length[2] = (packageSize >> 16) & 0xFF;
  // A package list is closed by an end package, which is a bare header whose length is its own
  // size.
  EFI_HII_PACKAGE_HEADER last{};
  last.Length[0] = sizeof(last);
  last.Type = EFI_HII_PACKAGE_END;
  Put(&last, sizeof(last));
  reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(gPackageList)->PackageLength = static_cast<UINT32>(gPackageSize);

  void* database = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&EFI_HII_DATABASE_PROTOCOL_GUID, nullptr, &database))) return nullptr;
  auto* hii = static_cast<EFI_HII_DATABASE_PROTOCOL*>(database);
  EFI_HII_HANDLE handle = nullptr;
  const auto* packages = reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(gPackageList);
  // The list is registered under the program's own image handle. The returned handle is what the
  // menu and the text box use to look up their string ids.
  if (EFI_ERROR(hii->NewPackageList(hii, packages, gImageHandle, &handle))) return nullptr;
  return handle;
}

// The answers as one line of ASCII.
char gAnswers[256];
UINTN gAnswersLength = 0;

// Stops one byte short of the buffer, so ImageEntry can add the terminator. Text beyond 255
// characters is cut off.
void Answer(const char* text) {
  while (*text && gAnswersLength + 1 < sizeof(gAnswers)) gAnswers[gAnswersLength++] = *text++;
}
void AnswerNumber(UINTN value) {
  char digits[20];
  UINTN count = 0;
  // Division yields the lowest digit first, so the digits are collected and then sent out
  // backwards: 30 is stored as '0', '3' and written as "30". The loop runs at least once, so zero
  // gives "0". Twenty digits hold the largest 64-bit number.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (count) {
    const char digit[] = {digits[--count], 0};
    Answer(digit);
  }
}
void AnswerText(const CHAR16* text) {
  for (; *text; ++text) {
    // The answer line is ASCII, so a character from 0x80 up becomes a question mark.
    const char c[] = {static_cast<char>(*text < 0x80 ? *text : '?'), 0};
    Answer(c);
  }
}

constexpr CHAR16 kLongQuestion[] =
    u"The network controller found a boot server that offers a newer recovery image than the one on the "
    u"system disk. Downloading it replaces the recovery partition. Do you want to download it now?";

POST_DISPLAY_PROTOCOL* gDisplay = nullptr;

// Carries the result out of the notification function, which cannot return one. It lives in
// AskYesNo's frame and reaches the function as the event's context.
struct NOTIFY_ANSWER {
  EFI_STATUS Status;
  UINT8 Selection;
};

// Runs at TPL_CALLBACK, so the box has to work while other notifications of that level are held
// back.
void EFIAPI AskFromNotification(EFI_EVENT, void* context) {
  auto* answer = static_cast<NOTIFY_ANSWER*>(context);
  answer->Status = gDisplay->PostShowMessageBox(u"Recovery image", u"Keep the downloaded image as the default?",
                                                kYesNoBox, &answer->Selection);
}

void AskYesNo() {
  // Preset to a value that is no ordinary choice: a display that reports success without storing a
  // selection shows up as 255, and a failed call as 99.
  UINT8 selection = 0xFF;
  DebugPrint(DebugLevel::Info, "post client: yes/no box\n");
  const EFI_STATUS status = gDisplay->PostShowMessageBox(u"Recovery image", kLongQuestion, kYesNoBox, &selection);
  Answer("yesno=");
  AnswerNumber(EFI_ERROR(status) ? 99 : selection);

  // EFI_NOT_STARTED is an error status, so the answer reads 99 if the event cannot be created or
  // its function never runs.
  NOTIFY_ANSWER answer{EFI_NOT_STARTED, 0xFF};
  EFI_EVENT event = nullptr;
  if (!EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, AskFromNotification, &answer, &event))) {
    DebugPrint(DebugLevel::Info, "post client: yes/no box from a notification\n");
    // The program runs below TPL_CALLBACK, so the notification, box included, finishes inside this
    // call. The answer is therefore complete before the event is closed and read below.
    gBS->SignalEvent(event);
    gBS->CloseEvent(event);
  }
  Answer(" notify=");
  AnswerNumber(EFI_ERROR(answer.Status) ? 99 : answer.Selection);
}

void OfferMenu(EFI_HII_HANDLE strings) {
  POST_MENU_ITEM items[kMenuItems] = {};
  for (UINT16 i = 0; i < kMenuItems; ++i) {
    // Item 0 gets string id 7, "Device 01", and item 29 gets id 36, "Device 30".
    items[i].StringId = static_cast<UINT16>(kFirstDevice + i);
    if (i == kDisabledDevice) items[i].Attribute = kDisabledItem;
  }
  UINT16 selection = 0;
  DebugPrint(DebugLevel::Info, "post client: menu\n");
  const EFI_STATUS status = gDisplay->PostShowMenu(strings, kMenuTitle, kMenuLegend, items, kMenuItems, &selection);
  Answer(" menu=");
  AnswerNumber(EFI_ERROR(status) ? 99 : selection);
}

void ShowProgress() {
  void* box = nullptr;
  POST_HOT_KEY key{};
  DebugPrint(DebugLevel::Info, "post client: progress box\n");
  EFI_STATUS status =
      gDisplay->PostShowProgressBox(kProgressCreate, u"Recovery image", u"Connecting", u"Please wait", 0, &box, &key);
  // Ten updates from 10 to 100 percent, about three seconds in all; the one at 50 also passes a
  // new text. The first error ends the loop and also skips the closing call, so the line then says
  // "failed".
  for (UINTN percent = 10; !EFI_ERROR(status) && percent <= 100; percent += 10) {
    status = gDisplay->PostShowProgressBox(kProgressUpdate, nullptr, percent == 50 ? u"Downloading" : nullptr, nullptr,
                                           percent, &box, &key);
    if (percent == 50) DebugPrint(DebugLevel::Info, "post client: progress at half\n");
    // Stall counts microseconds, so each step lasts 300 ms.
    gBS->Stall(300'000);
  }
  if (!EFI_ERROR(status))
    status = gDisplay->PostShowProgressBox(kProgressClose, nullptr, nullptr, nullptr, 0, &box, &key);
  Answer(" progress=");
  Answer(EFI_ERROR(status) ? "failed" : "done");
}

void AskSignIn(EFI_HII_HANDLE strings) {
  // Each buffer is one character longer than its field's limit, for the terminator. Zeroing them
  // makes AnswerText read an empty string when nothing was entered.
  CHAR16 user[17] = {};
  CHAR16 pin[7] = {};
  TEXT_BOX_FIELD fields[2] = {};
  fields[0] = {kUserPrompt, 16, kLettersOnly, 0, {}, user};
  fields[1] = {kPinPrompt, 6, kDigitsOnly, 1, {}, pin};
  DebugPrint(DebugLevel::Info, "post client: text box\n");
  const EFI_STATUS status = gDisplay->PostShowTextBox(strings, kSignInTitle, fields, 2, nullptr);
  Answer(" textbox=");
  Answer(EFI_ERROR(status) ? "failed" : "done");
  Answer(" user=");
  AnswerText(user);
  Answer(" pin=");
  AnswerText(pin);
}

}  // namespace

EFI_STATUS ImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  void* found = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&POST_DISPLAY_PROTOCOL_GUID, nullptr, &found);
  if (EFI_ERROR(status)) {
    DebugPrint(DebugLevel::Error, "post client: no POST display protocol: %r\n", status);
    return status;
  }
  gDisplay = static_cast<POST_DISPLAY_PROTOCOL*>(found);
  const EFI_HII_HANDLE strings = PublishStrings();
  if (!strings) {
    DebugPrint(DebugLevel::Error, "post client: the strings could not be published\n");
    return EFI_OUT_OF_RESOURCES;
  }
  // The order of these calls is the order of the fields in the answer line: yesno, notify, menu,
  // progress, textbox, user, pin.
  AskYesNo();
  OfferMenu(strings);
  ShowProgress();
  AskSignIn(strings);
  // The terminator serves the debug print. The variable is stored with gAnswersLength bytes and so
  // without it.
  gAnswers[gAnswersLength] = 0;
  gRT->SetVariable(u"PostClientAnswers", &kAnswersGuid,
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                   gAnswersLength, gAnswers);
  DebugPrint(DebugLevel::Info, "post client: answers %a\n", gAnswers);
  return EFI_SUCCESS;
}
