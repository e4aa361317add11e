#!/usr/bin/env python3
"""Gathers the suite's JSON files in OUT into one table (stdout) and OUT/results.json.

    report.py OUT
"""
import json
import os
import re
import sys


def load(out, name):
    try:
        with open(os.path.join(out, name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def get(d, *path):
    for p in path:
        if not isinstance(d, dict) or p not in d:
            return None
        d = d[p]
    return d


def callgrind_ir(path):
    try:
        with open(path) as f:
            for line in f:
                m = re.match(r"(?:summary|totals):\s+(\d+)", line)
                if m:
                    return int(m.group(1))
    except OSError:
        pass
    return None


def main():
    out = sys.argv[1]
    rows = []  # (name, value, unit, goal text, ok or None)

    def row(name, value, unit, goal="", ok=None):
        rows.append({"name": name, "value": value, "unit": unit, "goal": goal, "ok": ok})

    frame = load(out, "frame.json")
    if frame:
        med, p99 = get(frame, "logic_us", "game", "median"), get(frame, "logic_us", "game", "p99")
        row("game logic per run frame, median", med, "us", "<= 5", med is not None and med <= 5)
        row("game logic per run frame, p99", p99, "us")
        row("  the autoplay driver per run frame, median (apart from the above)",
            get(frame, "logic_us", "driver", "median"), "us")
        row("game logic per frame (all states), median", get(frame, "logic_us", "all", "median"), "us")
        apf = get(frame, "allocations", "perFrame")
        row("heap allocations per frame after warm-up", apf, "count", "0", apf == 0)
        row("heap allocations per run frame", get(frame, "allocations", "perGameFrame"), "count", "0",
            get(frame, "allocations", "perGameFrame") == 0)
        row("frames with any allocation", get(frame, "allocations", "framesWithAllocations"), "frames")
        for state, a in sorted((get(frame, "allocations", "byState") or {}).items()):
            v = a.get("perFrame")
            row("  heap allocations per frame in %s (%d frames)" % (state, a.get("frames", 0)), v, "count",
                "0", v == 0)
        spd = get(frame, "speed", "simulatedPerWall")
        row("fixed-step speed (simulated s per wall s)", spd, "x", ">= 1000", spd is not None and spd >= 1000)
        row("runs played in the long run", frame.get("runs"), "runs")
        stable = get(frame, "capacities", "stableAfterRun3")
        row("pool capacities unchanged from run 3 to the end", stable, "", "true", stable)
        row("tween engine slots after run 3", get(frame, "capacities", "tweenSlotsAfterRun3"), "slots")
        row("tween engine slots at the end", get(frame, "capacities", "tweenSlotsFinal"), "slots")
        row("peak resident size, in-process long run", frame.get("peakRssMB"), "MB", "< 80",
            frame.get("peakRssMB") is not None and frame["peakRssMB"] < 80)

    irs = []
    for i in (1, 2):
        cg = load(out, "callgrind.%d.json" % i)
        ir = callgrind_ir(os.path.join(out, "callgrind.%d.out" % i))
        n = get(cg, "logic_us", "game", "n") if cg else None
        if ir is not None and n:
            irs.append(ir / n)
    if irs:
        row("instructions per run frame (callgrind)", irs[0], "Ir")
        if len(irs) > 1:
            spread = abs(irs[1] - irs[0]) / max(irs[0], 1) * 100
            row("instruction count spread between two identical runs", spread, "%", "< 1", spread < 1)

    for name, label in (("render.json", "all cores"), ("render2.json", "2 cores")):
        r = load(out, name)
        if not r or "render_ms" not in r:
            continue
        # A session that spent the measured time outside runs (the store, the wheel) has no run
        # frame to judge: say so rather than print zeros that pass every goal.
        if not get(r, "render_ms", "game", "n"):
            row("render run frames measured, %s (none: no goal judged)" % label, 0, "frames", "> 0", False)
            continue
        lmed = get(r, "logic_us", "game", "median")
        row("game logic per run frame in the rendered loop, median, %s" % label, lmed, "us", "<= 20",
            lmed is not None and lmed <= 20)
        row("game logic per run frame in the rendered loop, p99, %s" % label,
            get(r, "logic_us", "game", "p99"), "us")
        row("  the autoplay driver per run frame in the rendered loop, median, %s" % label,
            get(r, "logic_us", "driver", "median"), "us")
        ratio = get(r, "render_ms", "ratioMedian")
        row("render run frame / reference frame, %s (540x960)" % label, ratio, "x", "<= 2.0",
            ratio is not None and ratio <= 2.0)
        p99 = get(r, "render_ms", "game", "p99")
        row("render run frame p99, %s" % label, p99, "ms", "< 16.7" if "2" in label else "",
            (p99 < 16.7) if ("2" in label and p99 is not None) else None)
        row("render run frame median, %s" % label, get(r, "render_ms", "game", "median"), "ms")
        row("reference frame median, %s" % label, get(r, "render_ms", "reference", "median"), "ms")
        row("draw calls per run frame, %s" % label, get(r, "render_ms", "drawCallsMedian"), "count")
        row("meshes drawn per run frame, %s" % label, get(r, "render_ms", "meshesMedian"), "count")
        row("render submission on the main thread (before glFinish), median, %s" % label,
            get(r, "render_ms", "submitOnMainThread", "median"), "ms")

    # Render cost by level (the profile's level set before the run), against the reference
    # frame and against the scene's own floor (sky gradient + a blended half view).
    for prefix, label, goal in (("render-L", "all cores", None), ("render2-L", "2 cores", 2.0)):
        for level in (0, 20, 50, 99):
            r = load(out, "%s%d.json" % (prefix, level))
            if not r or "render_ms" not in r:
                continue
            ratio = get(r, "render_ms", "ratioMedian")
            floor = get(r, "render_ms", "floorRatioMedian")
            if goal is not None:
                row("render run frame / reference frame at level %d, %s" % (level, label), ratio, "x",
                    "<= %.1f" % goal, ratio is not None and ratio <= goal)
            else:
                # On all cores the goal is this scene's floor, measured in the same run (10 % of
                # slack for the noise of a shared machine).
                row("render run frame / reference frame at level %d, %s" % (level, label), ratio, "x",
                    "floor", ratio is not None and floor is not None and ratio <= floor * 1.1)
            row("  the floor frame / reference frame at level %d, %s" % (level, label), floor, "x")
            ours = get(r, "render_allocations", "framesWithOurs")
            frames = get(r, "render_allocations", "frames")
            row("  frames whose drawing allocated (ours) at level %d, %s (of %s)" % (level, label, frames), ours,
                "frames", "0", ours == 0)
            if level == 0 and label == "all cores":
                row("  the GL driver's and SDL's mallocs while drawing, main thread, per frame",
                    get(r, "render_allocations", "libraryMainThreadPerFrame"), "count")
                row("  their mallocs on the driver's threads, per frame",
                    get(r, "render_allocations", "libraryOtherThreadsPerFrame"), "count")
                row("  the libraries' operator new while drawing (LLVM compiling shaders), per frame",
                    get(r, "render_allocations", "libraryNewsPerFrame"), "count")

    idle = load(out, "idle.json")
    if idle:
        v = idle.get("median")
        row("windowed menu at rest, CPU (Xvfb, median of 3)", v, "% core", "<= 10", v is not None and v <= 10)

    win = load(out, "windowed.json")
    if win:
        fps, p99 = win.get("fps"), win.get("p99ms")
        row("windowed run frames per second, 2 cores (Xvfb, swaps)", fps, "fps", ">= 59.5",
            fps is not None and fps >= 59.5)
        row("windowed run frame interval p99, 2 cores", p99, "ms", "<= 17.5", p99 is not None and p99 <= 17.5)
        row("windowed run frames over 17.5 ms, 2 cores (of %s)" % win.get("runFrames"), win.get("over17_5ms"),
            "frames")
        parts = win.get("frameParts") or {}
        # The game's frame as a player runs it (real time, the X server and the swaps beside it), and
        # the window's event polling before it: microseconds, beside the rendered-loop figures above.
        for key, label in (("stepMs", "  the game's frame in the windowed loop, median, 2 cores"),
                           ("pollMs", "  the window's event polling before it, median, 2 cores")):
            v = (parts.get(key) or {}).get("p50")
            if v is not None:
                row(label, v * 1000, "us")

    mem = load(out, "memory.json")
    if mem:
        anon = get(mem, "rssAnonMB", "max")
        row("anonymous memory while rendering, most over %s runs" % mem.get("runs"), anon, "MB", "<= 45",
            anon is not None and anon <= 45)
        row("  the most at any moment (read 4 times a second)", get(mem, "rssAnonMB", "maxAnyTime"), "MB")
        g = mem.get("growthRun10ToLastMB")
        row("  its growth from run 10 to the last run", g, "MB", "<= 5", None if g is None else g <= 5)
        peak = mem.get("peakResidentMB")
        row("peak resident size while rendering (software GL loaded)", peak, "MB", "<= 110",
            peak is not None and peak <= 110)
        row("  file-backed resident pages at the end (GL stack's code)", mem.get("fileBackedAtLastMB"), "MB")
        parts = mem.get("anonymousPartsAtLastMB") or {}
        for key, label in (("heap", "the heap"), ("librariesData", "libraries' relocated data (libLLVM's)"),
                           ("otherAnonymous", "other anonymous mappings (stacks, JIT code, big blocks)")):
            if key in parts:
                row("  of it at the end: " + label, parts[key], "MB")
        win_mem = mem.get("windowedMenu") or {}
        if win_mem:
            v = win_mem.get("RssAnon")
            row("anonymous memory, windowed menu at rest (Xvfb)", v, "MB", "<= 45", v is not None and v <= 45)
            v = win_mem.get("VmHWM")
            row("peak resident size, windowed menu at rest (Xvfb)", v, "MB", "<= 110", v is not None and v <= 110)

    for name, label in (("beat_fixed.json", "fixed step"), ("beat_realtime.json", "real time")):
        b = load(out, name)
        if not b:
            continue
        p99 = get(b, "absContactOffset_ms", "p99")
        row("landing (contact) offset from the beat p99, %s" % label, p99, "ms", "<= 5",
            p99 is not None and p99 <= 5)
        row("landing (contact) offset mean |x|, %s" % label, get(b, "absContactOffset_ms", "mean"), "ms")
        row("landing (contact) offset worst, %s" % label, get(b, "absContactOffset_ms", "worst"), "ms")
        row("landing handled after the beat (audio clock read then), median, %s" % label,
            b.get("seenLatency_ms"), "ms")
        row("  its spread around the median p99, %s" % label, get(b, "seenJitter_ms", "p99"), "ms")
        hp99 = get(b, "handledAfterBeat_ms", "p99")
        goal = 1e-3 if label == "fixed step" else 1000.0 / 60 + 2
        row("landing handled after the beat (the game's \"handled\") p99, %s" % label, hp99, "ms",
            "0" if label == "fixed step" else "<= 1 frame", hp99 is not None and hp99 <= goal)
        row("landing handled after the beat (the game's \"handled\") median, %s" % label,
            get(b, "handledAfterBeat_ms", "median"), "ms")
        fp99 = get(b, "handledAfterBeat_frames", "p99")
        row("  the same in frames of the landing's own length p99, %s" % label, fp99, "frames", "<= 1",
            fp99 is not None and fp99 <= 1.0001)
        row("  its offset from the beat p99, %s" % label, get(b, "absOffset_ms", "p99"), "ms")
        slope = b.get("driftSlope_msPerMinute")
        row("beat offset drift, %s" % label, slope, "ms/min", "~ 0", slope is not None and abs(slope) < 0.5)
        row("landings measured, %s" % label, b.get("measured"), "count")

    s = load(out, "startup.json")
    if s:
        ff = get(s, "firstFrameRendered", "median_ms")
        row("start-up to first rendered frame", ff, "ms", "< 200", ff is not None and ff < 200)
        row("start-up to first frame, headless", get(s, "firstFrameHeadless", "median_ms"), "ms")
        row("start-up to MENU, real time", get(s, "menuRealTime", "median_ms"), "ms")
        row("start-up to MENU, fixed step", get(s, "menuFixedStep", "median_ms"), "ms")

    rss = load(out, "rss.json")
    if rss:
        v = rss.get("peakRssMB")
        row("peak resident size, executable long run (%s runs)" % rss.get("runs"), v, "MB", "< 80",
            v is not None and v < 80)

    for name in ("levels.json", "assets.json", "tween.json", "track.json"):
        g = load(out, name)
        for bm in (g or {}).get("benchmarks", []):
            if bm.get("run_type") == "aggregate":
                continue
            row(bm["name"], bm.get("real_time"), bm.get("time_unit", "ns"))

    width = max(len(r["name"]) for r in rows) if rows else 10
    print("%-*s %14s %-7s %-9s %s" % (width, "measure", "value", "unit", "goal", ""))
    for r in rows:
        v = r["value"]
        text = "n/a" if v is None else ("%.3f" % v if isinstance(v, float) else str(v))
        mark = "" if r["ok"] is None else ("ok" if r["ok"] else "MISSED")
        print("%-*s %14s %-7s %-9s %s" % (width, r["name"], text, r["unit"], r["goal"], mark))
    with open(os.path.join(out, "results.json"), "w") as f:
        json.dump({"rows": rows}, f, indent=2)


if __name__ == "__main__":
    main()
