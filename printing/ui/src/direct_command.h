#pragma once

#include "printing/print_dialogs.h"

#include <functional>

namespace lorvane {

class ViewWindow;

// Asks for the port and copies, then writes the lines to the port under a status dialog,
// returning at once. `keepOptions` is called with the options to save once the print has
// ended (or was not asked for), unless a write to the port failed.
void PrintDirectly(ViewWindow& viewer, PrintRequestValues& values, PrintSettings& settings,
                   std::function<void(const PrintSettings&)> keepOptions);

}  // namespace lorvane
