/*
 * Converts a time stamp to local date fields and formats them as two-digit text.
 */
#include "base/file_date.h"

#include <cstdio>

namespace lorvane {

FileDate FileDateOf(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string FileDateText(const FileDate& date) {
  char text[32];
  // Brings any value into 0...99, negatives too: 2024 gives 24, and -5 gives 95.
  const auto two = [](int value) { return ((value % 100) + 100) % 100; };
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", two(date.year), two(date.month),
                two(date.day), two(date.hour), two(date.minute), two(date.second));
  return text;
}

}  // namespace lorvane
