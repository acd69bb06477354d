// What the mutex computation reads from the numeric model and the
// splitting.
#pragma once

#include <cstdint>

#include "model/durations.h"
#include "model/numeric_model.h"
#include "model/prune.h"
