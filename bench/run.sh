#!/usr/bin/env bash
# The whole benchmark suite in one go: builds what it needs in BUILD, runs every measurement,
# prints one table and writes BUILD/bench/results.json.
#
#   bench/run.sh [BUILD]          BUILD defaults to ./build
#   QUICK=1 bench/run.sh BUILD    shorter runs (a smoke check of the suite itself)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
OUT="$BUILD/bench"
QUICK="${QUICK:-0}"

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(tappori tappori_assets)
for src in "$ROOT"/bench/bench_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$BUILD" -j"$(nproc)" --target "${targets[@]}" >/dev/null

# callgrind is a bench tool, not a build dependency: fetch it here when it is missing.
if ! command -v valgrind >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends valgrind >/dev/null || true
fi

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
mkdir -p "$OUT"
B="$BUILD/bench"
# QUICK renders 60 s: in 40 the autoplay spends the measured part in the store and on the wheel.
if [ "$QUICK" = 1 ]; then LONG=120; WARM=20; RENDER=60; BEAT=60; RT=20; else LONG=900; WARM=60; RENDER=120; BEAT=600; RT=120; fi
if [ "$QUICK" = 1 ]; then LEVELSECS=25; IDLE=8; WINDOWED=30; MEMRUNS=12; else LEVELSECS=45; IDLE=15; WINDOWED=70; MEMRUNS=40; fi
step() { printf 'bench: %s\n' "$*" >&2; }

step "game logic, allocations, speed, pools, memory ($LONG s of play)"
"$B/bench_frame" --seconds "$LONG" --warmup "$WARM" --json "$OUT/frame.json" 2>"$OUT/frame.log"

step "call sites of the allocations after warm-up"
"$B/bench_frame" --sites --seconds "$(( LONG / 3 ))" --warmup "$WARM" --json "$OUT/sites.json" 2>"$OUT/sites.log"

step "render cost against the reference frame, all cores"
"$B/bench_frame" --render --seconds "$RENDER" --warmup 20 --json "$OUT/render.json" 2>"$OUT/render.log"
step "render cost on 2 cores (taskset -c 0,1)"
LP_NUM_THREADS=2 taskset -c 0,1 "$B/bench_frame" --render --seconds "$RENDER" --warmup 20 \
  --json "$OUT/render2.json" 2>"$OUT/render2.log"

# Render cost by level; LEVELSECS of play each (the profile's level is set before the run).
for level in 0 20 50 99; do
  step "render cost at level $level, all cores and 2 cores"
  "$B/bench_frame" --render --level "$level" --seconds "$LEVELSECS" --warmup 10 \
    --json "$OUT/render-L$level.json" 2>"$OUT/render-L$level.log"
  LP_NUM_THREADS=2 taskset -c 0,1 "$B/bench_frame" --render --level "$level" --seconds "$LEVELSECS" --warmup 10 \
    --json "$OUT/render2-L$level.json" 2>"$OUT/render2-L$level.log"
done

if command -v xvfb-run >/dev/null 2>&1; then
  step "windowed: the menu at rest under Xvfb, and run frames on 2 cores"
  python3 "$ROOT/bench/idle_cpu.py" "$BUILD/tappori" "$IDLE" "$OUT/idle.json"
  python3 "$ROOT/bench/windowed.py" "$BUILD/tappori" "$WINDOWED" "$OUT/windowed.json"
fi

step "memory while rendering offscreen ($MEMRUNS runs)"
python3 "$ROOT/bench/memory_render.py" "$BUILD/tappori" "$MEMRUNS" "$OUT/memory.json"

if command -v valgrind >/dev/null 2>&1; then
  for i in 1 2; do
    step "instructions per run frame under callgrind ($i/2)"
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect=MeasuredGameFrame \
      --callgrind-out-file="$OUT/callgrind.$i.out" \
      "$B/bench_frame" --callgrind --seconds 50 --warmup 30 --json "$OUT/callgrind.$i.json" \
      >/dev/null 2>"$OUT/callgrind.$i.log"
  done
fi

step "beat accuracy, fixed step ($BEAT s) and real time offscreen ($RT s)"
"$B/bench_beat" --seconds "$BEAT" --json "$OUT/beat_fixed.json" 2>"$OUT/beat_fixed.log"
"$B/bench_beat" --realtime --seconds "$RT" --json "$OUT/beat_realtime.json" 2>"$OUT/beat_realtime.log"

step "start-up of the game executable"
python3 "$ROOT/bench/startup.py" "$BUILD/tappori" "$OUT/startup.json"

step "peak resident size of a long headless run of the executable"
python3 "$ROOT/bench/rss.py" "$BUILD/tappori" "$LONG" "$OUT/rss.json"

step "level generation, packaged song load, tweens"
"$B/bench_levels" --benchmark_format=json --benchmark_out="$OUT/levels.json" >/dev/null 2>&1
"$B/bench_assets" --benchmark_format=json --benchmark_out="$OUT/assets.json" >/dev/null 2>&1
"$B/bench_tween" --benchmark_format=json --benchmark_out="$OUT/tween.json" >/dev/null 2>&1
for extra in "$B"/bench_track; do
  [ -x "$extra" ] && "$extra" --benchmark_format=json --benchmark_out="$OUT/track.json" >/dev/null 2>&1 || true
done

python3 "$ROOT/bench/report.py" "$OUT"
