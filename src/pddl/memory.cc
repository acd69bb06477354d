/*
 * Allocates, deep-copies and frees the singly linked parse-tree records and variable bindings,
 * tagging each allocation with this module's name and a site number so that an out-of-memory
 * report names the constructor that failed. The copy functions walk a chain with a pointer to the
 * next link to fill, so each copy keeps its source's order in one pass. The free functions walk
 * the same chains and release each owned string and sub-list before the node itself.
 */
#include "pddl/memory.h"

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"

namespace {

const char* const kModule = "memory";

// Each allocation site has its own number in the out-of-memory message.
enum Site {
  // Sites count up from 1, so SITE_PL_NODE is 6; a site added in the middle renumbers every later
  // one in the messages.
  SITE_TOKEN = 1,
  SITE_TOKEN_LIST,
  SITE_FACT_LIST,
  SITE_TYPED_LIST,
  SITE_TYPED_LIST_LIST,
  SITE_PL_NODE,
  SITE_PL_OPERATOR,
  SITE_PL_OPERATOR_NAME,
  SITE_VAR_LIST,
  SITE_VAR_LIST_NAME,  // 10; 11 and 12 are the IntList sites (base/int_list.cc)
};

template <typename T>
T* alloc_record(int site) {
  return tav_alloc<T>(1, kModule, site);
}

char* copy_text(const char* s, int site) {
  // The length counts the terminating NUL, so "abc" gives 4 bytes and memcpy copies the terminator
  // with the text.
  size_t n = strlen(s) + 1;
  char* t = static_cast<char*>(tav_calloc(n, 1, kModule, site));
  memcpy(t, s, n);
  return t;
}

}  // namespace

char* new_Token(int len) {
  // A length of zero or less still gets one byte, so the result is never a zero-size buffer.
  return static_cast<char*>(tav_calloc(len > 0 ? (size_t)len : 1, 1, kModule, SITE_TOKEN));
}

TokenList* new_TokenList() { return alloc_record<TokenList>(SITE_TOKEN_LIST); }

FactList* new_FactList() { return alloc_record<FactList>(SITE_FACT_LIST); }

TypedList* new_TypedList() {
  TypedList* t = alloc_record<TypedList>(SITE_TYPED_LIST);
  // -1 marks an entry whose type is not yet in a type table; copy_TypedList overwrites it with the
  // source's index.
  t->type_index = -1;
  return t;
}

TypedListList* new_TypedListList() { return alloc_record<TypedListList>(SITE_TYPED_LIST_LIST); }

PlNode* new_PlNode(int connective) {
  PlNode* n = alloc_record<PlNode>(SITE_PL_NODE);
  n->connective = connective;
  n->time_spec = TIME_AT_START;
  return n;
}

PlOperator* new_PlOperator(const char* name) {
  PlOperator* o = alloc_record<PlOperator>(SITE_PL_OPERATOR);
  // A NULL name leaves the field as allocated; any other name is copied, so the caller keeps its
  // own string.
  if (name != nullptr) o->name = copy_text(name, SITE_PL_OPERATOR_NAME);
  o->kind = KIND_ACTION;
  return o;
}

// Only ASCII a..z change: "move-a1" becomes "MOVE-A1".
void strupcase(char* s) {
  for (; *s != '\0'; s++)
    if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 'a' + 'A');
}

char* copy_Token(const char* s) { return copy_text(s, SITE_TOKEN); }

TokenList* copy_TokenList(const TokenList* list) {
  TokenList* head = nullptr;
  // tail addresses the link the next copy goes into, first head and then each copy's next field,
  // so the copies come out in source order without a reverse pass.
  TokenList** tail = &head;
  for (; list != nullptr; list = list->next) {
    TokenList* c = new_TokenList();
    // The copy never shares the source's string; a node without text stays without one.
    if (list->item != nullptr) c->item = copy_Token(list->item);
    *tail = c;
    tail = &c->next;
  }
  return head;
}

TypedList* copy_TypedList(const TypedList* list) {
  TypedList* head = nullptr;
  TypedList** tail = &head;
  for (; list != nullptr; list = list->next) {
    TypedList* c = new_TypedList();
    if (list->name != nullptr) c->name = copy_Token(list->name);
    c->type = copy_TokenList(list->type);
    c->type_index = list->type_index;
    *tail = c;
    tail = &c->next;
  }
  return head;
}

FactList* copy_FactList(const FactList* list) {
  FactList* head = nullptr;
  FactList** tail = &head;
  for (; list != nullptr; list = list->next) {
    FactList* c = new_FactList();
    c->item = copy_TokenList(list->item);
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// Walks the sibling chain in a loop and recurses only into children, so
// long chains (large initial states) cost no stack.
PlNode* copy_PlNode(const PlNode* node) {
  PlNode* head = nullptr;
  PlNode** tail = &head;
  for (; node != nullptr; node = node->next) {
    PlNode* c = new_PlNode(node->connective);
    c->value = node->value;
    c->time_spec = node->time_spec;
    c->atom = copy_TokenList(node->atom);
    c->quantified_vars = copy_TypedList(node->quantified_vars);
    c->children = copy_PlNode(node->children);
    *tail = c;
    tail = &c->next;
  }
  return head;
}

void free_TokenList(TokenList* list) {
  while (list != nullptr) {
    // The successor is read before the node is freed, because the node's memory can't be used
    // after free.
    TokenList* next = list->next;
    free(list->item);
    free(list);
    list = next;
  }
}

void free_FactList(FactList* list) {
  while (list != nullptr) {
    FactList* next = list->next;
    free_TokenList(list->item);
    free(list);
    list = next;
  }
}

void free_PlNode(PlNode* node) {
  while (node != nullptr) {
    PlNode* next = node->next;
    free_TypedList(node->quantified_vars);
    free_TokenList(node->atom);
    // Children go through this same function, so recursion depth follows nesting depth, not the
    // number of siblings.
    free_PlNode(node->children);
    free(node);
    node = next;
  }
}

void free_TypedList(TypedList* list) {
  while (list != nullptr) {
    TypedList* next = list->next;
    free(list->name);
    free_TokenList(list->type);
    free(list);
    list = next;
  }
}

void free_TypedListList(TypedListList* list) {
  while (list != nullptr) {
    TypedListList* next = list->next;
    free(list->name);
    free_TypedList(list->args);
    free(list);
    list = next;
  }
}

VarList* new_VarList(const char* name, int constant) {
  VarList* v = alloc_record<VarList>(SITE_VAR_LIST);
  if (name != nullptr) v->name = copy_text(name, SITE_VAR_LIST_NAME);
  v->constant = constant;
  return v;
}

VarList* copy_VarList(const VarList* list) {
  VarList* head = nullptr;
  VarList** tail = &head;
  for (; list != nullptr; list = list->next) {
    // Each copy goes through new_VarList, so every name is duplicated again under site 10.
    VarList* c = new_VarList(list->name, list->constant);
    *tail = c;
    tail = &c->next;
  }
  return head;
}
