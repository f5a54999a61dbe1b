/*
 * Keeps a wall clock as a seconds offset from the virtual clock, and turns a reset request into a
 * jump back to the test. Reading the clock adds the virtual seconds to the offset and converts the
 * sum to a calendar date; setting it does the reverse. RunUntilReset pushes a jump buffer that
 * ResetSystem later jumps to, after recording the request.
 */
#include "tests/platform/runtime.h"

#include <inttypes.h>
#include <string.h>

#include "tests/platform/platform.h"
#include "tests/platform/platform_check.h"

namespace {

// Lies outside the range of plus or minus 1440 minutes, so IsValidTime has to let it through by a
// test of its own.
constexpr INT16 kUnspecifiedTimeZone = 0x07FF;
constexpr INT16 kMaxTimeZoneMinutes = 1440;
constexpr UINT8 kDaylightBits = 0x03;
constexpr INT64 kSecondsPerDay = 86400;
constexpr UINT32 kClockResolutionHz = 1;
constexpr UINT32 kClockAccuracy = 50000000;  // 50 ppm, in the unit of the standard (1e-6 ppm)
constexpr EFI_TIME kDefaultWallClock = {2025, 1, 1, 12, 0, 0, 0, 0, kUnspecifiedTimeZone, 0, 0};

bool IsLeap(INT64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
UINT8 DaysInMonth(INT64 year, UINT8 month) {
  constexpr UINT8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
INT64 DaysFromCivil(INT64 year, INT64 month, INT64 day) {
  // Years are counted from March, which puts the leap day at the end. For 2025-01-01 the year
  // becomes 2024, the era 5, the year of the era 24, the day of the year 306 and the day of the
  // era 9072.
  year -= month <= 2;
  const INT64 era = (year >= 0 ? year : year - 399) / 400;
  const INT64 yearOfEra = year - era * 400;
  const INT64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const INT64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. The example
  // gives 730485 + 9072 - 719468 = 20089.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil: 20089 gives era 5, year 24 and day 306, then mp 10, which is
// January, and the year goes up by one to 2025. Sets the date fields and leaves the others alone.
void CivilFromDays(INT64 days, EFI_TIME* time) {
  days += 719468;
  const INT64 era = (days >= 0 ? days : days - 146096) / 146097;
  const INT64 dayOfEra = days - era * 146097;
  const INT64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const INT64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const INT64 mp = (5 * dayOfYear + 2) / 153;
  const INT64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const INT64 month = mp < 10 ? mp + 3 : mp - 9;
  time->Year = static_cast<UINT16>(yearOfEra + era * 400 + (month <= 2));
  time->Month = static_cast<UINT8>(month);
  time->Day = static_cast<UINT8>(day);
}

bool IsValidTime(const EFI_TIME& t) {
  if (t.Year < 1900 || t.Year > 9999 || t.Month < 1 || t.Month > 12) return false;
  // Needs the month check above to have passed. 29 February passes for 2024 and fails for 2023.
  if (t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month)) return false;
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59 || t.Nanosecond > 999999999) return false;
  if (t.TimeZone != kUnspecifiedTimeZone && (t.TimeZone < -kMaxTimeZoneMinutes || t.TimeZone > kMaxTimeZoneMinutes))
    return false;
  return (t.Daylight & ~kDaylightBits) == 0;
}

// Counts local time: zone, daylight and nanoseconds play no part.
INT64 SecondsOf(const EFI_TIME& t) {
  return DaysFromCivil(t.Year, t.Month, t.Day) * kSecondsPerDay + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

}  // namespace

// Runs while the Platform is still being built, so it uses constants and does not ask Current()
// for the time.
PlatformRuntime::PlatformRuntime()
    : baseSeconds_(SecondsOf(kDefaultWallClock)), timeZone_(kDefaultWallClock.TimeZone) {}

void PlatformRuntime::SetWallClock(const EFI_TIME& time) {
  if (!IsValidTime(time)) PlatformFail("SetWallClock: not a valid time");
  const INT64 elapsed = static_cast<INT64>(Platform::Current().Events().Now() / VirtualTime::kNanosecondsPerSecond);
  // Whole seconds already elapsed are taken off, so that WallClock adds them back. Set to 12:00:00
  // at virtual 90.5 s, the clock reads 12:00:00 at once and 12:00:01 at virtual 91 s.
  baseSeconds_ = SecondsOf(time) - elapsed;
  timeZone_ = time.TimeZone;
  daylight_ = time.Daylight;
}

EFI_TIME PlatformRuntime::WallClock() const {
  const INT64 now =
      baseSeconds_ + static_cast<INT64>(Platform::Current().Events().Now() / VirtualTime::kNanosecondsPerSecond);
  EFI_TIME time{};
  CivilFromDays(now / kSecondsPerDay, &time);
  const INT64 second = now % kSecondsPerDay;
  time.Hour = static_cast<UINT8>(second / 3600);
  time.Minute = static_cast<UINT8>(second / 60 % 60);
  time.Second = static_cast<UINT8>(second % 60);
  time.TimeZone = timeZone_;
  time.Daylight = daylight_;
  return time;
}

EFI_STATUS PlatformRuntime::GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities) const {
  if (!time) return EFI_INVALID_PARAMETER;
  *time = WallClock();
  if (capabilities) *capabilities = EFI_TIME_CAPABILITIES{kClockResolutionHz, kClockAccuracy, FALSE};
  return EFI_SUCCESS;
}

EFI_STATUS PlatformRuntime::SetTime(const EFI_TIME* time) {
  // Checked here because SetWallClock ends the test on a bad time, while the service has to return
  // an error.
  if (!time || !IsValidTime(*time)) return EFI_INVALID_PARAMETER;
  SetWallClock(*time);
  return EFI_SUCCESS;
}

std::optional<PLATFORM_RESET> PlatformRuntime::RunUntilReset(const std::function<void()>& body) {
  jmp_buf catcher;
  // Set before setjmp and never changed, so its value is still defined after the jump.
  const UINTN depth = catchers_.size();
  if (setjmp(catcher) != 0) {
    catchers_.resize(depth);
    // The abandoned code may have raised the TPL and will never restore it.
    Platform::Current().Events().ForceTpl(TPL_APPLICATION);
    return resets_.back();
  }
  // The buffer lives in this frame, so both ways out shrink the stack before returning. With
  // nested calls the innermost one catches the reset.
  catchers_.push_back(&catcher);
  body();
  catchers_.resize(depth);
  return std::nullopt;
}

void PlatformRuntime::ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, UINTN dataSize, const void* data) {
  const auto* bytes = static_cast<const UINT8*>(data);
  // The data is copied before the jump, because it may lie in a stack frame that the jump
  // abandons. Null data gives an empty vector whatever dataSize says.
  resets_.push_back(PLATFORM_RESET{type, status,
                                   bytes ? std::vector<UINT8>(bytes, bytes + dataSize) : std::vector<UINT8>{},
                                   Platform::Current().Events().Now()});
  if (observer_) observer_(resets_.back());
  if (catchers_.empty())
    PlatformFail("ResetSystem(type %u, status 0x%" PRIx64 ") outside Platform::Runtime().RunUntilReset", type,
                 static_cast<UINT64>(status));
  longjmp(*catchers_.back(), 1);
}
