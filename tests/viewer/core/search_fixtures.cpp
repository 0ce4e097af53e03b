/*
 * Loads test files into a bare line store or a whole document. A failed load is reported as a test
 * failure that does not stop the test, and the object is still returned so the caller can go on.
 */
#include "search_fixtures.h"

#include "viewer/document.h"

#include <gtest/gtest.h>

namespace search_testing {

std::unique_ptr<lorvane::LineStore> Load(const std::string& path, lorvane::ViewMode mode,
                                         lorvane::LineBuildOptions options) {
  // `mode` always overrides any mode already set in `options`.
  options.mode = mode;
  auto store = std::make_unique<lorvane::LineStore>();
  const lorvane::LoadResult result = lorvane::LoadDocument(path, options, *store);
  EXPECT_TRUE(result.Ok()) << "loading " << path;
  return store;
}

std::unique_ptr<lorvane::Document> Open(const std::string& path, lorvane::ViewMode mode) {
  auto document = std::make_unique<lorvane::Document>(path);
  EXPECT_TRUE(document->Load({.mode = mode}).Ok()) << "loading " << path;
  return document;
}

}  // namespace search_testing
