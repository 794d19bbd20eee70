#!/usr/bin/env python3
"""Whole runs of the benchmark models at one thread and at all threads, side by side.

Models: the 10 x 10 x 100 space-frame tower under analysis control 2 in 5 increments
(framedeck.py 10 10 100 2 5), and a 128 x 128 four-node shell plate, linear and under control 0
in 3 increments (platedeck.py 128 128 -1 1 and 128 128 0 3). Each model runs in a fresh
directory with TAMOS_THREADS=1 and with TAMOS_THREADS unset (the program then takes one thread
per processor, fewer while other programs keep processors busy), the two in turn, and every file
the runs leave (listing, result files, status) and the screen (its elapsed times blanked) are
compared byte for byte between the two. The table gives the median wall time of each and their
ratio, and the peak resident size.

    wholeruns.py BUILD_DIR [--runs N] [--models tower,plate,plate3] [--threads T]

BUILD_DIR holds src/tamos and tools/tamos-mask. --threads T runs the second column with
TAMOS_THREADS=T instead of unset. The load average before and after is printed: figures taken
while other programs run are not those of an idle machine."""
import argparse
import filecmp
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = {
    "tower": ("framedeck.py", ["10", "10", "100", "2", "5"], "10x10x100 tower, control 2, 5 incr."),
    "plate": ("platedeck.py", ["128", "128", "-1", "1"], "128x128 shell plate, linear"),
    "plate3": ("platedeck.py", ["128", "128", "0", "3"], "128x128 shell plate, control 0, 3 incr."),
}


def run(build, deck, workdir, threads):
    """Runs the deck in a fresh directory; returns (wall seconds, peak KB, exit status)."""
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    name = os.path.basename(deck)
    shutil.copy(deck, workdir)
    subprocess.run([os.path.join(build, "tools", "tamos-mask"), name], cwd=workdir, check=True,
                   stdout=subprocess.DEVNULL)
    env = dict(os.environ)
    env.pop("TAMOS_THREADS", None)
    if threads is not None:
        env["TAMOS_THREADS"] = str(threads)
    with open(os.path.join(workdir, "screen.txt"), "wb") as screen:
        start = time.perf_counter()
        proc = subprocess.Popen([os.path.join(build, "src", "tamos")], cwd=workdir, env=env,
                                stdin=subprocess.DEVNULL, stdout=screen, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    with open(os.path.join(workdir, "screen.txt"), "rb") as f:
        text = re.sub(rb"elapsed *[0-9.]+", b"elapsed", f.read())
    with open(os.path.join(workdir, "screen.txt"), "wb") as f:
        f.write(text)
    return wall, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def differing(a, b):
    """Files that differ between two run directories, or exist in only one."""
    cmp = filecmp.dircmp(a, b)
    out = cmp.left_only + cmp.right_only + cmp.diff_files
    _, mismatch, errors = filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)
    return sorted(set(out + mismatch + errors))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--models", default="tower,plate,plate3")
    ap.add_argument("--threads", type=int, default=None)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="wholeruns.")
    print(f"load average before: {os.getloadavg()[0]:.2f} on {os.cpu_count()} processors")
    rows = []
    for key in args.models.split(","):
        script, argv, title = MODELS[key]
        deck = os.path.join(work, key + ".dat")
        with open(deck, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, script)] + argv, stdout=f, check=True)
        one, many, mem1, memn = [], [], [], []
        same = True
        for _ in range(args.runs):
            w1, m1, s1 = run(build, deck, os.path.join(work, key + ".1"), 1)
            wn, mn, sn = run(build, deck, os.path.join(work, key + ".n"), args.threads)
            one.append(w1)
            many.append(wn)
            mem1.append(m1)
            memn.append(mn)
            diff = differing(os.path.join(work, key + ".1"), os.path.join(work, key + ".n"))
            if diff or s1 != sn:
                same = False
                print(f"{key}: outputs differ: {', '.join(diff) or 'exit status'}")
        t1, tn = statistics.median(one), statistics.median(many)
        rows.append((title, t1, tn, t1 / tn, max(mem1) / 1024, max(memn) / 1024,
                     "identical" if same else "DIFFER"))
    print(f"load average after: {os.getloadavg()[0]:.2f}")
    label = "all" if args.threads is None else str(args.threads)
    print(f"{'model':42s} {'1 thread':>9s} {label + ' threads':>11s} {'ratio':>6s} "
          f"{'MB (1)':>7s} {'MB (' + label + ')':>8s}  outputs")
    for r in rows:
        print(f"{r[0]:42s} {r[1]:8.2f}s {r[2]:10.2f}s {r[3]:6.2f} {r[4]:7.0f} {r[5]:8.0f}  {r[6]}")
    shutil.rmtree(work, ignore_errors=True)
    return 0 if all(r[6] == "identical" for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
