#pragma once

#include <string>
#include <vector>

namespace lorvane::testing {

// The pages of a PDF as `pdftotext -layout` reads them (form feeds split the pages; the
// text after the last one is dropped).
[[nodiscard]] std::vector<std::string> PdfPages(const std::string& path);

// The lines of a page, trailing blanks and empty lines at the end dropped.
[[nodiscard]] std::vector<std::string> PageLines(const std::string& page);

// The first line of every page, leading blanks dropped.
[[nodiscard]] std::vector<std::string> FirstWords(const std::vector<std::string>& pages);

}  // namespace lorvane::testing
