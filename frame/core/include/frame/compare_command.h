#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

class SettingsStore;

// `lorvane --compare-lines [--mode ascii|raw|text|hex] FILE FILE...`: compares the display
// lines of the files as Compare All Views does, the first file being the reference, with
// the line-building settings of the settings file in use (and its view mode unless --mode
// names one). Needs no display. Exit code as cmp's: 0 no differences, 1 a difference,
// 2 trouble (usage, a file that cannot be read).
int RunCompareCommand(const SettingsStore& store, const std::vector<std::string>& arguments,
                      std::FILE* out, std::FILE* err);

}  // namespace lorvane
