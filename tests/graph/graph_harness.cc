/*
 * Runs line-based scripts against the planning graph of a grounded problem and checks the graph's
 * invariants after every line. run_graph_script writes the domain, problem, script and options
 * into a temporary directory and re-executes this test binary so that only the disabled child test
 * runs. That child preprocesses the problem, creates the first levels, prints a marker and hands
 * the script to run_script. Each script line is split into words, looked up in one command table
 * that holds the built-in commands and those registered by test files, executed, and followed by
 * every registered check. The parent splits the captured output at the marker; script errors and
 * failed checks end the child with status 4 and 3.
 */
#include "graph/graph_harness.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "driver/preprocess.h"
#include "base/settings.h"
#include "forward/search.h"
#include "graph/action_cost.h"
#include "graph/action_subgraph.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/mutex.h"
#include "pddl/memory.h"
#include "support/run_tav.h"

namespace {

// The child prints this just before the script runs. run_graph_script splits the captured output
// at it, so preprocessing output goes to prefix and script output to out.
const char kMarker[] = "\n@@GRAPH-SCRIPT@@\n";

// Function-local statics are built on first use, so a command registered during static
// initialisation of another file finds the table ready, whatever the order in which files
// initialise.
std::map<std::string, GraphCommand>& commands() {
  static std::map<std::string, GraphCommand> table;
  return table;
}
// Kept in registration order. run_checks runs the checks in that order and stops at the first one
// that reports anything.
std::vector<std::pair<std::string, GraphCheck>>& checks() {
  static std::vector<std::pair<std::string, GraphCheck>> table;
  return table;
}
// The "checks" command switches this, and run_script turns it back on before every script.
bool checks_on = true;

// _exit runs no destructors and no gtest teardown, so stdout is flushed first. The parent then
// sees status 4 with the message at the end of out.
[[noreturn]] void bad_script(int line, const std::string& what) {
  printf("\nSCRIPT ERROR line %d: %s\n", line, what.c_str());
  fflush(stdout);
  _exit(4);
}

// Lower case, blanks squeezed, no blank before ')'.
std::string canonical(const std::string& s) {
  // No blank is ever emitted at the start, and trailing blanks are trimmed at the end. For
  // example, "(ON  A\tB )" gives "(on a b)".
  std::string out;
  for (char c : s) {
    char l = (char)tolower((unsigned char)c);
    if (isspace((unsigned char)l)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    if (l == ')' && !out.empty() && out.back() == ' ') out.pop_back();
    out += l;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A word that starts with '(' runs to its matching ')', so a name with blanks stays one word:
// "true (at t d) 0" gives three words. An unbalanced '(' takes the rest of the line.
std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (isspace((unsigned char)line[i])) {
      i++;
      continue;
    }
    size_t j = i;
    if (line[i] == '(') {
      int depth = 0;
      for (; j < line.size(); j++) {
        if (line[j] == '(') depth++;
        if (line[j] == ')' && --depth == 0) break;
      }
      // Steps past the closing ')' only when one was found; otherwise j already sits at the end of
      // the line.
      j = j < line.size() ? j + 1 : j;
    } else {
      while (j < line.size() && !isspace((unsigned char)line[j])) j++;
    }
    words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Accepts one optional leading '-' followed by at least one digit. "-", "+5" and "1.5" are
// refused, so in fact and action such words fall through to lookup by name.
bool is_number(const std::string& s) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); i++)
    if (!isdigit((unsigned char)s[i])) return false;
  return true;
}

GraphLevel* L(int l) { return vectlevel[l]; }

// Index of the level whose `level` field `p` is, among the held levels; -1
// when `p` belongs to none of them.
int held_level_of(const int32_t* p) {
  // Compares addresses, not numbers. A pointer into a parked or pooled record gives -1 even when
  // that record's level field holds a valid number.
  for (int l = 0; l < RvR.num_vectlevel; l++)
    if (vectlevel[l] != nullptr && &vectlevel[l]->level == p) return l;
  return -1;
}

// w_is_true counts supports, and only the first support sets the fact_vect bit, which keeps the
// bit and the count in the agreement check_level_sets demands. num_fact grows on every call,
// repeats included.
void set_true(int f, int l) {
  FactNode* n = &L(l)->fact[f];
  if (n->w_is_true++ == 0) set_bit(L(l)->fact_vect, (size_t)f);
  L(l)->num_fact++;
}

// The bit is cleared only when the last support goes. A fact with no supports keeps its node as it
// is, but num_fact still drops.
void set_false(int f, int l) {
  FactNode* n = &L(l)->fact[f];
  if (n->w_is_true > 0 && --n->w_is_true == 0) clear_bit(L(l)->fact_vect, (size_t)f);
  L(l)->num_fact--;
}

// An empty graph whose goal level is g: levels above it parked, missing
// ones taken from the pool or created; every level reset, level 0 and the
// goal linked, the initial facts true at level 0.
void start_graph(int g) {
  // Levels above the new goal are parked and their slots nulled, because check_level_array wants
  // no record above the held count.
  for (int l = RvR.num_vectlevel - 1; l > g; l--) {
    park_level(vectlevel[l]);
    vectlevel[l] = nullptr;
  }
  if (RvR.num_vectlevel > g + 1) RvR.num_vectlevel = g + 1;
  // Missing levels come first from the top of the pool of parked records. Only when the pool is
  // empty is a new one made with create_vectlevel.
  while (RvR.num_vectlevel < g + 1) {
    if (RvR.num_temp_vectlevel > 0) {
      vectlevel[RvR.num_vectlevel++] = temp_vectlevel[--RvR.num_temp_vectlevel];
      temp_vectlevel[RvR.num_temp_vectlevel] = nullptr;
    } else {
      create_vectlevel();
    }
  }
  RvR.curr_plan_length = g;
  // The four inconsistency lists are emptied by resetting their counts alone.
  RvR.num_unsup_fact = RvR.num_treated_c_l = RvR.num_unsup_num_fact = RvR.num_unsup_tmd_facts = 0;
  reset_level(0);
  // Level 0 starts from the initial numeric values, both before and after start effects. The copy
  // is skipped when there are no composite variables or no initial values.
  if (gnum_comp_var > 0 && ginitial_state.values != nullptr) {
    memcpy(L(0)->numeric.values, ginitial_state.values, sizeof(float) * (size_t)gnum_comp_var);
    memcpy(L(0)->numeric.values_after_start, ginitial_state.values, sizeof(float) * (size_t)gnum_comp_var);
  }
  for (int l = 1; l <= g; l++) reset_level(l);
  // With no action placed, level 0 and the goal level are each other's neighbours. For a goal
  // level of 0, no link is set.
  if (g > 0) {
    L(0)->next = &L(g)->level;
    L(g)->prev = &L(0)->level;
  }
  note_level_layout_changed();
  // Each initial fact gets one support at level 0 through set_true, so the count and fact_vect
  // stay in step.
  for (int i = 0; i < ginitial_state.num_facts; i++) set_true(ginitial_state.facts[i], 0);
}

void print_int(int v) { printf("= %d\n", v); }

// Entries print as fact@level, with /aN added when an action is named, so fact 5 at level 2 for
// action 3 gives "5@2/a3". -9 marks an entry without a level pointer.
std::string entry_text(const Inconsistence* e) {
  std::ostringstream s;
  s << e->fact << "@" << (e->level != nullptr ? *e->level : -9);
  if (e->action >= 0) s << "/a" << e->action;
  return s.str();
}

// Prints one line per list, so an empty list prints only "= name:".
void print_list(const char* name, Inconsistence** list, int count) {
  printf("= %s:", name);
  for (int i = 0; i < count; i++) printf(" %s", entry_text(list[i]).c_str());
  printf("\n");
}

// Called from run_script once per child run. Because emplace keeps the first definition, a
// built-in whose name a test file already registered ends the script instead of being silently
// dropped.
void add_builtin_commands() {
  std::map<std::string, GraphCommand> c;
  // With no argument, "start" rebuilds the graph at the current fixpoint length, which a preceding
  // "fixpoint" line can change.
  c["start"] = [](const GraphArgs& a) { start_graph(a.size() > 1 ? a.integer(1) : RvR.fixpoint_plan_length); };
  c["fixpoint"] = [](const GraphArgs& a) { RvR.fixpoint_plan_length = a.integer(1); };
  c["checks"] = [](const GraphArgs& a) { checks_on = a.words.at(1) == "on"; };
  c["create"] = [](const GraphArgs&) { create_vectlevel(); };
  c["up"] = [](const GraphArgs& a) { up_vectlevel(a.level(1)); };
  c["reset"] = [](const GraphArgs& a) { reset_level(a.level(1)); };
  c["compress"] = [](const GraphArgs&) { compress_vectlevel(); };
  // A level holds one action slot, and num_actions must be 1 exactly when the slot is filled, as
  // check_level_sets demands. The level then joins the chain of action levels; no fact is added.
  c["put"] = [](const GraphArgs& a) {
    int act = a.action(1), l = a.level(2);
    ActionNode* s = &L(l)->action;
    s->position = act;
    s->w_is_used = 1;
    L(l)->num_actions = 1;
    RvR.num_plan_actions++;
    link_inserted_level(l);
  };
  // Undoes put in reverse order: the level leaves the link chain before its slot is emptied, and
  // the plan's action count drops.
  c["take"] = [](const GraphArgs& a) {
    int l = a.level(1);
    unlink_removed_level(l);
    L(l)->action.position = -1;
    L(l)->action.w_is_used = 0;
    L(l)->num_actions = 0;
    RvR.num_plan_actions--;
  };
  // Pushes a cell for the fact on the front of one list of the level's action slot: "prec", "add",
  // or any other word for the treated no-op chain.
  c["chain"] = [](const GraphArgs& a) {
    const std::string& which = a.words.at(1);
    ActionNode* s = &L(a.level(3))->action;
    IntList** chain = which == "prec" ? &s->noop_prec_not_in : which == "add" ? &s->noop_add_not_in
                                                                              : &s->treated_noop_chain;
    IntList* cell = get_noop_cell(a.fact(2));
    cell->next = *chain;
    *chain = cell;
  };
  c["true"] = [](const GraphArgs& a) { set_true(a.fact(1), a.level(2)); };
  c["false"] = [](const GraphArgs& a) { set_false(a.fact(1), a.level(2)); };
  // Marks a needed precondition. The goal and use counts rise on each call and prec_vect is set,
  // but no unsupported entry is listed even when the fact is false.
  c["need"] = [](const GraphArgs& a) {
    int f = a.fact(1), l = a.level(2);
    FactNode* n = &L(l)->fact[f];
    n->w_is_goal++;
    n->w_is_used++;
    set_bit(L(l)->prec_vect, (size_t)f);
  };
  // The fact's no-op at l supports it at l + 1. The no-op's bit is set on its first use only, and
  // each carry adds one support above.
  c["carry"] = [](const GraphArgs& a) {
    int f = a.fact(1), l = a.level(2);
    NoopNode* n = &L(l)->noop[f];
    if (n->w_is_used++ == 0) set_bit(L(l)->noop_act_vect, (size_t)f);
    set_true(f, l + 1);
  };
  // Sets the no-op's goal flag to 1 instead of counting, so a repeated line leaves it at 1.
  c["noop_need"] = [](const GraphArgs& a) {
    int f = a.fact(1), l = a.level(2);
    L(l)->noop[f].w_is_goal = 1;
    set_bit(L(l)->noop_prec_act_vect, (size_t)f);
  };
  // The third word is stored as w_is_overall, cut to 16 bits.
  c["overall"] = [](const GraphArgs& a) { L(a.level(2))->noop[a.fact(1)].w_is_overall = (int16_t)a.integer(3); };
  c["unsup"] = [](const GraphArgs& a) { insert_unsup_fact(&L(a.level(2))->fact[a.fact(1)]); };
  c["supported"] = [](const GraphArgs& a) { remove_false_fact(&L(a.level(2))->fact[a.fact(1)]); };
  c["threat"] = [](const GraphArgs& a) { insert_treated_noop_chain(&L(a.level(2))->action, a.fact(1)); };
  c["untreat"] = [](const GraphArgs& a) { remove_treated_noop(&L(a.level(2))->noop[a.fact(1)]); };
  c["unsup_num"] = [](const GraphArgs& a) { insert_unsup_numeric_fact(a.integer(1), a.level(2)); };
  c["remove_num"] = [](const GraphArgs& a) { remove_unsup_num_fact(a.integer(1)); };
  c["unsup_tmd"] = [](const GraphArgs& a) { insert_unsup_timed_fact(a.fact(1), a.level(2)); };
  c["remove_tmd"] = [](const GraphArgs& a) { remove_unsup_timed_fact(&L(a.level(2))->fact[a.fact(1)]); };
  c["remove_tmd_of_act"] = [](const GraphArgs& a) { remove_all_unsup_tmd_of_act(&L(a.level(1))->action); };
  // Overwrites a list's count directly, leaving its entries and back positions untouched. The
  // checks after the line then judge the result.
  c["count"] = [](const GraphArgs& a) {
    const std::string& list = a.words.at(1);
    int n = a.integer(2);
    if (list == "unsup_fact") RvR.num_unsup_fact = n;
    else if (list == "treated_c_l") RvR.num_treated_c_l = n;
    else if (list == "unsup_num_fact") RvR.num_unsup_num_fact = n;
    else if (list == "unsup_tmd_facts") RvR.num_unsup_tmd_facts = n;
    else bad_script(a.line, "unknown list " + list);
  };
  // Every printed line starts with "= ", so tests can compare out exactly. An unknown subject ends
  // the script.
  c["print"] = [](const GraphArgs& a) {
    const std::string& what = a.words.at(1);
    if (what == "lists") {
      print_list("unsup_fact", unsup_fact, RvR.num_unsup_fact);
      print_list("treated_c_l", treated_c_l, RvR.num_treated_c_l);
      print_list("unsup_num_fact", unsup_num_fact, RvR.num_unsup_num_fact);
      print_list("unsup_tmd_facts", unsup_tmd_facts, RvR.num_unsup_tmd_facts);
    } else if (what == "levels") {
      printf("= levels %d goal %d pool %d\n", RvR.num_vectlevel, RvR.curr_plan_length, RvR.num_temp_vectlevel);
    } else if (what == "links") {
      printf("= links");
      // Each level up to the goal prints as level:prev/next, using the numbers that get_prev and
      // get_next return.
      for (int l = 0; l <= RvR.curr_plan_length; l++) printf(" %d:%d/%d", l, get_prev(l), get_next(l));
      printf("\n");
    } else if (what == "actions") {
      printf("= actions");
      // -1 marks an empty slot, as take leaves it.
      for (int l = 0; l <= RvR.curr_plan_length; l++) printf(" %d", L(l)->action.position);
      printf("\n");
    } else if (what == "fact") {
      int f = a.fact(2), l = a.level(3);
      const FactNode* n = &L(l)->fact[f];
      const NoopNode* o = &L(l)->noop[f];
      printf("= fact goal %d used %d true %d time %.4f noop goal %d used %d\n", n->w_is_goal, n->w_is_used,
             n->w_is_true, (double)n->time_f, o->w_is_goal, o->w_is_used);
    } else if (what == "slot") {
      const ActionNode* s = &L(a.level(2))->action;
      printf("= slot %d treated %d chain", s->position, s->treated_position);
      for (const IntList* c = s->treated_noop_chain; c != nullptr; c = c->next) printf(" %d", c->item);
      printf("\n");
    } else if (what == "first_level") {
      print_int(gft_conn[a.fact(2)].level);
    } else if (what == "names") {
      // Lists facts and actions in index order with their names, which tests search to find
      // indices by name.
      char buf[NAME_BUF_SIZE];
      for (int f = 0; f < gnum_ft_conn; f++)
        printf("= fact %d %s level %d type %d\n", f, print_ft_name_string(f, buf), gft_conn[f].level,
               gft_conn[f].fact_type);
      for (int e = 0; e < gnum_ef_conn; e++)
        printf("= action %d %s split %d cost %.4f duration %.4f\n", e, print_op_name_string(e, buf),
               gef_conn[e].split_mark, (double)gef_conn[e].cost, (double)gef_conn[e].duration);
    } else if (what == "cvars") {
      char buf[NAME_BUF_SIZE];
      for (int i = 0; i < gnum_comp_var; i++)
        printf("= cvar %d op %d %s value %.4f\n", i, gcomp_var[i].op, print_cvar_string(i, buf),
               (double)gcomp_var_value[i]);
    } else if (what == "values") {
      printf("= values");
      for (int i = 0; i < gnum_comp_var; i++) printf(" %.4f", (double)gcomp_var_value[i]);
      printf("\n");
    } else if (what == "free_list") {
      printf("= free");
      for (const IntList* c = noop_free_list; c != nullptr; c = c->next) printf(" %d", c->item);
      printf("\n");
    } else {
      bad_script(a.line, "unknown print " + what);
    }
  };
  c["value"] = [](const GraphArgs& a) {
    int cvar = a.integer(1), l = a.level(2);
    // std::stof throws for a word that is not a number, and words.at throws for a missing word;
    // neither path goes through bad_script.
    float v = std::stof(a.words.at(3));
    L(l)->numeric.values[cvar] = v;
    L(l)->numeric.values_after_start[cvar] = v;
    // Like every writer of the levels' values, the script announces it.
    gnumeric_values_change++;
  };
  // Both overwrite the grounded action's stored value, which get_action_cost and get_action_time
  // then read.
  c["stored_cost"] = [](const GraphArgs& a) { gef_conn[a.action(1)].cost = std::stof(a.words.at(2)); };
  c["duration"] = [](const GraphArgs& a) { gef_conn[a.action(1)].duration = std::stof(a.words.at(2)); };
  c["econstraint"] = [](const GraphArgs& a) {
    print_int(Econstraint_type(a.action(1), a.level(2), a.action(3), a.level(4)));
  };
  c["are_mutex_ops"] = [](const GraphArgs& a) { print_int(are_mutex_ops(a.action(1), a.action(2))); };
  c["ef_ef_bit"] = [](const GraphArgs& a) {
    // Prints 0 without reading anything when the action mutex matrix has not been built.
    print_int(EF_EF_mutex != nullptr && ef_ef_mutex_bit(a.action(1), a.action(2)) ? 1 : 0);
  };
  c["ft_mutex"] = [](const GraphArgs& a) {
    // Fact mutexes are kept in both directions, so each fact's ft_mutex set gets the other's bit.
    set_bit(gft_conn[a.fact(1)].ft_mutex, (size_t)a.fact(2));
    set_bit(gft_conn[a.fact(2)].ft_mutex, (size_t)a.fact(1));
  };
  c["multipliers"] = [](const GraphArgs& a) {
    // The per-level multipliers of every action, split parts included.
    const GraphLevel* lev = L(a.level(1));
    float sum = 0.0f;
    // Sums both multiplier arrays over all gnum_ef_conn actions, so the printed count and sum show
    // whether split parts are covered.
    for (int e = 0; e < gnum_ef_conn; e++) sum += lev->lm_prec_vect[e] + lev->lm_me_vect[e];
    printf("= %d actions %.1f\n", gnum_ef_conn, (double)sum);
  };
  c["get_prev"] = [](const GraphArgs& a) { print_int(get_prev(a.integer(1))); };
  c["get_next"] = [](const GraphArgs& a) { print_int(get_next(a.integer(1))); };
  c["check_mutex_action"] = [](const GraphArgs& a) { print_int(check_mutex_action(a.action(1), a.level(2))); };
  c["check_mutex_noop"] = [](const GraphArgs& a) { print_int(check_mutex_noop(a.fact(1), a.level(2))); };
  c["check_mutex_noop_durative"] = [](const GraphArgs& a) {
    print_int(check_mutex_noop_durative(a.fact(1), a.level(2)));
  };
  c["count_mutex_action"] = [](const GraphArgs& a) { print_int(count_mutex_action(a.action(1), a.level(2))); };
  c["count_mutex_noop"] = [](const GraphArgs& a) { print_int(count_mutex_noop(a.fact(1), a.level(2))); };
  c["count_mutex_noop_at_start"] = [](const GraphArgs& a) {
    print_int(count_mutex_noop_at_start(a.action(1), a.level(2)));
  };
  c["cost"] = [](const GraphArgs& a) {
    // floor starts at -1, so a printed -1 shows that get_action_cost left it unset.
    int32_t floor = -1;
    float v = get_action_cost(a.action(1), a.level(2), &floor);
    printf("= %.4f floor %d\n", (double)v, floor);
  };
  c["time"] = [](const GraphArgs& a) { printf("= %.4f\n", (double)get_action_time(a.action(1), a.level(2))); };
  for (auto& [name, command] : c)
    if (!commands().emplace(name, command).second) bad_script(0, "command " + name + " is registered twice");
}

// Does nothing while checks are off. The first check that reports problems has all its findings
// printed, and the child exits with status 3 without running later checks.
void run_checks(int line, const std::string& text) {
  if (!checks_on) return;
  for (auto& [name, check] : checks()) {
    std::vector<std::string> broken = check();
    if (broken.empty()) continue;
    printf("\nCHECK FAILED (%s) after line %d: %s\n", name.c_str(), line, text.c_str());
    for (const std::string& b : broken) printf("  %s\n", b.c_str());
    fflush(stdout);
    _exit(3);
  }
}

void run_script(const std::string& script) {
  add_builtin_commands();
  checks_on = true;
  start_graph(RvR.fixpoint_plan_length);
  run_checks(0, "start");
  std::istringstream in(script);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    line++;
    // Everything from '#' on is a comment. A line left empty is skipped but still counted, so
    // error line numbers match the script.
    size_t hash = text.find('#');
    std::string body = hash == std::string::npos ? text : text.substr(0, hash);
    GraphArgs args;
    args.words = tokenize(body);
    args.line = line;
    if (args.words.empty()) continue;
    auto it = commands().find(args.words[0]);
    if (it == commands().end()) bad_script(line, "unknown command " + args.words[0]);
    it->second(args);
    // Flushing before the checks keeps the command's output ahead of any failure message and
    // preserves it when a check ends the process with _exit.
    fflush(stdout);
    run_checks(line, body);
  }
}

// The ordering kinds and their transpose agree on the slots in use.
std::vector<std::string> check_ordering_transpose() {
  // With no ordering matrix there is nothing to check, but a matrix without a transpose is
  // reported. Only slots below both num_act_ord and the stride are compared.
  std::vector<std::string> bad;
  if (mat_ord == nullptr) return bad;
  if (mat_ord_t == nullptr) return {"the ordering kinds have no transpose"};
  const int n = std::min(num_act_ord, mat_ord_stride);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (ordering_row(i)[j] != ordering_column(j)[i])
        bad.push_back("ordering kind of slots " + std::to_string(i) + ", " + std::to_string(j) + " is " +
                      std::to_string(ordering_row(i)[j]) + ", its transpose " + std::to_string(ordering_column(j)[i]));
  return bad;
}

// Registers the five built-in checks during static initialisation; run_checks runs checks in
// registration order.
const bool builtin_checks_registered = register_graph_check("levels", check_level_array) &&
                                       register_graph_check("sets", check_level_sets) &&
                                       register_graph_check("lists", check_inconsistency_lists) &&
                                       register_graph_check("links", check_links) &&
                                       register_graph_check("orderings", check_ordering_transpose);

}  // namespace

// atoi is reached only for words is_number accepted, so a malformed number ends the script instead
// of reading as 0.
int GraphArgs::integer(size_t i) const {
  if (i >= words.size() || !is_number(words[i])) bad_script(line, "number expected");
  return atoi(words[i].c_str());
}

// A number is taken directly as the index. Any other word is compared after canonical, so "(AT A
// B)" and "(at a b)" name the same fact.
int GraphArgs::fact(size_t i) const {
  if (i >= words.size()) bad_script(line, "fact expected");
  if (is_number(words[i])) return atoi(words[i].c_str());
  int f = fact_by_name(words[i]);
  if (f < 0) bad_script(line, "unknown fact " + words[i]);
  return f;
}

// Same rule as fact, matched against the grounded action names.
int GraphArgs::action(size_t i) const {
  if (i >= words.size()) bad_script(line, "action expected");
  if (is_number(words[i])) return atoi(words[i].c_str());
  int a = action_by_name(words[i]);
  if (a < 0) bad_script(line, "unknown action " + words[i]);
  return a;
}

// "goal" stands for the current goal level. Any other word must be the number of a held level,
// from 0 to num_vectlevel - 1, or the script ends.
int GraphArgs::level(size_t i) const {
  if (i < words.size() && words[i] == "goal") return RvR.curr_plan_length;
  int l = integer(i);
  if (l < 0 || l >= RvR.num_vectlevel) bad_script(line, "no level " + words[i]);
  return l;
}

void run_graph_checks(int line, const std::string& text) { run_checks(line, text); }

bool register_graph_command(const std::string& name, GraphCommand command) {
  // Command names are shared by every test file: a second definition is
  // refused so that the registering test fails instead of a script running
  // the other file's command.
  if (!commands().emplace(name, std::move(command)).second) {
    // The message goes to stderr, and false reaches the caller's const bool, which the registering
    // test then asserts.
    fprintf(stderr, "graph harness: command \"%s\" is registered twice\n", name.c_str());
    return false;
  }
  return true;
}

bool register_graph_check(const std::string& name, GraphCheck check) {
  // Duplicate check names are accepted, and each registration runs.
  checks().emplace_back(name, std::move(check));
  return true;
}

// Searches all grounded facts in index order, comparing canonical forms. The first match wins, and
// -1 means no name matches.
int fact_by_name(const std::string& name) {
  std::string want = canonical(name);
  char buf[NAME_BUF_SIZE];
  for (int f = 0; f < gnum_ft_conn; f++)
    if (canonical(print_ft_name_string(f, buf)) == want) return f;
  return -1;
}

int action_by_name(const std::string& name) {
  std::string want = canonical(name);
  char buf[NAME_BUF_SIZE];
  for (int a = 0; a < gnum_ef_conn; a++)
    if (canonical(print_op_name_string(a, buf)) == want) return a;
  return -1;
}

// Held slots must hold distinct records whose level field equals their index and whose nodes point
// back at that field; slots above the held count must be empty. Pool entries must be non-null and
// distinct from held records and from each other.
std::vector<std::string> check_level_array() {
  std::vector<std::string> bad;
  auto fail = [&](const std::string& s) { bad.push_back(s); };
  int n = RvR.num_vectlevel, goal = RvR.curr_plan_length;
  if (goal < 0 || goal >= n || n >= MAX_PLAN_LENGTH) fail("goal level or level count out of range");
  std::set<GraphLevel*> seen;
  for (int l = 0; l <= MAX_PLAN_LENGTH; l++) {
    GraphLevel* lev = vectlevel[l];
    if (l >= n) {
      if (lev != nullptr) fail("record above the held levels at " + std::to_string(l));
      continue;
    }
    if (lev == nullptr) {
      fail("no record at held level " + std::to_string(l));
      continue;
    }
    if (!seen.insert(lev).second) fail("record held twice, at " + std::to_string(l));
    if (lev->level != l) fail("level field " + std::to_string(lev->level) + " at index " + std::to_string(l));
    if (lev->action.level != &lev->level) fail("action slot of level " + std::to_string(l) + " points elsewhere");
    for (int f = 0; f < RvR.num_ft_conn; f++) {
      if (lev->fact[f].level != &lev->level || lev->fact[f].position != f)
        fail("fact node " + std::to_string(f) + " of level " + std::to_string(l) + " misplaced");
      if (lev->noop[f].level != &lev->level || lev->noop[f].position != f)
        fail("no-op " + std::to_string(f) + " of level " + std::to_string(l) + " misplaced");
    }
  }
  for (int i = 0; i < RvR.num_temp_vectlevel; i++) {
    GraphLevel* lev = temp_vectlevel[i];
    if (lev == nullptr || !seen.insert(lev).second) fail("pool entry " + std::to_string(i) + " empty or held twice");
  }
  return bad;
}

// Up to the goal level, each bit set must agree with its counter: facts with truth and goal
// counts, no-ops with use and goal counts. A critical bit may be set only for a needed fact, true
// for true_crit_vect and false for false_crit_vect.
std::vector<std::string> check_level_sets() {
  std::vector<std::string> bad;
  for (int l = 0; l <= RvR.curr_plan_length && l < RvR.num_vectlevel; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    std::string at = " at level " + std::to_string(l);
    if (lev->num_actions != (lev->action.position >= 0 ? 1 : 0)) bad.push_back("num_actions" + at);
    for (int f = 0; f < RvR.num_ft_conn; f++) {
      std::string of = " of fact " + std::to_string(f) + at;
      if (test_bit(lev->fact_vect, (size_t)f) != (lev->fact[f].w_is_true > 0)) bad.push_back("fact_vect" + of);
      if (test_bit(lev->prec_vect, (size_t)f) != (lev->fact[f].w_is_goal > 0)) bad.push_back("prec_vect" + of);
      if (test_bit(lev->noop_act_vect, (size_t)f) != (lev->noop[f].w_is_used > 0))
        bad.push_back("noop_act_vect" + of);
      if (test_bit(lev->noop_prec_act_vect, (size_t)f) != (lev->noop[f].w_is_goal > 0))
        bad.push_back("noop_prec_act_vect" + of);
      bool need = test_bit(lev->prec_vect, (size_t)f), is_true = test_bit(lev->fact_vect, (size_t)f);
      if (test_bit(lev->true_crit_vect, (size_t)f) && !(need && is_true)) bad.push_back("true_crit_vect" + of);
      if (test_bit(lev->false_crit_vect, (size_t)f) && !(need && !is_true)) bad.push_back("false_crit_vect" + of);
    }
  }
  return bad;
}

// Each entry must be non-null, of its list's kind, and at a held level up to the goal. It must
// name an in-range fact, or a comparison for numeric entries, whose false_position points back at
// the entry's index.
std::vector<std::string> check_inconsistency_lists() {
  std::vector<std::string> bad;
  struct List {
    const char* name;
    Inconsistence** entries;
    int count;
    int16_t kind;
  };
  const List lists[] = {{"unsup_fact", unsup_fact, RvR.num_unsup_fact, UNSUP_FACT},
                        {"treated_c_l", treated_c_l, RvR.num_treated_c_l, TREATED_FACT},
                        {"unsup_num_fact", unsup_num_fact, RvR.num_unsup_num_fact, UNSUP_NUM_FACT},
                        {"unsup_tmd_facts", unsup_tmd_facts, RvR.num_unsup_tmd_facts, UNSUP_TMD_FACT}};
  for (const List& list : lists) {
    std::string name = list.name;
    if (list.count < 0 || list.count >= MAX_FALSE) {
      bad.push_back(name + " count out of range");
      continue;
    }
    for (int i = 0; i < list.count; i++) {
      const Inconsistence* e = list.entries[i];
      std::string at = name + "[" + std::to_string(i) + "]";
      if (e == nullptr) {
        bad.push_back(at + " has no record");
        continue;
      }
      int l = held_level_of(e->level);
      if (e->kind != list.kind) bad.push_back(at + " kind " + std::to_string(e->kind));
      if (l < 0 || l > RvR.curr_plan_length) {
        bad.push_back(at + " lies at no level of the plan");
        continue;
      }
      int back;
      if (list.kind == UNSUP_NUM_FACT) {
        if (e->fact < 0 || e->fact >= gnum_comp_var) {
          bad.push_back(at + " comparison out of range");
          continue;
        }
        back = vectlevel[l]->numeric.false_position[e->fact];
      } else if (e->fact < 0 || e->fact >= RvR.num_ft_conn) {
        bad.push_back(at + " fact out of range");
        continue;
      } else {
        back = list.kind == TREATED_FACT ? vectlevel[l]->noop[e->fact].false_position
                                         : vectlevel[l]->fact[e->fact].false_position;
      }
      if (back != i) bad.push_back(at + " back position " + std::to_string(back));
      // Timed facts belong only in unsup_tmd_facts, and unsup_fact must hold none.
      if (list.kind == UNSUP_FACT && gft_conn[e->fact].fact_type == FT_TIMED) bad.push_back(at + " timed fact");
      if (list.kind == UNSUP_TMD_FACT && gft_conn[e->fact].fact_type != FT_TIMED)
        bad.push_back(at + " fact not timed");
    }
    // Records past the count, up to the first null slot, must carry kind -1. This is checked only
    // for the fact and treated lists.
    if (list.kind == UNSUP_FACT || list.kind == TREATED_FACT)
      for (int i = list.count; i < MAX_FALSE && list.entries[i] != nullptr; i++)
        if (list.entries[i]->kind != -1) bad.push_back(name + " spare record " + std::to_string(i) + " still live");
  }
  // Every back position names a live entry of its flaw.
  for (int l = 0; l <= RvR.curr_plan_length; l++) {
    const GraphLevel* lev = vectlevel[l];
    for (int f = 0; f < RvR.num_ft_conn; f++) {
      // Whether the fact is timed decides which list its position indexes.
      int p = lev->fact[f].false_position;
      if (p >= 0) {
        bool timed = gft_conn[f].fact_type == FT_TIMED;
        Inconsistence** entries = timed ? unsup_tmd_facts : unsup_fact;
        int count = timed ? RvR.num_unsup_tmd_facts : RvR.num_unsup_fact;
        // p >= count is tested first, so an entry is read only within the live part of the list.
        if (p >= count || entries[p]->fact != f || entries[p]->level != &lev->level)
          bad.push_back("fact " + std::to_string(f) + " at level " + std::to_string(l) + " names entry " +
                        std::to_string(p) + " of another flaw");
      }
      p = lev->noop[f].false_position;
      if (p >= 0 && (p >= RvR.num_treated_c_l || treated_c_l[p]->fact != f || treated_c_l[p]->level != &lev->level))
        bad.push_back("no-op " + std::to_string(f) + " at level " + std::to_string(l) + " names entry " +
                      std::to_string(p) + " of another flaw");
    }
    for (int c = 0; c < gnum_comp_var; c++) {
      int p = lev->numeric.false_position[c];
      if (p >= 0 &&
          (p >= RvR.num_unsup_num_fact || unsup_num_fact[p]->fact != c || unsup_num_fact[p]->level != &lev->level))
        bad.push_back("comparison " + std::to_string(c) + " at level " + std::to_string(l) + " names entry " +
                      std::to_string(p) + " of another flaw");
    }
  }
  return bad;
}

// A missing prev link stands for level 0 and a missing next link for the
// goal level, as get_prev and get_next read them.
std::vector<std::string> check_links() {
  // Walking up, each prev must name the nearest action level below; before any action, it may be
  // missing or level 0. Walking down, each next must name the nearest action level above; if there
  // is none, it may be missing or the goal. With actions at 2 and 5 and goal 7, level 3 needs prev
  // 2 and next 5.
  std::vector<std::string> bad;
  int goal = RvR.curr_plan_length;
  if (vectlevel[0]->prev != nullptr) bad.push_back("level 0 has a prev link");
  if (vectlevel[goal]->next != nullptr) bad.push_back("the goal level has a next link");
  int below = -1;
  for (int l = 0; l <= goal; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (l >= 1) {
      int p = lev->prev != nullptr ? held_level_of(lev->prev) : -2;
      // A level's own action is recorded only after its check, so a level's links never name
      // itself.
      bool ok = below >= 0 ? p == below : (p == -2 || p == 0);
      if (!ok) bad.push_back("prev of level " + std::to_string(l) + " is " + std::to_string(p));
    }
    if (lev->action.position >= 0) below = l;
  }
  int above = goal;
  for (int l = goal; l >= 0; l--) {
    const GraphLevel* lev = vectlevel[l];
    if (l < goal) {
      int n = lev->next != nullptr ? held_level_of(lev->next) : -2;
      bool ok = n == above || (n == -2 && above == goal);
      if (!ok) bad.push_back("next of level " + std::to_string(l) + " is " + std::to_string(n));
    }
    if (lev->action.position >= 0) above = l;
  }
  return bad;
}

// The script runs in a fresh process of this test program, started by its
// own path, so that no record of an earlier test in this process leaks into
// the preparation. The child test reads the fixture from TAV_GRAPH_DIR.
GraphRun run_graph_script(const std::string& domain, const std::string& problem, const std::string& script,
                          const std::vector<std::string>& options) {
  // The fixture goes into a temporary directory, with options written one per line for the child
  // to read back.
  TempDir dir;
  dir.write("domain.pddl", domain);
  dir.write("problem.pddl", problem);
  dir.write("script.txt", script);
  std::string words;
  for (const std::string& o : options) words += o + "\n";
  dir.write("options.txt", words);
  // /proc/self/exe names this very binary, so the child runs the same build with the same
  // registered commands.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The lambda sets the directory variable and replaces its process with this binary, filtered to
  // the child test. run_captured returns that run's output and status.
  TavRun r = run_captured([&] {
    setenv("TAV_GRAPH_DIR", dir.path.c_str(), 1);
    // The disabled test runs only because of --gtest_also_run_disabled_tests, and brief output
    // keeps gtest's own text in the prefix small.
    execl(self.c_str(), "tav_tests", "--gtest_filter=GraphHarnessChild.DISABLED_Run",
          "--gtest_also_run_disabled_tests", "--gtest_brief=1", (char*)nullptr);
  });
  GraphRun g;
  g.status = r.status;
  g.err = r.err;
  size_t m = r.out.find(kMarker);
  // Without the marker the child stopped before the script, for example in preprocessing. All
  // output is then prefix, and out stays empty.
  if (m == std::string::npos) {
    g.prefix = r.out;
  } else {
    g.prefix = r.out.substr(0, m);
    g.out = r.out.substr(m + strlen(kMarker));
  }
  return g;
}

// The child side of run_graph_script; does nothing in a normal test run.
TEST(GraphHarnessChild, DISABLED_Run) {
  (void)builtin_checks_registered;
  // Without the variable this is an ordinary test run, so the test is skipped.
  const char* where = getenv("TAV_GRAPH_DIR");
  if (where == nullptr) GTEST_SKIP();
  std::string dir = where;
  // The planner's command line names the fixture files and adds "-speed", then each non-empty line
  // of options.txt as its own argument.
  std::vector<std::string> words = {"tav", "-o", dir + "/domain.pddl", "-f", dir + "/problem.pddl", "-speed"};
  std::istringstream options(read_file(dir + "/options.txt"));
  for (std::string w; std::getline(options, w);)
    if (!w.empty()) words.push_back(w);
  std::vector<char*> argv;
  // argv points into the strings of words, which live until the end of the test.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Preprocessed pre{};
  preprocess_run((int)words.size(), argv.data(), &pre);
  // The first levels, as the driver creates them.
  RvR.num_ef_conn = gnum_ef_conn;
  // The grounded counts are copied before any level is created, and fixpoint_plan_length + 1
  // levels are then made.
  max_state_facts = RvR.num_ft_conn = gnum_ft_conn;
  for (int i = 0; i <= RvR.fixpoint_plan_length; i++) create_vectlevel();
  printf("%s", kMarker);
  run_script(read_file(dir + "/script.txt"));
  fflush(stdout);
  // _exit skips gtest's report and the static destructors, so the parent sees status 0 with only
  // the script's output after the marker.
  _exit(0);
}

// Runs the script on the strips example after setting the fixpoint to 6 and starting a graph whose
// goal level is 6.
GraphRun run_courier_script(const std::string& script) {
  return run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"),
                          "fixpoint 6\nstart 6\n" + script);
}
