#!/usr/bin/env bash
# Kestrune's one entry point: ./kestrune.sh run | test | build | fuzz | rtsan | install
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD=${KESTRUNE_BUILD_DIR:-$ROOT/build}
JOBS=${KESTRUNE_JOBS:-$(nproc)}

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang-22 libclang-rt-22-dev
  libgtest-dev libbenchmark-dev libhwy-dev
  juce-modules-source libjack-jackd2-dev sox locales patch
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core jackd2
)

log() { printf '[kestrune] %s\n' "$*"; }

# The locale tests check that numbers read and write the same under a comma-decimal locale.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  log "generating the de_DE.UTF-8 locale for the locale tests"
  $sudo sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen
  $sudo locale-gen >/dev/null
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  log "installing: ${missing[*]}"
  # Another package manager (a desktop's updater at boot) may hold the lock: wait for it.
  local wait_lock=(-o DPkg::Lock::Timeout=600)
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR=$ROOT
# The debug builds (sanitizers, fuzzing) would hash the working folder into every object; with the
# paths already made relative by CCACHE_BASEDIR, a fresh clone elsewhere can then reuse the cache.
export CCACHE_NOHASHDIR=1
# A cold cache (a fresh machine) holds every checked build; the cap keeps it from filling the disk.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}

# The sanitizer and fuzz builds keep line tables only (-g1): reports still name every function, file
# and line, and each build takes a fraction of the disk that full debug information needs.
CHECKED_BUILD=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

configure_and_build() { # <build dir> [cmake args...]
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# The release build's engine is laid out by a profile of the training program's run
# (cmake/KestruneProfile.cmake), taken in a build folder of its own when the release folder holds
# none. Remove build/engine-profile to take it again after large engine changes.
take_engine_profile() { # <profile folder>
  local dir=$ROOT/build-profile profile=$1
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_PLAIN_ONLY=ON -DKESTRUNE_BENCH=OFF \
    -DKESTRUNE_TESTS=OFF -DKESTRUNE_PROFILE=generate -DKESTRUNE_PROFILE_DIR="$profile.new" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target kestrune_profile_training
  rm -rf "$profile.new"
  "$dir/kestrune_profile_training"
  rm -rf "$profile" && mv "$profile.new" "$profile"
  rm -rf "$dir"
}

build_all() {
  local profile=$BUILD/engine-profile
  [ -d "$profile" ] || timed "engine profile" take_engine_profile "$profile"
  configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_PROFILE=use -DKESTRUNE_PROFILE_DIR="$profile"
}

# The framework-free layers again under AddressSanitizer + UBSan and under ThreadSanitizer.
sanitizer_tests() { # <name> <flags>
  local dir=$ROOT/build-$1
  timed "$1 build" configure_and_build "$dir" "${CHECKED_BUILD[@]}" -DKESTRUNE_PLAIN_ONLY=ON -DKESTRUNE_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$2 -fno-omit-frame-pointer" "-DCMAKE_EXE_LINKER_FLAGS=$2"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 900 -LE not-$1
}

# The host layer is built on JUCE, so the plain sanitizer builds above leave it out: its tests,
# the real-time stress test among them, run again under ThreadSanitizer with JUCE instrumented too.
host_tsan_tests() {
  local dir=$ROOT/build-tsan-host flags="-fsanitize=thread -fno-omit-frame-pointer"
  cmake -S "$ROOT" -B "$dir" -G Ninja "${CHECKED_BUILD[@]}" -DKESTRUNE_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target kestrune_host_tests kestrune_host_realtime_tests
  local test
  for test in kestrune_host_tests kestrune_host_realtime_tests; do
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$dir/tests/$test" --gtest_brief=1
  done
}

# The host layer's tests (the readers of settings, presets and clipboard text from outside among
# them) and the plug-in's editor opened and closed in the VST3 test host while it renders, with
# JUCE, the plug-in and the host under AddressSanitizer (libX11's own allocations are left out of
# the leak report).
plugin_asan_tests() {
  local dir=$ROOT/build-asan-plugin flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$ROOT" -B "$dir" -G Ninja "${CHECKED_BUILD[@]}" -DKESTRUNE_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target kestrune_host_tests kestrune_vst3_editor_tests
  local test
  for test in kestrune_host_tests kestrune_vst3_editor_tests; do
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$ROOT/tests/support/lsan-x11.supp \
      HOME=$dir/test-home "$ROOT/tests/support/run-under-xvfb.sh" "$dir/tests/$test" --gtest_brief=1
  done
}

# The audio paths under RealtimeSanitizer (clang 22): a scripted session over every audio-thread
# entry point; any allocation, lock or blocking call inside one is a report and fails the run.
# Only the session test and what it links are built (JUCE once more, with clang).
rtsan_tests() {
  local dir=$ROOT/build-rtsan test=kestrune_realtime_session_tests symbolizer
  CC=clang-22 CXX=clang++-22 cmake -S "$ROOT" -B "$dir" -G Ninja "${CHECKED_BUILD[@]}" \
    -DKESTRUNE_RTSAN=ON -DKESTRUNE_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "$test"
  symbolizer=/usr/lib/llvm-22/bin/llvm-symbolizer
  [ -x "$symbolizer" ] || symbolizer=$(command -v llvm-symbolizer || true)
  RTSAN_OPTIONS=halt_on_error=1${symbolizer:+:external_symbolizer_path=$symbolizer} \
    "$dir/tests/$test" --gtest_brief=1
}

# Every libFuzzer target for a bounded time; any crash, leak or sanitizer report fails. A target's
# fuzz/<name>.options holds extra libFuzzer flags (a -max_len that keeps a slow target's inputs
# small); seeds in fuzz/corpus-full/<name>/ get a run of their own without those flags, so that
# full-size inputs are fuzzed too.
fuzz_tests() {
  local dir=$ROOT/build-fuzz seconds=${KESTRUNE_FUZZ_SECONDS:-60}
  ls "$ROOT"/fuzz/*.cpp >/dev/null 2>&1 || return 0
  CC=clang-22 CXX=clang++-22 timed "fuzz build" configure_and_build "$dir" "${CHECKED_BUILD[@]}" -DKESTRUNE_FUZZ=ON \
    -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF -DKESTRUNE_PLAIN_ONLY=ON
  local pids=() names=()
  fuzz_run() { # <run name> <target> <seed folders and flags...>
    local run=$1 target=$2; shift 2
    local work=$dir/corpus-$run; mkdir -p "$work"
    ( cd "$dir" && "./fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 "$work" "$@" >"$dir/fuzz-$run.log" 2>&1 ) &
    pids+=($!); names+=("$run")
  }
  for src in "$ROOT"/fuzz/*.cpp; do
    local name; name=$(basename "$src" .cpp)
    local seeds=() flags=()
    [ -d "$ROOT/fuzz/corpus/$name" ] && seeds=("$ROOT/fuzz/corpus/$name")
    [ -f "$ROOT/fuzz/$name.options" ] && read -r -a flags < "$ROOT/fuzz/$name.options"
    fuzz_run "$name" "$name" "${flags[@]}" "${seeds[@]}"
    if [ -d "$ROOT/fuzz/corpus-full/$name" ]; then
      fuzz_run "$name-full" "$name" "$ROOT/fuzz/corpus-full/$name" "${seeds[@]}"
    fi
  done
  local failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then log "fuzz ${names[$i]}: clean"; else
      log "fuzz ${names[$i]}: FAILED"; tail -60 "$dir/fuzz-${names[$i]}.log"; failed=1; fi
  done
  return $failed
}

# Runs one step of the test command and says how long it took, so a slow step shows in the log.
timed() { # <step name> <command...>
  local name=$1 start=$SECONDS; shift
  "$@"
  log "$name: $((SECONDS - start)) s"
}

# A checked build that passed is removed before the next one starts, so the test command needs
# room for the release build and one checked build at a time; a failed one stays for a look.
drop_build() { # <build dir name>
  rm -rf "${ROOT:?}/build-$1"
}

run_tests() {
  timed "release build" build_all
  timed "release tests" ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timed "asan" sanitizer_tests asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  drop_build asan
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 timed "tsan" sanitizer_tests tsan "-fsanitize=thread"
  drop_build tsan
  timed "host tsan" host_tsan_tests
  drop_build tsan-host
  timed "host and plug-in asan" plugin_asan_tests
  drop_build asan-plugin
  timed "rtsan" rtsan_tests
  drop_build rtsan
  timed "fuzz" fuzz_tests
  drop_build fuzz
}

case "${1:-}" in
  install) install_packages ;;
  build) install_packages; build_all ;;
  test) install_packages; ensure_test_locale; run_tests ;;
  fuzz) install_packages; fuzz_tests ;;
  rtsan) install_packages; rtsan_tests ;;
  run)
    install_packages; build_all
    # The plug-in goes where VST3 hosts look for it; then the program starts.
    bundle=$BUILD/KestrunePlugin_artefacts/Release/VST3/Kestrune.vst3
    target=$HOME/.vst3/Kestrune.vst3
    mkdir -p "$HOME/.vst3"
    rm -rf "$target.new" && cp -R "$bundle" "$target.new" && rm -rf "$target" && mv "$target.new" "$target"
    log "installed the Kestrune VST3 plug-in at $target"
    log "starting Kestrune"
    exec "$BUILD/Kestrune"
    ;;
  *) echo "usage: $0 run | test | build | fuzz | rtsan | install" >&2; exit 2 ;;
esac
