#include "simulate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "eval.h"
#include "world.h"

namespace {

// One action of the plan, bound to its objects.
struct Step {
  const PlanLine* line;
  PlOperator* op;
  bool durative;
  std::vector<Binding> env;
  // Variables of ":vars" that the plan line leaves to the checker: the
  // first binding under which the action can start is taken.
  const TypedList* open_vars = nullptr;
  double start, duration, end;
  int start_group = -1, end_group = -1;
  std::vector<ContEffect> cont;
};

enum HapKind { HAP_INSTANT, HAP_START, HAP_END, HAP_TIL };

struct Happening {
  double time;
  HapKind kind;
  int index;  // step, or timed literal
  int order;
};

// What one happening of a group read, and what it does.
struct HapEval {
  Reads reads;
  Effects eff;
  std::string failed;  // the condition that does not hold, when one fails
};

std::vector<Step> ssteps;

bool has_wrapper(const PlNode* n) {
  for (; n != nullptr; n = n->next) {
    if (n->connective == AT_START || n->connective == AT_END || n->connective == OVER_ALL) return true;
    if (n->connective == AND && has_wrapper(n->children)) return true;
  }
  return false;
}

std::string fmt_time(double t) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.4f", t);
  return buf;
}

std::string describe(const Happening& h) {
  if (h.kind == HAP_TIL) {
    const World::Til& til = gw.tils[h.index];
    std::string a = atom_text(til.atom);
    return "timed literal (at " + fmt_time(til.time) + " " + (til.add ? a : "(not " + a + ")") + ")";
  }
  const Step& s = ssteps[h.index];
  std::string d = "line " + std::to_string(s.line->line) + " " + s.line->text;
  if (h.kind == HAP_START) d += " start";
  if (h.kind == HAP_END) d += " end";
  return d;
}

[[noreturn]] void invalid(const std::string& fmt, const std::string& a, const std::string& b = "",
                          const std::string& c = "") {
  std::string msg = fmt;
  for (const std::string* part : {&a, &b, &c}) {
    size_t at = msg.find("%s");
    if (at == std::string::npos) break;
    msg.replace(at, 2, *part);
  }
  check_exit(CHECK_INVALID, "invalid: %s", msg.c_str());
}

void instantiate(const PlanFile& plan) {
  for (const PlanLine& l : plan.steps) {
    auto it = gw.ops.find(l.name);
    std::string where = "line " + std::to_string(l.line);
    if (it == gw.ops.end()) invalid("%s: unknown action %s", where, l.name);
    PlOperator* op = it->second;
    int arity = 0;
    for (const TypedList* p = op->typed_params; p != nullptr; p = p->next) arity++;
    // An operator with ":vars" is named by its ":parameters" alone, as the
    // planner writes it, or by all its variables.
    bool real_only = op->num_real_params < arity && op->num_real_params == (int)l.args.size();
    if (arity != (int)l.args.size() && !real_only)
      invalid("%s: %s takes " + std::to_string(arity) + " arguments, not " + std::to_string(l.args.size()), where,
              l.text);
    Step s;
    s.line = &l;
    s.op = op;
    const TypedList* p = op->typed_params;
    for (const std::string& a : l.args) {
      int o = find_object(a);
      if (o < 0 || o >= gw.num_declared) invalid("%s: unknown object %s", where, a);
      if (!obj_has_type(o, p->type))
        invalid("%s: %s is not of the type of parameter %s", where, a,
                std::string(p->name) + (p->type != nullptr && p->type->item ? std::string(" - ") + p->type->item : ""));
      s.env.push_back({p->name, o});
      p = p->next;
    }
    s.open_vars = p;
    s.durative = op->duration != nullptr || has_wrapper(op->preconds) || has_wrapper(op->effects);
    if (s.durative && !l.has_duration) invalid("%s: durative action %s without a duration", where, l.text);
    s.start = l.time;
    s.duration = s.durative ? l.duration : 0;
    s.end = s.start + s.duration;
    ssteps.push_back(std::move(s));
  }
}

bool sorted_has(const std::vector<int>& v, int x) { return std::binary_search(v.begin(), v.end(), x); }

bool additive(int op) { return op == INCREASE || op == DECREASE; }

// Why `y` interferes with `x` (empty when it does not): y deletes or adds
// what x reads (also what a derived condition of x rests on), deletes what
// x adds, or changes a fluent that x reads or also changes (two additive
// changes commute and are allowed).
std::string interference(const HapEval& x, const std::string& xn, const HapEval& y, const std::string& yn) {
  for (int a : y.eff.dels) {
    if (sorted_has(x.reads.atoms, a)) return yn + " deletes " + atom_text(a) + " that " + xn + " needs";
    if (std::find(x.eff.adds.begin(), x.eff.adds.end(), a) != x.eff.adds.end())
      return yn + " deletes " + atom_text(a) + " that " + xn + " adds";
  }
  for (int a : y.eff.adds)
    if (sorted_has(x.reads.atoms, a)) return yn + " adds " + atom_text(a) + " that " + xn + " reads";
  for (const NumEffect& e : y.eff.num) {
    if (sorted_has(x.reads.fluents, e.fluent))
      return yn + " changes " + fluent_text(e.fluent) + " that " + xn + " reads";
    for (const NumEffect& f : x.eff.num)
      if (f.fluent == e.fluent && !(additive(e.op) && additive(f.op)))
        return xn + " and " + yn + " both change " + fluent_text(e.fluent);
  }
  // A derived condition reads every atom its rules name, transitively,
  // whether or not the change alters its value.
  for (int a : y.eff.dels)
    if (sorted_has(x.reads.basis, a))
      return yn + " deletes " + atom_text(a) + " that a derived condition of " + xn + " rests on";
  for (int a : y.eff.adds)
    if (sorted_has(x.reads.basis, a))
      return yn + " adds " + atom_text(a) + " that a derived condition of " + xn + " rests on";
  return "";
}

// Over-all conditions of `s` in `state`.
void check_over_all(const Step& s, CheckState& state, double time) {
  EvalCtx c;
  c.s = &state;
  c.env = s.env;
  c.duration = s.duration;
  const PlNode* f = failing_timed_condition(s.op->preconds, OVER_ALL, c);
  if (f != nullptr)
    invalid("time %s: over all condition of %s broken: %s", fmt_time(time),
            "line " + std::to_string(s.line->line) + " " + s.line->text, failing_part(f, c));
}

// Duration constraints of a durative action at its start; empty when they hold.
std::string duration_failure(const Step& s, EvalCtx& c, double tolerance) {
  std::vector<const PlNode*> todo;
  if (s.op->duration != nullptr) todo.push_back(s.op->duration);
  while (!todo.empty()) {
    const PlNode* n = todo.back();
    todo.pop_back();
    if (n->connective == AND) {
      for (const PlNode* k = n->children; k != nullptr; k = k->next) todo.push_back(k);
      continue;
    }
    if (n->connective != DURATION_CONSTRAINT || n->children == nullptr) continue;
    const PlNode* cmp = n->children;
    double v;
    if (!eval_expr(cmp->children->next, c, &v))
      return "duration constraint " + node_text(n, c.env) + " has no value: " + c.error;
    double d = s.duration, slack = tolerance + 1e-9;
    bool ok = cmp->connective == EQUAL               ? std::fabs(d - v) <= slack
              : cmp->connective == LESS_THAN_OR_EQUAL ? d <= v + slack
              : cmp->connective == GREATER_OR_EQUAL   ? d >= v - slack
              : cmp->connective == LESS_THAN          ? d < v + slack
                                                      : d > v - slack;
    if (!ok) {
      char buf[64];
      snprintf(buf, sizeof buf, "%.4f", v);
      return "duration " + fmt_time(d) + " breaks " + node_text(n, c.env) + " with ?duration bound " + buf;
    }
  }
  return "";
}

// Why step `s` cannot start (or happen) in `state` with its bindings; empty
// when it can. Records what it reads in `reads` when given.
std::string start_failure(const Step& s, CheckState& state, HapKind kind, double tolerance, Reads* reads) {
  EvalCtx c;
  c.s = &state;
  c.env = s.env;
  c.duration = s.duration;
  c.reads = reads;
  if (kind == HAP_INSTANT) {
    if (!eval_formula(s.op->preconds, c)) return "precondition not satisfied: " + failing_part(s.op->preconds, c);
    return "";
  }
  std::string failed = duration_failure(s, c, tolerance);
  if (!failed.empty()) return failed;
  const PlNode* f = failing_timed_condition(s.op->preconds, AT_START, c);
  return f == nullptr ? "" : "at start condition not satisfied: " + failing_part(f, c);
}

// Binds the ":vars" variables the plan line left open, from `v` on, to the
// first objects (in declaration order) under which the step can start in
// `state`; true when it found such a binding.
bool bind_open_vars(Step& s, const TypedList* v, CheckState& state, HapKind kind, double tolerance) {
  if (v == nullptr) return start_failure(s, state, kind, tolerance, nullptr).empty();
  for (int o : objects_of(v->type)) {
    s.env.push_back({v->name, o});
    if (bind_open_vars(s, v->next, state, kind, tolerance)) return true;
    s.env.pop_back();
  }
  return false;
}

void evaluate(const Happening& h, CheckState& state, HapEval& out, double tolerance) {
  if (h.kind == HAP_TIL) {
    const World::Til& til = gw.tils[h.index];
    (til.add ? out.eff.adds : out.eff.dels).push_back(til.atom);
    return;
  }
  if (h.kind != HAP_END && ssteps[h.index].open_vars != nullptr) {
    Step& open = ssteps[h.index];
    if (!bind_open_vars(open, open.open_vars, state, h.kind, tolerance)) {
      // No binding lets it start: judge it under the first one.
      for (const TypedList* v = open.open_vars; v != nullptr; v = v->next) {
        std::vector<int> objs = objects_of(v->type);
        if (objs.empty()) invalid("%s: no object for variable %s", describe(h), v->name);
        open.env.push_back({v->name, objs.front()});
      }
    }
    open.open_vars = nullptr;
  }
  const Step& s = ssteps[h.index];
  EvalCtx c;
  c.s = &state;
  c.env = s.env;
  c.duration = s.duration;
  c.reads = &out.reads;
  if (h.kind != HAP_END) {
    out.failed = start_failure(s, state, h.kind, tolerance, &out.reads);
  } else {
    const PlNode* f = failing_timed_condition(s.op->preconds, AT_END, c);
    if (f != nullptr) out.failed = "at end condition not satisfied: " + failing_part(f, c);
  }
  // Interference reads the conditions as written, not only the parts the
  // evaluation needed.
  EvalCtx r = c;
  r.reads = &out.reads;
  record_timed_reads(s.op->preconds, h.kind == HAP_END ? AT_END : AT_START, r);
  Phase ph = h.kind == HAP_INSTANT ? PHASE_INSTANT : h.kind == HAP_START ? PHASE_START : PHASE_END;
  if (!collect_effects(s.op->effects, c, ph, s.durative, out.eff))
    invalid("time %s: %s: %s", fmt_time(h.time), describe(h), c.error);
}

// Moves the continuous effects of the running actions on from `from` to
// the group `g` at time `to`.
void advance(CheckState& state, double from, double to, int g) {
  std::vector<std::pair<int, double>> deltas;
  for (const Step& s : ssteps) {
    if (s.cont.empty() || s.start_group >= g || s.end_group < g) continue;
    double lo = std::max(from, s.start), hi = s.end_group == g ? s.end : to;
    if (hi <= lo) continue;
    EvalCtx c;
    c.s = &state;
    c.env = s.env;
    c.duration = s.duration;
    for (const ContEffect& e : s.cont) {
      c.env = e.env;
      double rate;
      if (!eval_expr(e.rate, c, &rate))
        invalid("time %s: rate of a continuous effect of %s has no value: %s", fmt_time(to),
                "line " + std::to_string(s.line->line) + " " + s.line->text, c.error);
      deltas.push_back({e.fluent, e.sign * rate * (hi - lo)});
    }
  }
  for (auto& [f, d] : deltas) {
    if (f >= (int)state.defined.size() || !state.defined[f])
      invalid("time %s: a continuous effect changes %s, which has no value", fmt_time(to), fluent_text(f));
    state.values[f] += d;
    state.derived_ok = false;
  }
}

}  // namespace

int check_plan(const PlanFile& plan, double tolerance) {
  instantiate(plan);
  std::vector<Happening> haps;
  int order = 0;
  for (size_t i = 0; i < gw.tils.size(); i++) haps.push_back({gw.tils[i].time, HAP_TIL, (int)i, order++});
  for (size_t i = 0; i < ssteps.size(); i++) {
    const Step& s = ssteps[i];
    if (!s.durative) {
      haps.push_back({s.start, HAP_INSTANT, (int)i, order++});
    } else {
      haps.push_back({s.start, HAP_START, (int)i, order++});
      haps.push_back({s.end, HAP_END, (int)i, order++});
    }
  }
  std::stable_sort(haps.begin(), haps.end(), [](const Happening& a, const Happening& b) { return a.time < b.time; });
  // Happenings at one time are one group, executed at once: all its
  // conditions are read in the state before it. Any two happenings closer
  // than the tolerance must not interfere, each pair judged by its own
  // distance: a gap of one tolerance (up to rounding of the decimal times)
  // separates, so happenings a little apart in a chain do not make their
  // ends simultaneous.
  const double same_time = 1e-9;
  double gap = std::max(tolerance - 1e-9, 1e-12);
  std::vector<std::vector<Happening>> groups;
  for (size_t i = 0; i < haps.size(); i++) {
    if (i == 0 || haps[i].time - haps[i - 1].time > same_time) groups.emplace_back();
    groups.back().push_back(haps[i]);
    int g = (int)groups.size() - 1;
    if (haps[i].kind == HAP_START || haps[i].kind == HAP_INSTANT) ssteps[haps[i].index].start_group = g;
    if (haps[i].kind == HAP_END || haps[i].kind == HAP_INSTANT) ssteps[haps[i].index].end_group = g;
  }

  // The happenings of the groups less than a tolerance before the current
  // one, with what they read and do.
  struct Recent {
    Happening hap;
    HapEval eval;
  };
  std::vector<Recent> recent;
  CheckState state = gw.init;

  state.derived_ok = false;
  double now = 0;
  for (int g = 0; g < (int)groups.size(); g++) {
    const std::vector<Happening>& group = groups[g];
    double t = group.front().time;
    advance(state, now, t, g);
    now = t;
    for (const Step& s : ssteps)
      if (s.durative && s.start_group < g && s.end_group >= g) check_over_all(s, state, t);

    std::vector<HapEval> evals(group.size());
    for (size_t i = 0; i < group.size(); i++) {
      evaluate(group[i], state, evals[i], tolerance);
      Reads& r = evals[i].reads;
      for (std::vector<int>* v : {&r.atoms, &r.fluents}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
      }
      r.basis = derived_basis(r.derived);
    }
    // Earlier happenings a tolerance or more before this group are done with.
    recent.erase(std::remove_if(recent.begin(), recent.end(), [&](const Recent& r) { return t - r.hap.time >= gap; }),
                 recent.end());

    auto same_step = [](const Happening& a, const Happening& b) {
      return a.kind != HAP_TIL && b.kind != HAP_TIL && a.index == b.index;
    };
    // Pairs with an earlier group: the earlier happening first, its time
    // named.
    for (const Recent& r : recent)
      for (size_t j = 0; j < group.size(); j++) {
        if (same_step(r.hap, group[j]) && !ssteps[r.hap.index].durative) continue;
        std::string an = describe(r.hap), bn = describe(group[j]);
        std::string why = interference(r.eval, an, evals[j], bn);
        if (why.empty()) why = interference(evals[j], bn, r.eval, an);
        if (!why.empty()) invalid("time %s: interfering happenings: %s", fmt_time(r.hap.time), why);
      }
    for (size_t i = 0; i < group.size(); i++)
      for (size_t j = i + 1; j < group.size(); j++) {
        const Happening &a = group[i], &b = group[j];
        // The start and end of one durative action of length (about) 0 are
        // two happenings at one instant: they must not interfere either.
        if (same_step(a, b) && !ssteps[a.index].durative) continue;
        std::string an = describe(a), bn = describe(b);
        std::string why = interference(evals[i], an, evals[j], bn);
        if (why.empty()) why = interference(evals[j], bn, evals[i], an);
        if (!why.empty()) invalid("time %s: interfering happenings: %s", fmt_time(t), why);
      }
    for (size_t i = 0; i < group.size(); i++)
      if (!evals[i].failed.empty())
        invalid("time %s: %s: %s", fmt_time(group[i].time), describe(group[i]), evals[i].failed);
    for (size_t i = 0; i < group.size(); i++) recent.push_back({group[i], evals[i]});
    for (size_t i = 0; i < group.size(); i++) {
      std::string error;
      if (!apply_effects(state, evals[i].eff, error))
        invalid("time %s: %s: %s", fmt_time(group[i].time), describe(group[i]), error);
      if (group[i].kind == HAP_START) ssteps[group[i].index].cont = evals[i].eff.cont;
    }
    for (const Step& s : ssteps)
      if (s.durative && s.start_group <= g && s.end_group > g) check_over_all(s, state, t);
  }

  double makespan = 0;
  for (const Step& s : ssteps)
    makespan = std::max(makespan, s.start + (s.durative ? s.duration : s.line->has_duration ? s.line->duration : 0));
  EvalCtx c;
  c.s = &state;
  c.total_time = makespan;
  for (const PlNode* goal : gw.goals)
    if (!eval_formula(goal, c)) invalid("goal not satisfied: %s", failing_part(goal, c));
  char buf[128];
  snprintf(buf, sizeof buf, "valid: length %zu, makespan %.4f", ssteps.size(), makespan);
  std::string verdict = buf;
  if (gw.metric != nullptr) {
    double v;
    if (!eval_expr(gw.metric, c, &v)) invalid("the metric has no value: %s", c.error);
    snprintf(buf, sizeof buf, ", metric %.4f", v);
    verdict += buf;
  }
  printf("%s\n", verdict.c_str());
  return CHECK_VALID;
}
