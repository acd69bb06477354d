#!/usr/bin/env python3
"""Runs every mode of the planner at several seeds on small problems and
reports the runs that break a promise.

Problems: every folder of bench/probes and of ../shared/fixtures that holds
domain.pddl and problem.pddl. A folder may also hold:
- valid-plan.txt: a plan the checker accepts, so the problem is solvable;
  the sweep checks that it is accepted, and then no run may write a
  "no solution" file or say that the problem is unsolvable;
- options.txt: planner options added to every run of the folder (one line,
  words separated by blanks), e.g. "-t 0.0001".

Runs, each in a fresh work folder with copies of the problem's files:
"-speed", "-n 3", "-quality", "-speed -onlybestfirst", "-speed -restarts 0",
"-speed -nomutex" and "-speed -lowmemory", each at every seed, with
"-cputime T".

Checked for every run: no signal and no sanitizer report; its CPU time
(user + system) within max(0.5 s, 10%) of "-cputime"; every plan file
accepted by "plancheck -t 0.0002"; with a valid-plan.txt, no "no solution"
file and no "unsolvable" text. Runs that end without a plan on a problem
with a valid plan are counted (not a failure: the search may miss).

The folder of every failing run is kept (-k) with command.txt.

usage: bench/probe_sweep.py [-b BUILD] [-t SECONDS] [--seeds LIST] [-j JOBS]
           [-k KEEP_DIR] [--problems REGEX] [--modes REGEX] [--list-unsolved]
"""

import argparse
import os
import re
import resource
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
TOLERANCE = "0.0002"  # as in the other sweeps: below the planner's separation

MODES = [
    ["-speed"],
    ["-n", "3"],
    ["-quality"],
    ["-speed", "-onlybestfirst"],
    ["-speed", "-restarts", "0"],
    ["-speed", "-nomutex"],
    ["-speed", "-lowmemory"],
]
PLAN_FILE = re.compile(r"^plan_problem\.pddl(?:_\d+)?\.SOL$")
UNSOLVABLE = re.compile(r"unsolvable|can not be reached|simplified to FALSE")
# Options of fixture folders (read-only, so they cannot hold options.txt).
FIXTURE_OPTIONS = {"fixtures/short-action-at-min-separation": ["-t", "0.0001"]}
# valid-plan.txt files that the checker refuses for its own strictness: the
# start and end of one action closer than the checker's tolerance (another
# validator accepts them); the problem still counts as solvable.
CHECKER_STRICTER = {
    "fixtures/duration-rounds-to-zero",
    "fixtures/short-action-at-min-separation",
    "probes/proof-duration-below-resolution",
}


def seed_list(text):
    seeds = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        seeds += list(range(int(a), int(b or a) + 1))
    return seeds


def folders(shared, regex):
    chosen = []
    for root, tag in ((os.path.join(HERE, "probes"), "probes"), (os.path.join(shared, "fixtures"), "fixtures")):
        if not os.path.isdir(root):
            continue
        for name in sorted(os.listdir(root)):
            d = os.path.join(root, name)
            if all(os.path.isfile(os.path.join(d, f)) for f in ("domain.pddl", "problem.pddl")):
                if not regex or re.search(regex, tag + "/" + name):
                    chosen.append((tag + "/" + name, d))
    return chosen


class Sweep:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.tav = os.path.join(self.build, "tav")
        self.checker = os.path.join(self.build, "plancheck")
        for b in (self.tav, self.checker):
            if not os.access(b, os.X_OK):
                sys.exit("probe_sweep: %s is missing (make build)" % b)
        self.t = args.t
        self.keep = os.path.abspath(args.k)
        self.lock = threading.Lock()
        self.counts = {"runs": 0, "plans": 0, "invalid": 0, "false-claims": 0, "over-limit": 0, "signals": 0,
                       "unsolved-solvable": 0, "bad-valid-plan": 0}
        self.failures = []
        self.unsolved = []

    def options(self, name, src):
        if os.path.isfile(os.path.join(src, "options.txt")):
            return open(os.path.join(src, "options.txt")).read().split()
        return list(FIXTURE_OPTIONS.get(name, []))

    def check(self, folder, plan, extra=()):
        # A separation below the checker's tolerance is the checker's too.
        tol = TOLERANCE
        if "-t" in extra[:-1]:
            tol = "%g" % min(float(TOLERANCE), float(extra[list(extra).index("-t") + 1]))
        r = subprocess.run([self.checker, "-t", tol, "domain.pddl", "problem.pddl", plan], cwd=folder,
                           capture_output=True, text=True)
        return r.returncode == 0, (r.stdout + r.stderr).strip().splitlines()[-1:] or [""]

    def run(self, name, src, mode, seed):
        work = tempfile.mkdtemp(prefix="probe-")
        for f in os.listdir(src):
            if f.endswith(".pddl") or f.endswith(".txt"):
                shutil.copy(os.path.join(src, f), work)
        extra = self.options(name, src)
        solvable = os.path.isfile(os.path.join(src, "valid-plan.txt"))
        cmd = [self.tav, "-o", "domain.pddl", "-f", "problem.pddl"] + mode + ["-seed", str(seed), "-cputime",
                                                                             str(self.t)] + extra
        cap = int(3 * self.t + 10)

        def limits():
            resource.setrlimit(resource.RLIMIT_CPU, (cap, cap))

        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with open(os.path.join(work, "out.txt"), "w") as out, open(os.path.join(work, "err.txt"), "w") as err:
            p = subprocess.Popen(cmd, cwd=work, stdout=out, stderr=err, preexec_fn=limits)
            _, status, usage = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
        cpu = usage.ru_utime + usage.ru_stime
        problems = []
        if p.returncode < 0 or p.returncode > 128:
            problems.append(("signals", "status %d" % p.returncode))
        errtext = open(os.path.join(work, "err.txt"), errors="replace").read()
        if "Sanitizer" in errtext or "runtime error" in errtext:
            problems.append(("signals", "sanitizer report"))
        if cpu > self.t + max(0.5, 0.1 * self.t):
            problems.append(("over-limit", "%.2f s CPU" % cpu))
        outtext = open(os.path.join(work, "out.txt"), errors="replace").read()
        plans = sorted(f for f in os.listdir(work) if PLAN_FILE.match(f))
        real_plans = 0
        for plan in plans:
            body = open(os.path.join(work, plan), errors="replace").read()
            if "no solution" in body:
                if solvable:
                    problems.append(("false-claims", "%s says no solution" % plan))
                continue
            real_plans += 1
            ok, msg = self.check(work, plan, extra)
            if not ok:
                problems.append(("invalid", "%s: %s" % (plan, msg[0])))
        if solvable and UNSOLVABLE.search(outtext) and not any(k == "false-claims" for k, _ in problems):
            problems.append(("false-claims", "output: " + UNSOLVABLE.search(outtext).group(0)))
        with self.lock:
            self.counts["runs"] += 1
            self.counts["plans"] += real_plans
            if solvable and real_plans == 0 and not problems:
                self.counts["unsolved-solvable"] += 1
                self.unsolved.append("%s %s seed %d" % (name, " ".join(mode), seed))
            for kind, what in problems:
                self.counts[kind] += 1
                self.failures.append("%s %s seed %d: %s" % (name, " ".join(mode), seed, what))
        if problems:
            dest = os.path.join(self.keep, name.replace("/", "_"), "_".join(m.strip("-") for m in mode) + "_s%d" % seed)
            shutil.rmtree(dest, ignore_errors=True)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copytree(work, dest)
            with open(os.path.join(dest, "command.txt"), "w") as f:
                f.write(" ".join(shlex.quote(c) for c in cmd) + "\n")
        shutil.rmtree(work, ignore_errors=True)

    def check_valid_plan(self, name, src):
        if not os.path.isfile(os.path.join(src, "valid-plan.txt")) or name in CHECKER_STRICTER:
            return
        work = tempfile.mkdtemp(prefix="probe-")
        for f in ("domain.pddl", "problem.pddl", "valid-plan.txt"):
            shutil.copy(os.path.join(src, f), work)
        ok, msg = self.check(work, "valid-plan.txt", self.options(name, src))
        shutil.rmtree(work, ignore_errors=True)
        if not ok:
            with self.lock:
                self.counts["bad-valid-plan"] += 1
                self.failures.append("%s: valid-plan.txt refused by the checker: %s" % (name, msg[0]))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-b", dest="build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("-t", type=float, default=3.0)
    ap.add_argument("--seeds", default="1-3")
    ap.add_argument("-j", type=int, default=3)
    ap.add_argument("-k", default=os.path.join(HERE, "probe-sweep-failures"))
    ap.add_argument("--problems", default="")
    ap.add_argument("--modes", default="", help="regular expression on the mode words")
    ap.add_argument("--list-unsolved", action="store_true",
                    help="also list the runs without a plan on problems with a valid plan")
    ap.add_argument("--shared", default=os.path.join(SOURCE, "..", "shared"))
    args = ap.parse_args()
    sweep = Sweep(args)
    chosen = folders(os.path.abspath(args.shared), args.problems)
    modes = [m for m in MODES if not args.modes or re.search(args.modes, " ".join(m))]
    jobs = [(n, s, m, seed) for n, s in chosen for m in modes for seed in seed_list(args.seeds)]
    for n, s in chosen:
        sweep.check_valid_plan(n, s)
    with ThreadPoolExecutor(max_workers=args.j) as pool:
        for f in [pool.submit(sweep.run, *j) for j in jobs]:
            f.result()
    if args.list_unsolved:
        for line in sorted(sweep.unsolved):
            print("UNSOLVED " + line)
    for line in sorted(sweep.failures):
        print("FAIL " + line)
    print("problems %d  " % len(chosen) + "  ".join("%s %d" % kv for kv in sweep.counts.items()))
    bad = sum(sweep.counts[k] for k in ("invalid", "false-claims", "over-limit", "signals", "bad-valid-plan"))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
