// Compressed fact sets of the effect groups: only the non-zero 32-bit words
// of the bit vectors of an action's at-start preconditions and adds, so that
// intersecting them with a level's fact set touches only those words.
#pragma once

// Fact bit vectors may have at most this many words for the compressed sets
// (fewer than 32768 facts).
constexpr int NUMINTS = 1024;

// create_min_array for every effect group, then create_min_cond_array for
// every action.
void create_all_min_array();
// pc_blocks and add_blocks of effect group `ef` (numeric entries left out).
void create_min_array(int ef);
// The compressed condition facts of an action's conditional effects; nothing
// for an action without any.
void create_min_cond_array(int op);
