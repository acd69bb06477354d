#!/usr/bin/env python3
"""Checks the partial-order files ("-pop") of the planner against the plans
they order.

Every run takes one problem (every fixture of ../shared/fixtures and the
first problem of every family of each corpus), one of the modes "-speed",
"-n 3" and "-quality", a seed, "-cputime" and "-pop"; the same command
without "-pop" runs beside it. A partial-order file is faulty when

- a line is no "(A)-->(B)[ES|EE|SS|SE]" (a trace's "[#index]" in a name is
  not);
- two numbered files of one run are the same while their runs' summaries
  tell different plans, or the run still lists "Plan computed:";
- compared with the plan of the run without "-pop" (the plan of the same
  number, when both runs report the same figures for it: the local search
  draws the same moves, but a time limit can end the runs at different
  points and "-quality" keeps what its deadline finds): it names an action
  that is not in that plan; it orders an action against itself while the
  plan holds it once; its orders make a cycle among the starts and ends of
  the actions (each action's start before its end, each line one happening
  of its kind before the other; actions the plan holds twice, which share a
  name, are left out); the summary's action count is not the number of that
  plan's lines; or, where the run without "-pop" lists its last plan, the
  run with it does not list that file's lines.

usage: bench/pop_check.py [-b BUILD] [-j JOBS] [-t CPU_SECONDS] [--seeds N]
           [--modes LIST] [--only REGEX] [-k KEEP_DIR]

The work folders of the faulty runs are kept in KEEP_DIR (default
bench/sweep-failures/pop). The last line reads "N passed, N failed".
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SHARED = os.path.join(SOURCE, "..", "shared")
LINE = re.compile(r"^(\([^()]*\))-->(\([^()]*\))\[(ES|EE|SS|SE)\]$")
MODES = {"speed": ["-speed"], "n3": ["-n", "3"], "quality": ["-quality"]}


def problems():
    """(name, domain, problem) of every fixture and of the first problem of
    every corpus family."""
    out = []
    fixtures = os.path.join(SHARED, "fixtures")
    if os.path.isdir(fixtures):
        for name in sorted(os.listdir(fixtures)):
            d = os.path.join(fixtures, name)
            if os.path.isfile(os.path.join(d, "domain.pddl")):
                out.append(("fixture/" + name, os.path.join(d, "domain.pddl"), os.path.join(d, "problem.pddl")))
    for corpus in ("benchmarks", "benchmarks-wide"):
        root = os.path.join(SHARED, corpus)
        tsv = os.path.join(root, "instances.tsv")
        if not os.path.isfile(tsv):
            continue
        seen = set()
        for line in open(tsv):
            family, domain, problem = line.rstrip("\n").split("\t")[:3]
            if family in seen:
                continue
            seen.add(family)
            out.append((corpus + "/" + family, os.path.join(root, domain), os.path.join(root, problem)))
    return out


def plan_names(text):
    """Action names of a plan file, one per plan line."""
    names = []
    for line in text.splitlines():
        if not line or line.startswith(";"):
            continue
        m = re.search(r"\([^()]*\)", line)
        if m:
            names.append(m.group(0))
    return names


def pop_faults(pop, plan=None):
    """What is wrong with the partial order `pop`; with `plan` (a list of
    action names) also what does not belong to that plan."""
    faults = []
    count = {}
    for a in plan or []:
        count[a] = count.get(a, 0) + 1
    edges = {}
    for line in pop.splitlines():
        m = LINE.match(line)
        if not m:
            faults.append("not a pair: " + line)
            continue
        a, b, kind = m.groups()
        if plan is None:
            continue  # a name may stand for two actions of the plan
        for x in (a, b):
            if x not in count:
                faults.append("not in the plan: " + x)
        if a == b and count.get(a, 0) < 2:
            faults.append("ordered against itself: " + line)
        if count.get(a) != 1 or count.get(b) != 1:
            continue  # one name for two happenings of the plan
        for x in (a, b):
            edges.setdefault((x, "S"), set()).add((x, "E"))
            edges.setdefault((x, "E"), set())
        edges[(a, kind[0])].add((b, kind[1]))
    state = {}

    def cyclic(v):
        state[v] = 1
        for w in edges.get(v, ()):
            if state.get(w) == 1 or (w not in state and cyclic(w)):
                return True
        state[v] = 2
        return False

    sys.setrecursionlimit(100000)
    for v in list(edges):
        if v not in state and cyclic(v):
            faults.append("cycle")
            break
    return faults


def summaries(out):
    """The figures the run reports for each plan, in order (the numbered
    summaries of "-n", the one of "-speed", the last one of "-quality")."""
    found = []
    for m in re.finditer(r"\n(Solution number: \d+|Solution found:)\n(.*?)(?=\n\s*Plan file:|\n\n|$)", out, re.S):
        figures = []
        for key in ("Actions", "Duration", "Plan quality", "Execution cost"):
            f = re.search(r"\n" + key + r":\s+([-0-9.]+)", m.group(0))
            if f:
                figures.append((key, f.group(1)))
        found.append(dict(figures))
    return found


def run(build, cwd, args, cpu):
    cmd = [os.path.join(build, "tav")] + args
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, errors="replace",
                           timeout=cpu * 6 + 60, env=dict(os.environ, LC_ALL="C"))
        return p.returncode, p.stdout
    except subprocess.TimeoutExpired:
        return "timeout", ""


def one(job):
    name, domain, problem, mode, seed, build, cpu, keep = job
    work = tempfile.mkdtemp(prefix="pop-check-")
    report = {"name": name, "mode": mode, "seed": seed, "files": 0, "compared": 0, "faults": []}
    try:
        for sub in ("pop", "plain"):
            os.mkdir(os.path.join(work, sub))
            shutil.copy(domain, os.path.join(work, sub, "domain.pddl"))
            shutil.copy(problem, os.path.join(work, sub, "problem.pddl"))
        base = ["-o", "domain.pddl", "-f", "problem.pddl"] + MODES[mode] + ["-seed", str(seed), "-cputime", str(cpu)]
        status, out = run(build, os.path.join(work, "pop"), base + ["-pop"], cpu)
        pstatus, pout = run(build, os.path.join(work, "plain"), base, cpu)
        report["status"] = status
        if status not in (0, 1):
            report["faults"].append("status %s" % status)
        pop_dir = os.path.join(work, "pop")
        # A "no solution" file of the plan writers has the same name as a
        # first partial-order file in "-n" and "-quality" modes.
        numbered = sorted((int(m.group(1)), f) for f in os.listdir(pop_dir)
                          for m in [re.match(r"plan_problem\.pddl_(\d+)\.SOL$", f)]
                          if m and not open(os.path.join(pop_dir, f)).read().startswith("\n; Version"))
        report["files"] = len(numbered)
        texts = [open(os.path.join(pop_dir, f)).read() for _, f in numbered]
        for (k, _), text in zip(numbered, texts):
            for f in pop_faults(text):
                report["faults"].append("file %d: %s" % (k, f))
            if "[#" in text:
                report["faults"].append("file %d: a trace name" % k)
        if numbered and "Plan computed:" in out:
            report["faults"].append("lists 'Plan computed:'")
        figures = summaries(out)
        plain_figures = summaries(pout)
        for i in range(len(texts)):
            for j in range(i + 1, len(texts)):
                if texts[i] == texts[j] and texts[i] and (i >= len(figures) or j >= len(figures)
                                                          or figures[i] != figures[j]):
                    report["faults"].append("files %d and %d are the same" % (numbered[i][0], numbered[j][0]))
        # The plans of the run without "-pop".
        plain_dir = os.path.join(work, "plain")
        if mode == "n3":
            plain = {int(m.group(1)): os.path.join(plain_dir, f) for f in os.listdir(plain_dir)
                     for m in [re.match(r"plan_problem\.pddl_(\d+)\.SOL$", f)] if m}
            pairs = [(k, text, plain.get(k), figures[k - 1] if k - 1 < len(figures) else None,
                      plain_figures[k - 1] if k - 1 < len(plain_figures) else None)
                     for (k, _), text in zip(numbered, texts)]
        else:
            cands = [os.path.join(plain_dir, f) for f in ("plan_problem.pddl.SOL", "plan_problem.pddl_1.SOL")
                     if os.path.isfile(os.path.join(plain_dir, f))]
            pairs = []
            if numbered and cands:
                pairs = [(numbered[-1][0], texts[-1], cands[0], figures[-1] if figures else None,
                          plain_figures[-1] if plain_figures else None)]
        for k, text, plan_file, fig, pfig in pairs:
            if plan_file is None or fig is None or fig != pfig:
                continue
            plan_text = open(plan_file).read()
            # "-quality" reports and lists the plan it keeps: that listing is
            # the plan (its STRIPS file can hold a later plan of the same
            # quality with fewer actions).
            if mode == "quality" and "\nPlan computed:" in pout:
                listing = pout[pout.rindex("\nPlan computed:"):]
                plan_text = listing[:listing.find("\n\n", 1)]
                plan_text = "\n".join(l for l in plan_text.splitlines() if re.match(r"\s*[0-9.]+: \(", l))
            plan = plan_names(plan_text)
            report["compared"] += 1
            for f in pop_faults(text, plan):
                report["faults"].append("file %d against the plan: %s" % (k, f))
            # Where the run without "-pop" lists its last plan, this one
            # lists the order of that plan.
            if k == numbered[-1][0] and "Plan computed:" in pout and ("\n\n" + text) not in out:
                report["faults"].append("file %d: the final listing is not its order" % k)
            if "Actions" in fig and int(fig["Actions"]) != len(plan):
                report["faults"].append("file %d: Actions %s, plan of %d lines" % (k, fig["Actions"], len(plan)))
        if report["faults"] and keep:
            dest = os.path.join(keep, "%s-%s-%d" % (name.replace("/", "_"), mode, seed))
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(work, dest)
            open(os.path.join(dest, "pop", "out.txt"), "w").write(out)
            open(os.path.join(dest, "plain", "out.txt"), "w").write(pout)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-b", default=os.path.join(SOURCE, "build"))
    ap.add_argument("-j", type=int, default=3)
    ap.add_argument("-t", type=int, default=5)
    ap.add_argument("--seeds", type=int, default=3)
    ap.add_argument("--modes", default="speed,n3,quality")
    ap.add_argument("--only", default="")
    ap.add_argument("-k", default=os.path.join(HERE, "sweep-failures", "pop"))
    a = ap.parse_args()
    jobs = [(n, d, p, mode, seed, a.b, a.t, a.k) for n, d, p in problems() if re.search(a.only, n)
            for mode in a.modes.split(",") for seed in range(1, a.seeds + 1)]
    totals = {}
    bad = 0
    with ThreadPoolExecutor(max_workers=min(a.j, 3)) as pool:
        for r in pool.map(one, jobs):
            t = totals.setdefault(r["mode"], {"runs": 0, "files": 0, "compared": 0, "faulty": 0})
            t["runs"] += 1
            t["files"] += r["files"]
            t["compared"] += r["compared"]
            if r["faults"]:
                t["faulty"] += 1
                bad += 1
                print("FAULT %s %s seed %d: %s" % (r["name"], r["mode"], r["seed"], "; ".join(r["faults"][:5])),
                      flush=True)
    for mode, t in totals.items():
        print("%-8s runs %4d  pop files %4d  compared with the plan %4d  faulty runs %d"
              % (mode, t["runs"], t["files"], t["compared"], t["faulty"]))
    print("%d passed, %d failed" % (sum(t["runs"] for t in totals.values()) - bad, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
