#!/usr/bin/env python3
"""CPU the windowed game takes on its menu at rest, as a user starts it: under Xvfb (its own
display), pinned with its X server to two cores as on a two-core machine, no options but a fresh
profile; after the menu is up, the process's user + system time over a window of wall time
(/proc/PID/stat, all threads, llvmpipe's included), as a share of one core.

    idle_cpu.py TAPPORI SECONDS OUT.json
"""
import json
import os
import subprocess
import sys
import tempfile
import time

SCRIPT = r'''
import os, subprocess, sys, time
exe, profile, settle, window = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
p = subprocess.Popen([exe, "--profile", profile], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def ticks():
    with open("/proc/%d/stat" % p.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])
time.sleep(settle)
t0, w0 = ticks(), time.monotonic()
time.sleep(window)
t1, w1 = ticks(), time.monotonic()
threads = len(os.listdir("/proc/%d/task" % p.pid))
p.terminate(); p.wait()
print((t1 - t0) / os.sysconf("SC_CLK_TCK") / (w1 - w0) * 100, threads)
'''


def main():
    exe, seconds, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("LP_NUM_THREADS", None)
    env.pop("SDL_VIDEODRIVER", None)
    samples = []
    with tempfile.TemporaryDirectory(prefix="tappori-idle-") as tmp:
        for i in range(3):
            profile = os.path.join(tmp, "p%d" % i)
            r = subprocess.run(["taskset", "-c", "0,1", "xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", sys.executable, "-c", SCRIPT,
                                exe, profile, "8", str(seconds)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
            try:
                cpu, threads = r.stdout.split()
                samples.append({"cpuPercentOfOneCore": float(cpu), "threads": int(threads)})
            except ValueError:
                pass
    values = sorted(s["cpuPercentOfOneCore"] for s in samples)
    result = {"median": values[len(values) // 2] if values else None, "samples": samples, "seconds": seconds}
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
