// Stand-in for the reachability records, which the heuristic module builds:
// until they exist every record counts as an initial one. The owning
// module's definition replaces it.
#include "heuristic/reach.h"
#include "model/mutex_links.h"

__attribute__((weak)) int init_ri_best_act(const dg_inform*) { return BEST_ACT_INITIAL; }
