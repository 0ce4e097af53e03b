#pragma once

#include "base/text_encoding.h"

#include <cstdio>
#include <optional>
#include <string>

namespace lorvane {

class SettingsStore;

// `lorvane --dump MODE FILE`: writes the display lines of FILE to `out` as saving the
// viewer's contents would (MODE one of ascii, raw, hex, text), with the line-building
// settings of the settings file in use. Needs no display. Returns the exit code; errors
// go to `err`. The text modes decode FILE as `encoding`, or as detected when none is given;
// lines of any encoding but the legacy table are written as UTF-8.
int RunDumpCommand(const SettingsStore& store, const std::string& mode, const std::string& file,
                   std::FILE* out, std::FILE* err, std::optional<TextEncoding> encoding = std::nullopt);

}  // namespace lorvane
