/*
 * Builds parse-tree nodes and typed lists for the grammar actions, copies scanned words into token
 * values, tracks parenthesis depth, and ends the process on an unopenable file, an overlong word,
 * too deep nesting or a syntax error. Every error message reads gact_filename and lineno, so both
 * must be current when a helper is called.
 */
#include "pddl/reader.h"

#include <cstring>

#include "base/fatal.h"
#include "pddl/memory.h"

TokenList* new_word(const char* text) {
  TokenList* t = new_TokenList();
  t->item = copy_Token(text);
  return t;
}

PlNode* new_node1(int connective, PlNode* child) {
  PlNode* n = new_PlNode(connective);
  n->children = child;
  return n;
}

PlNode* new_node2(int connective, PlNode* a, PlNode* b) {
  // Makes b the sibling of a; any chain already hanging from a->next is replaced.
  a->next = b;
  return new_node1(connective, a);
}

PlNode* new_atom_node(TokenList* atom) {
  PlNode* n = new_PlNode(ATOM);
  n->atom = atom;
  return n;
}

PlNode* new_fn_head_node(TokenList* atom) {
  PlNode* n = new_PlNode(FN_HEAD);
  n->atom = atom;
  return n;
}

TypedList* new_typed_entry(const char* name, TokenList* type, TypedList* rest) {
  TypedList* t = new_TypedList();
  t->name = copy_Token(name);
  // Lists are built right to left, so rest is already typed: for "a b - LOC c", c gets OBJECT, b
  // gets LOC, and a copies LOC from b.
  if (type != nullptr) t->type = type;
  else if (rest != nullptr) t->type = copy_TokenList(rest->type);
  else t->type = new_word("OBJECT");
  t->next = rest;
  return t;
}

int typed_list_length(const TypedList* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) n++;
  return n;
}

void set_token_value(char (&value)[256], char* text, int len) {
  // len excludes the terminator: 255 characters plus NUL fill the 256 bytes, and memcpy copies
  // that NUL from text[len].
  if (len > 255) {
    tav_fatal(stderr, 1,
              "\n%s: line %d: name, variable or number longer than 255 characters: '%.40s...'\n",
              gact_filename != nullptr ? gact_filename : "input", lineno, text);
  }
  strupcase(text);
  memcpy(value, text, (size_t)len + 1);
}

FILE* open_input_or_die(const char* filename, const char* kind) {
  FILE* fp = fopen(filename, "r");
  if (fp == nullptr) {
    // Bounded: a long path is cut, never written past the buffer.
    char msg[256];
    snprintf(msg, sizeof msg, "\n Can't find %s file: %s\n\n", kind, filename);
    perror(msg);
    tav_exit(1);
  }
  return fp;
}

int gnesting_depth = 0;

void open_nesting_level() {
  if (++gnesting_depth > MAX_NESTING_DEPTH) {
    tav_fatal(stderr, 1, "\n%s: line %d: nested deeper than %d levels\n",
              gact_filename != nullptr ? gact_filename : "", lineno, MAX_NESTING_DEPTH);
  }
}

void close_nesting_level() {
  // Clamped at zero so an unmatched ")" cannot make the depth negative.
  if (gnesting_depth > 0) gnesting_depth--;
}

void report_syntax_error(const char* what, const char* token, const char* message,
                         const char* param) {
  if (what != nullptr) printf("\n%s", what);
  // Flushed first so the `what` text appears before the error lines on standard error.
  fflush(stdout);
  fprintf(stderr, "\n%s: syntax error in line %d, '%s':\n",
          gact_filename != nullptr ? gact_filename : "", lineno, token != nullptr ? token : "");
  if (param != nullptr) fprintf(stderr, "%s %s\n", message, param);
  else fprintf(stderr, "%s\n", message);
  tav_exit(1);
}
