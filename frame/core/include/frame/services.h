#pragma once

#include "settings/settings.h"

#include <filesystem>
#include <string>

namespace lorvane {

// What the program's parts share for one run, made once by main and handed by reference to
// the frame and the command-line forms: above all the settings file, located once at start.
class Services {
 public:
  // The settings file of a program started in `workingDir`, picked as SettingsStore::Locate
  // picks it (an empty directory leaves it to the Windows directory).
  [[nodiscard]] static Services StartedIn(const std::filesystem::path& workingDir);

  explicit Services(std::string settingsPath) : settings_(std::move(settingsPath)) {}

  [[nodiscard]] const SettingsStore& Store() const { return settings_; }
  [[nodiscard]] const std::string& SettingsPath() const { return settings_.Path(); }

 private:
  SettingsStore settings_;
};

}  // namespace lorvane
