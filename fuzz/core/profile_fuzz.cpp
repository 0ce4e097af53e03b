// Feeds arbitrary bytes as a settings file: reads must not fail, and a write must read back
// while every other key keeps its value.
#include "fuzz_file.h"
#include "platform/profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteScratch(data, size);
  const std::string& path = ScratchFile();
  const std::string before = platform::ReadProfileString(path, "Lorvane", "ViewType", "<none>", 256);
  (void)platform::ReadProfileString(path, "Print", "MargLeft", "", 8);
  (void)platform::ReadProfileString(path, "", "", "x", 0);
  if (!platform::WriteProfileString(path, "Lorvane", "TabLength", "8")) return 0;
  if (platform::ReadProfileString(path, "lorvane", "tablength", "", 256) != "8") std::abort();
  if (platform::ReadProfileString(path, "Lorvane", "ViewType", "<none>", 256) != before) std::abort();
  return 0;
}
