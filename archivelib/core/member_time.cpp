/*
 * Converts the two timestamp encodings into MemberTime fields: packed DOS date and time words are
 * split by their bit fields, and Unix seconds are broken down in local time.
 */
#include "archive.h"

#include <ctime>

namespace lorvazip {

MemberTime TimeFromDos(std::uint16_t date, std::uint16_t time) {
  MemberTime t;
  t.year = 1980 + (date >> 9);
  t.month = (date >> 5) & 0x0F;
  t.day = date & 0x1F;
  t.hour = time >> 11;
  t.minute = (time >> 5) & 0x3F;
  // DOS time keeps seconds halved in five bits, so the stored value 0x1F gives 62.
  t.second = (time & 0x1F) * 2;
  return t;
}

MemberTime TimeFromUnix(std::int64_t seconds) {
  const std::time_t value = static_cast<std::time_t>(seconds);
  std::tm parts{};
  MemberTime t;
  // When the conversion fails, the default-constructed MemberTime is returned.
  if (localtime_r(&value, &parts) == nullptr) return t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  return t;
}

}  // namespace lorvazip
