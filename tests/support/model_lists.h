// Lists of a ground model built in code by the tests: zero-ended copies in
// the calloc'd form the model records hold (the tests never free them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "grounding/connectivity.h"

// A copy of `l` followed by `room` + 1 zero entries.
int32_t* copy_list(const std::vector<int32_t>& l, size_t room = 0);

// Gives action record `e` copies of its conditions, adds and deletes.
void set_action_lists(EfConn& e, const std::vector<int32_t>& pc, const std::vector<int32_t>& add,
                      const std::vector<int32_t>& del);

// Gives gft_conn[f], for each f of `lists`, its position, the ordinary
// type and copies (with 4 spare entries) of its users, adders and deleters
// lists[f][0], [1] and [2].
void fill_fact_lists(const std::vector<std::vector<std::set<int>>>& lists);

// A special-facts record holding copies of an action's over-all and at-end
// conditions and its at-start adds and deletes.
SpecialFacts* special_facts(const std::vector<int32_t>& overall, const std::vector<int32_t>& end,
                            const std::vector<int32_t>& add_start, const std::vector<int32_t>& del_start);

// Starts a durative model built in code: default settings with durative
// actions and a temporal problem (and timed facts when `timed` is not
// empty), empty symbol tables, no numeric variables, and `facts` fact
// records, each at its position, of type timed when it is in `timed`,
// else ordinary.
void begin_durative_model(int facts, const std::set<int>& timed = {});
