// Generated from driver/BuildSettings.cmake. Edit that file, not this one.
#pragma once

#include "uefi/base.h"

namespace BuildSettings {
constexpr const CHAR16 kBoardModel[] = u"VM-X570 Oro";
constexpr const CHAR16 kFirmwareVersion[] = u"4023";
constexpr const CHAR16 kBuildDate[] = u"12/29/2026";
constexpr const CHAR16 kVendor[] = u"Vemo";
constexpr UINT16 kPasswordMultiplier = 0x5A3D;
static_assert(kPasswordMultiplier > 0x7E);
constexpr const CHAR16 kConsoleLockPassword[] = u"Qw7Tz2Rk9Lm";
constexpr const char kUpdateHosts[] = "update.vemo.test;mirror.vemo.test";  // separated by ';'
constexpr const char kUpdateIndexPath[] = "/vemo/index.txt";
constexpr const char kDnsResolver[] = "10.0.2.3";
}  // namespace BuildSettings
