// The search traces of "-info_search" 3, 5 and 6 on three small problems
// (STRIPS, numeric, durative with a timed literal): each trace appears from
// its level on and not below it.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// The sampling rovers of the durative example, whose samples need daylight,
// which comes at 6 and goes at 12.
const char kTimedDomain[] = R"(
(define (domain sampling)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:types rover site)
  (:predicates (at ?r - rover ?s - site) (path ?a ?b - site)
               (sampled ?s - site) (free ?r - rover) (daylight))
  (:durative-action drive
    :parameters (?r - rover ?a ?b - site)
    :duration (= ?duration 5)
    :condition (and (at start (at ?r ?a)) (over all (path ?a ?b)))
    :effect (and (at start (not (at ?r ?a))) (at end (at ?r ?b))))
  (:durative-action sample
    :parameters (?r - rover ?s - site)
    :duration (= ?duration 2)
    :condition (and (over all (at ?r ?s)) (at start (free ?r)) (over all (daylight)))
    :effect (and (at start (not (free ?r))) (at end (free ?r)) (at end (sampled ?s)))))
)";
const char kTimedProblem[] = R"(
(define (problem sampling-1) (:domain sampling)
  (:objects r1 r2 - rover base ridge crater - site)
  (:init (at r1 base) (at r2 base) (free r1) (free r2) (at 6 (daylight)) (at 12 (not (daylight)))
         (path base ridge) (path ridge base) (path base crater) (path crater base))
  (:goal (and (sampled ridge) (sampled crater))))
)";

// Each problem is its own bit so that a case can name several problems with `|`; ALL is 1 | 2 | 4
// = 7, all three.
enum Problem { STRIPS = 1, NUMERIC = 2, TIMED = 4, ALL = 7 };

// One expected trace: the text searched for in the run's standard output, the problems whose runs
// are checked for it, and the level from which it must be present and below which it must be
// absent.
struct TraceCase {
  const char* what;  // the traced part of the search
  int problems;      // Problem bits
  // With the levels 3, 5 and 6 that the test runs, a from of 3 asks for the text at all three
  // levels, 5 at levels 5 and 6 only, and 6 at level 6 only.
  int from;          // the lowest "-info_search" level that prints it
  const char* text;
};

// The texts are matched as substrings anywhere in the output, so their leading newlines and spaces
// are part of the match. One text may appear in two cases with other problems and levels: the
// NUMERIC -x- text is wanted from 6 on the STRIPS and timed problems but from 5 on the numeric
// one.
const TraceCase kCases[] = {
    {"insertion", ALL, 3, " *** INSERT ACTION: level "},
    {"removal", STRIPS | NUMERIC, 3, " *** REMOVE ACTION: level "},
    {"plan change lists", ALL, 5, "\nUNSUP FACTS\n\n<<< UNSUP FACT: "},
    {"graph of a restart", ALL, 3, "\n INITIALIZE: "},
    {"graph of a restart, dumps", ALL, 6, "\n After Reset plan Lev "},
    {"numeric repair", NUMERIC, 3, "\n\n###INC CHOICE:\n  Unsupported numeric fact: position "},
    {"relaxed plans of inconsistencies", NUMERIC | TIMED, 3, "\n CCF Fact "},
    {"move evaluation", ALL, 5, "\nDG_ACTION Act Insert: "},
    {"move evaluation, conditions", STRIPS | NUMERIC, 5, " +++++ DG_MAX_COST Prec_start  Act "},
    {"move evaluation, mutex", ALL, 5, "  Temp  M.E.: "},
    {"move evaluation, end of phases", ALL, 5, "\n\n<< Evalutate precondition END"},
    {"numeric levels", STRIPS | TIMED, 6, "\n\n -x- NUMERIC -x- "},
    {"numeric levels with a numeric repair", NUMERIC, 5, "\n\n -x- NUMERIC -x- "},
    {"temporal plan", TIMED, 6, "\n\n -+- TEMPORAL PLAN -+-\n"},
    {"time of an insertion", TIMED, 5, "\n\n -+- TEMPORAL -+-\n"},
    {"costs of unsupported facts", ALL, 6, "\n COST OF UNSUPPORTED FACTS num "},
    {"mutex totals", ALL, 3, "\n\n Total mutex pairs between facts: "},
    {"local search driver", ALL, 3, "\n\n\n\n-----SEARCH START----- "},
    {"local search driver, levels", ALL, 6, "\n LEVEL 0 Fact:"},
    {"search step", ALL, 3, "=========== STEP "},
    {"choice of the inconsistency", ALL, 3, "\n\n<<< UNSUP FACT: "},
    {"choice of the inconsistency, timed", TIMED, 3, "\n\n<<< UNSUP TIMED FACT: "},
    {"restart move with its plan", ALL, 3,
     "^^^^RESTART_SEARCH: Remove/Add some actions to make inconsitence\n\n>>> ACTIONS in subgraph"},
};

TEST(SearchTraces, EachTraceFromItsLevelOn) {
  // The PDDL files are written into this directory, and each run also works in it.
  TempDir dir;
  // The facts path doubles as the label of a run in failure messages.
  struct Files {
    Problem problem;
    std::string domain, facts;
  } files[] = {
      {STRIPS, dir.write("sd.pddl", example_text("strips/domain.pddl")),
       dir.write("sp.pddl", example_text("strips/problem.pddl"))},
      {NUMERIC, dir.write("nd.pddl", example_text("numeric/domain.pddl")),
       dir.write("np.pddl", example_text("numeric/problem.pddl"))},
      {TIMED, dir.write("td.pddl", kTimedDomain), dir.write("tp.pddl", kTimedProblem)},
  };
  // Three problems at three levels give nine runs, each with the same seed.
  for (const Files& f : files) {
    for (int level : {3, 5, 6}) {
      // A second plan is searched for, so that restart moves run; the flip
      // limit ends the run.
      TavRun r = run_tav({"-o", f.domain, "-f", f.facts, "-n", "2", "-max_num_flips", "40", "-seed", "1",
                          "-info_search", std::to_string(level)},
                         dir.path);
      // A failed run stops the whole test, since its output says nothing about the traces.
      ASSERT_EQ(r.status, 0) << f.facts << " " << level << "\n" << r.err;
      for (const TraceCase& c : kCases) {
        // A case is only checked on the problems it names: for "removal", STRIPS | NUMERIC = 3 and
        // 3 & TIMED(4) = 0, so the timed runs skip it.
        if ((c.problems & f.problem) == 0) continue;
        const bool shown = r.out.find(c.text) != std::string::npos;
        // For "move evaluation" (from 5), the text must be missing at level 3 and present at 5 and
        // 6.
        EXPECT_EQ(shown, level >= c.from) << c.what << " in " << f.facts << " at -info_search " << level;
      }
    }
  }
}

// Without traces none of them is printed.
TEST(SearchTraces, NoneWithoutALevel) {
  TempDir dir;
  const std::string d = dir.write("nd.pddl", example_text("numeric/domain.pddl"));
  const std::string p = dir.write("np.pddl", example_text("numeric/problem.pddl"));
  // The same limits and seed as the traced runs, but no "-info_search" option.
  TavRun r = run_tav({"-o", d, "-f", p, "-n", "2", "-max_num_flips", "40", "-seed", "1"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  // Every case is checked here, whatever problems it names, though only the numeric problem runs.
  for (const TraceCase& c : kCases) EXPECT_EQ(r.out.find(c.text), std::string::npos) << c.what;
}

}  // namespace
