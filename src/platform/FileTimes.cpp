/*
 * Converts between POSIX timespecs, FILETIME ticks, packed DOS date-times and day-count
 * date-times, and reads or copies a file's times. FILETIME and timespec differ only by the epoch
 * offset and the tick size; local-time steps go through std::tm with localtime_r or mktime. The
 * date-time conversions pass through the packed DOS form, so they share its range and two-second
 * steps. Zero stands for unknown on every side, and each failing step returns it.
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>

namespace quenby {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 2107;
constexpr std::int64_t kSecondsPerDay = 86'400;

struct TFields {
  int Year, Month, Day, Hour, Minute, Second;
};

bool InDosRange(const TFields& f) {
  return f.Year >= kDosFirstYear && f.Year <= kDosLastYear && f.Month >= 1 && f.Month <= 12 &&
         f.Day >= 1 && f.Day <= 31 && f.Hour >= 0 && f.Hour < 24 && f.Minute >= 0 &&
         f.Minute < 60 && f.Second >= 0 && f.Second < 60;
}

// Packs year offset, month and day into the high 16 bits and hour, minute and half-seconds into
// the low ones; Second 59 is stored as 29, which FromDos reads back as 58. Fields out of range
// give 0, the unknown value.
TDosTime ToDos(const TFields& f) {
  if (!InDosRange(f)) return 0;
  const auto date =
      static_cast<std::uint32_t>(((f.Year - kDosFirstYear) << 9) | (f.Month << 5) | f.Day);
  const auto time = static_cast<std::uint32_t>((f.Hour << 11) | (f.Minute << 5) | (f.Second / 2));
  return date << 16 | time;
}

TFields FromDos(TDosTime value) {
  const std::uint32_t date = value >> 16, time = value & 0xFFFF;
  return {static_cast<int>(date >> 9) + kDosFirstYear,
          static_cast<int>((date >> 5) & 15),
          static_cast<int>(date & 31),
          static_cast<int>(time >> 11),
          static_cast<int>((time >> 5) & 63),
          static_cast<int>(time & 31) * 2};
}

std::chrono::sys_days EpochOfDateTime() {
  return std::chrono::sys_days(std::chrono::year(1899) / 12 / 30);
}

TDateTime DateTimeOfFields(const TFields& f) {
  const std::chrono::sys_days day(std::chrono::year(f.Year) / f.Month / f.Day);
  const auto days = (day - EpochOfDateTime()).count();
  // The time of day becomes a fraction of a day: Hour 6 adds 21600 / 86400 = 0.25.
  return static_cast<double>(days) +
         static_cast<double>(f.Hour * 3600 + f.Minute * 60 + f.Second) / kSecondsPerDay;
}

}  // namespace

TFileTime FileTimeFromTimespec(const timespec& time) {
  const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kUnixEpochSeconds;
  // A time before 1601 would wrap in the unsigned tick count, so it becomes 0.
  if (seconds < 0) return 0;
  return static_cast<TFileTime>(seconds) * kTicksPerSecond +
         static_cast<TFileTime>(time.tv_nsec / 100);
}

timespec TimespecFromFileTime(TFileTime time) {
  timespec result{};
  result.tv_sec =
      static_cast<time_t>(static_cast<std::int64_t>(time / kTicksPerSecond) - kUnixEpochSeconds);
  result.tv_nsec = static_cast<long>(time % kTicksPerSecond) * 100;
  return result;
}

TDosTime FileTimeToDosTime(TFileTime time) {
  if (time == 0) return 0;
  const time_t seconds = TimespecFromFileTime(time).tv_sec;
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return 0;
  return ToDos({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec});
}

TFileTime DosTimeToFileTime(TDosTime value) {
  if (value == 0) return 0;
  const TFields f = FromDos(value);
  // FromDos can yield month 13 to 15 or day 0, which mktime would otherwise normalize into another
  // date.
  if (!InDosRange(f)) return 0;
  std::tm local{};
  local.tm_year = f.Year - 1900;
  local.tm_mon = f.Month - 1;
  local.tm_mday = f.Day;
  local.tm_hour = f.Hour;
  local.tm_min = f.Minute;
  local.tm_sec = f.Second;
  local.tm_isdst = -1;  // the zone's own rule for that day
  const time_t seconds = std::mktime(&local);
  if (seconds == static_cast<time_t>(-1)) return 0;
  return FileTimeFromTimespec({seconds, 0});
}

TDateTime FileTimeToDateTime(TFileTime time) {
  const TDosTime dos = FileTimeToDosTime(time);
  // Unlike FileTimeToDateTimeRounded, this steps down to the two-second DOS form first.
  return dos == 0 ? 0 : DateTimeOfFields(FromDos(dos));
}

TDateTime FileTimeToDateTimeRounded(TFileTime time) {
  if (time == 0) return 0;
  // Adding half a second of ticks before dividing rounds to the nearest second: 10.5 s past the
  // FILETIME epoch becomes 11 s, 10.4 s stays 10.
  const auto seconds = static_cast<time_t>(
      static_cast<std::int64_t>((time + kTicksPerSecond / 2) / kTicksPerSecond) -
      kUnixEpochSeconds);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return 0;
  return DateTimeOfFields({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec});
}

TDateTime FirstFileTimeToDateTime(TFileTime a, TFileTime b) {
  const TDateTime second = FileTimeToDateTime(b);
  // Zero doubles as unknown, so b wins whenever it converts.
  return second != 0 ? second : FileTimeToDateTime(a);
}

TFileTime DateTimeToFileTime(TDateTime value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  // Whole seconds, rounded, so that a value made from fields comes back to them.
  const auto total = static_cast<std::int64_t>(std::llround(value * kSecondsPerDay));
  // A value of 1.75 gives total 151200 seconds: day 1 and 64800 seconds, that is 18:00:00.
  const std::int64_t days = total / kSecondsPerDay, seconds = total % kSecondsPerDay;
  const std::chrono::year_month_day date(EpochOfDateTime() + std::chrono::days(days));
  return DosTimeToFileTime(
      ToDos({static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
             static_cast<int>(unsigned(date.day())), static_cast<int>(seconds / 3600),
             static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)}));
}

TFileTimes ReadFileTimes(const std::string& path) {
  struct statx st {};
  // The birth time is requested, but the file system may not supply it; stx_mask tells which
  // fields arrived.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return {};
  const auto of = [](const statx_timestamp& t) {
    return FileTimeFromTimespec({t.tv_sec, t.tv_nsec});
  };
  TFileTimes times;
  times.LastWrite = of(st.stx_mtime);
  times.LastAccess = of(st.stx_atime);
  times.Creation = (st.stx_mask & STATX_BTIME) ? of(st.stx_btime) : times.LastWrite;
  return times;
}

bool CopyFileTimes(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0) return false;
  // The first entry is the access time and the second the modification time, the order futimens
  // expects.
  const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  return ::futimens(to, times) == 0;
}

}  // namespace quenby
