// Helpers shared by the domain and the problem reader: building parse-tree
// nodes in grammar actions, handing scanned words to the parsers, opening
// the input file and reporting syntax errors.
#pragma once

#include <cstdio>

#include "pddl/pddl.h"

// ---- Parse-tree building ----------------------------------------------------

// A one-cell word list holding a copy of `text`.
TokenList* new_word(const char* text);
// A node of `connective` whose children start with `child`.
PlNode* new_node1(int connective, PlNode* child);
// An operator node with the two operands `a` and `b`.
PlNode* new_node2(int connective, PlNode* a, PlNode* b);
PlNode* new_atom_node(TokenList* atom);
PlNode* new_fn_head_node(TokenList* atom);
// A typed-list entry in front of `rest`. `type` is its own type list; an
// entry without one takes a copy of the type of the entry that follows, the
// last one OBJECT.
TypedList* new_typed_entry(const char* name, TokenList* type, TypedList* rest);
int typed_list_length(const TypedList* list);

// Appends `list` at the end of the chain `*head`.
template <typename T>
void append_list(T** head, T* list) {
  while (*head != nullptr) head = &(*head)->next;
  *head = list;
}

// ---- Scanning ---------------------------------------------------------------

// Upper-cases the matched word `text` (of `len` characters) in place and
// copies it into the token value. The value holds 255 characters; a longer
// word ends the process with status 1.
void set_token_value(char (&value)[256], char* text, int len);

// ---- Nesting ------------------------------------------------------------------

// Deepest nesting of parentheses the readers accept. The passes after
// parsing walk formulas and numeric expressions recursively; measured on an
// 8 MB stack, every one of them holds far deeper nesting than this in the
// release and in the sanitizer build, and real domains stay below 50.
constexpr int MAX_NESTING_DEPTH = 1000;
// Depth of the parenthesis being read; 0 whenever a file is (re)opened.
extern int gnesting_depth;
// A "(" was read: one level deeper. Beyond MAX_NESTING_DEPTH the run ends
// with "\n<file>: line <n>: nested deeper than <N> levels\n" on standard
// error and status 1.
void open_nesting_level();
// A ")" was read.
void close_nesting_level();

// ---- Input and errors -------------------------------------------------------

// Opens `filename` for reading. When it cannot be opened, prints
// "\n Can't find <kind> file: <filename>\n\n" (cut to 256 bytes) with the
// system's reason and ends the process with status 1.
FILE* open_input_or_die(const char* filename, const char* kind);

// Reports a syntax error and ends the process with status 1: `what` (the
// parser's text, e.g. "syntax error") on standard output unless it is NULL,
// then the file, line and offending token and the section message on
// standard error; `param`, when set, follows the message.
[[noreturn]] void report_syntax_error(const char* what, const char* token, const char* message,
                                      const char* param);
