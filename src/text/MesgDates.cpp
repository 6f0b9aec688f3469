/*
 * Converts message dates, held as floating-point day numbers, to and from calendar fields, Unix
 * seconds and text. Split and EncodeDateTime map day numbers to and from std::chrono civil dates
 * by shifting with the Unix epoch's day number. MesgDateToStr formats through ICU in the user's
 * locale. RfcDateStr and MboxDateStr build English text from fixed day and month tables.
 */
#include "text/MesgDates.h"

#include <unicode/udat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace quenby {

namespace {

constexpr std::int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day number
constexpr std::int64_t kMsPerDay = 86400000;
constexpr double kLastDay = 2958465;  // 31 December 9999

struct TSplitDate {
  int Year, Month, Day, DayOfWeek;  // DayOfWeek 0 = Sunday
  int Hour, Minute, Second;
};

// The day is the integer part and the time the absolute fraction, also for
// dates before 1899 (whose values are negative).
// Values beyond the calendar's range read as day 0.
TSplitDate Split(TDateTime date) {
  // NaN, infinities and values beyond plus or minus kLastDay become day 0 before any calendar
  // conversion.
  if (!std::isfinite(date) || std::fabs(date) > kLastDay) date = 0;
  double dayPart = std::trunc(date);
  // The fraction is taken by absolute value: -1.5 splits into day -1 and 12:00, the same form
  // EncodeDateTime gives a date before day 0.
  auto ms = static_cast<std::int64_t>(std::llround(std::fabs(date - dayPart) * kMsPerDay));
  if (ms >= kMsPerDay) {  // rounding reached midnight
    ms -= kMsPerDay;
    // Stepping away from zero gives the rounded-up time to the next day: 2.9999999999 rounds to a
    // full day of milliseconds and becomes day 3 at 00:00:00.
    dayPart += date < 0 ? -1 : 1;
  }
  using namespace std::chrono;
  const sys_days days{std::chrono::days{static_cast<std::int64_t>(dayPart) - kUnixEpochDay}};
  const year_month_day ymd{days};
  const weekday dow{days};
  const auto seconds = ms / 1000;
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(dow.c_encoding()),
          static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

struct TCloseFormat {
  void operator()(UDateFormat* format) const { udat_close(format); }
};
using TFormat = std::unique_ptr<UDateFormat, TCloseFormat>;

// The value is local wall time already, so it is formatted as UTC.
TFormat OpenFormat(UDateFormatStyle time, UDateFormatStyle date) {
  UErrorCode status = U_ZERO_ERROR;
  // udat_open takes the time style first, then the date style; a null locale means ICU's default
  // locale.
  TFormat format(udat_open(time, date, nullptr, u"UTC", -1, nullptr, 0, &status));
  // On failure the format is null, and Format turns that into an empty string.
  return U_FAILURE(status) ? nullptr : std::move(format);
}

std::u16string Format(UDateFormat* format, TDateTime date) {
  if (!format) return {};
  // Rounded: a day's fraction is no exact number of milliseconds, and ten
  // o'clock would show as 9:59:59.999, "9:59".
  const UDate millis =
      std::round((date - static_cast<double>(kUnixEpochDay)) * static_cast<double>(kMsPerDay));
  // A 64-unit buffer is tried first; on U_BUFFER_OVERFLOW_ERROR, udat_format has reported the
  // length it needs, and the call is repeated with a buffer of that size.
  std::u16string out(64, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      udat_format(format, millis, out.data(), static_cast<int32_t>(out.size()), nullptr, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = udat_format(format, millis, out.data(), length, nullptr, &status);
  }
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days days{year_month_day{std::chrono::year{year},
                                     std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}};
  const double dayNumber = static_cast<double>(days.time_since_epoch().count() + kUnixEpochDay);
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // For negative day numbers the time is subtracted, matching Split's absolute fraction:
  // 1899-12-29 12:00 gives -1 - 0.5 = -1.5.
  return dayNumber >= 0 ? dayNumber + time : dayNumber - time;
}

TDateTime UnixToLocalDateTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that localtime_r cannot convert gives 0, the value for no date.
  if (!localtime_r(&t, &local)) return 0;
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

std::u16string MesgDateToStr(TDateTimeDetails details, TDateTime date) {
  if (date == 0) return {};
  // ICU formats are not shareable between threads; one pair per thread.
  thread_local const TFormat longDate = OpenFormat(UDAT_NONE, UDAT_LONG);
  thread_local const TFormat shortTime = OpenFormat(UDAT_SHORT, UDAT_NONE);
  switch (details) {
    case ddOnlyDate: return Format(longDate.get(), date);
    case ddOnlyTime: return Format(shortTime.get(), date);
    case ddDateAndTime: break;
  }
  // Date and time are formatted separately and joined by one space; if either format failed to
  // open, its half is empty.
  return Format(longDate.get(), date) + u" " + Format(shortTime.get(), date);
}

namespace {
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

std::string RfcDateStr(std::int64_t unixSeconds) {
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (!localtime_r(&time, &local)) return {};
  // tm_gmtoff is seconds east of UTC; as minutes it splits into hours and minutes: 3600 gives
  // +0100, and -16200 gives -270 minutes, written -0430.
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                std::labs(offset) % 60);
  return text;
}

std::string MboxDateStr(TDateTime date) {
  const TSplitDate d = Split(date);
  char text[64];
  // %2d pads the day with a space, and Month is 1-based, hence the -1 for kMonths.
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %4d", kDays[d.DayOfWeek],
                kMonths[d.Month - 1], d.Day, d.Hour, d.Minute, d.Second, d.Year);
  return text;
}

}  // namespace quenby
