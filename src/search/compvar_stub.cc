// STUB until the neighbourhoods of numeric comparisons exist
// (src/search/neighborhood.cc defines the real one; delete this file then):
// no action is listed for any comparison.
#include "heuristic/search_callbacks.h"

void create_neighborhood_for_compvar(int, int, int, int* list, int top, int) {
  if (list != nullptr && top) list[MAX_NUM_ACTIONS_LIST] = 0;
}
