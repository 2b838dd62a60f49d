# Shared by the build and test scripts (sourced): a step's name as it starts, and a CMake build
# that shows its progress in a few lines while its full output goes to a log in the build folder.
#   step NAME                     prints "== step: NAME"
#   cmake_configure DIR ARGS...   cmake -S TOP -B DIR ARGS (its output in DIR/configure.log)
#   cmake_build DIR [TARGETS...]  cmake --build DIR (DIR/build.log): CMake's own progress at
#                                 every tenth, warnings and errors in full; on a failure the
#                                 log's last lines
# (TOP is $top, the checkout; -j is $jobs, or the count of processors.)
# Every build of the checkout goes into one folder, build/ (git-ignored; `rm -rf build` removes
# them all): build/normal, build/asan, build/faults, build/fuzz, build/release, build/benchmarks,
# build/memcheck, build/windows, build/windows-release.

step() { echo "== step: $*"; }

cmake_configure() {
  local dir=$1
  shift
  mkdir -p "$dir"
  if ! cmake -S "$top" -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
    tail -n 40 "$dir/configure.log"
    echo "cmake could not configure $dir (its output: $dir/configure.log)" >&2
    return 1
  fi
}

cmake_build() {
  local dir=$1 jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  local start status live=()
  # mawk (Debian's awk) reads a pipe in blocks unless told otherwise: progress would come late.
  awk -W version 2>&1 | grep -q mawk && live=(-W interactive)
  start=$(date +%s)
  set +e
  cmake --build "$dir" -j "$jobs" "${targets[@]}" 2>&1 | tee "$dir/build.log" | awk "${live[@]}" '
    # Make prints "[ 34%] Building ...", Ninja "[12/345] Building ...": a line at each tenth.
    match($0, /^\[ *[0-9]+%\]/) { p = substr($0, RSTART + 1, RLENGTH - 3) + 0
      if (int(p / 10) > last) { last = int(p / 10); printf "   [%3d%%] built\n", p; fflush() } next }
    match($0, /^\[[0-9]+\/[0-9]+\]/) { split(substr($0, 2, RLENGTH - 2), n, "/")
      p = int(100 * n[1] / n[2]); if (int(p / 10) > last) { last = int(p / 10); printf "   [%3d%%] built\n", p; fflush() } next }
    /lto-wrapper: warning: using serial compilation/ { next }
    /(warning|error):|\*\*\*/ { print; fflush() }
    BEGIN { last = 0 }'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "--- the end of $dir/build.log:"
    tail -n 30 "$dir/build.log"
    echo "the build in $dir failed (its output: $dir/build.log)" >&2
    return "$status"
  fi
  echo "   built in $(( $(date +%s) - start )) s"
}
