#!/usr/bin/env python3
"""Compares the figures a run reports for a temporal plan with the plan file.

For each problem, seed and mode ("-speed", "-n 2", "-quality") the planner
runs in a temporary copy of the problem; every plan file that a summary names
is checked with the plan checker, and the header's size line ("MakeSpan" or
"MetricValue") and the summary's "Duration" and "Plan quality" are compared
with the checker's makespan and metric, to the decimals they are printed
with. "Plan quality" is compared only where the problem has a metric.

Usage: [TAV=...] [PLANCHECK=...] bench/plan_figures.py [-cputime S] [-seeds 1,2] [-jobs N] [PROBLEM_DIRS...]
Without problem folders: the fixtures with durative actions and the first two
problems of every temporal family of both corpora (../shared next to the
repository). Prints one line per mismatch and a summary; exits 1 on any
mismatch or invalid plan.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = os.path.join(HERE, "..", "shared")
TAV = os.environ.get("TAV", os.path.join(HERE, "build", "tav"))
CHECK = os.environ.get("PLANCHECK", os.path.join(HERE, "build", "plancheck"))
MODES = [["-speed"], ["-n", "2"], ["-quality"]]


def temporal(domain):
    with open(domain, errors="replace") as f:
        return "durative-action" in f.read().lower()


def cases():
    out = []
    fix = os.path.join(SHARED, "fixtures")
    for name in sorted(os.listdir(fix)) if os.path.isdir(fix) else []:
        d = os.path.join(fix, name)
        dom = os.path.join(d, "domain.pddl")
        if os.path.isfile(dom) and temporal(dom):
            out.append(("fixtures/" + name, dom, os.path.join(d, "problem.pddl")))
    for corpus in ("benchmarks", "benchmarks-wide"):
        tsv = os.path.join(SHARED, corpus, "instances.tsv")
        if not os.path.isfile(tsv):
            continue
        taken = {}
        for line in open(tsv):
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3:
                continue
            fam, dom, prob = parts
            dom = os.path.join(SHARED, corpus, dom)
            if not temporal(dom) or taken.get(fam, 0) >= 2:
                continue
            taken[fam] = taken.get(fam, 0) + 1
            out.append((corpus + "/" + fam + "/" + os.path.basename(prob), dom, os.path.join(SHARED, corpus, prob)))
    return out


def close(printed, exact, decimals):
    # Rounding to the printed decimals, and the 32-bit float the planner
    # prints from.
    return abs(printed - exact) <= 0.5 * 10 ** -decimals + 1e-4 + 2e-7 * abs(exact)


def run_one(case, seed, mode, cputime):
    name, dom, prob = case
    tmp = tempfile.mkdtemp(prefix="tav-figs-")
    try:
        shutil.copy(dom, os.path.join(tmp, "domain.pddl"))
        shutil.copy(prob, os.path.join(tmp, "problem.pddl"))
        args = [TAV, "-o", "domain.pddl", "-f", "problem.pddl"] + mode + ["-seed", str(seed), "-cputime", str(cputime)]
        try:
            r = subprocess.run(args, cwd=tmp, capture_output=True, text=True, errors="replace", timeout=cputime * 4 + 30,
                               env=dict(os.environ, LC_ALL="C"))
            out, status = r.stdout, r.returncode
        except subprocess.TimeoutExpired:
            return [], ["%s seed %d %s: timeout" % (name, seed, " ".join(mode))]
        tag = "%s seed %d %s" % (name, seed, " ".join(mode))
        # Summary blocks with the file each names; a later block naming the
        # same file replaces an earlier one (the file was written over).
        blocks = {}
        for m in re.finditer(r"Solution (?:found|number)[^\n]*\n(.*?)Plan file:\s*(\S+)", out, re.S):
            body, plan = m.group(1), m.group(2)
            dur = re.search(r"Duration:\s*(\S+)", body)
            qual = re.search(r"Plan quality:\s*(\S+)", body)
            blocks[plan] = (float(dur.group(1)) if dur else None, float(qual.group(1)) if qual else None)
        rows, notes = [], []
        if status not in (0,):
            notes.append("%s: status %d" % (tag, status))
        for plan, (dur, qual) in blocks.items():
            path = os.path.join(tmp, plan)
            if not os.path.isfile(path):
                notes.append("%s: plan file %s missing" % (tag, plan))
                continue
            text = open(path, errors="replace").read()
            c = subprocess.run([CHECK, "-t", "0.0002", "domain.pddl", "problem.pddl", plan], cwd=tmp,
                               capture_output=True, text=True)
            v = re.search(r"valid: length \d+, makespan (\S+?)(?:, metric (\S+))?$", c.stdout.strip())
            if c.returncode != 0 or not v:
                rows.append((tag, plan, "invalid", c.stdout.strip()[-200:]))
                continue
            mk = float(v.group(1))
            metric = float(v.group(2)) if v.group(2) else None
            checks = []
            h = re.search(r"; (MakeSpan|MetricValue) (\S+)", text)
            if h and h.group(1) == "MakeSpan":
                checks.append(("header MakeSpan", float(h.group(2)), mk, 2))
            elif h and metric is not None:
                checks.append(("header MetricValue", float(h.group(2)), metric, 2))
            if dur is not None:
                checks.append(("Duration", dur, mk, 3))
            if qual is not None and metric is not None:
                checks.append(("Plan quality", qual, metric, 3))
            for what, printed, exact, dec in checks:
                ok = close(printed, exact, dec)
                rows.append((tag, plan, "ok" if ok else "mismatch",
                             "%s %s vs checker %.4f" % (what, ("%%.%df" % dec) % printed, exact)))
        if not blocks and "Solution" in out:
            notes.append("%s: no summary names a plan file" % tag)
        return rows, notes
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-cputime", type=int, default=10)
    ap.add_argument("-seeds", default="1,2")
    ap.add_argument("-jobs", type=int, default=3)
    ap.add_argument("dirs", nargs="*")
    a = ap.parse_args()
    todo = cases() if not a.dirs else [(d, os.path.join(d, "domain.pddl"), os.path.join(d, "problem.pddl"))
                                       for d in a.dirs]
    seeds = [int(s) for s in a.seeds.split(",")]
    jobs = [(c, s, m) for c in todo for s in seeds for m in MODES]
    counts = {"ok": 0, "mismatch": 0, "invalid": 0}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        for rows, notes in ex.map(lambda j: run_one(j[0], j[1], j[2], a.cputime), jobs):
            for n in notes:
                print("note:", n)
            for tag, plan, verdict, text in rows:
                counts[verdict] += 1
                if verdict != "ok":
                    print("%s: %s %s: %s" % (verdict, tag, plan, text))
            sys.stdout.flush()
    print("runs %d, figures ok %d, mismatches %d, invalid plans %d" % (len(jobs), counts["ok"], counts["mismatch"],
                                                                        counts["invalid"]))
    return 1 if counts["mismatch"] or counts["invalid"] else 0


if __name__ == "__main__":
    sys.exit(main())
