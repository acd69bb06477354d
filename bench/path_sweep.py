#!/usr/bin/env python3
"""Runs the planner down every search path on the fixtures and on the first
problem of every corpus family, and reports the runs that break a promise.

Problems: every folder of ../shared/fixtures (domain.pddl and problem.pddl;
other files there are ignored) and the first problem of every family of
../shared/benchmarks and ../shared/benchmarks-wide (instances.tsv).

Runs, each in its own work folder with copies of the domain and problem:
- search paths: "-speed", "-speed -onlybestfirst" and "-speed -restarts 0"
  at every seed, with "-cputime T";
- partial orders: "-speed", "-n 3" and "-quality", each with "-pop" and
  again without it (the plain run: one seed searches one way), with
  "-cputime POP_T";
- feedback: every valid plan file of these runs (the plain ones included)
  is given back with "-speed -input_plan PLAN -reschedule_input_plan
  -cputime T" in a fresh folder; the run must end with status 0 and write
  a plan the checker accepts. Plans with the same action lines are fed back
  once per problem.

Checked for every run: its exit status (a signal: killed by one, or a
status above 128; a sanitizer report on standard error), its CPU time
(user + system of the child) against its "-cputime" (over the limit: more
than max(0.5 s, 10%) past it), and every plan file with
"plancheck -t 0.0002". A safety limit (RLIMIT_CPU at 3 x the limit + 10 s,
and a wall-clock limit) stops a run that ignores its own; such kills are
counted. Checked for every "-pop" run ("no solution" files aside): (i)
the actions of the last partial-order file are actions of the plan the run
lists last (its own "Plan computed:" listing; with "-speed" and "-n" also
the plain run's plan of the same number, checked for every numbered file),
and no ordered pair is written more often than that plan's actions allow;
(ii) the ordering has no cycle among the starts and ends of the actions
(each action starting before it ends; self-loops included; a cycle through an
action the plan may hold twice cannot be told from a sound order and is
only noted); (iii) no name carries a trace mark such as "[#1]"; also that
the console shows the partial-order lines of the last file, not a timed
listing, and that its last "Actions:" counts the plan's actions.

The folder of every failing run is kept (-k) with the files, out.txt,
err.txt, the checker's verdicts and command.txt with the command that
repeats it (a "-pop" run keeps its plain twin in without-pop/).

usage: bench/path_sweep.py [-b BUILD] [-t SECONDS] [--pop-t SECONDS]
           [--seeds LIST] [--pop-seeds LIST] [-j JOBS] [-k KEEP_DIR]
           [--problems REGEX] [--record FILE]
  -b           build folder with tav and plancheck (default build; a
               sanitizer build such as build-test runs without a memory limit)
  -t           "-cputime" of the search-path and feedback runs (default 10)
  --pop-t      "-cputime" of the partial-order runs (default 5)
  --seeds      seeds of the search-path runs (default 1-3; "1,4,7" works too)
  --pop-seeds  seeds of the partial-order runs (default 1-3)
  -j           runs at the same time (default 3)
  -k           folder for the failing runs (default bench/path-sweep-failures)
  --problems   regular expression on the problem names (fixtures/NAME,
               benchmarks/FAMILY/instance-N, benchmarks-wide/FAMILY/...)
  --record     TSV file with one line per run (kind, problem, options or the
               fed plan's origin, status, plan files, valid, invalid), so
               that two builds can be compared run by run
"""

import argparse
import collections
import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
TOLERANCE = "0.0002"  # as in bench/option_sweep.py and bench/corpus.sh
OUTPUT_LIMIT = 64 * 1024 * 1024  # bytes per output file
MEMORY_LIMIT = 4096 * 1024 * 1024  # address space of a release run

SEARCH_PATHS = [["-speed"], ["-speed", "-onlybestfirst"], ["-speed", "-restarts", "0"]]
POP_MODES = [["-speed"], ["-n", "3"], ["-quality"]]

ACTION_LINE = re.compile(r"^\s*[-+0-9.eE]+\s*:\s*\(([^()]*)\)")  # plan files
LISTING_LINE = re.compile(r"^\s*[-+0-9.eE]+: \(([^()]*)\) \[D:")  # "Plan computed:"
POP_LINE = re.compile(r"^\(([^()]*)\)((?:\[#\d+\])?)-->\(([^()]*)\)((?:\[#\d+\])?)\[(ES|EE|SS|SE)\]$")
PLAN_FILE = re.compile(r"^plan_problem\.pddl(?:_(\d+))?\.SOL$")


def seed_list(text):
    seeds = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        seeds += list(range(int(a), int(b or a) + 1))
    return seeds


def problems(shared, regex):
    """(name, domain, problem) of every fixture and of the first problem of
    every family of both corpora, filtered by `regex`."""
    chosen = []
    fixtures = os.path.join(shared, "fixtures")
    for folder in sorted(os.listdir(fixtures)) if os.path.isdir(fixtures) else []:
        d, p = (os.path.join(fixtures, folder, f) for f in ("domain.pddl", "problem.pddl"))
        if os.path.isfile(d) and os.path.isfile(p):
            chosen.append(("fixtures/" + folder, d, p))
    for corpus in ("benchmarks", "benchmarks-wide"):
        listing = os.path.join(shared, corpus, "instances.tsv")
        seen = set()
        for line in open(listing) if os.path.isfile(listing) else []:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[0] in seen:
                continue
            seen.add(parts[0])
            name = "%s/%s/%s" % (corpus, parts[0], os.path.splitext(os.path.basename(parts[2]))[0])
            chosen.append((name, os.path.join(shared, corpus, parts[1]), os.path.join(shared, corpus, parts[2])))
    return [c for c in chosen if not regex or re.search(regex, c[0])]


def norm(name):
    return " ".join(name.upper().split())


def plan_files(cwd):
    """Plan files of a run folder in number order (the unnumbered one first)."""
    found = [(int(m.group(1) or 0), f) for f in os.listdir(cwd) for m in [PLAN_FILE.match(f)] if m]
    return [f for _, f in sorted(found)]


def plan_actions(path):
    return [norm(m.group(1)) for line in open(path, errors="replace")
            if not line.lstrip().startswith(";") for m in [ACTION_LINE.match(line)] if m]


def last_listing(out):
    """Actions of the last "Plan computed:" listing of a run's output, or
    None when it has none."""
    at = out.rfind("Plan computed:")
    if at < 0:
        return None
    names = []
    for line in out[at:].splitlines()[1:]:
        m = LISTING_LINE.match(line)
        if m:
            names.append(norm(m.group(1)))
        elif names or (line.strip() and "Time:" not in line):
            break
    return names


def cycle_groups(edges):
    """Strongly connected components of more than one node, and nodes with
    a self-loop (Tarjan's algorithm without recursion)."""
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, on, stack, groups = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)

    for root in list(graph):
        if root in index:
            continue
        visit(root)
        work = [(root, iter(graph[root]))]
        while work:
            v, it = work[-1]
            w = next(it, None)
            if w is not None:
                if w not in index:
                    visit(w)
                    work.append((w, iter(graph[w])))
                elif w in on:
                    low[v] = min(low[v], index[w])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                group = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    group.append(w)
                    if w == v:
                        break
                if len(group) > 1 or v in graph[v]:
                    groups.append(sorted(group))
    return groups


class Sweep:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.tav, self.checker = (os.path.join(self.build, b) for b in ("tav", "plancheck"))
        for b in (self.tav, self.checker):
            if not os.access(b, os.X_OK):
                sys.exit("path_sweep: %s is missing (make build)" % b)
        with open(self.tav, "rb") as f:
            self.sanitizer = b"__asan_init" in f.read()
        self.t, self.pop_t = args.cputime, args.pop_cputime
        self.keep_root = os.path.abspath(args.keep)
        self.work = tempfile.mkdtemp(prefix="tav-path-sweep-")
        self.lock = threading.Lock()
        self.fed = {}  # (problem, action lines) -> outcome of its feedback run
        self.serial = 0
        self.running = set()  # process groups to stop when the sweep is interrupted

    def folder(self, problem, files=()):
        with self.lock:
            self.serial += 1
            cwd = os.path.join(self.work, "run-%d" % self.serial)
        os.makedirs(cwd)
        shutil.copy(problem[1], os.path.join(cwd, "domain.pddl"))
        shutil.copy(problem[2], os.path.join(cwd, "problem.pddl"))
        for name, data in files:
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(data)
        return cwd

    def run(self, problem, options, limit, cwd, kind):
        """Runs tav with `options` and "-cputime limit" in cwd; returns the
        run record: status, CPU and wall time, plan files, checker verdicts
        and the failures seen."""
        argv = [self.tav, "-o", "domain.pddl", "-f", "problem.pddl"] + options + ["-cputime", "%g" % limit]
        soft = int(3 * limit + 10)
        wall = (2 * soft + 30) * (3 if self.sanitizer else 1)

        def limits():
            resource.setrlimit(resource.RLIMIT_CPU, (soft, soft + 5))
            resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_LIMIT, OUTPUT_LIMIT))
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            if not self.sanitizer:
                resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))

        start, killed = time.monotonic(), False
        with open(os.path.join(cwd, "out.txt"), "wb") as out, open(os.path.join(cwd, "err.txt"), "wb") as err:
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err, preexec_fn=limits,
                                    env=dict(os.environ, LC_ALL="C"), start_new_session=True)
            self.running.add(proc.pid)
            while True:
                pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
                if pid:
                    break
                if time.monotonic() - start > wall:
                    killed = True
                    os.killpg(proc.pid, signal.SIGKILL)
                    pid, status, usage = os.wait4(proc.pid, 0)
                    break
                time.sleep(0.02)
            proc.returncode = 0  # reaped here
            self.running.discard(proc.pid)
        code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status)
        cpu = usage.ru_utime + usage.ru_stime
        killed = killed or code == -signal.SIGXCPU or (code == -signal.SIGKILL and cpu >= soft)
        r = {"kind": kind, "problem": problem[0], "options": options, "argv": argv, "cwd": cwd, "code": code,
             "cpu": cpu, "limit": limit, "wall": time.monotonic() - start, "plans": plan_files(cwd), "valid": [],
             "invalid": 0, "failures": [], "notes": [], "fed": 0, "refused": 0, "fbfail": 0,
             "out": open(os.path.join(cwd, "out.txt"), errors="replace").read()}
        err_text = open(os.path.join(cwd, "err.txt"), errors="replace").read()
        if killed:
            r["failures"].append(("safety kill", "stopped by the safety limit after %.1f s CPU, %.0f s wall "
                                  "(-cputime %g)" % (cpu, r["wall"], limit)))
        elif code < 0 or code > 128:
            r["failures"].append(("signal", "signal %d" % (-code if code < 0 else code - 128)))
        if "runtime error:" in err_text or "Sanitizer" in err_text:
            line = next(l for l in err_text.splitlines() if "runtime error:" in l or "Sanitizer" in l)
            r["failures"].append(("sanitizer report", line.strip()[:160]))
        if cpu > limit + max(0.5, 0.1 * limit):
            r["failures"].append(("over the CPU limit", "%.2f s CPU at -cputime %g" % (cpu, limit)))
        if "-pop" not in options:  # partial orders are no plans the checker reads
            for plan in r["plans"]:
                status, verdict = self.check(cwd, plan)
                if status == 0:
                    r["valid"].append(plan)
                elif status != 3:  # 3: the planner's "no solution" file
                    r["invalid"] += 1
                    r["failures"].append(("invalid plan", "%s: %s" % (plan, verdict[:200])))
        return r

    def check(self, cwd, plan):
        try:
            c = subprocess.run([self.checker, "-t", TOLERANCE, "domain.pddl", "problem.pddl", plan], cwd=cwd,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        except subprocess.TimeoutExpired:
            return 4, "plancheck timed out"
        lines = c.stdout.decode(errors="replace").strip().splitlines()
        with open(os.path.join(cwd, "check-%s.txt" % plan), "w") as f:
            f.write("\n".join(lines) + "\n")
        return c.returncode, lines[-1] if lines else ""

    def feedback(self, problem, r):
        """Gives every valid plan of run r back for rescheduling; counts the
        outcomes on r and returns the feedback run records."""
        records = []
        for plan in r["valid"]:
            actions = tuple(plan_actions(os.path.join(r["cwd"], plan)))
            if not actions:
                continue
            r["fed"] += 1
            key = (problem[0], actions)
            with self.lock:
                known = self.fed.get(key)
            if known is None:
                data = open(os.path.join(r["cwd"], plan), "rb").read()
                cwd = self.folder(problem, [("input_plan.txt", data)])
                f = self.run(problem, ["-speed", "-input_plan", "input_plan.txt", "-reschedule_input_plan"], self.t,
                             cwd, "feedback")
                f["origin"] = "%s (%s)" % (" ".join(r["options"]), plan)
                if f["code"] == 1 and "not a valid plan" in f["out"]:
                    known = "refused"
                    line = next(l for l in f["out"].splitlines() if "not a valid plan" in l)
                    f["failures"].append(("feedback refused", line.strip()[:220]))
                elif f["code"] != 0 or not f["valid"]:
                    known = "failed"
                    f["failures"].append(("feedback failed", "status %d, %d plan files, %d valid" %
                                          (f["code"], len(f["plans"]), len(f["valid"]))))
                else:
                    known = "ok"
                with self.lock:
                    self.fed[key] = known
                self.finish(f)
                records.append(f)
            r["refused"] += known == "refused"
            r["fbfail"] += known == "failed"
        return records

    def search_path(self, problem, options, seed):
        r = self.run(problem, options + ["-seed", str(seed)], self.t, self.folder(problem), " ".join(options))
        fed = self.feedback(problem, r)
        self.finish(r)
        return [r] + fed

    def partial_order(self, problem, mode, seed):
        """A "-pop" run, its plain twin, and the checks of the partial orders."""
        options = mode + ["-seed", str(seed)]
        p = self.run(problem, options + ["-pop"], self.pop_t, self.folder(problem), "pop " + " ".join(mode))
        q = self.run(problem, options, self.pop_t, self.folder(problem), "plain " + " ".join(mode))
        fed = self.feedback(problem, q)
        self.check_pop(p, q, mode)
        p["twin"] = q
        self.finish(p)
        self.finish(q)
        return [p, q] + fed

    def check_pop(self, p, q, mode):
        bad = p["failures"]
        # A "no solution" file is written as without -pop.
        files = [f for f in p["plans"] if not re.search(r"^no solution$", open(os.path.join(p["cwd"], f),
                                                                                 errors="replace").read(), re.M)]
        # At the CPU limit the partial order gives way: the file then holds
        # the plan, which the checker reads, and the console its listing.
        given_up = re.search(r"The CPU limit was reached while the partial order of the plan was computed: (\S+) "
                             r"holds the plan", p["out"])
        if given_up:
            plan = os.path.basename(given_up.group(1))
            status, verdict = self.check(p["cwd"], plan)
            if status != 0:
                p["invalid"] += 1
                bad.append(("invalid plan", "%s (partial order given up at the CPU limit): %s" % (plan, verdict[:200])))
            else:
                p["notes"].append(("pop given up at the CPU limit, plan written", plan))
            files = [f for f in files if f != plan]
        if not files:
            return
        named = [os.path.basename(m.group(1)) for m in re.finditer(r"Plan file:\s+(\S+)", p["out"])]
        last = named[-1] if named and named[-1] in files else files[-1]
        edges_of, points_of, texts = {}, {}, {}
        for f in files:
            texts[f] = open(os.path.join(p["cwd"], f), errors="replace").read()
            edges, points, odd = [], [], {}  # the first odd line of each kind
            for line in texts[f].splitlines():
                m = POP_LINE.match(line.strip())
                if not m:
                    if line.strip():
                        odd.setdefault("pop malformed line", "%s: %r" % (f, line[:120]))
                    continue
                if m.group(2) or m.group(4):
                    odd.setdefault("pop trace mark", "%s: %s" % (f, line.strip()[:160]))
                edges.append((norm(m.group(1)), norm(m.group(3))))
                # [XY]: A's X (start or end) before B's Y.
                points.append(((norm(m.group(1)), m.group(5)[0]), (norm(m.group(3)), m.group(5)[1])))
            edges_of[f] = edges
            # Each action starts before it ends.
            points += [((a, "S"), (a, "E")) for a in {x for e in edges for x in e}]
            points_of[f] = points
            bad += sorted(odd.items())
        # The listing of a plan whose partial order was given up is that
        # plan's, not one of the partial-order files'.
        own = None if given_up else last_listing(p["out"])
        # The plain run's plans by the name of the partial order of the same
        # plan: "-n" numbers both alike, "-speed" writes one plan (without
        # a number), "-quality" writes only its best plan at its deadline.
        if mode[0] == "-n":
            twin = {f: plan_actions(os.path.join(q["cwd"], f)) for f in q["plans"]}
        elif mode[0] == "-speed" and q["plans"]:
            twin = {last: plan_actions(os.path.join(q["cwd"], q["plans"][-1]))}
        else:
            twin = {}

        def plan_of(f):
            """The plan that file f should order: the plain run's plan of that
            file, else (for the last file) the run's own listing."""
            return twin.get(f, own if f == last else None)

        for f in files:
            names = {a for e in edges_of[f] for a in e}
            sources = [("the run's own listing", own)] if f == last and own is not None else []
            if f in twin:
                sources.append(("the plan of the run without -pop", twin[f]))
            for what, plan in sources:
                foreign = sorted(names - set(plan))
                if foreign:
                    bad.append(("pop names actions not in the plan", "%s vs %s: %d of %d names foreign, e.g. (%s)" %
                                (f, what, len(foreign), len(names), foreign[0])))
            plan = plan_of(f)
            pairs = collections.Counter(edges_of[f])
            count = collections.Counter(plan or [])
            # One line per ordered pair of the plan's actions at most.
            over = [(a, b, n) for (a, b), n in sorted(pairs.items()) if a != b and n > count[a] * count[b]]
            if plan is not None and names <= set(plan) and over:
                a, b, n = over[0]
                bad.append(("pop pair written too often", "%s: (%s)-->(%s) %d times; the plan holds them %d and %d "
                            "times" % (f, a, b, n, count[a], count[b])))
            if plan is None or not names <= set(plan) or (over and f not in twin):
                # Without its plan (the run's own listing may be of another
                # plan than the file), a pair written twice (or a
                # self-order) may come from an action the plan holds twice.
                count = collections.Counter()
                for (a, b), n in pairs.items():
                    if n > 1 or a == b:
                        count[a] = count[b] = 2
            for points in cycle_groups(points_of[f]):
                # The cycle among starts and ends, by action.
                group = sorted({a for a, _ in points})
                text = "%s: %s%s" % (f, " <-> ".join("(%s)" % g for g in group[:3]), " ..." if len(group) > 3 else "")
                if any(count[g] > 1 for g in group):
                    p["notes"].append(("pop cycle through a repeated action", text))
                else:
                    bad.append(("pop cycle", text))
        for a, b in zip(files, files[1:]):
            if texts[a] == texts[b] and texts[a].strip():
                p["notes"].append(("identical pop files", "%s and %s" % (a, b)))
        want = [l.strip() for l in texts[last].splitlines() if l.strip()]
        console = [l.strip() for l in p["out"].splitlines() if POP_LINE.match(l.strip())]
        if own is not None and not given_up:
            bad.append(("pop console keeps the timed listing", "\"Plan computed:\" with %d actions in place of the "
                        "partial-order lines of %s" % (len(own), last)))
        elif console and console[-len(want):] != want:
            bad.append(("pop console differs from the file", "the last console lines are not those of " + last))
        plan = plan_of(last)
        counts = re.findall(r"^Actions:\s+(\d+)", p["out"], re.M)
        if plan is not None and counts and int(counts[-1]) != len(plan):
            bad.append(("pop Actions: count", "\"Actions: %s\" for a plan of %d actions" % (counts[-1], len(plan))))

    def finish(self, r):
        """Keeps the folder of a failing run; removes its work folder."""
        if r["failures"]:
            r["kept"] = self.keep(r)
        shutil.rmtree(r["cwd"], ignore_errors=True)
        r.pop("out", None)  # outputs can be large

    def keep(self, r):
        safe = lambda s: re.sub(r"[^A-Za-z0-9._-]+", "_", s).strip("_") or "run"
        what = "feedback " + r["origin"] if "origin" in r else " ".join(r["options"])
        base = os.path.join(self.keep_root, safe(r["problem"]), safe(what))
        with self.lock:
            kept, k = base, 1
            while os.path.exists(kept):
                k += 1
                kept = "%s.%d" % (base, k)
            os.makedirs(os.path.dirname(kept), exist_ok=True)
            shutil.copytree(r["cwd"], kept)
        quote = lambda argv: " ".join(shlex.quote(a) for a in argv)
        r["command"] = "cd %s && %s" % (shlex.quote(kept), quote(r["argv"]))
        with open(os.path.join(kept, "command.txt"), "w") as f:
            f.write(r["command"] + "\n")
            if "twin" in r:
                shutil.copytree(r["twin"]["cwd"], os.path.join(kept, "without-pop"))
                f.write("# the same without -pop (in without-pop/): %s\n" % quote(r["twin"]["argv"]))
            if "origin" in r:
                f.write("# input_plan.txt: the plan of %s\n" % r["origin"])
            for kind, text in r["failures"]:
                f.write("# %s: %s\n" % (kind, text))
        return kept


def report(results, sweep):
    rows = collections.OrderedDict()
    for r in results:
        rows.setdefault(r["kind"], []).append(r)
    head = "%-22s %5s %5s %6s %6s %5s %5s %5s %5s %7s %6s %5s" % (
        "run kind", "runs", "plans", "invald", "signal", "sanit", "over", "kills", "fed", "refused", "fbfail", "pop")
    print("\n" + head + "\n" + "-" * len(head))
    for kind, rs in rows.items():
        count = lambda k: sum(1 for r in rs if any(f[0].startswith(k) for f in r["failures"]))
        total = lambda k: sum(r[k] for r in rs)
        print("%-22s %5d %5d %6d %6d %5d %5d %5d %5d %7d %6d %5d" % (
            kind, len(rs), sum(len(r["plans"]) for r in rs), total("invalid"), count("signal"), count("sanitizer"),
            count("over the CPU limit"), count("safety kill"), total("fed"), total("refused"), total("fbfail"),
            count("pop")))
    print("plans: plan files written; fed: valid plans given back, refused/fbfail: how their feedback ended;\n"
          "pop: runs with a partial-order violation")
    over = sorted((r for r in results if any(f[0] == "over the CPU limit" for f in r["failures"])),
                  key=lambda r: -r["cpu"] / r["limit"])
    if over:
        print("\nover the CPU limit (CPU s / limit s):")
        for problem in sorted({r["problem"] for r in over}):
            print("  %s: %s" % (problem, "; ".join("%s %.1f/%g" % (" ".join(r["options"]), r["cpu"], r["limit"])
                                                 for r in over if r["problem"] == problem)))
    groups = collections.OrderedDict()
    for r in results:
        for kind, text in r["failures"]:
            groups.setdefault((kind, r["problem"]), []).append((r, text))
    print("\ndistinct failures: %d (kept in %s)" % (len(groups), sweep.keep_root) if groups else "\nno failures")
    for (kind, problem), items in sorted(groups.items()):
        seeds = collections.OrderedDict()
        for r, _ in items:
            seed = r["options"][r["options"].index("-seed") + 1] if "-seed" in r["options"] else r.get("origin", "-")
            seeds.setdefault(r["kind"], []).append(seed)
        runs = "; ".join("%s: %s" % (k, ",".join(sorted(set(v)))) for k, v in seeds.items())
        print("- %s: %s (%d runs: %s)\n    %s\n    repeat: %s" % (
            kind, problem, len({id(r) for r, _ in items}), runs[:200], items[0][1], items[0][0]["command"]))
    notes = collections.Counter((k, r["problem"]) for r in results for k, _ in r["notes"])
    if notes:
        print("\nnotes: " + "; ".join("%s: %s (%d)" % (k, p, n) for (k, p), n in sorted(notes.items())))
    return 1 if groups else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-b", dest="build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("-t", dest="cputime", type=float, default=10.0)
    ap.add_argument("--pop-t", dest="pop_cputime", type=float, default=5.0)
    ap.add_argument("--seeds", type=seed_list, default=[1, 2, 3])
    ap.add_argument("--pop-seeds", type=seed_list, default=[1, 2, 3])
    ap.add_argument("-j", dest="jobs", type=int, default=3)
    ap.add_argument("-k", dest="keep", default=os.path.join(HERE, "path-sweep-failures"))
    ap.add_argument("--problems", default="")
    ap.add_argument("--record", help="write one line per run (kind, problem, options, status, plans, valid, "
                    "invalid) to this TSV file, to compare two builds run by run")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    chosen = problems(os.path.join(SOURCE, "..", "shared"), args.problems)
    if not chosen:
        sys.exit("path_sweep: no problem chosen")
    sweep = Sweep(args)
    tasks = [(sweep.search_path, pr, o, s) for pr in chosen for o in SEARCH_PATHS for s in args.seeds]
    tasks += [(sweep.partial_order, pr, m, s) for pr in chosen for m in POP_MODES for s in args.pop_seeds]
    print("path_sweep: %d problems, %d tasks, %s build, -cputime %g (-pop: %g), -j %d" % (
        len(chosen), len(tasks), "sanitizer" if sweep.sanitizer else "release", args.cputime, args.pop_cputime,
        args.jobs))
    sys.stdout.flush()
    results, started = [], time.monotonic()
    pool = ThreadPoolExecutor(max(1, args.jobs))
    try:
        futures = [pool.submit(*t) for t in tasks]
        for n, f in enumerate(as_completed(futures), 1):
            try:
                results += f.result()
            except Exception as e:  # a task that cannot run must not end the sweep
                print("  a task failed: %r" % e)
            if n % 100 == 0 or n == len(tasks):
                print("  %d/%d tasks, %d runs, %.0f s" % (n, len(tasks), len(results), time.monotonic() - started))
                sys.stdout.flush()
    except KeyboardInterrupt:
        for pgid in list(sweep.running):
            try:
                os.killpg(pgid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(sweep.work, ignore_errors=True)
        os._exit(130)  # the pool would wait for every queued task
    pool.shutdown()
    shutil.rmtree(sweep.work, ignore_errors=True)
    kinds = ([" ".join(o) for o in SEARCH_PATHS] + ["pop " + " ".join(m) for m in POP_MODES] +
             ["plain " + " ".join(m) for m in POP_MODES] + ["feedback"])
    results.sort(key=lambda r: (kinds.index(r["kind"]), r["problem"], r["options"]))
    if args.record:
        with open(args.record, "w") as f:
            for r in results:
                what = r.get("origin", " ".join(r["options"]))
                f.write("\t".join([r["kind"], r["problem"], what, str(r["code"]), str(len(r["plans"])),
                                    str(len(r["valid"])), str(r["invalid"])]) + "\n")
    return report(results, sweep)


if __name__ == "__main__":
    sys.exit(main())
