#!/usr/bin/env python3
"""Memory of the game executable while it renders: autoplay runs in fixed step, every frame drawn
offscreen (the software GL stack loaded, as in a window), /proc/PID/status read at the end of
each run: RssAnon (heap and other anonymous memory), VmRSS and VmHWM (peak resident).

    memory_render.py TAPPORI RUNS OUT.json
"""
import json
import os
import subprocess
import sys
import tempfile


def status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("RssAnon", "VmRSS", "VmHWM", "RssFile"):
                values[key] = int(rest.split()[0]) / 1024  # MB
    return values


def main():
    exe, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    samples = []
    with tempfile.TemporaryDirectory(prefix="tappori-mem-") as profile:
        p = subprocess.Popen([exe, "--headless", "--fixed-step", "--autoplay", "--render", "--runs", str(runs),
                              "--seed", "1", "--trace", "--profile", profile],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        for line in p.stdout:
            if '"event":"run"' not in line:
                continue
            try:
                s = status(p.pid)
            except OSError:
                break
            s["run"] = len(samples) + 1
            samples.append(s)
        p.wait()
    by_run = {s["run"]: s for s in samples}
    first = by_run.get(10) or (samples[0] if samples else {})
    last = samples[-1] if samples else {}
    result = {
        "runs": len(samples),
        "rssAnonMB": {"run10": first.get("RssAnon"), "last": last.get("RssAnon"),
                      "max": max((s["RssAnon"] for s in samples), default=None)},
        "growthRun10ToLastMB": (last.get("RssAnon", 0) - first.get("RssAnon", 0)) if samples else None,
        "peakResidentMB": max((s["VmHWM"] for s in samples), default=None),
        "fileBackedAtLastMB": last.get("RssFile"),
        "samples": samples,
        "exitCode": p.returncode,
    }
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
