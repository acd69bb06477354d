// What the instantiation stages read from the stages before them: the
// encoded domain, the inertia flags and the split initial state, the easy
// and hard operator arrays of the domain split, the formula rewrites and the
// record printers.
#pragma once

#include "grounding/dump.h"
#include "grounding/inst_pre.h"
#include "grounding/normalize.h"
#include "grounding/records.h"
#include "grounding/split.h"
#include "pddl/pddl.h"
