// The checker's view of a parsed domain and problem: objects and their
// types, ground atoms and numeric fluents interned to integers, states, and
// the operators and derived rules of the domain. Built once from the parse
// trees of the PDDL readers; everything here is the checker's own.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "pddl/pddl.h"

// Exit statuses of the checker.
constexpr int CHECK_VALID = 0;
constexpr int CHECK_INVALID = 1;
constexpr int CHECK_UNREADABLE = 2;
constexpr int CHECK_NO_SOLUTION = 3;

// One binding of an operator or quantifier variable ("?X") to an object.
struct Binding {
  const char* var;
  int obj;
};

// One derived rule: the head predicate, its typed variables and its body.
struct DerivedRule {
  int pred;
  TypedList* vars;
  PlNode* body;
  int stratum;
  std::vector<int> reads;  // derived predicates its body reads
};

// A state: truth of the basic atoms, values of the fluents, and the
// closure of the derived atoms, computed when first read.
struct CheckState {
  std::vector<unsigned char> facts;    // by atom index; beyond the end: false
  std::vector<double> values;          // by fluent index
  std::vector<unsigned char> defined;  // by fluent index
  std::vector<unsigned char> derived;  // by atom index, valid when derived_ok
  bool derived_ok = false;
};

struct World {
  // Objects (constants of the domain and objects of the problem) by index.
  std::vector<std::string> obj_names;
  std::unordered_map<std::string, int> obj_index;
  // Types by index, each with its members (objects of the type or of a
  // subtype); type 0 is OBJECT, which holds every object.
  std::vector<std::string> type_names;
  std::unordered_map<std::string, int> type_index;
  std::vector<std::vector<int>> type_parents;
  std::vector<std::vector<int>> type_members;
  std::vector<std::vector<unsigned char>> type_has;  // [type][object]
  int num_declared = 0;  // objects declared; later ones are unknown names
  // Predicate and function names by index.
  std::vector<std::string> pred_names;
  std::unordered_map<std::string, int> pred_index;
  std::vector<unsigned char> pred_derived;
  std::vector<std::string> func_names;
  std::unordered_map<std::string, int> func_index;
  // Interned ground atoms and fluents: key (name index, argument indices).
  std::vector<std::vector<int>> atoms;
  std::unordered_map<std::string, int> atom_index;
  std::vector<std::vector<int>> fluents;
  std::unordered_map<std::string, int> fluent_index;
  // Operators by upper-case name, and the derived rules by stratum.
  std::unordered_map<std::string, PlOperator*> ops;
  std::vector<DerivedRule> rules;
  int num_strata = 0;
  // Initial state, timed initial literals, goal and metric.
  CheckState init;
  struct Til {
    double time;
    int atom;
    bool add;
  };
  std::vector<Til> tils;
  std::vector<PlNode*> goals;
  PlNode* metric = nullptr;  // the expression under MINIMIZE / MAXIMIZE
  bool maximize = false;
};

extern World gw;

// Builds gw from the readers' globals (domain and problem loaded). Errors in
// the inputs end the process with CHECK_INVALID after an "error:" line.
void build_world();

// Object index of a name; -1 when there is none.
int find_object(const std::string& name);
// Object index of a name, created (of no type) when new.
int intern_object(const std::string& name);
// Type index of a name, created (below OBJECT) when new.
int intern_type(const std::string& name);
int intern_pred(const std::string& name);
int intern_func(const std::string& name);

// Atom / fluent index of (name index, arguments); -1 when never interned
// (find), or created (intern).
int find_atom(int pred, const int* args, int n);
int intern_atom(int pred, const int* args, int n);
int find_fluent(int func, const int* args, int n);
int intern_fluent(int func, const int* args, int n);

// Whether `obj` belongs to one of the types of `type` (an either-type list).
bool obj_has_type(int obj, const TokenList* type);
// The objects that belong to one of the types of `type`, without repeats.
std::vector<int> objects_of(const TokenList* type);

// "(P A B)" for an atom, "(F A)" for a fluent.
std::string atom_text(int atom);
std::string fluent_text(int fluent);

// Truth of a basic atom in a state.
inline bool has_fact(const CheckState& s, int atom) {
  return atom >= 0 && atom < (int)s.facts.size() && s.facts[atom] != 0;
}
void set_fact(CheckState& s, int atom, bool value);

// Ends the process with `status` after printing the formatted line on
// standard output.
[[noreturn]] void check_exit(int status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
