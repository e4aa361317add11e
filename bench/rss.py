#!/usr/bin/env python3
"""Peak resident size of a long headless autoplay run of the game executable (GNU time -v), and
how many runs it played.

    rss.py TAPPORI SECONDS OUT.json
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def main():
    exe, seconds, out = sys.argv[1], sys.argv[2], sys.argv[3]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory(prefix="tappori-rss-") as profile:
        p = subprocess.run(["/usr/bin/time", "-v", exe, "--headless", "--fixed-step", "--autoplay",
                            "--seconds", seconds, "--trace", "--profile", profile],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr)
    runs = sum(1 for line in p.stdout.splitlines() if '"event":"run"' in line)
    result = {"peakRssMB": int(m.group(1)) / 1024 if m else None, "runs": runs, "seconds": float(seconds),
              "exitCode": p.returncode}
    with open(out, "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
