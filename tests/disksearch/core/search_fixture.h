#pragma once

#include "disksearch/disk_search.h"
#include "test_support.h"
#include "tree_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::testing {

// A temporary tree to search, and a host that records what a search over it reports.
class SearchTreeTest : public ::testing::Test {
 protected:
  // Runs the search; gives the names it listed, relative to the tree, in list order.
  std::vector<std::string> Run(const SearchCriteria& criteria) {
    counts_ = RunDiskSearch(criteria, host_);
    return host_.Names(tree_.Start());
  }

  testing_support::TempDir temp_;
  TreeBuilder tree_{temp_.Path()};
  RecordingHost host_;
  SearchCounts counts_;
};

}  // namespace lorvane::testing
