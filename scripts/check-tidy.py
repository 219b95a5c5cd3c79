#!/usr/bin/env python3
"""Fails when clang-tidy (the checks in .clang-tidy) reports anything in the project's own sources.

Usage: check-tidy.py [--root DIR] [--build DIR] [--jobs N] [--show REGEX] [--no-cache] [--tests]

Runs one clang-tidy per translation unit of the build's compile_commands.json, on every core this
process may use. Each result is cached under ~/.cache/pellow/clang-tidy (or $PELLOW_TIDY_CACHE),
keyed by a hash of the clang-tidy version, .clang-tidy, the compile flags, the source and every
project header it includes, so only the files touched since the last run are checked again.
Cost: clang-tidy 14 parses and matches every library header again in each file, 6 to 8 s of CPU per
file; a cold run over the ~250 sources takes about 14 minutes on two cores, a warm one a second. That
is why tests/ and bench/ (190 more files) are checked only with --tests, and why on fewer than 4 cores
a cold cache limits the run to the files the last 30 commits touched (a changed header is checked
through one file that includes it); --all checks every file whatever the machine.

Prints each finding once as `path:line:col: message [check]` and exits 1 if there is one, 0 if the
tree is clean, 77 when clang-tidy is not installed (CTest counts it as skipped) and 2 on a usage or
set-up error. --show REGEX lists the findings in the files whose path matches, the skipped ones too,
and always exits 0.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

SOURCE_DIRS = ("app", "core", "engine", "game", "rendering", "tools")
TEST_DIRS = ("tests", "bench")

# Files whose findings are not reported (listed with --show), for a file being rewritten on another
# branch: take it off once the rewrite lands and the file is clean.
SKIPPED = set()

# Below this many cores, a cache missing more than COLD_FILES results limits the run to the files the
# last RECENT_COMMITS commits touched.
SMALL_MACHINE_CORES = 4
COLD_FILES = 40
RECENT_COMMITS = 30


def cache_name(key):
    return key[:2], key + ".json"


def recently_changed(root):
    """The paths the last RECENT_COMMITS commits touched, or None outside a git checkout."""
    p = subprocess.run(["git", "-C", root, "log", f"-{RECENT_COMMITS}", "--name-only", "--format="],
                       capture_output=True, text=True)
    if p.returncode != 0:
        return None
    return {line.strip() for line in p.stdout.splitlines() if line.strip()}


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
FINDING = re.compile(r"^(?P<path>[^\s:][^:]*):(?P<line>\d+):(?P<col>\d+): (?P<kind>warning|error): "
                     r"(?P<msg>.*) \[(?P<check>[\w.,-]+)\]$")


def parse_args():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--root", default=here, help="source tree (default: this script's tree)")
    p.add_argument("--build", default=None, help="build folder with compile_commands.json "
                   "(default: ROOT/build/release)")
    p.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    p.add_argument("--show", metavar="REGEX", help="list the findings of the matching files and exit 0")
    p.add_argument("--no-cache", action="store_true", help="check every file again")
    p.add_argument("--tests", action="store_true", help="check tests/ and bench/ as well")
    p.add_argument("--all", action="store_true",
                   help="check every file even on a small machine with a cold cache")
    return p.parse_args()


def compile_args(entry):
    """The entry's compiler arguments without the compiler, the output, the source and gcc's
    precompiled header (clang cannot read it; every file includes what it uses)."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    it = iter(args[1:])
    for a in it:
        if a in ("-o", "-MF", "-MT", "-MQ"):
            next(it, None)
        elif a == "-include":
            header = next(it, "")
            if not header.endswith("cmake_pch.hxx"):
                out += [a, header]
        elif a in ("-c", "-Winvalid-pch", "-MD", "-MMD") or a == entry["file"]:
            continue
        elif a.startswith("-Wno-error=") or a.startswith("-Werror"):
            continue  # gcc-only names would be reported as unknown warnings
        else:
            out.append(a)
    return out


UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)


def expand_unity(db, build):
    """The database's entries with each unity batch (a build generated file that includes several
    sources) replaced by one entry per source it includes, with the batch's flags: clang-tidy checks
    and caches each source on its own, whether or not the build batches it."""
    out = []
    for e in db:
        directory = os.path.join(build, e.get("directory", "."))
        path = os.path.realpath(os.path.join(directory, e["file"]))
        if not re.search(r"/Unity/unity_[^/]*\.(cxx|c)$", path) or not os.path.isfile(path):
            out.append(e)
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            sources = UNITY_INCLUDE.findall(f.read())
        for src in sources:
            one = dict(e)
            one["file"] = src
            if "arguments" in e:
                one["arguments"] = [src if x == e["file"] else x for x in e["arguments"]]
            else:
                one["command"] = " ".join(shlex.quote(src) if x == e["file"] else shlex.quote(x)
                                          for x in shlex.split(e["command"]))
            out.append(one)
    return out


class Tree:
    def __init__(self, root, include_dirs):
        self.root = root
        self.include_dirs = include_dirs
        self.includes = {}
        self.contents = {}

    def content(self, path):
        if path not in self.contents:
            with open(path, "rb") as f:
                self.contents[path] = f.read()
        return self.contents[path]

    def direct_includes(self, path):
        if path not in self.includes:
            found = []
            text = self.content(path).decode("utf-8", "replace")
            for name in INCLUDE.findall(text):
                for base in (os.path.dirname(path), *self.include_dirs):
                    candidate = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        found.append(candidate)
                        break
            self.includes[path] = found
        return self.includes[path]

    def closure(self, path):
        """The file and every project header it reaches, sorted."""
        seen, todo = {path}, [path]
        while todo:
            for inc in self.direct_includes(todo.pop()):
                if inc not in seen:
                    seen.add(inc)
                    todo.append(inc)
        return sorted(seen)


def rel(root, path):
    return os.path.relpath(path, root) if os.path.isabs(path) else path


def main():
    a = parse_args()
    root = os.path.realpath(a.root)
    build = os.path.realpath(a.build or os.path.join(root, "build", "release"))
    tidy = shutil.which(os.environ.get("CLANG_TIDY", "clang-tidy"))
    if not tidy:
        print("check-tidy: clang-tidy is not installed; skipped", file=sys.stderr)
        return 77
    db_path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(db_path):
        print(f"check-tidy: no {db_path}; configure the build first", file=sys.stderr)
        return 2
    with open(db_path) as f:
        db = json.load(f)
    version = subprocess.run([tidy, "--version"], capture_output=True, text=True).stdout
    config = b""
    # clang-tidy reads the nearest .clang-tidy above each file: the root's, or one above it.
    here = root
    while True:
        candidate = os.path.join(here, ".clang-tidy")
        if os.path.isfile(candidate):
            with open(candidate, "rb") as f:
                config = f.read()
            break
        if os.path.dirname(here) == here:
            break
        here = os.path.dirname(here)

    dirs = SOURCE_DIRS + (TEST_DIRS if a.tests else ())
    units = {}
    for e in expand_unity(db, build):
        # A relative folder is taken from the database's own folder (the test fixture uses one).
        e["directory"] = os.path.join(build, e.get("directory", "."))
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        r = rel(root, path)
        if r.startswith("..") or r.split(os.sep)[0] not in dirs or r.startswith("tests/fixtures/"):
            continue
        units[r] = (path, e)
    include_dirs = [root]
    tree = Tree(root, include_dirs)

    cache_dir = os.environ.get("PELLOW_TIDY_CACHE",
                               os.path.join(os.path.expanduser("~"), ".cache", "pellow", "clang-tidy"))
    os.makedirs(cache_dir, exist_ok=True)

    def key_of(path, args):
        h = hashlib.sha256()
        for part in (version.encode(), config, " ".join(args).replace(root, "@ROOT@").encode()):
            h.update(part + b"\0")
        for f in tree.closure(path):
            h.update(rel(root, f).encode() + b"\0" + tree.content(f) + b"\0")
        return h.hexdigest()

    def check(item):
        r, (path, e) = item
        args = compile_args(e)
        key = key_of(path, args)
        cached = os.path.join(cache_dir, *cache_name(key))
        if not a.no_cache and os.path.isfile(cached):
            with open(cached) as f:
                return r, json.load(f), True, None
        p = subprocess.run([tidy, "--quiet", path, "--", *args], cwd=e["directory"],
                           capture_output=True, text=True)
        findings = []
        for line in p.stdout.splitlines():
            m = FINDING.match(line)
            if not m:
                continue
            fpath = os.path.realpath(os.path.join(e["directory"], m["path"]))
            frel = rel(root, fpath)
            if frel.startswith(".."):
                continue  # a library header
            findings.append(f"{frel}:{m['line']}:{m['col']}: {m['kind']}: {m['msg']} [{m['check']}]")
        if p.returncode != 0:
            # A file clang cannot parse: report it whole and keep nothing, so the next run tries again.
            return r, findings, False, (p.stdout + p.stderr).strip()
        os.makedirs(os.path.dirname(cached), exist_ok=True)
        tmp = cached + f".{os.getpid()}"
        with open(tmp, "w") as f:
            json.dump(findings, f)
        os.replace(tmp, cached)
        return r, findings, False, None

    # A cold cache on a small machine would cost a quarter of an hour of `make test`: there the gate
    # checks what the recent commits touched, which is where a new finding comes from, and says so;
    # --all (make tidy) checks everything.
    limited = None
    if not (a.all or a.no_cache or a.show) and a.jobs < SMALL_MACHINE_CORES:
        cold = [r for r, (path, e) in units.items()
                if not os.path.isfile(os.path.join(cache_dir, *cache_name(key_of(path, compile_args(e)))))]
        if len(cold) > COLD_FILES:
            changed = recently_changed(root)
            if changed is not None:
                limited = len(units)
                # A changed source is checked itself; a changed header through one source that
                # includes it (its findings are reported from there).
                keep = {r for r in units if r not in cold or r in changed}
                covered = set()
                for r in sorted(keep):
                    covered.update(rel(root, f) for f in tree.closure(units[r][0]))
                for r in sorted(cold):
                    headers = {rel(root, f) for f in tree.closure(units[r][0])} & changed
                    if headers - covered:
                        keep.add(r)
                        covered.update(headers)
                units = {r: units[r] for r in keep}
                print(f"check-tidy: cold cache on {a.jobs} cores: checking the {len(units)} of {limited} "
                      f"files that are cached or that the last {RECENT_COMMITS} commits touched (a changed "
                      "header through one file that includes it); `make tidy` checks every file",
                      file=sys.stderr, flush=True)

    start = time.monotonic()
    all_findings, failures, hits = set(), [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for r, findings, hit, failure in pool.map(check, sorted(units.items())):
            hits += hit
            all_findings.update(findings)
            if failure:
                failures.append((r, failure))
    seconds = time.monotonic() - start

    def where(finding):
        return finding.split(":", 1)[0]

    def order(finding):
        path, line, rest = finding.split(":", 2)
        return path, int(line), rest

    if a.show:
        shown = sorted((f for f in all_findings if re.search(a.show, where(f))), key=order)
        for f in shown:
            print(f)
        print(f"check-tidy: {len(shown)} findings in files matching {a.show!r}", file=sys.stderr)
        return 0

    reported = sorted((f for f in all_findings if where(f) not in SKIPPED), key=order)
    for f in reported:
        print(f)
    for r, failure in failures:
        print(f"{r}: clang-tidy failed:\n{failure}")
    skipped = len(all_findings) - len(reported)
    print(f"check-tidy: {len(units)} files ({hits} unchanged since the last run) in {seconds:.0f} s, "
          f"{len(reported)} findings, {skipped} in files being rewritten elsewhere", file=sys.stderr)
    return 1 if reported or failures else 0


if __name__ == "__main__":
    sys.exit(main())
