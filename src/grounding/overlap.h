// Durative actions whose own start effects may help to reach their over-all
// or at-end conditions, and the facts that may depend on them.
//
// The reachability fixpoint takes an action in only once all its conditions
// are reached, at start, over all and at end alike, and only then reaches its
// effects. A durative action W that gives R at its start and needs P at its
// end, where P comes from an action that needs R, is then never taken in,
// while a plan in which the other action runs within W has it. Whatever such
// an action may give (and whatever follows from that) may be missing from the
// ground model; everything else is reached as in any plan.
//
// If some plan holds a fact the fixpoint does not reach, take the first
// happening of that plan that gives such a fact. It is the start of an action
// whose start conditions were all reached (an end, or an instant action,
// would have all of its conditions given by earlier happenings and be taken
// in), so one of its over-all or at-end conditions is unreached; that one is
// given within the action by a chain of happenings that begins with the start
// of an action of the same kind. Following these starts, which never go back
// in time, ends in a cycle, and along it each action's over-all or at-end
// condition depends, through conditions and adds, on its own start adds. The
// test below looks for this on predicates, which covers every binding: an
// operator is marked when a predicate of one of its over-all or at-end
// conditions, other than its at-start conditions, can be reached from the
// predicates of its at-start adds. An easy operator's condition that is one
// of its own at-start adds is not counted (the fixpoint accepts it, as the
// mutex count does); a hard one's is.
#pragma once

// Marks the operators and the predicates that may depend on them; call
// after negative conditions were translated (their complements are added
// like any fact). Replaces the result of an earlier call.
void find_overlap_dependencies();

// Whether some operator is marked: the fixpoint may then have missed facts
// (and actions) of valid plans.
bool reachability_may_miss_overlap();

// Whether facts of predicate `p` may be missed for that reason: p is
// reachable from the at-start adds of a marked operator. False for every
// predicate when no operator is marked; true for codes outside the table
// when one is.
bool predicate_may_need_overlap(int p);

// Words naming what the model leaves out here, for the message below.
extern const char kOverlapSelfEnabling[];
extern const char kOverlapRunningTogether[];

// Prints that the goals are not reached in the planner's model, which does
// not follow `what`: no plan found, and no claim that none exists.
void print_goals_not_reached_in_model(const char* what);

// Derived facts that the ground model may miss where a plan has them: the
// rules it builds for them hold in fewer states than the domain's. Where
// they are noted, goals found out of reach prove nothing. `what` names the
// cause for the message above; each cause is noted once.
void note_derived_facts_missed(const char* what);
// The causes noted, joined by " and "; null when none.
const char* derived_facts_missed();
void clear_derived_facts_missed();
