// What a submenu of the text-mode pages needs from the boot services above it (boot/), which
// define it: the activation of a control that stands for a boot option, a legacy group, a drive
// or another special entry of the setup data, or that starts a program from setup.
//
// A control is special when a condition around it tests a question of one of the setup data's
// special varstores. The special record of that varstore has the shape of a variable record, and
// a few of its fields say what the control does:
//   Guid        the varstore; for a firmware-volume launch also the name of the file to start
//   Name        for file-path launches, the paths to try in turn, separated by '|'
//   VarStoreId  the SPECIAL_CONTROL_KIND, read when StoreFlags has SpecialFlag::RunsKind
//   StoreFlags  SpecialFlag
// The value the condition compares with (ControlGetSpecialValue) says which entry is meant: a
// boot-list index, a legacy group, a drive, a driver or a special action.
#pragma once

#include "core/forms/records.h"

enum SPECIAL_CONTROL_KIND : UINT32 {
  SPECIAL_BOOT_OPTION = 1,          // boots boot-list entry `value`, counted as the boot menus count
  SPECIAL_ACTION = 2,               // runs the gSpecialActionTable handler of `value`
  SPECIAL_LEGACY_GROUP = 3,         // tells the form set's driver that group `value` was chosen
  SPECIAL_BOOT_SELECT = 7,          // makes legacy group `value` the one whose devices are shown
  SPECIAL_HDD_SECURITY = 8,         // shows the security state of drive `value`
  SPECIAL_DRIVER_HEALTH_LIST = 16,  // lists the controllers of health driver `value`
  SPECIAL_DRIVER_HEALTH_ITEM = 17,  // acts on controller `value` of that list
};

namespace SpecialFlag {
constexpr UINT32 RunsKind = 0x1;        // the record's kind acts
constexpr UINT32 BootsFvFile = 0x2;     // starts the firmware-volume file named by the record's GUID
constexpr UINT32 BootsFilePaths = 0x4;  // starts the first of the record's file paths that starts
}  // namespace SpecialFlag

constexpr CHAR16 kSpecialPathSeparator = u'|';

inline UINT32 SpecialRecordFlags(const SETUP_VARIABLE& record) { return record.StoreFlags; }
inline UINT32 SpecialRecordKind(const SETUP_VARIABLE& record) { return record.VarStoreId; }

// The special actions, by the value of their control, ended by an entry of value
// kSpecialActionEnd. The text-mode pages call a handler with the table itself as the context.
using SPECIAL_ACTION_HANDLER = void (*)(const void* context);
struct SPECIAL_ACTION_ENTRY {
  UINT64 Value;
  SPECIAL_ACTION_HANDLER Handler;
};
static_assert(sizeof(SPECIAL_ACTION_ENTRY) == 16);
constexpr UINT64 kSpecialActionEnd = 0xFF;
// Wired where the layers are (driver/).
extern const SPECIAL_ACTION_ENTRY gSpecialActionTable[];

// Runs what the special control stands for. TRUE for a boot option and a special action, and
// when the save prompt ran or a program was started; FALSE otherwise, also for a control that is
// not special. When a program was to start and none did, the page comes back under a warning.
BOOLEAN RunSpecialControlAction(const SETUP_CONTROL* control);
