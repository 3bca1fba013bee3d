// Moved to tests/support/utf8.h; this name stays while branches that use it land.
#pragma once

#include "tests/support/utf8.h"
