# Sourced by the scripts that use the sanitizer build (ASan + LSan + UBSan): the one way to
# configure it and the options every run under it takes. The unit tests and the soak share the
# build, so each only builds the targets it runs.
SANITIZERS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SANITIZERS_ROOT="$(cd "$SANITIZERS_DIR/../.." && pwd)"

# sanitize_configure BUILD: configure (or reconfigure) the sanitizer build in BUILD.
# -O1 -g1 (line tables only) compiles in half the time of -O2 -g under ASan and still gives
# every report its file and line.
sanitize_configure() {
  cmake -S "$SANITIZERS_ROOT" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPPORI_SANITIZE=ON \
    -DTAPPORI_BENCH=ON -DTAPPORI_TESTS=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
}

# Stop at the first report; leaks are checked at every exit, less the third-party ones that
# lsan.supp names.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=99"
export LSAN_OPTIONS="suppressions=$SANITIZERS_DIR/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The software GL driver that offscreen rendering loads (Mesa's llvmpipe, with LLVM inside it).
# Its globals point at a few blocks of its own (240 bytes). When the last GL context goes, EGL
# unloads the driver and LLVM with it, and LSan at exit then sees those blocks as leaked from an
# unmapped, nameless module, which no suppression can name. Preloaded, the driver is never
# unloaded and nothing needs suppressing. Only for processes that may render (the unit tests):
# the ASan runtime then is not first in the library list, which is harmless here.
SANITIZE_GL_DRIVER="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)"
# sanitize_run CMD...: CMD with the GL driver kept loaded.
sanitize_run() {
  if [ -n "$SANITIZE_GL_DRIVER" ]; then
    LD_PRELOAD="$SANITIZE_GL_DRIVER${LD_PRELOAD:+:$LD_PRELOAD}" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" "$@"
  else
    "$@"
  fi
}
