#!/usr/bin/env python3
"""Memory of the game executable while it renders: autoplay runs in fixed step, every frame drawn
offscreen (the software GL stack loaded, as in a window), /proc/PID/status read at the end of
each run: RssAnon (heap and other anonymous memory, with its parts from smaps), VmRSS and VmHWM
(peak resident); RssAnon is also read four times a second in between, since a screen can hold
memory only while it is up (its most is reported apart from the run-end figures). Then the
windowed game as a user starts it (under Xvfb, no options but a fresh profile): the same figures
once its menu has been at rest for a while.

    memory_render.py TAPPORI RUNS OUT.json
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# Runs inside xvfb-run: starts the game, lets the menu come up and settle, reads /proc, ends it.
WINDOWED = r'''
import json, subprocess, sys, time
exe, profile, settle = sys.argv[1], sys.argv[2], float(sys.argv[3])
p = subprocess.Popen([exe, "--profile", profile], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(settle)
values = {}
try:
    with open("/proc/%d/status" % p.pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("RssAnon", "VmRSS", "VmHWM", "RssFile"):
                values[key] = int(rest.split()[0]) / 1024
except OSError:
    pass
p.terminate()
p.wait()
print(json.dumps(values))
'''


def status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("RssAnon", "VmRSS", "VmHWM", "RssFile"):
                values[key] = int(rest.split()[0]) / 1024  # MB
    return values


def breakdown(pid):
    """Where the anonymous memory is, from /proc/PID/smaps: the heap, the GL stack's relocated
    data (libLLVM's and the driver's writable pages) and every other anonymous mapping (thread
    stacks, the driver's JIT code, blocks glibc maps on their own)."""
    parts = {"heap": 0, "librariesData": 0, "otherAnonymous": 0}
    name = ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].endswith(":"):  # a mapping's first line: range perms offset dev inode [name]
                name = fields[5] if len(fields) > 5 else ""
            elif fields and fields[0] == "Anonymous:":
                kb = int(fields[1])
                key = "heap" if name == "[heap]" else "librariesData" if name.startswith("/") else "otherAnonymous"
                parts[key] += kb
    return {k: v / 1024 for k, v in parts.items()}  # MB


def windowed_menu(exe, settle=12):
    if not shutil.which("xvfb-run"):
        return None
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("LP_NUM_THREADS", None)
    env.pop("SDL_VIDEODRIVER", None)
    with tempfile.TemporaryDirectory(prefix="tappori-mem-win-") as profile:
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", sys.executable, "-c", WINDOWED, exe,
                            profile, str(settle)],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    try:
        values = json.loads(r.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return None
    return values or None


def main():
    exe, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    samples = []
    with tempfile.TemporaryDirectory(prefix="tappori-mem-") as profile:
        p = subprocess.Popen([exe, "--headless", "--fixed-step", "--autoplay", "--render", "--runs", str(runs),
                              "--seed", "1", "--trace", "--profile", profile],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        polled = {"max": None}

        def poll():
            while p.poll() is None:
                try:
                    v = status(p.pid).get("RssAnon")
                except OSError:
                    return
                if v is not None and (polled["max"] is None or v > polled["max"]):
                    polled["max"] = v
                time.sleep(0.25)

        poller = threading.Thread(target=poll, daemon=True)
        poller.start()
        for line in p.stdout:
            if '"event":"run"' not in line:
                continue
            try:
                s = status(p.pid)
            except OSError:
                break
            try:
                s["anonymousParts"] = breakdown(p.pid)
            except OSError:
                pass
            s["run"] = len(samples) + 1
            samples.append(s)
        p.wait()
        poller.join(timeout=2)
    by_run = {s["run"]: s for s in samples}
    # Growth is measured from run 10 on only: earlier runs still load what the game shows once.
    first = by_run.get(10) if len(samples) > 10 else None
    last = samples[-1] if samples else {}
    result = {
        "runs": len(samples),
        "rssAnonMB": {"run10": (first or {}).get("RssAnon"), "last": last.get("RssAnon"),
                      "max": max((s["RssAnon"] for s in samples), default=None),
                      "maxAnyTime": max([v for v in [polled["max"]] + [s["RssAnon"] for s in samples] if v is not None],
                                        default=None)},
        "growthRun10ToLastMB": (last["RssAnon"] - first["RssAnon"]) if first else None,
        "peakResidentMB": max((s["VmHWM"] for s in samples), default=None),
        "fileBackedAtLastMB": last.get("RssFile"),
        "anonymousPartsAtLastMB": last.get("anonymousParts"),
        "samples": samples,
        "exitCode": p.returncode,
        "windowedMenu": windowed_menu(exe),
    }
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
