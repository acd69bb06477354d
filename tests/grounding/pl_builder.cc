/*
 * Turns a compact s-expression string into the linked PlNode trees, token lists and operators that
 * grounding reads, and clears the grounding globals between tests. A Reader walks the text with a
 * single cursor; node dispatches on the word after each opening parenthesis and recurses through
 * children, value and fn_head, each of which steps past its own closing parenthesis. Every list is
 * built in input order through a pointer to the last next field. Nothing checks the syntax, so the
 * text must be well formed.
 */
#include "grounding/pl_builder.h"

#include <cctype>
#include <cstring>

#include "base/settings.h"
#include "grounding/inst_pre.h"
#include "grounding/records.h"
#include "grounding/numeric.h"
#include "pddl/memory.h"

namespace {

// Holds a reference, so the text must outlive the Reader; i is the only state shared by all the
// parsing functions.
struct Reader {
  const std::string& s;
  size_t i = 0;
  void skip() {
    while (i < s.size() && isspace(static_cast<unsigned char>(s[i]))) i++;
  }
  // Returns the run of characters up to whitespace or a parenthesis; at a parenthesis or at the
  // end it returns an empty string and does not move.
  std::string word() {
    skip();
    size_t b = i;
    while (i < s.size() && !isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' && s[i] != ')')
      i++;
    return s.substr(b, i - b);
  }
  // Skips whitespace and peeks without consuming, which is why callers follow it with i++.
  bool at(char c) {
    skip();
    return i < s.size() && s[i] == c;
  }
};

// Each token is made with copy_Token from the string; an empty vector gives nullptr.
TokenList* words(const std::vector<std::string>& w) {
  TokenList* head = nullptr;
  // tail always points at the next field to fill, so appending keeps order without walking the
  // list again.
  TokenList** tail = &head;
  for (const std::string& x : w) {
    TokenList* t = new_TokenList();
    t->item = copy_Token(x.c_str());
    *tail = t;
    tail = &t->next;
  }
  return head;
}

PlNode* node(Reader& r);

// The tag on a node and everything below it, as the time wrappers leave it.
void set_tag(PlNode* n, int16_t tag) {
  n->time_spec = tag;
  // Recurses down each child chain, so atoms nested in a conjunction carry the same tag as the
  // conjunction.
  for (PlNode* c = n->children; c != nullptr; c = c->next) set_tag(c, tag);
}

// Children up to the closing parenthesis.
PlNode* children(Reader& r) {
  PlNode* head = nullptr;
  PlNode** tail = &head;
  while (!r.at(')')) {
    *tail = node(r);
    tail = &(*tail)->next;
  }
  // Steps past the ')' that ended the loop.
  r.i++;
  return head;
}

PlNode* value(Reader& r) {
  if (!r.at('(')) {
    PlNode* a = new_PlNode(ATOM);
    a->atom = words({r.word()});
    return a;
  }
  r.i++;
  std::string op = r.word();
  // Any other operator word, including "-", gives MINUS.
  int c = op == "+" ? PLUS : op == "*" ? MUL : op == "/" ? DIV : MINUS;
  PlNode* n = new_PlNode(c);
  n->children = value(r);
  // With a single operand the connective becomes UMINUS whatever the operator word was, so "(- 3)"
  // yields UMINUS over ATOM "3".
  if (r.at(')')) {
    n->connective = UMINUS;
  } else {
    n->children->next = value(r);
  }
  r.i++;
  return n;
}

PlNode* fn_head(Reader& r) {
  r.i++;  // (
  std::vector<std::string> w;
  while (!r.at(')')) w.push_back(r.word());
  r.i++;
  PlNode* h = new_PlNode(FN_HEAD);
  h->atom = words(w);
  return h;
}

PlNode* node(Reader& r) {
  r.skip();
  // Assumes the cursor is at '(' and steps over it unchecked.
  r.i++;  // (
  std::string head = r.word();
  PlNode* n = nullptr;
  if (head == "and" || head == "or") {
    n = new_PlNode(head == "and" ? AND : OR);
    n->children = children(r);
    return n;
  }
  if (head == "not" || head == "when") {
    n = new_PlNode(head == "not" ? NOT : WHEN);
    n->children = children(r);
    return n;
  }
  if (head == "true" || head == "false") {
    r.at(')');
    r.i++;
    return new_PlNode(head == "true" ? CONST_TRUE : CONST_FALSE);
  }
  if (head == "all" || head == "ex") {
    n = new_PlNode(head == "all" ? ALL : EX);
    // The variable and the type become one two-token atom, for example "?v" then "TYPE".
    std::string v = r.word();
    std::string t = r.word();
    n->atom = words({v, t});
    n->children = children(r);
    return n;
  }
  if (head == "timed") {
    n = new_PlNode(TIMED_FACT);
    std::string time = r.word();
    n->children = node(r);
    PlNode* num = new_PlNode(ATOM);
    num->atom = words({time});
    n->children->next = num;
    r.at(')');
    r.i++;
    return n;
  }
  if (head == "=") {
    n = new_PlNode(EQUAL);
    r.skip();
    n->children = fn_head(r);
    n->children->next = value(r);
    r.at(')');
    r.i++;
    return n;
  }
  if (head == "cmp") {
    std::string rel = r.word();
    // Any relation other than ">" or "<" becomes EQUAL.
    PlNode* c = new_PlNode(rel == ">" ? GREATER_THAN : rel == "<" ? LESS_THAN : EQUAL);
    r.skip();
    c->children = fn_head(r);
    PlNode* num = new_PlNode(NUM_EXP);
    num->children = value(r);
    c->children->next = num;
    r.at(')');
    r.i++;
    n = new_PlNode(BIN_COMP);
    n->children = c;
    return n;
  }
  // No node of its own: the inner node is returned with the tag set on its whole subtree.
  if (head == "@end" || head == "@over") {
    n = node(r);
    set_tag(n, head == "@end" ? TIME_AT_END : TIME_OVER_ALL);
    r.at(')');
    r.i++;
    return n;
  }
  // Fallback: the head and every remaining word form one ATOM, so "(P a ?x)" gives tokens P, a,
  // ?x.
  std::vector<std::string> w = {head};
  while (!r.at(')')) w.push_back(r.word());
  r.i++;
  n = new_PlNode(ATOM);
  n->atom = words(w);
  return n;
}

}  // namespace

PlNode* pl(const std::string& text) {
  // An empty string gives a null tree, so an empty pre or eff leaves that field null.
  if (text.empty()) return nullptr;
  Reader r{text};
  return node(r);
}

FactList* word_lists(const std::vector<std::vector<std::string>>& lists) {
  FactList* head = nullptr;
  FactList** tail = &head;
  for (const auto& l : lists) {
    FactList* f = new_FactList();
    f->item = words(l);
    *tail = f;
    tail = &f->next;
  }
  return head;
}

PlOperator* pl_operator(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& params,
                        const std::string& pre, const std::string& eff) {
  PlOperator* o = new_PlOperator(name.c_str());
  std::vector<std::vector<std::string>> p;
  for (const auto& [v, t] : params) p.push_back({v, t});
  o->params = word_lists(p);
  o->num_real_params = static_cast<int>(params.size());
  o->preconds = pl(pre);
  o->effects = pl(eff);
  return o;
}

// Sets each global to zero or null; the pointers are dropped here without a free call. The hash
// tables are reset after allocate_after_parser has run.
void reset_grounding_state() {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  reset_symbol_tables();
  gorig_constant_list = gpredicates_and_types = gfunctions_and_types = nullptr;
  gorig_initial_facts = gorig_goal_facts = nullptr;
  gloaded_ops = gderived_predicates = nullptr;
  gnum_derived_predicates = 0;
  gnum_full_initial = 0;
  ggoal = nullptr;
  timed_nodes = nullptr;
  timed_wff = nullptr;
  gnum_timed_initial = 0;
  gnum_operators = 0;
  ginitial = nullptr;
  gnum_initial = 0;
  clear_records(&gfull_initial);
  allocate_after_parser();
  reset_cvar_hash_table();
  reset_cvar_hash_table_effects();
  reset_numvar_hash_table();
  gnum_fullnum_initial = 0;
}
