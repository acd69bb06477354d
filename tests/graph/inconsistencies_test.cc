// The four inconsistency lists through the graph harness: insertion and
// removal sequences with the swap-in of the last entry, back positions
// (checked after every line), the support rule of unsupported facts, the
// hardened numeric removal and the capacity limit.
#include <gtest/gtest.h>

#include "graph/graph_harness.h"
#include "support/run_tav.h"
#include "support/shop_domain.h"

namespace {

// Courier facts: 8 (hand-free), 9 (at box hall), 11 (robot-at hall);
// actions 14 (move hall kitchen), 4 (move kitchen hall), 8 (drop box hall).
GraphRun courier(const std::string& script) { return run_courier_script(script); }

// Two shops with timed openings: s1 opens at 5 and closes at 9, s2 opens at 2 and closes at 4, so
// (open s1) and (open s2) become timed facts.
const char* kShopProblem = R"(
(define (problem shopping)
  (:domain shop)
  (:objects s1 s2 - shop)
  (:init (at-shop s1) (at-shop s2)
         (at 5 (open s1)) (at 9 (not (open s1)))
         (at 2 (open s2)) (at 4 (not (open s2))))
  (:goal (and (bought s1) (bought s2))))
)";

// One fragment of a script and the exact output it must add; fragments run in order within one
// child.
struct Step {
  const char* script;
  const char* want;
};

// Joins every fragment and every expected output, then runs a single child, so the graph state
// carries from one step to the next. A step with an empty script only continues the output of the
// step before it. Status 0 also means every registered check held after every line.
void run_steps(GraphRun (*fixture)(const std::string&), const std::vector<Step>& steps) {
  std::string script, want;
  for (const Step& s : steps) {
    script += s.script;
    want += s.want;
  }
  GraphRun r = fixture(script);
  EXPECT_EQ(r.status, 0) << r.out << r.err << r.prefix;
  EXPECT_EQ(r.out, want);
}

// Trace: 8@1, 9@1 and 11@2 go in, and the repeated 8@1 is not added again. Removing 8@1 at
// position 0 moves the last entry, 11@2, into that slot, which gives "11@2 9@1".
TEST(InconsistencyLists, UnsupportedFactsSwapTheLastEntryIn) {
  run_steps(courier, {
                         {"unsup 8 1\nunsup 9 1\nunsup 11 2\nunsup 8 1\nprint lists\n",
                          "= unsup_fact: 8@1 9@1 11@2\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"},
                         {"supported 8 1\nprint lists\n",
                          "= unsup_fact: 11@2 9@1\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"},
                         {"supported 9 1\nsupported 11 2\nsupported 11 2\nprint lists\n",
                          "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"},
                         {"unsup 9 3\nprint lists\n",
                          "= unsup_fact: 9@3\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"},
                     });
}

TEST(InconsistencyLists, AUsedFactStaysListedUntilTheLevelBelowSupportsIt) {
  struct Case {
    const char* name;
    const char* support;  // what makes level 1 support the fact at 2
    bool removed;
  };
  const Case cases[] = {
      {"nothing", "", false},
      {"the no-op in use", "carry 9 1\n", true},
      {"an end effect of the action below", "put 8 1\n", true},
      {"an action below that does not add it", "put 14 1\n", false},
  };
  // Each case runs in its own child. "need" marks the fact as used at 2, "unsup" lists it, and the
  // case's line may give level 1 a support before "supported" tries to remove the entry. The rfind
  // at 0 tests whether the output starts with an empty unsup_fact line.
  for (const Case& c : cases) {
    GraphRun r = courier(std::string("need 9 2\nunsup 9 2\n") + c.support + "supported 9 2\nprint lists\n");
    EXPECT_EQ(r.status, 0) << c.name << r.out;
    EXPECT_EQ(r.out.rfind("= unsup_fact:\n", 0) == 0, c.removed) << c.name << "\n" << r.out;
  }
  // At level 0 nothing lies below: the entry goes.
  GraphRun r = courier("need 9 0\nunsup 9 0\nsupported 9 0\nprint lists\n");
  EXPECT_EQ(r.out.rfind("= unsup_fact:\n", 0), 0u) << r.out;
}

// The repeated threat to 9 at 2 is listed once, but the slot's chain shows 9 twice. After untreat,
// the chain keeps 9 9 8. The second untreat of 8@2 changes nothing, and 11@4 takes position 0.
TEST(InconsistencyLists, ThreatsAreRecordedWithTheThreateningAction) {
  run_steps(courier, {
                         {"put 14 2\nthreat 8 2\nthreat 9 2\nthreat 9 2\nput 4 4\nthreat 11 4\nprint slot 2\n",
                          "= slot 14 treated 1 chain 9 9 8\n"},
                         {"print lists\n",
                          "= unsup_fact:\n= treated_c_l: 8@2/a14 9@2/a14 11@4/a4\n= unsup_num_fact:\n"
                          "= unsup_tmd_facts:\n"},
                         {"untreat 8 2\nuntreat 8 2\nprint lists\nprint slot 2\n",
                          "= unsup_fact:\n= treated_c_l: 11@4/a4 9@2/a14\n= unsup_num_fact:\n= unsup_tmd_facts:\n"
                          "= slot 14 treated 1 chain 9 9 8\n"},
                     });
}

// remove_num takes a list position. Removing position 0 from "0@1 1@2 2@3" moves 2@3 there. Later
// removals at positions past the live entries, at -1, or on an empty list leave the list as it is.
TEST(InconsistencyLists, NumericEntriesMoveFieldsAndIgnoreStalePositions) {
  auto fuel = [](const std::string& s) {
    return run_graph_script(example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"), s);
  };
  run_steps(fuel, {
                      {"unsup_num 0 1\nunsup_num 1 2\nunsup_num 2 3\nunsup_num 1 2\nremove_num 0\nprint lists\n",
                       "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact: 2@3 1@2\n= unsup_tmd_facts:\n"},
                      // Position 2 is past the live entries, though its
                      // spare record still names comparison 2 at level 3,
                      // whose live entry is at 0: it must stay listed.
                      {"remove_num 2\nremove_num -1\nremove_num 1\nprint lists\n",
                       "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact: 2@3\n= unsup_tmd_facts:\n"},
                      {"remove_num 1\nremove_num 0\nremove_num 0\nprint lists\n",
                       "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"},
                  });
}

TEST(InconsistencyLists, TimedFactsOnlyEnterTheirOwnList) {
  auto shop = [](const std::string& s) { return run_graph_script(kShopDomain, kShopProblem, s); };
  // Facts: 0 (open s2) and 1 (open s1) are timed, 2 (bought s1) is not;
  // actions 0 (buy s2) and 1 (buy s1) need their shop open over all.
  const char* none = "= unsup_fact:\n= treated_c_l:\n= unsup_num_fact:\n";
  // (open s1) does not enter unsup_fact, and the untimed (bought s1) does not enter the timed
  // list. Removing 1@1 at position 0 moves 0@2 into it. remove_tmd_of_act at 1 drops the re-added
  // (open s1) entry needed by buy s1. At 2 it drops 0@2, for buy s2. remove_tmd for the unlisted
  // 0@0 changes nothing.
  run_steps(shop, {
                      {"start 3\nunsup (open s1) 1\nunsup_tmd (bought s1) 1\nunsup_tmd (open s1) 1\nunsup_tmd (open s2) 1\n"
                       "unsup_tmd (open s2) 2\nunsup_tmd (open s1) 1\nremove_tmd (open s1) 1\nprint lists\n",
                       none},
                      {"", "= unsup_tmd_facts: 0@2 0@1\n"},
                      {"put (buy s1) 1\nunsup_tmd (open s1) 1\nremove_tmd_of_act 1\nprint lists\n", none},
                      {"", "= unsup_tmd_facts: 0@2 0@1\n"},
                      {"put (buy s2) 2\nremove_tmd_of_act 2\nremove_tmd (open s2) 0\nprint lists\n", none},
                      {"", "= unsup_tmd_facts: 0@1\n"},
                  });
}

// "count" presets each list to 9998 entries, so checks are turned off. The first insertion still
// reaches "print levels". The second ends the child with status 1 and the MAX_FALSE warning before
// the second print runs.
TEST(InconsistencyLists, AnInsertionThatFillsAListEndsTheRun) {
  const char* message =
      "\n\nWarning:  Problem size too large. \n   Size of the array for the false facts exceeded.\n"
      "   TAV should be recompiled with a higher value for the parameter MAX_FALSE.\n"
      "   If the source code is not available, please contact the authors of TAV.\n";
  struct Case {
    const char* list;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"unsup_fact", "unsup 8 1", "unsup 9 1"},
      {"treated_c_l", "threat 8 1", "threat 9 1"},
      {"unsup_num_fact", "unsup_num 0 1", "unsup_num 1 1"},
  };
  for (const Case& c : cases) {
    // The threat case needs an action at level 1, which "put 14 1" supplies.
    std::string script = std::string("checks off\nput 14 1\ncount ") + c.list + " 9998\n" + c.first +
                         "\nprint levels\n" + c.second + "\nprint levels\n";
    GraphRun r = courier(script);
    EXPECT_EQ(r.status, 1) << c.list << r.out;
    EXPECT_EQ(r.out, std::string("= levels 7 goal 6 pool 0\n") + message) << c.list;
  }
}

}  // namespace
