#!/usr/bin/env python3
"""Writes cmake/frame-code.ld: the functions a run frame runs, gathered into one stretch of the
program that the frame prefetches at its start (engine/FrameCode.h). In the rendered loop the
renderer's threads run between two frames and leave none of the game's code in the caches, so each
line of code a frame runs is a memory load. The list comes from an instruction-level callgrind
profile of run frames:

  valgrind --tool=callgrind --dump-instr=yes --collect-atstart=no \\
      --toggle-collect=MeasuredGameFrame --callgrind-out-file=OUT \\
      build/bench/bench_frame --callgrind --cold --evict-mb 8 --seconds 50 --warmup 30
  scripts/frame-code.py OUT build/bench/bench_frame FRAMES

FRAMES is the run frames measured (stateFrames.GAME of the bench's output). A line of code counts
as run in a frame in proportion to how often it ran (at most once a frame), and a function is kept
when a frame runs at least --density of its lines on average: prefetching a line costs a share of
the memory bandwidth, a line loaded in turn a whole memory latency. A name that no longer exists
only leaves its function where it was; the program is right whatever the list says.
"""
import argparse
import collections
import re
import subprocess
import sys
from pathlib import Path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("profile")
    ap.add_argument("binary")
    ap.add_argument("frames", type=int)
    ap.add_argument("--density", type=float, default=0.25)
    ap.add_argument("--out", default=str(Path(__file__).resolve().parent.parent / "cmake" / "frame-code.ld"))
    a = ap.parse_args()
    if a.frames <= 0:
        sys.exit("frame-code: FRAMES must be positive")

    binary = str(Path(a.binary).resolve())
    # Per function, each 64-byte line of code it ran and the most any of its instructions ran.
    ran = collections.defaultdict(dict)
    names, objects = {}, {}
    obj = fn = None
    at = 0
    after_call = False
    ref = re.compile(r"^(c?ob|c?fn|c?fl|fi|fe)=\((\d+)\)(?: (.*))?$")
    with open(a.profile) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            if line[0].isdigit() or line[0] in "+-*":
                fields = line.split()
                tok = fields[0]
                at = at if tok == "*" else at + int(tok, 0) if tok[0] in "+-" else int(tok, 0)
                if after_call:  # a call's inclusive cost, not this function's own
                    after_call = False
                    continue
                if len(fields) >= 3 and obj == binary and fn and "Autoplay" not in fn:
                    count = int(fields[2])
                    lines = ran[fn]
                    lines[at >> 6] = max(lines.get(at >> 6, 0), count)
                continue
            if line.startswith("calls="):
                after_call = True
                continue
            m = ref.match(line)
            if not m:
                continue
            kind, key, text = m.groups()
            if kind in ("ob", "cob"):
                if text:
                    objects[key] = str(Path(text).resolve())
                if kind == "ob":
                    obj = objects[key]
            elif kind in ("fn", "cfn"):
                if text:
                    names[key] = text.replace("'2", "")  # recursion marks
                if kind == "fn":
                    fn = names[key]
    runs = collections.Counter()
    for name, lines in ran.items():
        runs[name] += sum(min(1.0, n / a.frames) for n in lines.values())

    nm = subprocess.run(["nm", "-S", binary], check=True, capture_output=True, text=True).stdout
    syms = [f for f in (l.split() for l in nm.splitlines()) if len(f) == 4 and f[2] in "tTwW"]
    demangled = subprocess.run(["c++filt"], input="\n".join(f[3] for f in syms), check=True,
                               capture_output=True, text=True).stdout.splitlines()
    by_name = collections.defaultdict(list)
    for f, d in zip(syms, demangled):
        by_name[d].append((int(f[1], 16), f[3]))

    kept, lines_kept, covered = [], 0, 0.0
    for name, per_frame in sorted(runs.items(), key=lambda kv: -kv[1]):
        if name not in by_name:
            continue
        lines = max(1, (sum(s for s, _ in by_name[name]) + 63) // 64)
        if per_frame / lines < a.density:
            continue
        kept += [m for _, m in by_name[name]]
        lines_kept += lines
        covered += per_frame

    with open(a.out, "w") as out:
        out.write("/* Written by scripts/frame-code.py: the code of a run frame, kept together and\n"
                  f"   prefetched at the frame's start ({len(kept)} functions, {lines_kept} lines, of which a\n"
                  f"   frame runs {covered:.0f} on average). */\n")
        out.write("SECTIONS\n{\n  .text.frame :\n  {\n    PROVIDE_HIDDEN(tappori_frame_code_start = .);\n")
        for m in sorted(set(kept)):
            out.write(f"    *(.text.{m})\n")
        out.write("    PROVIDE_HIDDEN(tappori_frame_code_end = .);\n  }\n}\nINSERT BEFORE .text;\n")
    print(f"frame-code: {len(kept)} functions, {lines_kept} lines, {covered:.0f} of them run a frame")


if __name__ == "__main__":
    main()
