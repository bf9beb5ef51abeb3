# Shared by the scripts: sourced, not run.

# Sourced from the checkout's top folder, which a script may leave later.
project_root=$PWD

# A script run as root in a checkout that belongs to someone else gives the
# folders it made (named from the top of the checkout) back to that owner, so
# that the next run as that user can use them.
give_back_to_owner() {
  [ "$(id -u)" -eq 0 ] || return 0
  local owner
  owner=$(stat -c %u:%g "$project_root")
  [ "$owner" != 0:0 ] || return 0
  local dir
  for dir in "$@"; do
    [ -e "$project_root/$dir" ] && chown -R "$owner" "$project_root/$dir"
  done
  return 0
}

# Configures and builds a release build in build/sample, which needs only
# CMake and a compiler: everything that cmake --install then installs.
build_sample() {
  cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/sample -j "$(nproc)" >/dev/null
}

# Configures the release build with its tests and builds the named targets,
# every time: a test changed since the last build must not run as its old
# binary.
build_release_targets() {
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
  cmake --build build/release -j "$(nproc)" --target "$@" >/dev/null
}

# The reason of every test that a ctest run in the build folder $1 skipped,
# from ctest's full log, a line each: "skipped NAME: REASON".
skip_reasons() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
       reason_next { print "skipped " test ": " $0; reason_next = 0 }
       /: Skipped$/ { reason_next = 1 }' "$log"
}

# One time for every build of a run, so that what a build stamps into its
# files (the package's times, the fonts' dates) is the same in each: the
# caller's SOURCE_DATE_EPOCH, or the commit's (git may be run by root in a
# user's checkout), or else now.
export_source_date_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -c safe.directory="$project_root" log -1 --format=%ct 2>/dev/null || true)
    [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(date +%s)
  fi
  export SOURCE_DATE_EPOCH
}

# Runs a GoogleTest program (the arguments, wine first for a Windows one) with
# its whole output in the log $1, and shows its summary. Fails, naming
# every failed test, when the run ends non-zero, crashes, names a failed test,
# or leaves no summary of passed tests (a run that never got that far).
gtest_stage() {
  local log=$1 status=0 failed
  shift
  "$@" --gtest_brief=1 </dev/null >"$log" 2>&1 || status=$?
  tr -d '\r' <"$log" | grep -E '^\[(==========|  PASSED  |  FAILED  |  SKIPPED )\] [0-9A-Z]' || true
  failed=$(tr -d '\r' <"$log" | sed -n 's/^\[  FAILED  \] \([^ ]*\.[^ ]*\).*/\1/p' | sort -u | tr '\n' ' ')
  if [ "$status" -ne 0 ] || [ -n "$failed" ] || ! tr -d '\r' <"$log" | grep -q '^\[  PASSED  \] [0-9]* tests\{0,1\}\.$'; then
    echo "$log: the run ended with status $status; failed: ${failed:-no test named (it may have crashed)}" >&2
    return 1
  fi
}

# Runs ctest in the build folder $1 with its output in the log $2 as well,
# then adds the reasons of what it skipped. Fails when a test fails or when
# the folder holds no test at all.
ctest_stage() {
  local dir=$1 log=$2
  shift 2
  set -o pipefail
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --no-tests=error "$@" | tee "$log" || return 1
  skip_reasons "$dir" | tee -a "$log"
}
