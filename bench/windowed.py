#!/usr/bin/env python3
"""Frame timing of the windowed game as a user runs it, from its window swaps: under Xvfb, pinned
to two cores (taskset -c 0,1, llvmpipe's thread count left to the game), autoplay in real time.
Only swaps while a run is played count (the menu and popups draw only when something changes).

    windowed.py TAPPORI SECONDS OUT.json
"""
import json
import os
import subprocess
import sys
import tempfile


def percentile(values, q):
    if not values:
        return None
    s = sorted(values)
    return s[min(len(s) - 1, int(q * (len(s) - 1) + 0.5))]


def main():
    exe, seconds, out = sys.argv[1], sys.argv[2], sys.argv[3]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("LP_NUM_THREADS", None)
    env.pop("SDL_VIDEODRIVER", None)
    with tempfile.TemporaryDirectory(prefix="tappori-win-") as tmp:
        log = os.path.join(tmp, "swaps.txt")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", "taskset", "-c", "0,1", exe, "--autoplay",
               "--seconds", seconds, "--trace", "--swap-log", log, "--profile", os.path.join(tmp, "profile")]
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        swaps = []
        if os.path.exists(log):
            with open(log) as f:
                swaps = [(float(a), int(b)) for a, b in (line.split() for line in f if line.strip())]
    # Frame spans of the GAME state, from the trace's state changes.
    spans, start = [], None
    for line in p.stdout.splitlines():
        if '"event":"state"' not in line:
            continue
        e = json.loads(line)
        if e.get("to") == "GAME":
            start = e["frame"]
        elif start is not None:
            spans.append((start, e["frame"]))
            start = None
    if start is not None and swaps:
        spans.append((start, swaps[-1][1] + 1))
    intervals = []
    for (t0, f0), (t1, f1) in zip(swaps, swaps[1:]):
        # Both swaps inside one run, a frame apart, and not the first second of the run.
        if f1 == f0 + 1 and any(a + 60 <= f0 and f1 < b for a, b in spans):
            intervals.append((t1 - t0) * 1000)
    fps = 1000 / (sum(intervals) / len(intervals)) if intervals else None
    result = {"runFrames": len(intervals), "fps": fps, "p50ms": percentile(intervals, 0.5),
              "p99ms": percentile(intervals, 0.99), "worstMs": max(intervals) if intervals else None,
              "over17_5ms": sum(1 for v in intervals if v > 17.5), "swaps": len(swaps), "exitCode": p.returncode}
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
