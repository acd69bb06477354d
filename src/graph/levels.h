// Levels of the action graph: allocation, the level array and the pool of
// parked records, opening a level inside the graph, reset, compression of
// empty levels and the prev/next links between levels that hold actions.
//
// Level records are allocated once, zero-filled, and never freed; a record
// that leaves the graph is parked in temp_vectlevel and reused.
#pragma once

#include <cstdint>

#include "graph/graph_records.h"

// A new, zeroed level record with its node arrays, bit sets and numeric
// state (RvR.num_ft_conn facts; none where the actions change numbers
// alone). A negative count, or exhausted memory, end the run with status 1.
GraphLevel* allocate_level();

// Allocates the next level: RvR.num_vectlevel grows by one (reaching
// MAX_PLAN_LENGTH ends the run with status 1) and the new record becomes
// vectlevel[RvR.num_vectlevel - 1], its nodes initialised.
GraphLevel* create_vectlevel();

// Creates levels with create_vectlevel until RvR.num_vectlevel is `count`,
// and makes the goal level count - 1. Used by the driver for the first
// levels.
void create_first_levels(int count);

// Moves on at every change of the level array, of a level's number or of
// the prev/next links (and so of what get_prev answers). Readers that keep
// something derived from the levels' layout compare it with the value they
// saw. Code that sets up levels by hand calls note_level_layout_changed().
extern uint64_t glevel_layout_version;
void note_level_layout_changed();

// Number of the nearest lower level that holds an action (see levels.cc for
// the answers at the borders).
int get_prev(int l);
// Number of the nearest higher level that holds an action.
int get_next(int l);

// Opens a new empty level at index l: every level from l to the goal level
// moves up by one; needs and truths carried through l are carried through
// the new level by its no-ops.
void up_vectlevel(int l);

// Returns the level at index l to the empty state (nothing when the index
// has no record).
void reset_level(int l);

// Parks the empty levels above RvR.fixpoint_plan_length and moves the
// levels above them down.
void compress_vectlevel();

// Puts a level record on top of the pool; a full pool ends the run.
void park_level(GraphLevel* level);

// Holds levels 0 .. g: the ones above g are parked in index order, missing
// ones come from the top of the pool or are created.
void hold_levels(int g);

// The prev/next links after an action was inserted at, or removed from,
// level l.
void link_inserted_level(int l);
void unlink_removed_level(int l);

// A list cell for the action slots' chains, from noop_free_list when it has
// one, holding `item`.
IntList* get_noop_cell(int item);
// Gives the cells of *chain back to the front of noop_free_list (in chain
// order) and empties the chain.
void release_noop_chain(IntList** chain);

// Copies RvR.input_plan_act_count into RvR.input_plan_act_left, one entry
// per action (gnum_ef_conn, split parts included); nothing without counts.
void reset_input_plan_act_left();
