// Feeds arbitrary bytes as a desktop entry: the group reader and the Exec line splitter
// must not fail, every argument they give is a real one, and the file always goes along.
#include "viewer/desktop_entry.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto rows = lorvane::DesktopGroup(text, "Desktop Entry");
  const auto exec = rows.find("Exec");
  const std::string_view line = exec != rows.end() ? std::string_view(exec->second) : text;
  const auto words = lorvane::DesktopExecArguments(line, "FILE", "Name", "/entry");
  bool sawFile = words.empty();
  for (const std::string& word : words) {
    if (word.empty()) std::abort();
    if (word.find("FILE") != std::string::npos) sawFile = true;
  }
  if (!sawFile) std::abort();
  for (const std::string& part : lorvane::SplitList(text, ';')) {
    if (part.empty()) std::abort();
  }
  return 0;
}
