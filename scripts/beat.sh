#!/usr/bin/env bash
# How close the ball's landings sit to the song's beat grid, read on the music clock, over a long
# autoplay run of the game executable: fixed step, real time headless, and real time rendering
# offscreen (--render). Prints mean, p99 and worst offset in ms, and the drift (the offset's trend
# over the run, ms per minute).
#
#   scripts/beat.sh [BUILD] [SECONDS] [MODES]     defaults: build 120 "fixed realtime render"
#
# The landing's "music" field is the moment of contact on the music clock; "seen" (when present)
# is the music clock when the game noticed it, a physics step or two later.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SECONDS_RUN="${2:-120}"
MODES="${3:-fixed realtime render}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
if [ ! -x "$BUILD/tappori" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target tappori tappori_assets >/dev/null
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

for mode in $MODES; do
  args=(--headless --autoplay=1 --trace --seconds "$SECONDS_RUN" --seed 1 --offline --profile "$OUT/profile-$mode")
  case "$mode" in
    fixed) args+=(--fixed-step) ;;
    realtime) ;;
    render) args+=(--render) ;;
    *) echo "beat.sh: unknown mode $mode" >&2; exit 2 ;;
  esac
  "$BUILD/tappori" "${args[@]}" >"$OUT/$mode.trace" 2>"$OUT/$mode.log" || {
    echo "beat.sh: $mode run failed, see its log:" >&2; tail -5 "$OUT/$mode.log" >&2; exit 1; }
  python3 - "$mode" "$OUT/$mode.trace" <<'EOF'
import json, math, sys
mode, path = sys.argv[1], sys.argv[2]
landings = []
for line in open(path):
    if '"event":"landing"' not in line:
        continue
    try:
        landings.append(json.loads(line))
    except ValueError:
        pass

def stats(rows, key):
    """Offsets (ms) from the nearest beat of the grid start + k * beat; a stretch starts again where
    the music was not playing, the plate index went back (a new run) or the clock went back."""
    out, prev = [], None
    for r in rows:
        if key not in r or 'songStart' not in r or r.get('beat', 0) <= 0:
            prev = None
            continue
        cont = (prev is not None and r['plate'] == prev['plate'] + 1 and r[key] > prev[key]
                and r['t'] - prev['t'] < 1.5 * r['beat'])
        if cont:
            phase = (r[key] - r['songStart']) / r['beat']
            out.append((r['t'], (phase - round(phase)) * r['beat'] * 1e3))
        prev = r
    return out

def report(name, off):
    if not off:
        print(f"{mode:9s} {name:7s} no landings with music")
        return
    a = sorted(abs(o) for _, o in off)
    n = len(a)
    p99 = a[min(n - 1, int(math.ceil(0.99 * n)) - 1)]
    mean = sum(a) / n
    signed = sum(o for _, o in off) / n
    # Drift: least-squares slope of the signed offset against game time.
    ts = [t for t, _ in off]
    mt = sum(ts) / n
    den = sum((t - mt) ** 2 for t in ts)
    slope = sum((t - mt) * (o - signed) for t, o in off) / den * 60 if den > 0 else 0.0
    print(f"{mode:9s} {name:7s} landings {n:5d}  |offset| mean {mean:6.2f} ms  p99 {p99:6.2f} ms  "
          f"worst {a[-1]:6.2f} ms  signed mean {signed:+6.2f} ms  drift {slope:+6.3f} ms/min")

report('contact', stats(landings, 'music'))
if any('seen' in r for r in landings):
    report('seen', stats(landings, 'seen'))
    # How long after each contact the game noticed it: one or two physics steps is expected.
    lag = sorted((r['seen'] - r['music']) * 1e3 for r in landings if 'seen' in r and 'music' in r)
    if lag:
        print(f"{mode:9s} noticed {lag[0]:.1f} to {lag[-1]:.1f} ms after the contact, "
              f"mean {sum(lag) / len(lag):.1f} ms")
EOF
done
