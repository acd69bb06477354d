// Helpers of the reader tests: running reader code in a child process with
// its output captured, resetting the reader globals, and a compact text form
// of parse trees.
#pragma once

#include <functional>
#include <string>

#include "pddl/pddl.h"
#include "support/run_tav.h"

// Status (or 128 + signal number), standard output, standard error.
using ChildRun = TavRun;

// Runs `body` in a forked child with standard output and standard error
// captured; the child ends with status 0 when `body` returns.
ChildRun run_in_child(const std::function<void()>& body);

// Clears every reader global, the kept first read and the problem name
// and timed-literal count included.
void reset_reader_globals();

// Writes `text` to a temporary file, reads it with load_ops_file in this
// process (a syntax error ends the test) and removes the file.
void load_domain_text(const std::string& text);

// The domain `(define (domain d) <sections>)`.
std::string domain_with(const std::string& sections);

// Writes `text` to a temporary file and reads it with load_fct_file in this
// process, as if the domain D had been loaded (a syntax error ends the test).
void load_problem_text(const std::string& text);

// The problem `(define (problem p) (:domain d) <sections>)`.
std::string problem_with(const std::string& sections);

// A node and its children (not its siblings) as text, e.g.
// "BIN_COMP(EQUAL(FN_HEAD[F],ATOM[3]))"; quantified variables as {?X:T}.
std::string shape(const PlNode* node);
// The node and every sibling after it, separated by " ; ".
std::string shape_chain(const PlNode* node);
// Names of a typed list with their types: "A:T B:T C:OBJECT", either-types
// as "X:(T1|T2)".
std::string typed_list_text(const TypedList* list);
