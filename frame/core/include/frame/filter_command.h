#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

class SettingsStore;

// `lorvane --filter [--regex] [--case] [--mode MODE] PATTERN FILE...`: prints every display
// line of each FILE that PATTERN matches as "LINE:text" (LINE the 1-based number the viewer
// shows), or "FILE:LINE:text" when several files are named, with the line-building
// settings of the settings file in use (and its view mode unless --mode names one).
// PATTERN is a literal text unless --regex makes it an expression; case counts only with
// --case. Needs no display. Exit code as grep's: 0 when a line matched, 1 when none did,
// 2 on trouble (usage, an invalid expression, a file that cannot be read).
int RunFilterCommand(const SettingsStore& store, const std::vector<std::string>& arguments,
                     std::FILE* out, std::FILE* err);

}  // namespace lorvane
