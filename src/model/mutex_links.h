// What the mutex computation reads from the numeric model, the splitting
// and the reachability records.
#pragma once

#include <cstdint>

#include "model/durations.h"
#include "model/numeric_model.h"
#include "model/prune.h"

struct dg_inform;

// Best action of a fact's initial reachability record.
int init_ri_best_act(const dg_inform* ri);
