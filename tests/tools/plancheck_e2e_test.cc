// End-to-end tests of the plan checker: small domains with hand-written
// valid and invalid plans (one invalid plan per kind of fault), the plan
// file formats the planner writes, and hand-made plans for corpus problems.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// Blocks with one hand.
const char* kBlocksDomain = R"((define (domain bw)
 (:requirements :strips :typing)
 (:types block)
 (:predicates (on ?x ?y - block) (ontable ?x - block) (clear ?x - block)
              (handempty) (holding ?x - block))
 (:action pick-up :parameters (?x - block)
  :precondition (and (clear ?x) (ontable ?x) (handempty))
  :effect (and (not (ontable ?x)) (not (clear ?x)) (not (handempty)) (holding ?x)))
 (:action stack :parameters (?x ?y - block)
  :precondition (and (holding ?x) (clear ?y))
  :effect (and (not (holding ?x)) (not (clear ?y)) (clear ?x) (handempty) (on ?x ?y))))
)";
// Two blocks on the table with the hand empty: PICK-UP A and then STACK A B reach the goal. The
// faults below each break one step of that plan: stacking first, picking up B in between, stopping
// early, or picking up both blocks at one time point.
const char* kBlocksProblem = R"((define (problem p) (:domain bw) (:objects a b - block)
 (:init (clear a) (clear b) (ontable a) (ontable b) (handempty))
 (:goal (on a b)))
)";

// Durative actions with an over-all condition, a duration read from a
// fluent, a numeric precondition and effect, a continuous effect, and a
// window opened and closed by timed initial literals.
const char* kTimedDomain = R"((define (domain shop)
 (:requirements :durative-actions :typing :fluents :timed-initial-literals)
 (:types thing)
 (:predicates (ready ?t - thing) (done ?t - thing) (lit) (open))
 (:functions (energy) (speed ?t - thing))
 (:durative-action prepare :parameters (?t - thing)
  :duration (= ?duration 2)
  :condition (at start (lit))
  :effect (at end (ready ?t)))
 (:durative-action work :parameters (?t - thing)
  :duration (= ?duration (speed ?t))
  :condition (and (at start (ready ?t)) (at start (>= (energy) 1))
                  (over all (lit)) (at end (open)))
  :effect (and (at start (not (ready ?t))) (at end (done ?t))
               (at end (decrease (energy) 1))))
 (:durative-action darken :parameters ()
  :duration (= ?duration 1)
  :condition (at start (lit))
  :effect (at start (not (lit))))
 (:durative-action charge :parameters ()
  :duration (<= ?duration 10)
  :condition (over all (lit))
  :effect (increase (energy) (* 2 #t))))
)";
// (OPEN) holds from 1 to 20, energy starts at 2 and (speed a) makes WORK last 2. Each WORK lowers
// energy by 1 at its end, so one WORK leaves 1, the metric 1.0000 below. Two leave 0 and miss (>
// (energy) 0), and a third cannot start because (>= (energy) 1) fails. CHARGE adds 2 per time
// unit, so 2.5 units add 5 and the metric becomes 2 + 5 - 1 = 6. A WORK started at 19 ends at 21,
// after the window, and one started at 18 ends at 20, together with the closing literal.
const char* kTimedProblem = R"((define (problem p) (:domain shop) (:objects a - thing)
 (:init (lit) (= (energy) 2) (= (speed a) 2)
        (at 1 (open)) (at 20 (not (open))))
 (:goal (and (done a) (> (energy) 0)))
 (:metric maximize (energy)))
)";

// Literals at times with five decimals: the plan's times are judged
// against them as written, not as a plan file could round them.
const char* kFineDomain = R"((define (domain fine) (:requirements :strips :durative-actions :timed-initial-literals)
 (:predicates (open) (done))
 (:durative-action work :parameters () :duration (= ?duration 3)
  :condition (over all (open)) :effect (at end (done))))
)";
const char* kFineProblem = R"((define (problem p) (:domain fine)
 (:init (at 1.00004 (open)) (at 4.00016 (not (open)))) (:goal (done)))
)";

// Operators with ":vars": the planner names them by their ":parameters"
// only, and the checker binds the rest by the state.
const char* kVarsDomain = R"((define (domain walk)
 (:requirements :adl :durative-actions)
 (:predicates (at ?x) (link ?x ?y) (seen ?x))
 (:action go :parameters (?to) :vars (?from)
  :precondition (and (at ?from) (link ?from ?to))
  :effect (and (not (at ?from)) (at ?to)))
 (:durative-action look :parameters () :vars (?x)
  :duration (= ?duration 2)
  :condition (at start (at ?x))
  :effect (at end (seen ?x))))
)";
// From (at a), GO B binds ?from to A, GO C then binds it to B, and LOOK binds ?x to C. GO C first
// finds only A for ?from, so (LINK A C) is unmet. LOOK at 0 binds ?x to A and sees A, so (SEEN C)
// stays false.
const char* kVarsProblem = R"((define (problem p) (:domain walk) (:objects a b c)
 (:init (at a) (link a b) (link b c))
 (:goal (and (at c) (seen c))))
)";

// A derived predicate over a chain of links.
const char* kDerivedDomain = R"((define (domain roads)
 (:requirements :strips :derived-predicates)
 (:predicates (link ?x ?y) (home ?x) (reachable ?x) (visited ?x) (isolated ?x))
 (:derived (reachable ?x)
   (or (home ?x) (exists (?y) (and (link ?y ?x) (reachable ?y)))))
 (:derived (isolated ?x) (not (reachable ?x)))
 (:action mark :parameters (?x)
  :precondition (isolated ?x)
  :effect (visited ?x))
 (:action visit :parameters (?x)
  :precondition (reachable ?x)
  :effect (visited ?x))
 (:action cut :parameters (?x ?y)
  :precondition (link ?x ?y)
  :effect (not (link ?x ?y))))
)";
// Links a to b and b to c make A, B and C reachable from home A, while D, without links, is
// isolated. So VISIT C holds at 0, VISIT D fails and MARK D succeeds, MARK C fails, and CUT B C at
// 0 leaves C unreachable at 1.
const char* kDerivedProblem = R"((define (problem p) (:domain roads) (:objects a b c d)
 (:init (home a) (link a b) (link b c))
 (:goal (visited c)))
)";

// A derived atom that stays true whatever (Q) is: an add of (Q) still
// interferes with its readers.
const char* kDisjunctDerivedDomain = R"((define (domain basis)
 (:requirements :strips :derived-predicates :disjunctive-preconditions)
 (:predicates (p) (q) (d) (e) (g1) (g2) (g3))
 (:derived (d) (or (p) (q)))
 (:derived (e) (d))
 (:action a :parameters () :precondition (d) :effect (g1))
 (:action c :parameters () :precondition (e) :effect (g3))
 (:action b :parameters () :precondition (and) :effect (and (q) (g2))))
)";
// Only (p) holds at first, and (d) and (e) hold through it. B at one time point with A, or with C,
// whose (e) rests on (d) through a rule, is expected to interfere. A and C at 0 with B at 1 give
// makespan 2, since B lasts 1.
const char* kDisjunctDerivedProblem = R"((define (problem p) (:domain basis)
 (:init (p))
 (:goal (and (g1) (g2))))
)";

// Numeric effects of simultaneous actions.
const char* kTankDomain = R"((define (domain tank)
 (:requirements :fluents)
 (:functions (level) (cap))
 (:action fill :parameters () :precondition (< (level) (cap)) :effect (increase (level) 1))
 (:action drain :parameters () :effect (decrease (level) 1))
 (:action reset :parameters () :effect (assign (level) 0)))
)";
// Level starts at 0 with cap 2, and the goal (>= (level) -5) already holds at the start, so each
// case tests only what happens at time 0. Two DRAINs leave level -2 with makespan 1, and the
// metric is total-time + level = 1 + (-2) = -1. FILL reads level in its precondition while DRAIN
// changes it, and RESET assigns level while DRAIN decreases it.
const char* kTankProblem = R"((define (problem p) (:domain tank)
 (:init (= (level) 0) (= (cap) 2))
 (:goal (>= (level) -5))
 (:metric minimize (+ (total-time) (level))))
)";

// Ends a tenth of the checker's tolerance apart, in a chain: ONE adds (b),
// THREE deletes it, TWO between them touches neither.
const char* kChainDomain = R"((define (domain chain)
 (:requirements :durative-actions)
 (:predicates (a) (b) (c))
 (:durative-action one :parameters () :duration (= ?duration 40.0018)
  :condition (at start (a)) :effect (at end (b)))
 (:durative-action two :parameters () :duration (= ?duration 40.0019)
  :condition (at start (a)) :effect (at end (c)))
 (:durative-action three :parameters () :duration (= ?duration 40.0020)
  :condition (at start (a)) :effect (at end (not (b)))))
)";
// The goal (c) needs only TWO, so ONE and THREE are there to be judged by their ends against each
// other.
const char* kChainProblem = R"((define (problem p) (:domain chain) (:init (a)) (:goal (c)))
)";

// SHIP needs, for every product of its order, that the product is made;
// MAKE needs every order of its product started. Orders and products are
// linked by the static INCLUDES, so a ground condition names atoms that
// its evaluation never reads.
const char* kStacksDomain = R"((define (domain stacks) (:requirements :adl :durative-actions)
  (:types order product)
  (:predicates (started ?o - order) (includes ?o - order ?p - product) (made ?p - product) (shipped ?o - order))
  (:durative-action ship :parameters (?o - order) :duration (= ?duration 1)
    :condition (and (at start (started ?o))
                    (at start (forall (?p - product) (imply (includes ?o ?p) (made ?p)))))
    :effect (and (at start (not (started ?o))) (at end (shipped ?o))))
  (:durative-action make :parameters (?p - product) :duration (= ?duration 2)
    :condition (at start (forall (?o - order) (imply (includes ?o ?p) (started ?o))))
    :effect (at end (made ?p)))
  (:durative-action flip :parameters () :duration (= ?duration 0)
    :condition (at start (started o1))
    :effect (and (at start (not (started o1))) (at end (started o1))))))";
// O1 includes only P1, which is already made, and O2 includes only P2. So SHIP O1's forall is met
// through (made p1), and MAKE P2's forall names (started o1) but its evaluation reads only
// (started o2). SHIP O1 deletes (started o1) at its start, which makes it clash with MAKE P2 at
// time 0 but not 0.01 later. FLIP deletes and re-adds (started o1) within zero time.
const char* kStacksProblem = R"((define (problem p) (:domain stacks) (:objects o1 o2 - order p1 p2 - product)
  (:init (started o1) (started o2) (includes o1 p1) (includes o2 p2) (made p1))
  (:goal (and (shipped o1) (made p2)))))";

// A start time whose digits overflow a double.
const std::string kHugeTime = std::string(400, '9') + ": (PICK-UP A)\n";

// One row of the case table: the three texts go to files for one checker run.
struct Case {
  const char* name;
  const char* domain;
  const char* problem;
  const char* plan;
  // The checker's exit status as the cases use it: 0 valid, 1 invalid, 2 unreadable plan, 3 no
  // solution. The unstratified rules also exit with 1.
  int status;
  const char* output;  // expected start of standard output
};

// Each case runs alone in a fresh directory. The output is compared only up to the length of the
// expected text, so a case may give just the start of a long verdict, as "duration constraint
// bound" and the zenotravel duration case do.
const Case kCases[] = {
    // STRIPS
    {"strips valid", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A) [1]\n1: (STACK A B) [1]\n", 0,
     "valid: length 2, makespan 2.0000\n"},
    {"missing precondition", kBlocksDomain, kBlocksProblem, "0: (STACK A B) [1]\n", 1,
     "invalid: time 0.0000: line 1 (STACK A B): precondition not satisfied: (HOLDING A)\n"},
    {"delete breaks a later action", kBlocksDomain, kBlocksProblem,
     "0: (PICK-UP A) [1]\n1: (PICK-UP B) [1]\n2: (STACK A B) [1]\n", 1,
     "invalid: time 1.0000: line 2 (PICK-UP B): precondition not satisfied: (HANDEMPTY)\n"},
    {"goal missed", kBlocksDomain, kBlocksProblem, "0: (PICK-UP B) [1]\n", 1,
     "invalid: goal not satisfied: (ON A B)\n"},
    {"parallel steps that interfere", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A) [1]\n0: (PICK-UP B) [1]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 2 (PICK-UP B) deletes (HANDEMPTY) that line 1 (PICK-UP A) "
     "needs\n"},

    // Temporal
    {"temporal valid, one tolerance apart", kTimedDomain, kTimedProblem,
     "0.0000: (PREPARE A) [2.0000]\n2.0010: (WORK A) [2.0000]\n", 0,
     "valid: length 2, makespan 4.0010, metric 1.0000\n"},
    {"just outside the tolerance", kTimedDomain, kTimedProblem, "0: (PREPARE A) [2]\n2.0015: (WORK A) [2]\n", 0,
     "valid: length 2, makespan 4.0015, metric 1.0000\n"},
    {"just inside the tolerance", kTimedDomain, kTimedProblem, "0: (PREPARE A) [2]\n2.0005: (WORK A) [2]\n", 1,
     "invalid: time 2.0000: interfering happenings: line 2 (WORK A) start deletes (READY A) that line 1 (PREPARE A) "
     "end adds\n"},
    {"missing at-start condition", kTimedDomain, kTimedProblem, "0: (WORK A) [2]\n", 1,
     "invalid: time 0.0000: line 1 (WORK A) start: at start condition not satisfied: (READY A)\n"},
    {"over-all condition broken in the middle", kTimedDomain, kTimedProblem,
     "0: (PREPARE A) [2]\n2.01: (WORK A) [2]\n3: (DARKEN) [1]\n", 1,
     "invalid: time 3.0000: over all condition of line 2 (WORK A) broken: (LIT)\n"},
    {"over-all condition broken at the start", kTimedDomain, kTimedProblem,
     "0: (PREPARE A) [2]\n2.01: (DARKEN) [1]\n2.01: (WORK A) [2]\n", 1,
     "invalid: time 2.0100: over all condition of line 3 (WORK A) broken: (LIT)\n"},
    {"two interfering actions at one time point", kTimedDomain, kTimedProblem,
     "0: (PREPARE A) [2]\n2.01: (WORK A) [2]\n2.01: (WORK A) [2]\n", 1,
     "invalid: time 2.0100: interfering happenings: line 3 (WORK A) start deletes (READY A) that line 2 (WORK A) "
     "start needs\n"},
    {"timed window closed", kTimedDomain, kTimedProblem, "0: (PREPARE A) [2]\n19: (WORK A) [2]\n", 1,
     "invalid: time 21.0000: line 2 (WORK A) end: at end condition not satisfied: (OPEN)\n"},
    {"action end at the closing of the window", kTimedDomain, kTimedProblem, "0: (PREPARE A) [2]\n18: (WORK A) [2]\n",
     1,
     "invalid: time 20.0000: interfering happenings: timed literal (at 20.0000 (not (OPEN))) deletes (OPEN) that "
     "line 2 (WORK A) end needs\n"},
    {"over all from before a literal between grid points", kFineDomain, kFineProblem, "1.0000: (WORK) [3.0000]\n",
     1, "invalid: time 1.0000: over all condition of line 1 (WORK) broken: (OPEN)\n"},
    {"over all to after a literal between grid points", kFineDomain, kFineProblem, "1.0002: (WORK) [3.0000]\n", 1,
     "invalid: time 4.0002: over all condition of line 1 (WORK) broken: (OPEN)\n"},
    {"over all at the grid point between the literals", kFineDomain, kFineProblem, "1.0001: (WORK) [3.0000]\n", 0,
     "valid: length 1, makespan 4.0001\n"},
    {"wrong duration", kTimedDomain, kTimedProblem, "0: (PREPARE A) [2]\n2.01: (WORK A) [2.5]\n", 1,
     "invalid: time 2.0100: line 2 (WORK A) start: duration 2.5000 breaks (= ?duration (SPEED A)) with ?duration "
     "bound 2.0000\n"},
    {"duration within the tolerance", kTimedDomain, kTimedProblem, "0: (PREPARE A) [2.0004]\n2.01: (WORK A) [2]\n",
     0, "valid: length 2, makespan 4.0100, metric 1.0000\n"},
    {"numeric goal missed", kTimedDomain, kTimedProblem,
     "0: (PREPARE A) [2]\n2.01: (WORK A) [2]\n4.02: (PREPARE A) [2]\n6.03: (WORK A) [2]\n", 1,
     "invalid: goal not satisfied: (> (ENERGY) 0)\n"},
    {"numeric precondition missed", kTimedDomain, kTimedProblem,
     "0: (PREPARE A) [2]\n2.01: (WORK A) [2]\n4.02: (PREPARE A) [2]\n6.03: (WORK A) [2]\n8.04: (PREPARE A) "
     "[2]\n10.05: (WORK A) [2]\n",
     1, "invalid: time 10.0500: line 6 (WORK A) start: at start condition not satisfied: (>= (ENERGY) 1)\n"},
    {"continuous effect", kTimedDomain, kTimedProblem, "0: (CHARGE) [2.5]\n0: (PREPARE A) [2]\n2.01: (WORK A) [2]\n",
     0, "valid: length 3, makespan 4.0100, metric 6.0000\n"},
    {"duration constraint bound", kTimedDomain, kTimedProblem, "0: (CHARGE) [10.5]\n", 1,
     "invalid: time 0.0000: line 1 (CHARGE) start: duration 10.5000 breaks (<= ?duration 10)"},
    {"durative action without a duration", kTimedDomain, kTimedProblem, "0: (PREPARE A)\n", 1,
     "invalid: line 1: durative action (PREPARE A) without a duration\n"},

    // Interference reads the conditions as written
    {"a delete of an atom that the other's condition names", kStacksDomain, kStacksProblem,
     "0: (SHIP O1) [1]\n0: (MAKE P2) [2]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 1 (SHIP O1) start deletes (STARTED O1) that line 2 (MAKE P2) "
     "start needs\n"},
    {"the same actions apart", kStacksDomain, kStacksProblem, "0: (SHIP O1) [1]\n0.01: (MAKE P2) [2]\n", 0,
     "valid: length 2, makespan 2.0100\n"},
    {"start and end of a zero-length action interfere", kStacksDomain, kStacksProblem,
     "0: (FLIP) [0]\n0.01: (SHIP O1) [1]\n0.01: (MAKE P2) [2]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 1 (FLIP) end adds (STARTED O1) that line 1 (FLIP) start "
     "reads\n"},

    // Numeric effects at one time point: additive ones commute
    {"two decreases at one time point", kTankDomain, kTankProblem, "0: (DRAIN) [1]\n0: (DRAIN) [1]\n", 0,
     "valid: length 2, makespan 1.0000, metric -1.0000\n"},
    {"a change of a fluent another reads", kTankDomain, kTankProblem, "0: (FILL) [1]\n0: (DRAIN) [1]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 2 (DRAIN) changes (LEVEL) that line 1 (FILL) reads\n"},
    {"an assignment beside a decrease", kTankDomain, kTankProblem, "0: (RESET) [1]\n0: (DRAIN) [1]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 1 (RESET) and line 2 (DRAIN) both change (LEVEL)\n"},

    // Derived predicates
    {"derived precondition holds", kDerivedDomain, kDerivedProblem, "0: (VISIT C) [1]\n", 0,
     "valid: length 1, makespan 1.0000\n"},
    {"derived precondition missed", kDerivedDomain, kDerivedProblem, "0: (VISIT D) [1]\n1: (VISIT C) [1]\n", 1,
     "invalid: time 0.0000: line 1 (VISIT D): precondition not satisfied: (REACHABLE D)\n"},
    {"derived negation on a lower stratum", kDerivedDomain, kDerivedProblem, "0: (MARK D) [1]\n1: (VISIT C) [1]\n",
     0, "valid: length 2, makespan 2.0000\n"},
    {"derived negation missed", kDerivedDomain, kDerivedProblem, "0: (MARK C) [1]\n", 1,
     "invalid: time 0.0000: line 1 (MARK C): precondition not satisfied: (ISOLATED C)\n"},
    {"derived rules not stratified", R"((define (domain loop) (:predicates (p) (q))
      (:derived (p) (not (q))) (:derived (q) (p))))",
     R"((define (problem l) (:domain loop) (:goal (p))))", "", 1,
     "error: the derived predicates are not stratified (negation through recursion)\n"},
    {"derived atom lost after a step", kDerivedDomain, kDerivedProblem, "0: (CUT B C) [1]\n1: (VISIT C) [1]\n", 1,
     "invalid: time 1.0000: line 2 (VISIT C): precondition not satisfied: (REACHABLE C)\n"},
    {"derived atom changed at the same time", kDerivedDomain, kDerivedProblem, "0: (VISIT C) [1]\n0: (CUT B C) [1]\n",
     1, "invalid: time 0.0000: interfering happenings: line 2 (CUT B C) deletes (LINK B C) that a derived condition "
     "of line 1 (VISIT C) rests on\n"},
    {"derived atom kept true by an add in its basis", kDisjunctDerivedDomain, kDisjunctDerivedProblem,
     "0: (B) [1]\n0: (A) [1]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 1 (B) adds (Q) that a derived condition of line 2 (A) rests "
     "on\n"},
    {"derived atom basis reached through a rule", kDisjunctDerivedDomain, kDisjunctDerivedProblem,
     "0: (B) [1]\n0: (C) [1]\n", 1,
     "invalid: time 0.0000: interfering happenings: line 1 (B) adds (Q) that a derived condition of line 2 (C) rests "
     "on\n"},
    {"derived basis apart in time", kDisjunctDerivedDomain, kDisjunctDerivedProblem,
     "0: (A) [1]\n0: (C) [1]\n1: (B) [1]\n", 0, "valid: length 3, makespan 2.0000\n"},
    {"effects outside every derived basis", kDerivedDomain, kDerivedProblem, "0: (VISIT C) [1]\n0: (VISIT B) [1]\n",
     0, "valid: length 2, makespan 1.0000\n"},

    // Plans that name what the domain does not have
    {"unknown action", kBlocksDomain, kBlocksProblem, "0: (FLY A) [1]\n", 1, "invalid: line 1: unknown action FLY\n"},
    {"wrong arity", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A B) [1]\n", 1,
     "invalid: line 1: (PICK-UP A B) takes 1 arguments, not 2\n"},
    {"unknown object", kBlocksDomain, kBlocksProblem, "0: (PICK-UP Z) [1]\n", 1,
     "invalid: line 1: unknown object Z\n"},
    {"object of the wrong type", kTimedDomain, R"((define (problem p) (:domain shop)
      (:objects a - thing x - object) (:init (lit)) (:goal (lit))))",
     "0: (PREPARE X) [2]\n", 1, "invalid: line 1: X is not of the type of parameter ?T - THING\n"},

    // Operators with ":vars"
    {":vars bound by the state", kVarsDomain, kVarsProblem, "0: (GO B) [1]\n1: (GO C) [1]\n2: (LOOK) [2]\n", 0,
     "valid: length 3, makespan 4.0000\n"},
    {":vars named in full", kVarsDomain, kVarsProblem, "0: (GO B A) [1]\n1: (GO C B) [1]\n2: (LOOK C) [2]\n", 0,
     "valid: length 3, makespan 4.0000\n"},
    {":vars with no binding", kVarsDomain, kVarsProblem, "0: (GO C) [1]\n", 1,
     "invalid: time 0.0000: line 1 (GO C): precondition not satisfied: (LINK A C)\n"},
    {":vars bound before the end", kVarsDomain, kVarsProblem,
     "0: (LOOK) [2]\n2: (GO B) [1]\n3: (GO C) [1]\n", 1, "invalid: goal not satisfied: (SEEN C)\n"},

    // Plan file formats
    {"planner header, comments and metadata", kBlocksDomain, kBlocksProblem,
     "\n; Version x\n; Seed 1\n\n; NrActions 2\n\n0:  (pick-up a) [1] ;; InputAct \n"
     "1.0000:   (Stack A B) [1.0000];;(:metadata <Action></Action>)\r\n\n",
     0, "valid: length 2, makespan 2.0000\n"},
    {"no solution file", kBlocksDomain, kBlocksProblem, "\n; Version x\n; Search time 0.00\n\nno solution", 3,
     "no solution\n"},
    {"empty plan", kBlocksDomain, R"((define (problem p) (:domain bw) (:objects a - block)
      (:init (clear a)) (:goal (clear a))))",
     "; nothing to do\n", 0, "valid: length 0, makespan 0.0000\n"},
    {"untimed classical format: one step per line", kBlocksDomain, kBlocksProblem,
     "; cost = 2 (unit cost)\n(pick-up a)\n(STACK A B)\n", 0, "valid: length 2, makespan 2.0000\n"},
    {"untimed classical format: steps in order", kBlocksDomain, kBlocksProblem, "(STACK A B)\n(PICK-UP A)\n", 1,
     "invalid: time 1.0000: line 1 (STACK A B): precondition not satisfied: (HOLDING A)\n"},
    {"a line without a time after a timed one", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A) [1]\n(STACK A B)\n", 0,
     "valid: length 2, makespan 1.0000\n"},
    {"a time without an action", kBlocksDomain, kBlocksProblem, "1: PICK-UP A\n", 2,
     "unreadable plan: line 1: expected '(' before the action name\n"},
    {"negative time", kBlocksDomain, kBlocksProblem, "-1: (PICK-UP A)\n", 2,
     "unreadable plan: line 1: expected a start time (a number without sign)\n"},
    {"time beyond any double", kBlocksDomain, kBlocksProblem, kHugeTime.c_str(), 2,
     "unreadable plan: line 1: expected a start time (a number without sign)\n"},
    {"unclosed action", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A [1]\n", 2,
     "unreadable plan: line 1: unexpected character in the action\n"},
    {"text after the action", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A) [1] x\n", 2,
     "unreadable plan: line 1: unexpected text after the action\n"},
    {"actions and no solution", kBlocksDomain, kBlocksProblem, "0: (PICK-UP A) [1]\nno solution\n", 2,
     "unreadable plan: line 2: 'no solution' in a file that holds actions\n"},
};

// Domain, problem and plan go into a fresh TempDir and are passed by full path, so the checker
// runs from the test's own directory with its default tolerance. Under that tolerance 2.0010 and
// 2.0015 starts count as apart from PREPARE's end at 2, but 2.0005 does not.
TEST(PlancheckE2e, CaseTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TavRun r = run_plancheck({dir.write("d.pddl", c.domain), dir.write("p.pddl", c.problem),
                              dir.write("plan.SOL", c.plan)});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // substr keeps only as many characters as the expected text has, so extra output after it is
    // ignored, while shorter output fails.
    EXPECT_EQ(r.out.substr(0, std::string(c.output).size()), c.output) << r.err;
  }
}

// The -t option moves the line between one time point and two. The cases work on PREPARE's end at
// 2 and WORK's start, which deletes (READY A) that the end adds.
TEST(PlancheckE2e, ToleranceOption) {
  TempDir dir;
  std::string d = dir.write("d.pddl", kTimedDomain), p = dir.write("p.pddl", kTimedProblem);
  std::string plan = dir.write("plan", "0: (PREPARE A) [2]\n2.0005: (WORK A) [2]\n");
  // With a finer tolerance the two happenings are apart.
  TavRun r = run_plancheck({"-t", "0.0001", d, p, plan});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "valid: length 2, makespan 4.0005, metric 1.0000\n");
  // A coarser one puts the planner's one-tolerance gap inside it.
  std::string planner = dir.write("plan2", "0.0000: (PREPARE A) [2.0000]\n2.0010: (WORK A) [2.0000]\n");
  // Here the gap is 0.001, under -t 0.01, so WORK's start delete of (READY A) falls at the time
  // point of PREPARE's end add.
  r = run_plancheck({"-t", "0.01", d, p, planner});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("interfering happenings"), std::string::npos) << r.out;
  // Each pair of happenings is judged by its own distance: in a chain at
  // 40.0018, 40.0019 and 40.0020 the first and the last are a tolerance
  // apart and do not interfere, while two closer ones do.
  d = dir.write("chain.pddl", kChainDomain);
  p = dir.write("chain-p.pddl", kChainProblem);
  // Each plan starts all three actions at 0, so the durations alone place the ends.
  const struct {
    const char* plan;
    int status;
    const char* out;
  } chains[] = {
      {"0.0000: (ONE) [40.0018]\n0.0000: (TWO) [40.0019]\n0.0000: (THREE) [40.0020]\n", 0,
       "valid: length 3, makespan 40.0020\n"},
      {"0.0000: (ONE) [40.0018]\n0.0000: (TWO) [40.0019]\n0.0000: (THREE) [40.0019]\n", 1,
       "invalid: time 40.0018: interfering happenings: line 3 (THREE) end deletes (B) that line 1 (ONE) end adds\n"},
  };
  for (const auto& c : chains) {
    // Every plan overwrites chain.SOL. In the first, ONE adds (B) at 40.0018 and THREE deletes it
    // at 40.0020, exactly the 0.0002 tolerance apart, and they do not interfere. In the second,
    // THREE ends at 40.0019, only 0.0001 after ONE, and they clash. TWO, touching neither (B) nor
    // an atom the others need, clashes with no one in either plan.
    r = run_plancheck({"-t", "0.0002", d, p, dir.write("chain.SOL", c.plan)});
    EXPECT_EQ(r.status, c.status) << c.plan << r.out;
    // The whole output is compared here, not a prefix.
    EXPECT_EQ(r.out, c.out) << c.plan;
  }
  // The chain runs reassigned d and p, so the timed files are written again.
  d = dir.write("d.pddl", kTimedDomain);
  p = dir.write("p.pddl", kTimedProblem);
  // Without tolerance, equal times are still one time point.
  std::string same = dir.write("plan3", "0: (PREPARE A) [2]\n2.01: (WORK A) [2]\n2.01: (WORK A) [2]\n");
  // Both WORK starts at 2.01 form one time point even with -t 0, so the second's delete of (READY
  // A) meets the first's need.
  r = run_plancheck({"-t", "0", d, p, same});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("interfering happenings"), std::string::npos) << r.out;
}

TEST(PlancheckE2e, UsageAndFiles) {
  TempDir dir;
  std::string d = dir.write("d.pddl", kBlocksDomain), p = dir.write("p.pddl", kBlocksProblem);
  // Bad command lines and files: two arguments give the usage line, a negative tolerance gets the
  // same message as a non-number, and an absent plan or domain names the failing file.
  struct {
    std::vector<std::string> args;
    int status;
    const char* text;  // in standard output or standard error
  } cases[] = {
      {{d, p}, 2, "usage: plancheck [-t TOLERANCE] DOMAIN PROBLEM PLAN"},
      {{"-t", "x", d, p, "plan"}, 2, "the tolerance must be a number"},
      {{"-t", "-1", d, p, "plan"}, 2, "the tolerance must be a number"},
      {{d, p, dir.path + "/missing.SOL"}, 2, "unreadable plan: cannot open"},
      {{dir.path + "/none.pddl", p, "plan"}, 1, "Can't find operator file"},
  };
  for (const auto& c : cases) {
    TavRun r = run_plancheck(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // The text may be on either stream, so both are joined before the search.
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
  }
}

// The planner's own "no solution" file is read as such.
TEST(PlancheckE2e, PlannerNoSolutionFile) {
  TempDir dir;
  std::string d = dir.write("d.pddl", kBlocksDomain);
  // Each block must be on the other, which no state allows, so the planner finds no plan.
  std::string p = dir.write("un.pddl", R"((define (problem p) (:domain bw) (:objects a b - block)
    (:init (clear a) (clear b) (ontable a) (ontable b) (handempty))
    (:goal (and (on a b) (on b a)))))");
  TavRun planner = run_tav({"-o", "d.pddl", "-f", "un.pddl", "-speed"}, dir.path);
  // The planner exits 0 without a plan and still writes a plan file that says so.
  ASSERT_EQ(planner.status, 0) << planner.out << planner.err;
  // The planner names its file after the problem with run number 1, in the run directory.
  std::string plan = dir.path + "/plan_un.pddl_1.SOL";
  ASSERT_TRUE(file_exists(plan));
  TavRun r = run_plancheck({d, p, plan});
  // Status 3 and the single line "no solution" set this apart from an invalid plan's 1.
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_EQ(r.out, "no solution\n");
}

// The bench helper checks every plan file of a folder against the problem
// it is named after.
TEST(PlancheckE2e, CheckPlansScript) {
  TempDir dir;
  std::string d = dir.write("domain.pddl", kBlocksDomain);
  dir.write("p01.pddl", kBlocksProblem);
  dir.write("plan_p01.pddl_1.SOL", "0: (PICK-UP A) [1]\n1: (STACK A B) [1]\n");
  // The file without a run number holds the no-solution text, and both names lead back to
  // p01.pddl.
  dir.write("plan_p01.pddl.SOL", "\n; Version x\n\nno solution");
  std::string script = source_dir() + "/bench/check_plans.sh";
  // bash runs the script with the domain and the folder, and the script finds the checker through
  // PLANCHECK. execl replaces the child, so a failed exec ends it with 127 through run_captured.
  auto run_script = [&] {
    return run_captured([&] {
      setenv("PLANCHECK", PLANCHECK_BINARY, 1);
      execl("/bin/bash", "bash", script.c_str(), d.c_str(), dir.path.c_str(), (char*)nullptr);
    });
  };
  TavRun r = run_script();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The summary counts plan files by verdict: the _1 plan is valid and the unnumbered one says no
  // solution.
  EXPECT_NE(r.out.find("plans: 1 valid, 0 invalid, 0 unreadable, 1 no solution\n"), std::string::npos) << r.out;
  // A second plan that stacks without holding A is added, and one invalid plan is enough to turn
  // the script's status to 1.
  dir.write("plan_p01.pddl_2.SOL", "0: (STACK A B) [1]\n");
  r = run_script();
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  // Each invalid file's verdict is printed after its name.
  EXPECT_NE(r.out.find("plan_p01.pddl_2.SOL: invalid: time 0.0000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("plans: 1 valid, 1 invalid, 0 unreadable, 1 no solution\n"), std::string::npos) << r.out;
}

// Three images sent in the visibility window of the antenna, which timed
// initial literals open at 139 and close at 219.04.
const char* kSatellitePlan =
    "0.0000:   (SWITCH_ON INSTRUMENT0 SATELLITE0) [2.0000]\n"
    "0.0000:   (TURN_TO SATELLITE0 GROUNDSTATION2 PHENOMENON6) [50.7300]\n"
    "50.7400:   (CALIBRATE SATELLITE0 INSTRUMENT0 GROUNDSTATION2) [5.9000]\n"
    "56.6500:   (TURN_TO SATELLITE0 PHENOMENON4 GROUNDSTATION2) [39.7300]\n"
    "96.3900:   (TAKE_IMAGE SATELLITE0 PHENOMENON4 INSTRUMENT0 THERMOGRAPH0) [7.0000]\n"
    "103.4000:   (TURN_TO SATELLITE0 PHENOMENON6 PHENOMENON4) [2.0980]\n"
    "105.4990:   (TAKE_IMAGE SATELLITE0 PHENOMENON6 INSTRUMENT0 THERMOGRAPH0) [7.0000]\n"
    "112.5000:   (TURN_TO SATELLITE0 STAR5 PHENOMENON6) [29.3200]\n"
    "139.0100:   (SEND_IMAGE SATELLITE0 ANTENNA0 PHENOMENON4 THERMOGRAPH0) [19.5200]\n"
    "141.8300:   (TAKE_IMAGE SATELLITE0 STAR5 INSTRUMENT0 THERMOGRAPH0) [7.0000]\n"
    "158.5400:   (SEND_IMAGE SATELLITE0 ANTENNA0 PHENOMENON6 THERMOGRAPH0) [6.0000]\n";

// Plans of our own for corpus problems, checked against the corpus files.
TEST(PlancheckE2e, CorpusPlans) {
  // The benchmarks folder is optional, and without it the whole test is skipped.
  std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "benchmarks absent";
  // The last image goes out in time, or too late for the window.
  std::string sat_ok = std::string(kSatellitePlan) +
                       "164.5500:   (SEND_IMAGE SATELLITE0 ANTENNA0 STAR5 THERMOGRAPH0) [12.1700]\n";
  // SEND_IMAGE lasts 12.17. Started at 164.55 it ends at 176.72, the makespan, inside the window.
  // Started at 210 it would run to 222.17, so the literal at 219.04 breaks its over-all visibility
  // condition.
  std::string sat_late = std::string(kSatellitePlan) +
                         "210.0000:   (SEND_IMAGE SATELLITE0 ANTENNA0 STAR5 THERMOGRAPH0) [12.1700]\n";
  // Corpus files are copied under fixed names, so each plan is checked against domain.pddl and
  // problem.pddl in a fresh directory.
  struct {
    const char* family;
    const char* domain;
    const char* problem;
    const char* plan;
    int status;
    const char* output;
  } cases[] = {
      {"blocks-strips-typed", "domain.pddl", "instance-1.pddl",
       "0: (PICK-UP B) [1]\n1: (STACK B A) [1]\n2: (PICK-UP C) [1]\n3: (STACK C B) [1]\n"
       "4: (PICK-UP D) [1]\n5: (STACK D C) [1]\n",
       0, "valid: length 6, makespan 6.0000\n"},
      {"blocks-strips-typed", "domain.pddl", "instance-1.pddl",
       "0: (PICK-UP B) [1]\n1: (STACK B A) [1]\n2: (PICK-UP D) [1]\n3: (STACK D C) [1]\n"
       "4: (PICK-UP C) [1]\n5: (STACK C B) [1]\n",
       1, "invalid: time 4.0000: line 5 (PICK-UP C): precondition not satisfied: (CLEAR C)\n"},
      {"zenotravel-numeric-automatic", "domain.pddl", "instance-1.pddl", "0: (FLY PLANE1 CITY0 CITY1) [1]\n", 0,
       "valid: length 1, makespan 1.0000, metric 13564.0000\n"},
      {"zenotravel-numeric-automatic", "domain.pddl", "instance-1.pddl", "0: (ZOOM PLANE1 CITY0 CITY1) [1]\n", 1,
       "invalid: time 0.0000: line 1 (ZOOM PLANE1 CITY0 CITY1): precondition not satisfied: (>= (FUEL PLANE1) (* "
       "(DISTANCE CITY0 CITY1) (FAST-BURN PLANE1)))\n"},
      {"zenotravel-time-simple-automatic", "domain.pddl", "instance-1.pddl",
       "0.0000:   (FLY PLANE1 CITY0 CITY1 FL1 FL0) [180.0000]\n", 0,
       "valid: length 1, makespan 180.0000, metric 180.0000\n"},
      {"zenotravel-time-simple-automatic", "domain.pddl", "instance-1.pddl",
       "0.0000:   (FLY PLANE1 CITY0 CITY1 FL1 FL0) [180.0000]\n"
       "1.0000:   (BOARD PERSON1 PLANE1 CITY0) [20.0000]\n",
       1, "invalid: time 1.0000: over all condition of line 2 (BOARD PERSON1 PLANE1 CITY0) broken: (AT PLANE1 CITY0)\n"},
      {"zenotravel-time-automatic", "domain.pddl", "instance-1.pddl",
       "0.0000:   (FLY PLANE1 CITY0 CITY1) [3.4242]\n", 0,
       "valid: length 1, makespan 3.4242, metric 27.2568\n"},
      {"zenotravel-time-automatic", "domain.pddl", "instance-1.pddl",
       "0.0000:   (FLY PLANE1 CITY0 CITY1) [3.4300]\n", 1,
       "invalid: time 0.0000: line 1 (FLY PLANE1 CITY0 CITY1) start: duration 3.4300 breaks"},
      {"satellite-time-time-windows-strips", "domain.pddl", "instance-1.pddl", sat_ok.c_str(), 0,
       "valid: length 12, makespan 176.7200, metric 176.7200\n"},
      {"satellite-time-time-windows-strips", "domain.pddl", "instance-1.pddl", sat_late.c_str(), 1,
       "invalid: time 219.0400: over all condition of line 12 (SEND_IMAGE SATELLITE0 ANTENNA0 STAR5 THERMOGRAPH0) "
       "broken: (VISIBLE ANTENNA0 SATELLITE0)\n"},
      {"psr-middle-derived-predicates-adl", "domain.pddl", "instance-1.pddl", "", 1,
       "invalid: goal not satisfied: "},
  };
  for (const auto& c : cases) {
    // The trace names the family and the plan because several cases share one problem.
    SCOPED_TRACE(std::string(c.family) + " " + c.plan);
    std::string dir_of = bench + "/" + c.family + "/";
    // GTEST_SKIP ends the whole test at the first absent problem file, so later cases, even of
    // other families, do not run.
    if (!file_exists(dir_of + c.problem)) GTEST_SKIP() << "missing " << dir_of << c.problem;
    TempDir dir;
    std::string d = dir.copy_in(dir_of + c.domain, "domain.pddl");
    std::string p = dir.copy_in(dir_of + c.problem, "problem.pddl");
    // The psr case's empty plan checks only that its goal fails in the initial state. The expected
    // text stops before the goal it names, so only the kind of verdict is matched.
    TavRun r = run_plancheck({d, p, dir.write("plan.SOL", c.plan)});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, std::string(c.output).size()), c.output) << r.err;
  }
}

}  // namespace
