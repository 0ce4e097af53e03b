#pragma once

#include "viewer/types.h"

#include <string>

namespace lorvane {

class LineStore;

// SourceChanged: the viewed file changed while its lines were written; OutOfMemory: memory
// ran out while they were made. Nothing was saved then.
enum class SaveOutcome { Saved, OpenFailed, WriteFailed, SourceChanged, OutOfMemory };

// Writes the optional heading and lines first...last (cut to the lines the store has) to
// `target` the way a saved viewer shows them, every line (the heading too) ended as
// store.SavedLineEnd() says. The text goes to a new file
// beside the target that replaces it only once it is complete, so a failed save leaves
// the target as it was.
[[nodiscard]] SaveOutcome WriteLinesFile(const std::string& target, const std::string& heading,
                                         const LineStore& store, LineNumber first,
                                         LineNumber last);

}  // namespace lorvane
