# Shared by the scripts: sourced, not run.

# A script run as root in a checkout that belongs to someone else gives the
# folders it made back to that owner, so the next run as that user can use them.
give_back_to_owner() {
  [ "$(id -u)" -eq 0 ] || return 0
  local owner
  owner=$(stat -c %u:%g .)
  [ "$owner" != 0:0 ] || return 0
  local dir
  for dir in "$@"; do
    [ -e "$dir" ] && chown -R "$owner" "$dir"
  done
  return 0
}

# Configures and builds the named targets of a release build in build/sample,
# which needs only CMake and a compiler.
build_sample() {
  cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/sample -j "$(nproc)" --target "$@" >/dev/null
}
