// The model dumps of the display levels 122, 141 and 142, printed during the
// real preprocessing of the numeric example.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/preprocess.h"
#include "support/run_tav.h"

namespace {

TavRun preprocess_with(const std::vector<std::string>& options) {
  return run_captured([&] {
    const std::string dir = source_dir() + "/examples/numeric/";
    std::vector<std::string> args = {"tav", "-o", dir + "domain.pddl", "-f", dir + "problem.pddl", "-speed"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Preprocessed pre{};
    preprocess_run((int)args.size(), argv.data(), &pre);
    fflush(stdout);
    _exit(0);
  });
}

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
    TavRun r = preprocess_with({"-info", c.level});
    ASSERT_EQ(r.status, 0) << c.level << r.out;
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
    bool listed;
  } cases[] = {{{"-info_search", "5"}, true}, {{"-info_search", "4"}, false}, {{"-info_search", "5", "-v", "off"}, false}};
  for (const Case& c : cases) {
    TavRun r = preprocess_with(c.options);
    ASSERT_EQ(r.status, 0) << r.out;
    const bool listed =
        r.out.find("\nFact 0 numact 1 cost 12.00 dur 0.00 best_act 6 tot 12.00 name (truck-at south)") != std::string::npos;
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
  EXPECT_EQ(r.out.find("WARNING num_ft_ef!=num_ef_ft"), std::string::npos);
  const size_t summary = r.out.rfind("\n\n Total mutex pairs between facts: ");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_GT(summary, r.out.find("ARRAY EF_FT"));
  EXPECT_EQ(preprocess_with({"-info_search", "5"}).out.find("ARRAY FT_EF"), std::string::npos);
}

}  // namespace
