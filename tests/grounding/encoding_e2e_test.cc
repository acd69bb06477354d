// End-to-end runs of the encoding and inertia stages on PDDL files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// This is the exact stderr text of a run refused for conditional effects. Such a pair still counts
// as a run but skips the inertia check.
const std::string kConditional = "\n\nConditional effects not supported by this exp version.\n\n";

// Every benchmark pair gets through the integer encoding and the inertia
// stage: the level-105 dump follows the encoding. Domains with conditional
// effects are refused earlier by the front end.
TEST(EncodingEndToEnd, EveryBenchmarkPairIsEncoded) {
  std::string root = benchmarks_dir();
  if (root.empty()) GTEST_SKIP() << "no benchmarks";
  int runs = 0;
  for (const BenchPair& pair : benchmark_pairs()) {
    const std::string &domain = pair.domain, &problem = pair.problem;
    // Each pair runs in a fresh directory under fixed file names, so the argument list is the same
    // for every pair.
    TempDir dir;
    dir.copy_in(root + "/" + domain, "d.pddl");
    dir.copy_in(root + "/" + problem, "p.pddl");
    // Level 105 is the dump level whose inertia section the loop searches for.
    TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl", "-speed", "-info", "105"}, dir.path);
    runs++;
    if (r.err == kConditional) continue;
    EXPECT_NE(r.out.find("\n\npredicates inertia info:\n  0 --> DUMMYPRED:  is "),
              std::string::npos)
        << problem << "\n" << r.out.substr(0, 2000) << r.err;
  }
  // This guards against an empty pair list letting the test pass without checking anything.
  EXPECT_GT(runs, 0);
}

// The domain has two placeholders, %PRED% and %PRE%, and the problem has %INIT% and %GOAL%. fill
// replaces each one, and an empty value leaves the base text.
const std::string kDomain = R"((define (domain d)
  (:requirements :typing :fluents)
  (:types room parcel)
  (:predicates (at ?p - parcel ?r - room) (door ?a ?b - room) %PRED%)
  (:functions (fuel ?r - room))
  (:action move :parameters (?p - parcel ?a ?b - room)
    :precondition (and (at ?p ?a) (door ?a ?b) %PRE%)
    :effect (and (at ?p ?b) (not (at ?p ?a)))))
)";
// The init lists (at p1 a) twice on purpose; InitialStateAndGoalOrder relies on this duplicate.
const std::string kProblem = R"((define (problem p) (:domain d)
  (:objects a b - room p1 - parcel)
  (:init (at p1 a) (door a b) (at p1 a) %INIT%)
  (:goal (and (at p1 b) %GOAL%)))
)";

// Only the first occurrence of key is replaced, and each key appears once in a template. If a key
// were absent, find would give npos and replace would throw std::out_of_range.
std::string fill(std::string text, const std::string& key, const std::string& value) {
  size_t at = text.find(key);
  return text.replace(at, key.size(), value);
}

struct Pair {
  std::string pred, pre, init, goal;
  TavRun run(const std::vector<std::string>& extra = {}) const {
    TempDir dir;
    dir.write("d.pddl", fill(fill(kDomain, "%PRED%", pred), "%PRE%", pre));
    dir.write("p.pddl", fill(fill(kProblem, "%INIT%", init), "%GOAL%", goal));
    std::vector<std::string> args = {"-o", "d.pddl", "-f", "p.pddl", "-speed"};
    // Extra flags, such as -info 104, go after the fixed arguments.
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tav(args, dir.path);
  }
};

TEST(EncodingEndToEnd, RefusalsOfTinyPairs) {
  struct Row {
    Pair pair;
    std::string message;
  };
  // Each row changes one placeholder so that the input breaks one declaration rule. The message is
  // the exact text the run must end its output with.
  std::vector<Row> rows = {
      {{"", "", "", "(at p1 p1)"}, "\ntype mismatch: constant P1 as arg 1 of AT. check input files\n\n"},
      {{"", "", "", "(door a b a)"},
       "\npredicate DOOR is declared to have 2 (not 3) arguments. check input files\n\n"},
      {{"", "(door ?p ?b)", "", ""},
       "\ntype of var ?P does not match type of arg 0 of predicate DOOR\n\n"},
      {{"", "", "", "(near a)"}, "\nundeclared predicate NEAR used in domain definition\n\n"},
      {{"", "", "", "(at p1 c)"}, "\nunknown constant C in literal AT. check input files\n\n"},
      {{"", "", "(= (fuel a b) 1)", ""},
       "\nfunction FUEL is declared to have 1 (not 2) arguments. check input files\n\n"},
      {{"", "", "(= (speed a) 1)", ""}, "\nundeclared function SPEED used in domain definition\n\n"},
      {{"(dummypred)", "", "", ""}, "\npredicate DUMMYPRED declared twice!\n\n"},
      {{"(big ?r - room)", "", "(big p1)", ""},
       "\ntype mismatch: constant P1 as arg 0 of BIG. check input files\n\n"},
  };
  for (const Row& row : rows) {
    TavRun r = row.pair.run();
    // A refused input exits with status 1, and the message must be the very end of stdout. This is
    // checked by comparing the last message.size() characters of r.out.
    EXPECT_EQ(r.status, 1) << row.message;
    EXPECT_TRUE(r.out.size() >= row.message.size() &&
                r.out.compare(r.out.size() - row.message.size(), row.message.size(), row.message) == 0)
        << row.message << "\n----\n" << r.out;
  }
}

// Duplicate initial facts leave one fact; the last fact takes the freed slot.
TEST(EncodingEndToEnd, InitialStateAndGoalOrder) {
  // The init is written as (at p1 a), (door a b), (at p1 a), (big b), (door b a). The expected
  // state is AT, DOOR(A B), DOOR(B A), BIG(B). The goal (and (at p1 b) (door a b)) is expected to
  // print with DOOR first.
  Pair pair{"(big ?r - room)", "", "(big b) (door b a)", "(door a b)"};
  TavRun r = pair.run({"-info", "104"});
  EXPECT_NE(r.out.find("\n\nfirst step initial state is:\nAT(P1 A)\nDOOR(A B)\nDOOR(B A)\nBIG(B)"
                       "\n\nnumeric variables:\nDUMMY_VAR() = 0.000000"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n\nfirst step goal is:\nA(  DOOR(A B)\nAND AT(P1 B)\n)\n"), std::string::npos)
      << r.out;
}

}  // namespace
