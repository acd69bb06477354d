/*
 * Runs reader code in a captured child process, clears reader globals, feeds PDDL text to the
 * domain and problem readers through temporary files, and prints parse trees as compact text for
 * comparison. load_domain_text and load_problem_text leave their results in reader globals, which
 * reset_reader_globals clears between tests. shape, shape_chain and typed_list_text only read
 * PlNode and TypedList chains, and they share the private helpers connective_name and words.
 */
#include "pddl/reader_support.h"

#include <unistd.h>

#include <cstdio>

#include "support/run_tav.h"

// The child ends with _exit, which skips atexit handlers and stdio flushing, so both streams are
// flushed first or buffered output would be lost; returning instead would let the child carry on
// inside the test framework.
ChildRun run_in_child(const std::function<void()>& body) {
  return run_captured([&] {
    body();
    fflush(stdout);
    fflush(stderr);
    _exit(0);
  });
}

void reset_reader_globals() {
  clear_parser_globals();
  gloaded_pl2ops = nullptr;
  gderived_pl2predicates = nullptr;
  gproblem_name = nullptr;
  gnum_tmd_init_fcts = 0;
}

void load_domain_text(const std::string& text) {
  // The file lives inside dir, so dir must stay alive while load_ops_file reads it; both go away
  // when dir leaves scope at return.
  TempDir dir;
  std::string path = dir.write("domain.pddl", text);
  load_ops_file(path.c_str());
  // The file name stays in gact_filename; do not leave it dangling.
  gact_filename = nullptr;
}

std::string domain_with(const std::string& sections) {
  return "(define (domain d)\n" + sections + ")\n";
}

void load_problem_text(const std::string& text) {
  TempDir dir;
  std::string path = dir.write("problem.pddl", text);
  // Static storage keeps gdomain_name pointing at live memory after this function returns.
  static char domain_name[] = "D";
  gdomain_name = domain_name;
  load_fct_file(path.c_str());
  gact_filename = nullptr;
}

std::string problem_with(const std::string& sections) {
  return "(define (problem p) (:domain d)\n" + sections + ")\n";
}

namespace {

// Any connective value not listed below prints as "?".
const char* connective_name(int c) {
  switch (c) {
    case CONST_TRUE: return "CONST_TRUE";
    case CONST_FALSE: return "CONST_FALSE";
    case ATOM: return "ATOM";
    case NOT: return "NOT";
    case AND: return "AND";
    case OR: return "OR";
    case ALL: return "ALL";
    case EX: return "EX";
    case NUM_EXP: return "NUM_EXP";
    case F_EXP: return "F_EXP";
    case F_EXP_T: return "F_EXP_T";
    case TIME_VAR: return "TIME_VAR";
    case DURATION_CONSTRAINT: return "DURATION_CONSTRAINT";
    case FN_HEAD: return "FN_HEAD";
    case DURATION_VAR: return "DURATION_VAR";
    case BIN_COMP: return "BIN_COMP";
    case LESS_THAN: return "LESS_THAN";
    case LESS_THAN_OR_EQUAL: return "LESS_THAN_OR_EQUAL";
    case EQUAL: return "EQUAL";
    case GREATER_THAN: return "GREATER_THAN";
    case GREATER_OR_EQUAL: return "GREATER_OR_EQUAL";
    case MUL: return "MUL";
    case DIV: return "DIV";
    case MINUS: return "MINUS";
    case UMINUS: return "UMINUS";
    case PLUS: return "PLUS";
    case ASSIGN: return "ASSIGN";
    case INCREASE: return "INCREASE";
    case DECREASE: return "DECREASE";
    case SCALE_UP: return "SCALE_UP";
    case SCALE_DOWN: return "SCALE_DOWN";
    case AT_START: return "AT_START";
    case AT_END: return "AT_END";
    case OVER_ALL: return "OVER_ALL";
    case MINIMIZE: return "MINIMIZE";
    case MAXIMIZE: return "MAXIMIZE";
    case METRIC: return "METRIC";
    case TOTAL_TIME: return "TOTAL_TIME";
    case WHEN: return "WHEN";
    case TIMED_FACT: return "TIMED_FACT";
    default: return "?";
  }
}

// Joins the token items with single spaces; a null item prints as NULL and an empty list gives the
// empty string.
std::string words(const TokenList* t) {
  std::string s;
  for (; t != nullptr; t = t->next) {
    if (!s.empty()) s += " ";
    s += t->item != nullptr ? t->item : "NULL";
  }
  return s;
}

}  // namespace

std::string typed_list_text(const TypedList* list) {
  std::string s;
  for (; list != nullptr; list = list->next) {
    if (!s.empty()) s += " ";
    s += list->name;
    s += ":";
    // Two or more type words mark an either-type: types T1 T2 give "(T1|T2)". A single word prints
    // bare, and a missing type list leaves nothing after the colon.
    if (list->type != nullptr && list->type->next != nullptr) {
      std::string w = words(list->type);
      for (char& ch : w)
        if (ch == ' ') ch = '|';
      s += "(" + w + ")";
    } else {
      s += words(list->type);
    }
  }
  return s;
}

// Only the children chain is followed, never node->next, so siblings stay out of a node's text;
// parts appear in the order connective, [atom], {variables}, (children).
std::string shape(const PlNode* node) {
  if (node == nullptr) return "NULL";
  std::string s = connective_name(node->connective);
  if (node->atom != nullptr) s += "[" + words(node->atom) + "]";
  if (node->quantified_vars != nullptr) s += "{" + typed_list_text(node->quantified_vars) + "}";
  if (node->children != nullptr) {
    s += "(";
    for (const PlNode* c = node->children; c != nullptr; c = c->next) {
      if (c != node->children) s += ",";
      s += shape(c);
    }
    s += ")";
  }
  return s;
}

std::string shape_chain(const PlNode* node) {
  std::string s;
  for (; node != nullptr; node = node->next) {
    if (!s.empty()) s += " ; ";
    s += shape(node);
  }
  return s;
}
