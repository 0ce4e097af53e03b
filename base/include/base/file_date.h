#pragma once

#include <ctime>
#include <string>

namespace lorvane {

// A file's date and time as the directory reports it.
struct FileDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The modification time of a file in local time.
[[nodiscard]] FileDate FileDateOf(std::time_t time);

// "YY/MM/DD HH:MM:SS", every field two digits (the year modulo 100).
[[nodiscard]] std::string FileDateText(const FileDate& date);

}  // namespace lorvane
