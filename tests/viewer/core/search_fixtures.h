#pragma once

#include "platform/ui.h"
#include "test_support.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {
class Document;
}

namespace search_testing {

using testing_support::BoxRecorder;
using testing_support::ReadFile;
using testing_support::RunTool;
using testing_support::ScopedWindowsDirectory;
using testing_support::TempDir;

// Loads `path` into a new store in `mode`; fails the test when the load fails.
std::unique_ptr<lorvane::LineStore> Load(const std::string& path, lorvane::ViewMode mode,
                                         lorvane::LineBuildOptions options = {});
// Opens `path` as a document in `mode`; fails the test when the load fails.
std::unique_ptr<lorvane::Document> Open(const std::string& path, lorvane::ViewMode mode);

}  // namespace search_testing
