#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test, twice: in the Release
# build, then in a second build of the whole program and every test binary, windows
# included (build-asan/), with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer, whose every report fails the test that caused it.
# Both builds go through ccache, so a second run compiles only what changed.
# JOBS=n builds with n jobs (default: every core) and runs n tests at a time (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh ccache
jobs=${JOBS:-$(nproc)}
tests=${JOBS:-8}
ccache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Both builds treat a warning in the project's own code as an error.
werror=(-DBRTV_WERROR=ON)
# Paths inside the checkout are hashed relative to the build folder, so a clone in
# another folder reuses what an earlier build of the same sources compiled (the debug
# build too: its objects do not record the folder they were compiled in).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${werror[@]}" "${ccache[@]}"
cmake --build build -j"$jobs"
export QT_QPA_PLATFORM=offscreen
status=0
# The X11 tests (each its own X server and window manager, real pointer and keys) run
# two at a time after the others: a machine busy with many tests besides delays a window
# manager's framing past what a person would ever wait for.
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j"$tests" -LE x11 || status=$?
  ctest --test-dir "$1" --output-on-failure -j2 -L x11 || status=$?
}
run_tests build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRTV_SANITIZE=ON "${werror[@]}" "${ccache[@]}"
cmake --build build-asan -j"$jobs"
# Errors stop the program (UndefinedBehaviorSanitizer's too: the build makes them
# unrecoverable); the suppression file names the few leaks inside system libraries.
# The programs the tests start (the program itself, the interface simulator) inherit this.
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_tests build-asan
exit $status
