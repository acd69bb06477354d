// Record constructors, deep copies, destructors and the IntList pool.
#include <gtest/gtest.h>

#include <cstring>

#include "pddl/memory.h"
#include "pddl/reader_support.h"

namespace {

// Fresh records start empty: a PlNode at TIME_AT_START with value 0, a TypedList with type_index
// -1, and an operator as a plain action with no duration.
TEST(ParseRecords, ConstructorDefaults) {
  PlNode* n = new_PlNode(BIN_COMP);
  EXPECT_EQ(n->connective, BIN_COMP);
  EXPECT_EQ(n->time_spec, TIME_AT_START);
  EXPECT_EQ(n->value, 0.0f);
  EXPECT_EQ(n->atom, nullptr);
  EXPECT_EQ(n->children, nullptr);
  free_PlNode(n);

  EXPECT_EQ(new_TypedList()->type_index, -1);

  PlOperator* o = new_PlOperator(nullptr);
  EXPECT_EQ(o->name, nullptr);
  EXPECT_EQ(o->kind, KIND_ACTION);
  EXPECT_EQ(o->duration, nullptr);
  EXPECT_EQ(o->num_real_params, 0);
  char name[] = "move";
  // A given name is copied into new storage, so the caller's buffer may change afterwards.
  PlOperator* m = new_PlOperator(name);
  EXPECT_STREQ(m->name, "move");
  EXPECT_NE(m->name, name);

  // New tokens are zero-filled for their full length.
  char* t = new_Token(4);
  EXPECT_EQ(memcmp(t, "\0\0\0\0", 4), 0);
}

// The numeric values of these connectives are pinned, so any renumbering of the enumeration shows
// up here.
TEST(ParseRecords, ConnectiveNumbering) {
  EXPECT_EQ(ATOM, 2);
  EXPECT_EQ(FN_HEAD, 14);
  EXPECT_EQ(LESS_THAN, 17);
  EXPECT_EQ(GREATER_OR_EQUAL, 21);
  EXPECT_EQ(PLUS, 26);
  EXPECT_EQ(ASSIGN, 28);
  EXPECT_EQ(SCALE_DOWN, 32);
  EXPECT_EQ(OVER_ALL, 35);
  EXPECT_EQ(TIMED_FACT, 41);
}

TEST(ParseRecords, Strupcase) {
  char s[] = "pick-up_?x[1]\xe4z";
  // Only lowercase ASCII letters change; punctuation, digits and bytes above 127 stay as they are.
  strupcase(s);
  EXPECT_STREQ(s, "PICK-UP_?X[1]\xe4Z");
}

TEST(ParseRecords, CopyTokenListKeepsNullItems) {
  TokenList* a = new_TokenList();
  a->next = new_TokenList();
  a->next->item = copy_Token("B");
  // A null item stays null in the copy, while non-null items get their own storage.
  TokenList* c = copy_TokenList(a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->item, nullptr);
  ASSERT_NE(c->next, nullptr);
  EXPECT_STREQ(c->next->item, "B");
  EXPECT_NE(c->next->item, a->next->item);
  EXPECT_EQ(copy_TokenList(nullptr), nullptr);
  free_TokenList(a);
  free_TokenList(c);
}

TEST(ParseRecords, CopyPlNodeCopiesTheWholeChain) {
  // AND(ATOM P, NOT(ATOM Q)) with a timed, valued node and quantified vars
  PlNode* p = new_PlNode(ATOM);
  p->atom = new_TokenList();
  p->atom->item = copy_Token("P");
  PlNode* q = new_PlNode(ATOM);
  q->atom = new_TokenList();
  q->atom->item = copy_Token("Q");
  PlNode* neg = new_PlNode(NOT);
  neg->children = q;
  neg->time_spec = TIME_AT_END;
  neg->value = 2.5f;
  neg->quantified_vars = new_TypedList();
  neg->quantified_vars->name = copy_Token("?X");
  neg->quantified_vars->type_index = 3;
  p->next = neg;

  PlNode* c = copy_PlNode(p);  // the first member: all members are copied
  // The copy carries the time spec, value and quantified variables, and it copies the children
  // rather than sharing them. The shape prints no type name because only type_index is set.
  EXPECT_EQ(shape_chain(c), "ATOM[P] ; NOT{?X:}(ATOM[Q])");
  EXPECT_NE(c->next, neg);
  EXPECT_EQ(c->next->time_spec, TIME_AT_END);
  EXPECT_EQ(c->next->value, 2.5f);
  EXPECT_EQ(c->next->quantified_vars->type_index, 3);
  EXPECT_NE(c->next->children, q);
  EXPECT_EQ(copy_PlNode(nullptr), nullptr);
  free_PlNode(p);
  free_PlNode(c);
}

TEST(ParseRecords, LongSiblingChainsCostNoStack) {
  // Large initial states are long sibling chains.
  PlNode* head = nullptr;
  for (int i = 0; i < 2000000; i++) {
    PlNode* n = new_PlNode(ATOM);
    n->next = head;
    head = n;
  }
  // Two million siblings must be copied and freed without one stack frame per sibling.
  PlNode* c = copy_PlNode(head);
  int count = 0;
  for (PlNode* n = c; n != nullptr; n = n->next) count++;
  EXPECT_EQ(count, 2000000);
  free_PlNode(head);
  free_PlNode(c);
}

TEST(ParseRecords, CopyVarList) {
  VarList* v = new_VarList("?X", 4);
  v->next = new_VarList("?Y", 7);
  VarList* c = copy_VarList(v);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "?X");
  EXPECT_NE(c->name, v->name);
  EXPECT_EQ(c->constant, 4);
  ASSERT_NE(c->next, nullptr);
  EXPECT_EQ(c->next->constant, 7);
  EXPECT_EQ(c->next->next, nullptr);
  EXPECT_EQ(copy_VarList(nullptr), nullptr);
}

TEST(IntListPool, TakesBackWholeChainsLastInFirstOut) {
  // The pool is global, so it is emptied first to make the order below predictable.
  old_list = nullptr;
  IntList* fresh = get_IntList();  // empty pool: a zeroed cell
  EXPECT_EQ(fresh->item, 0);
  EXPECT_EQ(fresh->next, nullptr);
  fresh->item = 9;
  trash_IntList(fresh);

  IntList* a = new_IntList();
  a->item = 1;
  a->next = new_IntList();
  a->next->item = 2;
  a->next->next = new_IntList();
  a->next->next->item = 3;
  IntList* cells[3] = {a, a->next, a->next->next};
  // Trashing a chain stacks all its cells so that the head comes back first, then its successors,
  // then the cells trashed earlier.
  trash_IntList(a);
  trash_IntList(nullptr);  // changes nothing

  for (int i = 0; i < 3; i++) {
    // Cells come back with next cleared but item unchanged, so a taker must set item itself.
    IntList* c = get_IntList();
    EXPECT_EQ(c, cells[i]);
    EXPECT_EQ(c->item, i + 1);  // the old item stays
    EXPECT_EQ(c->next, nullptr);
  }
  EXPECT_EQ(get_IntList(), fresh);
  EXPECT_EQ(fresh->item, 9);
  EXPECT_EQ(old_list, nullptr);
  free_intlist(fresh);
  for (IntList* c : cells) free_intlist(c);
}

}  // namespace
