// Graph test harness: runs the planner's preparation (reading, grounding,
// analysis, mutex, reachability, first levels) on a PDDL fixture in a child
// process, then a script of graph operations, and runs every registered
// invariant check after each operation.
//
// Script: one command per line, words separated by blanks; '#' starts a
// comment. A fact or action argument is its index or its name in
// parentheses as the planner prints it ("(at box hall)", "(move hall
// kitchen)", case and blanks before ')' ignored); a level argument is a
// number or "goal". Commands print results as lines starting with "= ".
//
// The harness grows: other test files add commands and checks with
// register_graph_command / register_graph_check (from static initialisers,
// so that the forked child knows them).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct GraphRun {
  int status = -1;
  std::string out;     // what the script printed, after the preparation's output
  std::string prefix;  // the preparation's standard output
  std::string err;
};

// Expects the script run to end with status 0 and to print exactly `want`.
#define EXPECT_SCRIPT_OUT(run, want)             \
  do {                                           \
    GraphRun r_ = (run);                         \
    EXPECT_EQ(r_.status, 0) << r_.out << r_.err; \
    EXPECT_EQ(r_.out, want);                     \
  } while (0)

// Runs `script` on the fixture; `options` are extra command-line words.
// The child ends with status 0 when every command ran and every check held;
// a failed check prints "CHECK FAILED" with the line and ends it with 3.
GraphRun run_graph_script(const std::string& domain, const std::string& problem, const std::string& script,
                          const std::vector<std::string>& options = {});

// Runs `script` on the courier example (examples/strips) with the goal level
// fixed at 6, as the scripts were written for (the reachability fixpoint
// gives the goals level 5), so that they test the graph alone.
GraphRun run_courier_script(const std::string& script);

// Arguments of one command, with the converters of the argument kinds; a
// bad argument ends the child with status 4 and a message.
struct GraphArgs {
  std::vector<std::string> words;  // words[0] is the command
  int line = 0;
  size_t size() const { return words.size(); }
  int integer(size_t i) const;
  int fact(size_t i) const;
  int action(size_t i) const;
  int level(size_t i) const;
};

using GraphCommand = std::function<void(const GraphArgs&)>;
// A check returns one message per broken invariant (empty when all hold).
using GraphCheck = std::function<std::vector<std::string>()>;

// Adds a command; returns true so that it can initialise a static flag,
// false (with a message on standard error) when the name is taken.
bool register_graph_command(const std::string& name, GraphCommand command);
// Adds a check run after every command while checks are on.
bool register_graph_check(const std::string& name, GraphCheck check);

// Runs every registered check now (as after a script line); a failure
// ends the child as it does there. For commands that make many changes.
void run_graph_checks(int line, const std::string& text);

// The structural checks of the levels and the inconsistency lists (also
// registered as "levels", "lists" and "links").
std::vector<std::string> check_level_array();
std::vector<std::string> check_level_sets();
std::vector<std::string> check_inconsistency_lists();
std::vector<std::string> check_links();

// Index of a fact or an action by its printed name; -1 when none.
int fact_by_name(const std::string& name);
int action_by_name(const std::string& name);
