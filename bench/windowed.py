#!/usr/bin/env python3
"""Frame timing of the windowed game as a user runs it, from its window swaps: under Xvfb, pinned
to two cores (taskset -c 0,1, llvmpipe's thread count left to the game), autoplay in real time.
Only swaps while a run is played count (the menu and popups draw only when something changes).
The X server is pinned with the game, as on a two-core machine. The window is the game's default
size unless SIZE (WxH) is given.

    windowed.py TAPPORI SECONDS OUT.json [SIZE]

Besides fps and the spread of the intervals, OUT.json has the median and p99 of each part of the
frame that the swap log records (logic, render submission, glFinish, the wait for the slot, the
swap, how late the loop woke), over all run frames and over those ending an interval over 17.5 ms.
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


PARTS = ["leadMs", "wakeLateMs", "logicMs", "renderMs", "finishMs", "waitMs", "swapMs", "pollMs", "stepMs"]


def summary(rows):
    return {k: {"p50": percentile([r[k] for r in rows], 0.5), "p99": percentile([r[k] for r in rows], 0.99)}
            for k in PARTS if all(k in r for r in rows)} if rows else {}


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: windowed.py TAPPORI SECONDS OUT.json [WxH]")
    exe, seconds, out = sys.argv[1], sys.argv[2], sys.argv[3]
    size = ["--size", sys.argv[4]] if len(sys.argv) == 5 else []
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("LP_NUM_THREADS", None)
    env.pop("SDL_VIDEODRIVER", None)
    with tempfile.TemporaryDirectory(prefix="tappori-win-") as tmp:
        log = os.path.join(tmp, "swaps.txt")
        cmd = ["taskset", "-c", "0,1", "xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", exe, "--autoplay",
               "--seconds", seconds, "--trace", "--swap-log", log, "--profile", os.path.join(tmp, "profile")] + size
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        swaps, parts = [], []
        if os.path.exists(log):
            with open(log) as f:
                for line in f:
                    v = line.split()
                    if len(v) >= 2:
                        swaps.append((float(v[0]), int(v[1])))
                        parts.append(dict(zip(PARTS, map(float, v[3:3 + len(PARTS)]))) if len(v) >= 10 else None)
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
    intervals, frames, late = [], [], []
    for i, ((t0, f0), (t1, f1)) in enumerate(zip(swaps, swaps[1:])):
        # Both swaps inside one run, a frame apart, and not the first second of the run.
        if f1 == f0 + 1 and any(a + 60 <= f0 and f1 < b for a, b in spans):
            intervals.append((t1 - t0) * 1000)
            if parts[i + 1]:
                frames.append(parts[i + 1])
                if intervals[-1] > 17.5:
                    late.append(parts[i + 1])
    fps = 1000 / (sum(intervals) / len(intervals)) if intervals else None
    result = {"runFrames": len(intervals), "fps": fps, "p50ms": percentile(intervals, 0.5),
              "p99ms": percentile(intervals, 0.99), "worstMs": max(intervals) if intervals else None,
              "over17_5ms": sum(1 for v in intervals if v > 17.5), "swaps": len(swaps), "exitCode": p.returncode,
              "size": sys.argv[4] if len(sys.argv) == 5 else "default", "frameParts": summary(frames),
              "lateFrameParts": summary(late)}
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
