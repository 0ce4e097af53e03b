#pragma once

// The vocabulary now lives in base; this header stays for code that still includes it.
#include "base/types.h"
