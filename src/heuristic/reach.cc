#include "heuristic/reach.h"

HvarRecord Hvar;
NumericRecord Numeric;

// The reachability records are filled by the heuristic's fixpoint; until it
// runs there is nothing to allocate or record.
void allocate_reachability_information_data() {}
void allocate_reachability_compvar_information_data() {}
void compute_reachability(State*) {}
void cri_insert_ftcost(int, int, int, float, float) {}
