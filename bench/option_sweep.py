#!/usr/bin/env python3
"""Runs the planner as a user who tries its options would, and reports what
went wrong.

Mode "options" (the default): every run takes one small problem (the first
two of every family of each corpus), one of the modes "-speed", "-n 3",
"-quality" and 1 to 4 option words drawn from the planner's option table
(src/driver/options.cc); a valued option gets a usual value or, as often,
-1, 0 or an extreme value. Mode "input-plans": every run feeds the planner a
mutated copy of one of its own plans for the problem (lines deleted, swapped,
duplicated, junk bytes, extreme numbers) with "-speed" or "-n 3" and, drawn
at random, "-reschedule_input_plan" and the input-plan limits.

Every run has a CPU limit ("-cputime", given last so that it holds) and a
wall-clock limit; every plan file is checked with the plan checker. Counted
as failures: an invalid plan, a run that used more CPU time than its limit
plus one second or hit the wall-clock limit, a crash (a signal) or a
sanitizer report, and a run stopped for writing more than the output limit.
The work folder of every failing run is kept (domain, problem, input plan,
out.txt, err.txt, the plan files, the checker's verdicts and command.txt
with the command that repeats it). The same seed gives the same runs.

usage: bench/option_sweep.py [--mode options|input-plans] [-n RUNS] [--seed S]
           [-j JOBS] [-b BUILD] [-t CPU_SECONDS] [-k KEEP_DIR]
           [--corpus DIR]... [--families REGEX] [--record FILE]
  -n        runs (default 100)
  --seed    seed of the draws (default 1)
  -j        runs at the same time, at most 3 (default 3)
  -b        build folder with tav and plancheck (default build); a sanitizer
            build (build-test) is recognised and run without a memory limit
  -t        CPU seconds per run, given as "-cputime" (default 3)
  -k        folder for the failing runs (default bench/sweep-failures)
  --corpus  corpus folder with instances.tsv (default ../shared/benchmarks
            and ../shared/benchmarks-wide beside the source tree)
  --families  extended regular expression on the family names
  --record  TSV file with one line per run (index, problem, options, status,
            plans, valid, invalid), so that two builds can be compared run
            by run
"""

import argparse
import os
import random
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
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
# Below the planner's separation of dependent happenings (0.00025 s), which
# the four decimals of the plan file can shrink by 0.0001.
TOLERANCE = "0.0002"
OUTPUT_LIMIT = 64 * 1024 * 1024  # bytes per output file
MEMORY_LIMIT = 4096 * 1024 * 1024  # address space of a release run

# Words that are no search options here: files and the mode, which the sweep
# sets itself.
FIXED_WORDS = {"-o", "-f", "-p", "-input_plan", "-n", "-num_sol", "-speed", "-quality"}
MODES = [["-speed"], ["-n", "3"], ["-quality"]]

# Usual values by option kind, and per option where the kind says too little.
USUAL = {
    "Int": ["1", "2", "3", "5", "10", "50", "500"],
    "Real": ["0.001", "0.1", "0.5", "1", "2", "10"],
    "Double": ["0.0005", "0.001", "0.01", "0.1"],
}
USUAL_BY_OPTION = {
    "-info": ["0", "1", "101", "122", "141", "142"],
    "-info_search": ["0", "1", "2", "3", "6"],
    "-h": ["0", "1", "2", "6"],
    "-heuristic": ["0", "1", "3", "4", "6"],
    "-AdvancedTime": ["1", "2"],
    "-v": ["off", "on"],
    "-out": ["copy"],
    "-ps": ["sol/"],
}
SPECIAL = {
    "Int": ["-1", "0", "2147483647", "2000000000"],
    "Real": ["-1", "0", "1e30", "3.4e38"],
    "Double": ["-1", "0", "1e30"],
}


def option_table():
    """(word, kind) of every option of the planner's table."""
    text = open(os.path.join(SOURCE, "src/driver/options.cc")).read()
    table = re.findall(r'\{"(-[^"]+)", Val::(\w+)', text)
    if not table:
        sys.exit("option_sweep: no option table in src/driver/options.cc")
    return [(w, k) for w, k in table if w not in FIXED_WORDS]


def draw_option(rng, word, kind):
    if kind == "None":
        return [word]
    if kind == "Word":
        return [word, rng.choice(USUAL_BY_OPTION.get(word, ["x"]))]
    if rng.random() < 0.5:
        return [word, rng.choice(USUAL_BY_OPTION.get(word, USUAL[kind]))]
    return [word, rng.choice(SPECIAL[kind])]


def problems(corpora, families):
    """The first two problems of every family of each corpus."""
    chosen = []
    for corpus in corpora:
        seen = {}
        listing = os.path.join(corpus, "instances.tsv")
        if not os.path.isfile(listing):
            sys.exit("option_sweep: no corpus at " + corpus)
        for line in open(listing):
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or (families and not re.search(families, parts[0])):
                continue
            if seen.get(parts[0], 0) >= 2:
                continue
            seen[parts[0]] = seen.get(parts[0], 0) + 1
            chosen.append((os.path.basename(corpus.rstrip("/")), parts[0], corpus, parts[1], parts[2]))
    return chosen


def tail_of(path, size=4096):
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        f.seek(max(0, f.tell() - size))
        return f.read().decode(errors="replace")


def asks_for_traces(options):
    """Whether the options ask for search traces or front-end dumps."""
    for word, value in zip(options, options[1:] + [""]):
        try:
            number = int(re.match(r"\s*[-+]?\d*", value).group() or "0")
        except ValueError:
            number = 0
        if word == "-info_search" and number > 0:
            return True
        if word == "-info" and number not in (0, 1):
            return True
    return False


def is_sanitizer_build(binary):
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


class Runner:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.tav = os.path.join(self.build, "tav")
        self.checker = os.path.join(self.build, "plancheck")
        for b in (self.tav, self.checker):
            if not os.access(b, os.X_OK):
                sys.exit("option_sweep: %s is missing (make build)" % b)
        self.sanitizer = is_sanitizer_build(self.tav)
        self.cpu = args.cputime
        self.keep = os.path.abspath(args.keep)
        self.work = tempfile.mkdtemp(prefix="tav-sweep-")
        self.lock = threading.Lock()

    def limits(self):
        # A CPU limit well past "-cputime" only stops a run that ignores it;
        # the wall-clock limit is kept by the caller.
        hard = int(self.cpu) + 30
        resource.setrlimit(resource.RLIMIT_CPU, (hard, hard))
        resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_LIMIT, OUTPUT_LIMIT))
        if not self.sanitizer:
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    def run(self, argv, cwd, wall):
        """Runs argv in cwd with stdout/stderr to out.txt/err.txt; returns
        (exit status or -signal, CPU seconds, wall seconds, timed out)."""
        env = dict(os.environ, LC_ALL="C")
        with open(os.path.join(cwd, "out.txt"), "wb") as out, open(os.path.join(cwd, "err.txt"), "wb") as err:
            start = time.monotonic()
            proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env,
                                    preexec_fn=self.limits, start_new_session=True)
            timed_out = False
            while True:
                pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
                if pid != 0:
                    break
                if time.monotonic() - start > wall:
                    timed_out = True
                    os.killpg(proc.pid, signal.SIGKILL)
                    pid, status, usage = os.wait4(proc.pid, 0)
                    break
                time.sleep(0.02)
            proc.returncode = 0  # reaped here
        code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status)
        return code, usage.ru_utime + usage.ru_stime, time.monotonic() - start, timed_out

    def check(self, cwd, plan):
        r = subprocess.run([self.checker, "-t", TOLERANCE, "domain.pddl", "problem.pddl", plan], cwd=cwd,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        lines = r.stdout.decode(errors="replace").strip().splitlines()
        return r.returncode, lines[-1] if lines else ""

    def prepare(self, index, problem):
        _, family, corpus, domain, instance = problem
        cwd = os.path.join(self.work, "run-%d" % index)
        os.makedirs(cwd)
        shutil.copy(os.path.join(corpus, domain), os.path.join(cwd, "domain.pddl"))
        shutil.copy(os.path.join(corpus, instance), os.path.join(cwd, "problem.pddl"))
        return cwd

    def execute(self, index, problem, options, extra_files=()):
        """One run: the planner, the checks, the verdict; keeps a failing
        run's folder. Returns a result record."""
        cwd = self.prepare(index, problem)
        for name, data in extra_files:
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(data)
        argv = [self.tav, "-o", "domain.pddl", "-f", "problem.pddl"] + options + ["-cputime", str(self.cpu)]
        code, cpu, wall, timed_out = self.run(argv, cwd, wall=self.cpu * (4 if self.sanitizer else 2) + 20)
        res = {"index": index, "problem": problem, "argv": argv, "code": code, "cpu": cpu, "wall": wall,
               "plans": 0, "valid": 0, "invalid": 0, "unchecked": 0, "nosolution": 0, "failures": []}
        err = open(os.path.join(cwd, "err.txt"), errors="replace").read()
        if code == 1:
            out_tail = tail_of(os.path.join(cwd, "out.txt"))
            if "TAV: the value" in err or "needs an input plan" in err:
                res["why1"] = "option value refused"
            elif "max cpu-time reached" in out_tail:
                res["why1"] = "CPU limit before or in the best-first search"
            elif "optimization cpu-time" in out_tail:
                res["why1"] = "optimization CPU limit"
            elif "init_act_vect" in out_tail or "get_index_of_constant" in out_tail:
                res["why1"] = "input plan refused"
            elif "rescheduled input plan is not a valid plan" in out_tail:
                res["why1"] = "rescheduled input plan is no plan"
            elif "not supported" in out_tail or "not supported" in err:
                res["why1"] = "construct refused"
            elif "Unknown option" in out_tail or "Please specify" in out_tail:
                res["why1"] = "usage"
            else:
                res["why1"] = "other"
                res["other1"] = ((err.strip().splitlines() or out_tail.strip().splitlines() or ["?"])[-1][:160])
        if timed_out:
            res["failures"].append("wall-clock limit (%.0f s) reached" % wall)
        elif cpu > self.cpu + 1:
            res["failures"].append("past the CPU limit: %.2f s" % cpu)
        res["traced"] = 0
        if code == -signal.SIGXFSZ:
            # Traces and dumps that were asked for may fill the limit.
            if asks_for_traces(options):
                res["traced"] = 1
            else:
                res["failures"].append("output flood: more than %d MB written" % (OUTPUT_LIMIT >> 20))
        elif code < 0 and not timed_out:
            res["failures"].append("crash: signal %d" % -code)
        if "runtime error:" in err or "Sanitizer" in err:
            res["failures"].append("sanitizer report: " + next(
                (l for l in err.splitlines() if "runtime error:" in l or "Sanitizer" in l), "")[:200])
        pop = "-pop" in options
        for plan in sorted(os.listdir(cwd)):
            if not (plan.startswith("plan_problem.pddl") and plan.endswith(".SOL")):
                continue
            res["plans"] += 1
            if pop:
                res["unchecked"] += 1  # partial orders: no plan the checker reads
                continue
            status, verdict = self.check(cwd, plan)
            if status == 0:
                res["valid"] += 1
            elif status == 3:
                res["nosolution"] += 1
            else:
                res["invalid"] += 1
                with open(os.path.join(cwd, "check-%s.txt" % plan), "w") as f:
                    f.write(verdict + "\n")
                res["failures"].append("invalid plan %s: %s" % (plan, verdict[:300]))
        if res["failures"]:
            res["kept"] = self.keep_folder(cwd, res)
        shutil.rmtree(cwd, ignore_errors=True)
        return res

    def keep_folder(self, cwd, res):
        corpus_name, family = res["problem"][0], res["problem"][1]
        with self.lock:
            k = 1
            while True:
                kept = os.path.join(self.keep, corpus_name, family, "run-%d%s" % (res["index"], "" if k == 1 else ".%d" % k))
                if not os.path.exists(kept):
                    break
                k += 1
            os.makedirs(os.path.dirname(kept), exist_ok=True)
            shutil.copytree(cwd, kept)
        with open(os.path.join(kept, "command.txt"), "w") as f:
            f.write("cd %s && %s\n" % (shlex.quote(kept), " ".join(shlex.quote(a) for a in res["argv"])))
            f.write("# %s\n" % "\n# ".join(res["failures"]))
        return kept


# ---- Input plans ---------------------------------------------------------------

JUNK = [b"\x00", b"\xff\xfe", b"(", b")", b":", b"[", b"]", b";", b"\t", b"((((", b"))))", b"[]", b"[[", b"\r",
        b"-", b"e", b".", b"\x1b[0m", b"  "]
NUMBERS = [b"1e30", b"-1e30", b"1e400", b"-1", b"0", b"-0", b"nan", b"inf", b"-inf", b"3.4e38", b"2147483648",
           b"0x1p3", b"1e-45", b"99999999999999999999"]


def mutate(rng, plan):
    """A copy of `plan` (bytes) with 1 to 4 random changes."""
    lines = plan.split(b"\n")
    for _ in range(rng.randint(1, 4)):
        kind = rng.choice(["delete", "swap", "duplicate", "junk", "number", "truncate", "case"])
        if not lines:
            lines = [b""]
        i = rng.randrange(len(lines))
        if kind == "delete":
            del lines[i]
        elif kind == "swap":
            j = rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
        elif kind == "duplicate":
            lines.insert(i, lines[i])
        elif kind == "junk":
            p = rng.randint(0, len(lines[i]))
            lines[i] = lines[i][:p] + rng.choice(JUNK) + lines[i][p:]
        elif kind == "number":
            numbers = list(re.finditer(rb"-?[0-9]+(\.[0-9]+)?", lines[i]))
            if numbers:
                m = rng.choice(numbers)
                lines[i] = lines[i][:m.start()] + rng.choice(NUMBERS) + lines[i][m.end():]
        elif kind == "truncate":
            lines[i] = lines[i][:rng.randint(0, len(lines[i]))]
        else:
            lines[i] = lines[i].lower()
    return b"\n".join(lines)


def input_plan_options(rng):
    options = [["-speed"], ["-n", "3"]][rng.randrange(2)]
    draws = [
        ["-reschedule_input_plan"],
        ["-input_plan_percentage_limit", rng.choice(["-1", "0", "0.5", "50", "1", "1e30"])],
        ["-input_plan_time_limit", rng.choice(["-1", "0", "10", "100", "1e30"])],
        ["-not_insert_time_limit_actions"],
        ["-insert_time_limit_actions_after_last_applicable"],
        ["-optimize_plan_differences"],
        ["-adapt_all_diff"],
    ]
    for d in rng.sample(draws, rng.randint(0, 3)):
        options += d
    return options


def base_plans(runner, chosen, jobs):
    """One plan of the planner's own per problem (bytes), where it finds one
    within the CPU limit."""
    def one(i_problem):
        i, problem = i_problem
        cwd = runner.prepare(-1 - i, problem)
        runner.run([runner.tav, "-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime",
                    str(runner.cpu)], cwd, wall=runner.cpu * 4 + 20)
        plan = None
        for name in sorted(os.listdir(cwd)):
            if name.startswith("plan_problem.pddl") and name.endswith(".SOL"):
                plan = open(os.path.join(cwd, name), "rb").read()
                if b"no solution" in plan:
                    plan = None
                break
        shutil.rmtree(cwd, ignore_errors=True)
        return problem, plan
    with ThreadPoolExecutor(jobs) as pool:
        found = [r for r in pool.map(one, enumerate(chosen)) if r[1] is not None]
    return found


# ---- Report -------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--mode", choices=["options", "input-plans"], default="options")
    ap.add_argument("-n", dest="runs", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("-j", dest="jobs", type=int, default=3)
    ap.add_argument("-b", dest="build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("-t", dest="cputime", type=float, default=3.0)
    ap.add_argument("-k", dest="keep", default=os.path.join(HERE, "sweep-failures"))
    ap.add_argument("--corpus", action="append")
    ap.add_argument("--families", default="")
    ap.add_argument("--record")
    args = ap.parse_args()
    args.jobs = max(1, min(args.jobs, 3))
    corpora = args.corpus or [os.path.join(SOURCE, "..", "shared", d) for d in ("benchmarks", "benchmarks-wide")]
    chosen = problems([os.path.abspath(c) for c in corpora], args.families)
    if not chosen:
        sys.exit("option_sweep: no problem chosen")
    runner = Runner(args)
    rng = random.Random(args.seed)
    table = option_table()

    jobs = []
    if args.mode == "options":
        for i in range(args.runs):
            problem = rng.choice(chosen)
            options = ["-seed", str(rng.randrange(1, 100000))] + rng.choice(MODES)
            for word, kind in rng.sample(table, rng.randint(1, 4)):
                options += draw_option(rng, word, kind)
            jobs.append((i, problem, options, ()))
    else:
        plans = base_plans(runner, chosen, args.jobs)
        if not plans:
            sys.exit("option_sweep: the planner found no plan to mutate")
        for i in range(args.runs):
            problem, plan = rng.choice(plans)
            options = ["-seed", str(rng.randrange(1, 100000)), "-input_plan", "input.SOL"] + input_plan_options(rng)
            jobs.append((i, problem, options, (("input.SOL", mutate(rng, plan)),)))

    print("option_sweep: %s mode, %d runs, seed %d, %s build, -cputime %g, %d problems" %
          (args.mode, args.runs, args.seed, "sanitizer" if runner.sanitizer else "release", args.cputime, len(chosen)))
    sys.stdout.flush()
    results = []
    with ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(runner.execute, *job) for job in jobs]
        for n, f in enumerate(futures, 1):
            results.append(f.result())
            if n % 50 == 0:
                print("  %d runs done" % n)
                sys.stdout.flush()
    shutil.rmtree(runner.work, ignore_errors=True)
    if args.record:
        with open(args.record, "w") as f:
            for r in results:
                f.write("\t".join([str(r["index"]), "%s/%s/%s" % (r["problem"][0], r["problem"][1], os.path.basename(r["problem"][4])),
                                    " ".join(r["argv"][5:]), str(r["code"]), str(r["plans"]), str(r["valid"]),
                                    str(r["invalid"])]) + "\n")

    total = lambda key: sum(r[key] for r in results)
    count = lambda text: sum(1 for r in results if any(x.startswith(text) for x in r["failures"]))
    statuses = {}
    for r in results:
        statuses[r["code"]] = statuses.get(r["code"], 0) + 1
    print("runs: %d (exit statuses: %s)" % (len(results), ", ".join(
        "%s: %d" % (k if k >= 0 else "signal %d" % -k, v) for k, v in sorted(statuses.items()))))
    why = {}
    for r in results:
        if "why1" in r:
            why[r["why1"]] = why.get(r["why1"], 0) + 1
    if why:
        print("status 1: %s" % "; ".join("%s: %d" % (k, v) for k, v in sorted(why.items(), key=lambda kv: -kv[1])))
    print("plans: %d written, %d valid, %d invalid, %d 'no solution', %d partial orders (not checked)" %
          (total("plans"), total("valid"), total("invalid"), total("nosolution"), total("unchecked")))
    nosol = {}
    for r in results:
        if r["nosolution"]:
            key = "%s/%s" % (r["problem"][0], r["problem"][1])
            nosol[key] = nosol.get(key, 0) + 1
    if nosol:
        print("  'no solution' files by problem: %s" % ", ".join("%s %d" % kv for kv in sorted(nosol.items())))
    print("runs with an invalid plan: %d" % count("invalid plan"))
    print("runs past the CPU limit by more than 1 s: %d; stopped at the wall-clock limit: %d" %
          (count("past the CPU limit"), count("wall-clock")))
    print("crashes: %d; sanitizer reports: %d; output floods: %d (and %d runs whose asked-for traces filled the "
          "output limit)" % (count("crash"), count("sanitizer"), count("output flood"), total("traced")))
    for r in results:
        if "other1" in r:
            print("  status 1, run %d: %s\n    %s" % (r["index"], r["other1"], " ".join(shlex.quote(a) for a in r["argv"])))
    failing = [r for r in results if r["failures"]]
    print("failing runs: %d%s" % (len(failing), " (kept in %s)" % runner.keep if failing else ""))
    for r in failing:
        print("\n- run %d, %s/%s %s:" % (r["index"], r["problem"][0], r["problem"][1], os.path.basename(r["problem"][4])))
        for x in r["failures"]:
            print("    " + x)
        print("    repeat: " + open(os.path.join(r["kept"], "command.txt")).readline().strip())
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
