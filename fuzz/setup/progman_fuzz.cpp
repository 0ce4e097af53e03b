// Any text given to the program-manager command parser: it answers a list of commands or
// nothing, and a list it answers survives quoting each value and parsing again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/progman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto commands = platform::ParseProgmanCommands(text);
  if (!commands) return 0;
  std::string again;
  for (const platform::ProgmanCommand& command : *commands) {
    again += "[" + command.name + "(";
    for (std::size_t i = 0; i < command.args.size(); ++i) {
      again += (i == 0 ? "" : ",") + platform::QuoteProgmanValue(command.args[i]);
    }
    again += ")]";
    (void)platform::FoldMenuName(command.name);
  }
  const auto reparsed = platform::ParseProgmanCommands(again);
  if (!reparsed || reparsed->size() != commands->size()) std::abort();
  for (std::size_t i = 0; i < commands->size(); ++i) {
    if ((*reparsed)[i].args != (*commands)[i].args) std::abort();
  }
  return 0;
}
