#!/usr/bin/env bash
# Soak test: thousands of autoplay runs headless in the sanitizer build (ASan + LSan + UBSan),
# online (revive offers) and offline, at several skills, plus runs of the game executable itself.
# Passes when no sanitizer reports, nothing crashes, the runs add up and no pool grows after the
# first tenth of each process's runs.
#
#   scripts/soak.sh [BUILD] [RUNS] [JOBS]     defaults: build-sanitize 2000 min(nproc,8)
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build-sanitize}"
RUNS="${2:-2000}"
JOBS="${3:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"
OUT="$BUILD/soak"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPPORI_SANITIZE=ON -DTAPPORI_BENCH=ON \
  -DTAPPORI_TESTS=OFF >/dev/null || exit 1
cmake --build "$BUILD" -j"$(nproc)" --target tappori tappori_assets soak_game >/dev/null || exit 1

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=99"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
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
for f in glob.glob(os.path.join(out, "*.err")):
    for line in open(f, errors="replace"):
        if re.search(r"AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer", line):
            reports.append("%s: %s" % (os.path.basename(f), line.strip()))
summary = {"runs": runs + exe_runs, "driverRuns": runs, "executableRuns": exe_runs, "wanted": want,
           "seconds": elapsed, "exitCodes": codes, "states": states, "results": results,
           "sanitizerReports": reports[:20], "poolsGrownAfterSettling": grown}
json.dump(summary, open(os.path.join(out, "summary.json"), "w"), indent=2)
print(json.dumps(summary, indent=2))
ok = runs + exe_runs >= want and not reports and all(c == "0" for c in codes)
print("soak: %s (%d runs in %d s; pools %s)" % ("PASS" if ok and not grown else "FAIL", runs + exe_runs, elapsed,
      "stable" if not grown else "GREW"))
sys.exit(0 if ok and not grown else 1)
PY
rc=$?
[ "$fail" -ne 0 ] && rc=1
exit $rc
