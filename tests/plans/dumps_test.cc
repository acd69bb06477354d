// The model dumps of the display levels 122, 141 and 142, printed during the
// real preprocessing of the numeric example.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/preprocessed.h"
#include "support/run_tav.h"

namespace {

TavRun preprocess_with(const std::vector<std::string>& options) {
  const std::string dir = source_dir() + "/examples/numeric/";
  return run_preprocessing("", dir + "domain.pddl", dir + "problem.pddl", options);
}

// Run once per display level: a level's own dump must appear in full and the other two must not;
// level 140 has no dump of its own (null), so all three must be absent.
TEST(ModelDumps, EachLevelPrintsItsOwnDump) {
  const std::vector<std::string> numeric_model = {
      "\n\n-----------------------EFFECT ARRAY:------------------------",
      "\n\nAction: DRIVE NORTH SOUTH\n----------PCS START:\nTRUCK-AT(NORTH)\n( GREATER_OR_EQUAL_OP ",
      "\n----------ADDS END:\nTRUCK-AT(SOUTH)\n( DECREASE_OP ",
      "\n----------DELS END:\nTRUCK-AT(NORTH)\n",
      "\n\n----------------------EFFECT COSTS:-------------------------\n\n\nConditional action costs:\nAction 0 :",
      "\n\n------------------NUMERIC FCT MODIFIER:---------------------\nNumeric fact: ",
      "\nIncreased by\nREFUEL ",
      "\n\n----------------CONDITIONAL EFFECT ARRAY:-------------------",
      "\n\n----------------CONDITIONAL EFFECT COSTS:-------------------\n\nConditional action costs:"
      "\n\n------------CONDITIONAL NUMERIC FCT MODIFIER:---------------"};
  const std::vector<std::string> variables = {"\n------------------------------------------------------------\nNumVar 0:",
                                              "\nCompVar 0:", "\n******DYNAMIC*******", "\nAffects vars :"};
  const std::vector<std::string> connectivity = {"\n\ncreated connectivity graph as follows:", "\n----------EFFS:",
                                                 "\ncost     :", "\n----------PRE COND OF:", "\n----------INCREASED BY:"};
  struct Case {
    const char* level;
    const std::vector<std::string>* shown;
  } cases[] = {{"122", &numeric_model}, {"141", &variables}, {"142", &connectivity}, {"140", nullptr}};
  for (const Case& c : cases) {
    // Only the preprocessing of the numeric example runs, with "-info" and the level as its extra
    // options.
    TavRun r = preprocess_with({"-info", c.level});
    ASSERT_EQ(r.status, 0) << c.level << r.out;
    // The dumps are told apart by address, so c.shown must point into this same list of vectors.
    for (const auto* dump : {&numeric_model, &variables, &connectivity}) {
      for (const std::string& text : *dump) {
        if (dump == c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << c.level << ": " << text << "\n" << r.out;
        else EXPECT_EQ(r.out.find(text), std::string::npos) << c.level << ": " << text;
      }
    }
  }
}

// The reachability costs from the initial state are listed at search display
// level 5 and above, with verbose output.
TEST(ModelDumps, InitialReachabilityCostsAtSearchLevelFive) {
  struct Case {
    std::vector<std::string> options;
    // The third case keeps level 5 but turns verbose output off, which must be enough to hide the
    // listing.
    bool listed;
  } cases[] = {{{"-info_search", "5"}, true}, {{"-info_search", "4"}, false}, {{"-info_search", "5", "-v", "off"}, false}};
  for (const Case& c : cases) {
    TavRun r = preprocess_with(c.options);
    ASSERT_EQ(r.status, 0) << r.out;
    // Fact 0 reached with cost 12.00 through best action 6 is one line of the listing; the test
    // looks only for this line.
    const bool listed =
        r.out.find("\nFact 0 numact 1 cost 12.00 dur 0.00 best_act 6 tot 12.00 name (truck-at south)") != std::string::npos;
    // options[1] is the display level in each case, which names the failing case.
    EXPECT_EQ(listed, c.listed) << c.options[1] << "\n" << r.out;
  }
}

// The mutex matrices at search display level 6: every row with its partners
// and count, then the totals as counted (action pairs once).
TEST(ModelDumps, MutexMatricesAtSearchLevelSix) {
  TavRun r = preprocess_with({"-info_search", "6"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* text : {"\n-----------------------------------------------------------\n ARRAY FT_EF"
                           "\n-----------------------------------------------------------\n \nTRUCK-AT(",
                           " MUTEX:\n ", "\n total mutex of fact: ", "\n 0 -- total mutex of action: ",
                           "ARRAY EF_FT", "\n total mutex of action: "})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  // This warning would mean the fact-to-action and action-to-fact matrices disagree in size.
  EXPECT_EQ(r.out.find("WARNING num_ft_ef!=num_ef_ft"), std::string::npos);
  // The last summary in the output is used, and it must follow the EF_FT array, so the totals are
  // printed after the matrices.
  const size_t summary = r.out.rfind("\n\n Total mutex pairs between facts: ");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_GT(summary, r.out.find("ARRAY EF_FT"));
  // At level 5 the matrices must not be listed, which makes 6 the lowest level that lists them.
  EXPECT_EQ(preprocess_with({"-info_search", "5"}).out.find("ARRAY FT_EF"), std::string::npos);
}

// A world of exactly two fact mutex pairs: the robot is at A or at B, the
// hand is free or holding. The summary counts pairs: the fact relation,
// which the mutex computation keeps in both directions, gives 2; the other
// totals agree with the rows of the matrices listed at level 6.
TEST(ModelDumps, MutexTotalsCountPairs) {
  TempDir dir;
  const std::string d = dir.write("d.pddl", R"(
(define (domain two-pairs)
  (:predicates (at-a) (at-b) (free) (holding))
  (:action go-b :precondition (at-a) :effect (and (at-b) (not (at-a))))
  (:action go-a :precondition (at-b) :effect (and (at-a) (not (at-b))))
  (:action pick :precondition (free) :effect (and (holding) (not (free))))
  (:action drop :precondition (holding) :effect (and (free) (not (holding)))))
)");
  const std::string p = dir.write("p.pddl", R"(
(define (problem two-pairs-1) (:domain two-pairs)
  (:init (at-a) (free))
  (:goal (and (at-b) (holding))))
)");
  // Reads the integer just after the first label at or after from; a missing label gives -1, so
  // the check fails instead of parsing unrelated text.
  auto number_after = [](const std::string& s, size_t from, const std::string& label) {
    const size_t at = s.find(label, from);
    return at == std::string::npos ? -1 : atoi(s.c_str() + at + label.size());
  };
  // Adds the integer after each occurrence of the label in [from, to); when find returns npos the
  // loop ends because npos exceeds any to. Labels of 3 and 1 rows give 4.
  auto sum_after = [](const std::string& s, size_t from, size_t to, const std::string& label) {
    int sum = 0;
    for (size_t at = s.find(label, from); at < to; at = s.find(label, at + 1)) sum += atoi(s.c_str() + at + label.size());
    return sum;
  };
  // Display level 2 already prints the summary, without the matrices.
  TavRun two = run_tav({"-o", d, "-f", p, "-speed", "-info_search", "2", "-noout"}, dir.path);
  ASSERT_EQ(two.status, 0) << two.out << two.err;
  const size_t at = two.out.find("\n\n Total mutex pairs between facts: ");
  ASSERT_NE(at, std::string::npos) << two.out;
  // The only fact mutexes are at-a/at-b and free/holding: 2 pairs among the 4 facts.
  EXPECT_EQ(number_after(two.out, at, "between facts: "), 2) << two.out.substr(at, 300);
  EXPECT_EQ(number_after(two.out, at, "Number of facts  : "), 4);
  TavRun six = run_tav({"-o", d, "-f", p, "-speed", "-info_search", "6", "-noout"}, dir.path);
  ASSERT_EQ(six.status, 0) << six.out << six.err;
  const size_t ft_ef = six.out.find("ARRAY FT_EF"), ef_ef = six.out.find("ARRAY EF_EF"), ef_ft = six.out.find("ARRAY EF_FT");
  const size_t summary = six.out.find("\n\n Total mutex pairs between facts: ", ef_ft);
  // The explicit npos test is needed because an unfound summary (npos) would still compare greater
  // than ef_ft.
  ASSERT_TRUE(ft_ef < ef_ef && ef_ef < ef_ft && ef_ft < summary && summary != std::string::npos) << six.out;
  const int fact_action = sum_after(six.out, ft_ef, ef_ef, "\n total mutex of fact: ");
  // Each action pair shows up in the rows of both of its actions, so this sum is twice the pair
  // count that the summary reports.
  const int action_action = sum_after(six.out, ef_ef, ef_ft, " -- total mutex of action: ");
  const int action_fact = sum_after(six.out, ef_ft, summary, "\n total mutex of action: ");
  EXPECT_GT(fact_action, 0);
  EXPECT_GT(action_action, 0);
  // The summaries of both runs must match the rows counted at level 6, so the totals do not depend
  // on the display level.
  for (const std::string& out : {two.out.substr(at), six.out.substr(summary)}) {
    EXPECT_EQ(number_after(out, 0, "between facts: "), 2) << out.substr(0, 300);
    EXPECT_EQ(number_after(out, 0, "between facts and actions: "), fact_action) << out.substr(0, 300);
    // Halved because the rows count each action pair twice, e.g. rows summing to 8 give a summary
    // of 4.
    EXPECT_EQ(number_after(out, 0, "between actions: "), action_action / 2) << out.substr(0, 300);
    EXPECT_EQ(number_after(out, 0, "between actions and facts: "), action_fact) << out.substr(0, 300);
  }
}

}  // namespace
