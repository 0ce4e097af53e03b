#pragma once

#include "printing/print_dialogs.h"

namespace lorvane {

class ViewWindow;

// Asks for the port and copies, then writes the lines to the port. Returns false only
// when a write to the port failed (the print options are then not saved).
bool PrintDirectly(ViewWindow& viewer, PrintRequestValues& values, PrintSettings& settings);

}  // namespace lorvane
