// Constructors, deep copies and destructors of the parse-tree records and
// the variable-binding list; the integer list and its pool are in
// base/int_list.h. Every allocation is checked; exhausted memory ends the
// process through tav_no_memory with status 1.
#pragma once

#include <cstdint>

#include "base/int_list.h"
#include "pddl/pddl.h"

// A chain of bindings of variable names to constants.
struct VarList {
  char* name;        // owned copy
  int32_t constant;  // index of the bound constant
  VarList* next;
};

// ---- Parse-tree records ---------------------------------------------------

// Zero-filled buffer of `len` bytes (callers pass the text length plus one).
char* new_Token(int len);
TokenList* new_TokenList();
FactList* new_FactList();
TypedList* new_TypedList();          // type_index -1
TypedListList* new_TypedListList();
PlNode* new_PlNode(int connective);  // time_spec -1
PlOperator* new_PlOperator(const char* name);  // copies name (may be NULL); kind 1

// Upper-cases a..z in place; every other byte stays.
void strupcase(char* s);

// Deep copies of whole chains; NULL gives NULL. copy_PlNode copies the
// node's following siblings too.
char* copy_Token(const char* s);
TokenList* copy_TokenList(const TokenList* list);
TypedList* copy_TypedList(const TypedList* list);
FactList* copy_FactList(const FactList* list);
PlNode* copy_PlNode(const PlNode* node);

// Destructors of whole chains; NULL does nothing.
void free_TokenList(TokenList* list);
void free_FactList(FactList* list);
void free_PlNode(PlNode* node);
void free_TypedList(TypedList* list);
void free_TypedListList(TypedListList* list);

// ---- Variable bindings ------------------------------------------------------

VarList* new_VarList(const char* name, int constant);
VarList* copy_VarList(const VarList* list);
