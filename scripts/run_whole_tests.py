#!/usr/bin/env python3
"""Runs each test program of a build directory once as one whole process.

ctest runs one test case per process, which hides a case that passes only in a fresh process (a
cache, a loaded module or a picked tile left by an earlier case). Each program runs here with the
environment and working directory its ctest cases have, several at a time; programs whose cases
must run alone (RUN_SERIAL) run afterwards, one at a time. The output of each program goes to
BUILD_DIR/whole-runs/NAME.log and is printed when the program fails; the exit status is 1 when any
failed.

usage: run_whole_tests.py BUILD_DIR [JOBS]
"""
import concurrent.futures
import json
import os
import signal
import subprocess
import sys
import time

TIMEOUT_S = 900  # a program still running then has hung


def programs(build):
    """The test programs ctest knows, each with its cases' environment, folder and seriality."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    found = {}
    for case in json.loads(listing)["tests"]:
        command = case.get("command") or []
        if len(command) < 2 or not command[1].startswith("--gtest_filter="):
            continue  # a fixture or a script, not a case of a test program
        props = {p["name"]: p["value"] for p in case.get("properties", [])}
        found.setdefault(command[0], {
            "env": props.get("ENVIRONMENT", []),
            "cwd": props.get("WORKING_DIRECTORY", build),
            "serial": bool(props.get("RUN_SERIAL", False)),
        })
    return found


def run(program, setting, logs):
    """Runs program whole; returns (name, exit status or None when it hung, seconds, log)."""
    name = os.path.basename(program)
    log = os.path.join(logs, name + ".log")
    env = dict(os.environ)
    env.update(item.split("=", 1) for item in setting["env"])
    start = time.monotonic()
    with open(log, "wb") as out:
        # A session of its own, so a hang ends with every process the program started.
        process = subprocess.Popen([program], cwd=setting["cwd"], env=env, stdout=out,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            status = process.wait(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            status = None
    return name, status, time.monotonic() - start, log


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else os.cpu_count()
    logs = os.path.join(build, "whole-runs")
    os.makedirs(logs, exist_ok=True)
    found = programs(build)
    together = [p for p in sorted(found) if not found[p]["serial"]]
    alone = [p for p in sorted(found) if found[p]["serial"]]

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for result in pool.map(lambda p: run(p, found[p], logs), together):
            results.append(result)
    results += [run(p, found[p], logs) for p in alone]

    failed = []
    for name, status, seconds, log in results:
        verdict = "ok" if status == 0 else ("HUNG" if status is None else "FAILED (%d)" % status)
        print("%-34s %-12s %6.1f s" % (name, verdict, seconds))
        if status != 0:
            failed.append((name, log))
    for name, log in failed:
        print("\n==== output of %s (%s)" % (name, log))
        with open(log, errors="replace") as text:
            sys.stdout.write(text.read())
    if failed:
        print("\nfailed when run whole: " + " ".join(name for name, _ in failed))
        sys.exit(1)


if __name__ == "__main__":
    main()
