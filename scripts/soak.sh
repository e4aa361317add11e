#!/usr/bin/env bash
# Soak test: thousands of autoplay runs headless in the sanitizer build (ASan + LSan + UBSan),
# online (revive offers) and offline, at several skills, plus runs of the game executable itself.
# Passes when no sanitizer reports, nothing crashes, the runs add up and no pool grows after the
# first tenth of each process's runs.
# Then a hostile-remote phase: RUNS/20 remote configurations drawn at random from each value's
# range edges and past them (scripts/remote_configs.py), 10 online runs against each; it fails
# when a state outlasts its longest legitimate time (a trapped player) or a sanitizer reports.
#
#   scripts/soak.sh [BUILD] [RUNS] [JOBS]     defaults: build-sanitize 2000 min(nproc,8)
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build-sanitize}"
RUNS="${2:-2000}"
JOBS="${3:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"
OUT="$BUILD/soak"

source "$ROOT/scripts/sanitizers/common.sh"
sanitize_configure "$BUILD" || exit 1
cmake --build "$BUILD" -j"$(nproc)" --target tappori tappori_assets soak_game >/dev/null || exit 1

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
rm -rf "$OUT" && mkdir -p "$OUT"

# Most runs go through the in-process driver (it checks pools); a tenth through the executable.
exe_runs=$(( RUNS / 10 ))
per_job=$(( (RUNS - exe_runs + JOBS - 1) / JOBS ))
skills=(0.3 0.6 0.85 0.95 0.45 0.75 0.9 0.5)
start=$(date +%s)
pids=()
for j in $(seq 1 "$JOBS"); do
  online=""; [ $(( j % 2 )) -eq 1 ] && online="--online"
  skill=${skills[$(( (j - 1) % ${#skills[@]} ))]}
  "$BUILD/bench/soak_game" --runs "$per_job" --seed "$j" --skill "$skill" $online \
    --json "$OUT/job$j.json" >"$OUT/job$j.out" 2>"$OUT/job$j.err" &
  pids+=($!)
done
profile="$(mktemp -d /tmp/tappori-soak-XXXXXX)"
"$BUILD/tappori" --headless --fixed-step --autoplay=0.5 --runs "$exe_runs" --seed 77 --offline --trace \
  --profile "$profile" >"$OUT/exe.out" 2>"$OUT/exe.err" &
pids+=($!)
fail=0
codes=()
for p in "${pids[@]}"; do
  wait "$p"; c=$?
  codes+=("$c")
  [ "$c" -ne 0 ] && fail=1
done
rm -rf "$profile"

# Hostile remote settings: no state may last longer than its longest legitimate time. The revive
# offer is the longest: a count-down of at most 60 s, an answer to a video request within 75 s of
# waiting, and the ad itself; 240 s bounds every state but a run, which gets an hour.
configs=$(( RUNS / 20 < 4 ? 4 : RUNS / 20 ))
mkdir -p "$OUT/remote"
python3 "$ROOT/scripts/remote_configs.py" "$OUT/remote" "$configs" 7 || fail=1
ls "$OUT"/remote/remote*.json | xargs -P "$JOBS" -I{} sh -c '
  f="$1"; n=$(basename "$f" .json); seed=$(echo "$n" | tr -dc 0-9 | sed "s/^0*//"); seed=${seed:-0}
  "$2/bench/soak_game" --runs 10 --seed $((seed + 100)) --skill 0.5 --online --remote-config "file://$f" \
    --max-state-seconds 240 --max-game-seconds 3600 --json "$3/$n.out.json" >"$3/$n.out" 2>"$3/$n.err"
  echo $? >"$3/$n.rc"' _ {} "$BUILD" "$OUT/remote"
for rc in "$OUT"/remote/*.rc; do [ "$(cat "$rc")" != 0 ] && fail=1; done
elapsed=$(( $(date +%s) - start ))

python3 - "$OUT" "$RUNS" "$elapsed" "${codes[*]}" <<'PY'
import glob, json, os, re, sys
out, want, elapsed, codes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].split()
runs, states, results, grown, reports = 0, {}, {}, {}, []
for f in sorted(glob.glob(os.path.join(out, "job*.json"))):
    d = json.load(open(f))
    runs += d["runs"]
    for k, v in d["states"].items(): states[k] = states.get(k, 0) + v
    for k, v in d["results"].items(): results[k] = results.get(k, 0) + v
    if d["grownAfterSettling"]: grown[os.path.basename(f)] = d["grownAfterSettling"]
exe_runs = 0
for line in open(os.path.join(out, "exe.out"), errors="replace"):
    if '"event":"run"' in line: exe_runs += 1
    m = re.search(r'"event":"state".*"to":"(\w+)"', line)
    if m: states[m.group(1)] = states.get(m.group(1), 0) + 1
remote_runs, trapped, longest = 0, [], {}
for f in sorted(glob.glob(os.path.join(out, "remote", "*.out.json"))):
    d = json.load(open(f))
    remote_runs += d["runs"]
    if d["trappedIn"] or d["runs"] < 10: trapped.append("%s: %s" % (os.path.basename(f), d["trappedIn"] or "too few runs"))
    for k, v in d["longestStateSeconds"].items(): longest[k] = round(max(longest.get(k, 0), v), 1)
for f in glob.glob(os.path.join(out, "*.err")) + glob.glob(os.path.join(out, "remote", "*.err")):
    for line in open(f, errors="replace"):
        if re.search(r"AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer", line):
            reports.append("%s: %s" % (os.path.basename(f), line.strip()))
summary = {"runs": runs + exe_runs, "driverRuns": runs, "executableRuns": exe_runs, "wanted": want,
           "seconds": elapsed, "exitCodes": codes, "states": states, "results": results,
           "sanitizerReports": reports[:20], "poolsGrownAfterSettling": grown,
           "remoteConfigRuns": remote_runs, "remoteTrapped": trapped, "remoteLongestStateSeconds": longest}
json.dump(summary, open(os.path.join(out, "summary.json"), "w"), indent=2)
print(json.dumps(summary, indent=2))
ok = runs + exe_runs >= want and not reports and all(c == "0" for c in codes) and not trapped
print("soak: %s (%d runs in %d s; pools %s)" % ("PASS" if ok and not grown else "FAIL", runs + exe_runs, elapsed,
      "stable" if not grown else "GREW"))
sys.exit(0 if ok and not grown else 1)
PY
rc=$?
[ "$fail" -ne 0 ] && rc=1
exit $rc
