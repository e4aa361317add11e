#!/usr/bin/env bash
# Builds the libFuzzer targets of tools/fuzz with clang-14 (ASan + UBSan) and runs each for a set
# time on a corpus seeded from the packaged data. Crashing inputs land in BUILD/artifacts/<target>/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [BUILD]     defaults: 60 build-fuzz
#   FUZZ_TARGETS="fuzz_audio_bytes" scripts/fuzz.sh 30    only some targets
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_PER="${1:-60}"
BUILD="${2:-$ROOT/build-fuzz}"
JOBS="$(nproc)"

# The fuzzing toolchain is not a build dependency of the game: install it here when missing.
need=()
command -v clang++-14 >/dev/null 2>&1 || need+=(clang-14)
ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

CC=clang-14 CXX=clang++-14 cmake -S "$ROOT/tools/fuzz" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$JOBS" >/dev/null

# Seeds: the packaged catalogues (whole, and the remote form of the song rows), remote defaults,
# and a one-second song rendered by the build's own synthesiser.
SEEDS="$BUILD/seeds"
rm -rf "$SEEDS" && mkdir -p "$SEEDS"/{fuzz_song_catalogue,fuzz_store_catalogue,fuzz_applications_catalogue,fuzz_remote_config,fuzz_audio_bytes,fuzz_paths,fuzz_prefs_file,fuzz_command_line,fuzz_song_import}
cp "$ROOT/data/Json/structure.songs.json" "$SEEDS/fuzz_song_catalogue/"
python3 - "$ROOT/data/Json/structure.songs.json" "$SEEDS/fuzz_song_catalogue/rows.json" <<'PY'
import json, sys
json.dump(json.load(open(sys.argv[1]))["data"], open(sys.argv[2], "w"))
PY
cp "$ROOT/data/Json/structure.store.json" "$SEEDS/fuzz_store_catalogue/"
cp "$ROOT/data/Json/structure.applications.json" "$SEEDS/fuzz_applications_catalogue/"
cp "$ROOT/data/remote_config.json" "$SEEDS/fuzz_remote_config/"
echo '{"ad_interstitial_interval":"45","config_songs":"[]","swap_song_index":3}' >"$SEEDS/fuzz_remote_config/small.json"
synth="$(ls "$ROOT"/build*/songsynth 2>/dev/null | head -1 || true)"
if [ -n "$synth" ]; then
  tmp="$(mktemp -d)"
  echo '{"data":[{"ID":1,"Name":"Seed","Path":"seed.ogg","BMP":120,"Starttime":0,"Duration":1,"Value":0,"UnlockType":"DEFAULT"}]}' >"$tmp/songs.json"
  "$synth" "$tmp/songs.json" "$tmp/pkg" "$tmp/cdn" "$tmp/stamp" seed.ogg >/dev/null 2>&1 || true
  [ -f "$tmp/pkg/seed.ogg" ] && cp "$tmp/pkg/seed.ogg" "$SEEDS/fuzz_audio_bytes/"
  rm -rf "$tmp"
fi
printf 'OggS' >"$SEEDS/fuzz_audio_bytes/magic"
# Hostile names, a real preference file, and command lines (words split at NUL bytes).
printf 'song1.ogg' >"$SEEDS/fuzz_paths/plain"
printf '%%2e%%2e%%2fprefs.db' >"$SEEDS/fuzz_paths/encoded"
printf 'a\nE PREFS: forged\x1b[2J' >"$SEEDS/fuzz_paths/control"
python3 - "$SEEDS/fuzz_prefs_file/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, value)")
db.executemany("INSERT INTO prefs VALUES(?, ?)", [("values.level", 5), ("values.currency", "77"), ("big", 5000000000), ("f", 2.5)])
db.commit()
PY
printf -- '--headless\0--size\0640x480\0--seconds\0nan\0--profile\0' >"$SEEDS/fuzz_command_line/flags"

# The importer's formats, a few seconds of clicks each, written by libsndfile itself.
python3 - "$SEEDS/fuzz_song_import" <<'PY' || true
import ctypes, math, sys
lib = ctypes.CDLL("libsndfile.so.1")
class Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]
lib.sf_open.restype = ctypes.c_void_p
lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
lib.sf_close.argtypes = [ctypes.c_void_p]
lib.sf_set_string.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
for name, fmt, rate in [("a.wav", 0x010002, 8000), ("a.flac", 0x170002, 8000), ("a.ogg", 0x200060, 8000),
                        ("a.opus", 0x200064, 8000), ("a.mp3", 0x230082, 8000)]:
    n = rate * 4
    buf = (ctypes.c_float * n)(*[0.8 * math.exp(-(i % (rate // 2)) / 40) * math.sin(i * 0.3) for i in range(n)])
    info = Info(0, rate, 1, fmt, 0, 0)
    f = lib.sf_open((sys.argv[1] + "/" + name).encode(), 0x20, ctypes.byref(info))
    if not f:
        continue
    lib.sf_set_string(f, 1, b"Seed \xc3\xa9")
    lib.sf_writef_float(f, buf, n)
    lib.sf_close(f)
PY

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$ROOT/tools/fuzz/lsan.supp" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
targets="${FUZZ_TARGETS:-fuzz_song_catalogue fuzz_store_catalogue fuzz_applications_catalogue fuzz_remote_config fuzz_audio_bytes fuzz_paths fuzz_prefs_file fuzz_command_line fuzz_song_import}"
status=0
for t in $targets; do
  corpus="$BUILD/corpus/$t"; art="$BUILD/artifacts/$t"
  mkdir -p "$corpus" "$art"
  maxlen=65536; case "$t" in fuzz_audio_bytes|fuzz_song_import) maxlen=262144 ;; esac
  echo "fuzz: $t for ${SECONDS_PER}s" >&2
  if "$BUILD/$t" "$corpus" "$SEEDS/$t" -max_total_time="$SECONDS_PER" -max_len="$maxlen" -rss_limit_mb=2048 \
      -timeout=10 -artifact_prefix="$art/" -print_final_stats=1 >"$BUILD/$t.log" 2>&1; then
    echo "fuzz: $t ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $t FOUND A FAULT: $(ls "$art" | head -3 | tr '\n' ' ') (log: $BUILD/$t.log)"
    status=1
  fi
done
exit $status
