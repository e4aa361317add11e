#!/usr/bin/env python3
"""Start-up of the game executable, stamped on the wall clock from just before the process is
spawned: to the end of the first frame (a one-frame run that renders offscreen, the "exit" trace
line follows that frame) and to the first MENU state (real time, offscreen rendering).

    startup.py TAPPORI OUT.json [REPEATS]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def stamp_until(cmd, want, timeout=30):
    """Seconds from spawn to the first trace line for which want(obj) holds (None if never)."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory(prefix="tappori-startup-") as profile:
        t0 = time.perf_counter()
        p = subprocess.Popen(cmd + ["--trace", "--profile", profile], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, env=env, text=True)
        found = None
        try:
            for line in p.stdout:
                now = time.perf_counter()
                try:
                    obj = json.loads(line)
                except ValueError:
                    continue
                if found is None and want(obj):
                    found = now - t0
                    break
                if now - t0 > timeout:
                    break
        finally:
            p.kill()
            p.wait()
        return found


def summary(values):
    v = sorted(x for x in values if x is not None)
    if not v:
        return None
    return {"median_ms": statistics.median(v) * 1e3, "min_ms": v[0] * 1e3, "max_ms": v[-1] * 1e3,
            "n": len(v)}


def main():
    exe, out = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    is_exit = lambda o: o.get("event") == "exit"
    is_menu = lambda o: o.get("event") == "state" and o.get("to") == "MENU"
    result = {
        "firstFrameRendered": summary(stamp_until([exe, "--headless", "--render", "--frames", "1"], is_exit)
                                      for _ in range(repeats)),
        "firstFrameHeadless": summary(stamp_until([exe, "--headless", "--frames", "1"], is_exit)
                                      for _ in range(repeats)),
        "menuRealTime": summary(stamp_until([exe, "--headless", "--render", "--seconds", "10"], is_menu)
                                for _ in range(3)),
        "menuFixedStep": summary(stamp_until([exe, "--headless", "--fixed-step", "--seconds", "10"], is_menu)
                                 for _ in range(repeats)),
    }
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
