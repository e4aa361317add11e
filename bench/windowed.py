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
`runCpu` is where the two cores' time goes while runs are played (their first second left out):
the game's main thread, its rasteriser threads, its other threads and the X server, read from
/proc/PID/task/TID/schedstat ten times a second, as a share of one core and in ms per frame.
"""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time


def percentile(values, q):
    if not values:
        return None
    s = sorted(values)
    return s[min(len(s) - 1, int(q * (len(s) - 1) + 0.5))]


PARTS = ["leadMs", "wakeLateMs", "logicMs", "renderMs", "finishMs", "waitMs", "swapMs", "pollMs", "stepMs"]


def summary(rows):
    return {k: {"p50": percentile([r[k] for r in rows], 0.5), "p99": percentile([r[k] for r in rows], 0.99)}
            for k in PARTS if all(k in r for r in rows)} if rows else {}


def children():
    """Parent pid -> child pids, for every process there is now."""
    out = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        out.setdefault(ppid, []).append(int(name))
    return out


def read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return None


def cpu_by_thread(root, game):
    """(pid, tid) -> (kind, nanoseconds of CPU it has run so far), for the threads under `root`."""
    kids, todo, found = children(), [root], {}
    while todo:
        pid = todo.pop()
        todo += kids.get(pid, [])
        comm = read("/proc/%d/comm" % pid)
        if comm not in ("Xvfb", game):
            continue
        try:
            tids = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in tids:
            stat, name = read("/proc/%d/task/%s/schedstat" % (pid, tid)), read("/proc/%d/task/%s/comm" % (pid, tid))
            if not stat or name is None:
                continue
            if comm == "Xvfb":
                kind = "xserver"
            elif int(tid) == pid:
                kind = "main"
            else:
                kind = "raster" if name.startswith("llvmpipe") else "other"
            found[(pid, tid)] = (kind, int(stat.split()[0]))
    return found


def game_spans(lines, at, last):
    """(start, end) of each stretch the trace spends in GAME, each end read by at(arrival time, event);
    a run still playing when the game stopped ends at `last` (none without it)."""
    spans, start = [], None
    for t, line in lines:
        if '"event":"state"' not in line:
            continue
        e = json.loads(line)
        if e.get("to") == "GAME":
            start = at(t, e)
        elif start is not None:
            spans.append((start, at(t, e)))
            start = None
    if start is not None and last is not None:
        spans.append((start, last))
    return spans


def run_cpu(samples, lines, fps):
    """CPU of each kind of thread over the stretches of play (from the trace's state lines)."""
    spans = game_spans(lines, lambda t, e: t, samples[-1][0] if samples else None)
    total, seconds = {"main": 0, "raster": 0, "other": 0, "xserver": 0}, 0.0
    for (t0, c0), (t1, c1) in zip(samples, samples[1:]):
        if any(a + 1.0 <= t0 and t1 <= b for a, b in spans):
            seconds += t1 - t0
            # Thread by thread, so one that ends between two readings takes nothing away.
            for tid, (kind, ns) in c1.items():
                total[kind] += ns - c0.get(tid, (kind, 0))[1]
    if seconds <= 0 or not fps:
        return {}
    return {"seconds": seconds,
            "coreShare": {k: v / 1e9 / seconds for k, v in total.items()},
            "msPerFrame": {k: v / 1e6 / (seconds * fps) for k, v in total.items()}}


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: windowed.py TAPPORI SECONDS OUT.json [WxH]")
    exe, seconds, out = sys.argv[1], sys.argv[2], sys.argv[3]
    size = ["--size", sys.argv[4]] if len(sys.argv) == 5 else []
    # The sampler reads /proc on the other cores, off the two it measures.
    others = os.sched_getaffinity(0) - {0, 1}
    if others:
        os.sched_setaffinity(0, others)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("LP_NUM_THREADS", None)
    env.pop("SDL_VIDEODRIVER", None)
    with tempfile.TemporaryDirectory(prefix="tappori-win-") as tmp:
        log = os.path.join(tmp, "swaps.txt")
        cmd = ["taskset", "-c", "0,1", "xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", exe, "--autoplay",
               "--seconds", seconds, "--trace", "--swap-log", log, "--profile", os.path.join(tmp, "profile")] + size
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        lines, samples = [], []

        def sample():
            game = os.path.basename(exe)[:15]
            while p.poll() is None:
                samples.append((time.monotonic(), cpu_by_thread(p.pid, game)))
                time.sleep(0.1)

        sampler = threading.Thread(target=sample)
        sampler.start()
        for line in p.stdout:
            lines.append((time.monotonic(), line))
        p.wait()
        sampler.join()
        swaps, parts = [], []
        if os.path.exists(log):
            with open(log) as f:
                for line in f:
                    v = line.split()
                    if len(v) >= 2:
                        swaps.append((float(v[0]), int(v[1])))
                        parts.append(dict(zip(PARTS, map(float, v[3:3 + len(PARTS)]))) if len(v) >= 10 else None)
    # Frame spans of the GAME state, from the trace's state changes.
    spans = game_spans(lines, lambda t, e: e["frame"], swaps[-1][1] + 1 if swaps else None)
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
              "lateFrameParts": summary(late), "runCpu": run_cpu(samples, lines, fps)}
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
