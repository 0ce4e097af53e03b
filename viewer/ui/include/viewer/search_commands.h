#pragma once

#include "viewer/search.h"

namespace lorvane {

class ViewWindow;

// The viewer's side of hex saving and the information report; ViewWindow's SaveHexChanges
// and ShowInformation run them. Its search is ViewWindow's own (search_commands.cpp).
void SaveHexChanges(ViewWindow& viewer);
void ShowFileInformation(ViewWindow& viewer);

}  // namespace lorvane
