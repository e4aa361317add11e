#!/usr/bin/env bash
# Crash safety: kills the game with SIGKILL at random moments (start-up, runs, saves) again and
# again on one profile, and after every kill checks the saved preferences: the file opens and
# passes SQLite's integrity check, no key that was saved is gone, nothing is half-written (every
# value an integer or a text of the kind it was), progress never goes backwards (best score, games,
# level, missions passed, gems while nothing is bought, owned store items stay owned), every
# timed reward claimed between two kills was paid in the same save as its stamp (present, daily
# reward, wheel prize: the gems grew by at least their amounts), and the next launch reaches MENU.
# Each launch starts an hour and a bit later on the wall clock (--time-offset), so the wheel and
# the present are ready again and a new day of the daily reward comes every day of launches.
#
#   scripts/killloop.sh [BUILD] [KILLS]      defaults: build 200
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
KILLS="${2:-200}"
if [ ! -x "$BUILD/tappori" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target tappori tappori_assets >/dev/null
fi
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
exec python3 - "$BUILD/tappori" "$KILLS" "$BUILD/killloop" <<'PY'
import json, os, random, shutil, signal, sqlite3, subprocess, sys, tempfile, time

exe, kills, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
os.makedirs(out, exist_ok=True)
profile = tempfile.mkdtemp(prefix="tappori-kill-")
db = os.path.join(profile, "data", "prefs.db")  # the persistent data folder under the profile
rng = random.Random(20261223)
# Keys whose saved value may only grow while autoplay plays (it never spends gems).
MONOTONIC = ("values.score.best", "values.games", "values.level", "missions.index", "values.currency",
             "wheel.time", "promotion.time", "present.time.current")
DAILY = {1: 50, 2: 100, 3: 250, 4: 500, 5: 800, 6: 1500, 7: 5000}
HOUR_AND_A_BIT = 3700
failures, menus, before, saves_seen = [], 0, {}, 0
claims_seen = {"present": 0, "daily": 0, "wheel": 0}


def snapshot():
    """Reads the saved preferences the way a fresh launch would; raises on a damaged file."""
    if not os.path.exists(db):
        return {}
    con = sqlite3.connect(db, timeout=5)
    try:
        check = con.execute("PRAGMA integrity_check").fetchone()[0]
        if check != "ok":
            raise RuntimeError("integrity check: " + check)
        return {k: v for k, v in con.execute("SELECT key, value FROM prefs")}
    finally:
        con.close()


def compare(old, new, where):
    bad = []
    for k, v in old.items():
        if k not in new:
            bad.append("%s: key %s lost" % (where, k))
            continue
        w = new[k]
        if type(v) is not type(w):
            bad.append("%s: %s changed kind %r -> %r" % (where, k, v, w))
        elif k in MONOTONIC and isinstance(v, int) and w < v:
            bad.append("%s: %s went back %d -> %d" % (where, k, v, w))
        elif k.startswith("store.element.") and k.endswith(".state") and v in (1, 2) and w not in (1, 2):
            bad.append("%s: owned item %s became %d" % (where, k, w))
    for k, w in new.items():
        if not isinstance(w, (int, str)):
            bad.append("%s: %s holds %r" % (where, k, w))
    bad += rewards(old, new, where)
    return bad


def rewards(old, new, where):
    """Claims seen between two snapshots must have brought their gems in the same save."""
    owed, what = 0, []
    if old.get("present.time.current", 0) > 0 and new.get("present.time.current", 0) > old["present.time.current"]:
        owed += 50
        what.append("present")
    day = new.get("promotion.index", 0)
    if new.get("promotion.pending", 0) == 0 and day in DAILY and (
            old.get("promotion.pending", 0) == 1 or old.get("promotion.index", 0) != day):
        owed += DAILY[day]
        what.append("day %d" % day)
    spun = new.get("wheel.time", 0) > old.get("wheel.time", 0) or old.get("wheel.prize", 0) != 0
    owned = lambda snap: sum(1 for k, v in snap.items() if k.endswith(".state") and v in (1, 2))
    wheel_paid = spun and new.get("wheel.prize", 0) == 0
    gained = new.get("values.currency", 0) - old.get("values.currency", 0)
    if wheel_paid and owned(new) <= owned(old):
        owed += 1  # a gem segment pays at least one gem
        what.append("wheel")
    for w in what:
        claims_seen["daily" if w.startswith("day") else w] += 1
    if gained < owed:
        return ["%s: %s claimed but gems grew by %d (at least %d due)" % (where, ", ".join(what), gained, owed)]
    return []


start = time.time()
for i in range(kills):
    realtime = i % 10 == 9  # now and then through the real-time start-up and its timers
    delay = rng.uniform(0.5, 6.0) if realtime else rng.uniform(0.02, 1.5)
    cmd = [exe, "--headless", "--autoplay=%.2f" % rng.uniform(0.3, 0.95), "--seed", str(i + 1), "--offline",
           "--trace", "--profile", profile, "--time-offset", str((i + 1) * HOUR_AND_A_BIT)]
    if not realtime:
        cmd.insert(2, "--fixed-step")
    log = open(os.path.join(out, "last.out"), "w")
    p = subprocess.Popen(cmd, stdout=log, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()
    log.close()
    text = open(os.path.join(out, "last.out"), errors="replace").read()
    reached = '"to":"MENU"' in text
    menus += reached
    if not reached and delay >= (4.5 if realtime else 0.5):
        failures.append("kill %d: no MENU within %.2f s" % (i, delay))
    try:
        after = snapshot()
    except Exception as e:  # a damaged or unreadable file is the failure this loop hunts
        failures.append("kill %d: profile does not open: %s" % (i, e))
        shutil.copy(db, os.path.join(out, "damaged-%d.db" % i))
        break
    failures += compare(before, after, "kill %d" % i)
    if after != before:
        saves_seen += 1
    before = after

# A last, clean launch on the same profile must reach MENU and keep everything.
p = subprocess.run([exe, "--headless", "--fixed-step", "--seconds", "6", "--trace", "--profile", profile,
                    "--time-offset", str((kills + 1) * HOUR_AND_A_BIT)],
                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
if '"to":"MENU"' not in p.stdout or p.returncode != 0:
    failures.append("final launch: rc %d, MENU %s" % (p.returncode, '"to":"MENU"' in p.stdout))
if "is damaged" in p.stderr:
    failures.append("final launch: the game set the profile aside")
failures += compare(before, snapshot(), "final launch")
summary = {"kills": kills, "menusReached": menus, "killsThatChangedTheSave": saves_seen, "claimsSeen": claims_seen,
           "seconds": round(time.time() - start, 1), "keys": len(before),
           "final": {k: before.get(k) for k in MONOTONIC}, "failures": failures[:50]}
json.dump(summary, open(os.path.join(out, "summary.json"), "w"), indent=2)
print(json.dumps(summary, indent=2))
shutil.rmtree(profile, ignore_errors=True)
print("killloop: %s" % ("PASS" if not failures else "FAIL"))
sys.exit(1 if failures else 0)
PY
