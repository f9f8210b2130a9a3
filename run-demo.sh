#!/usr/bin/env bash
# The main job: installs what is missing, builds, puts the demo pack's
# distribution on drive C: in C:\ZIP, runs the installer there when the pack
# is not installed yet, then starts the front end in C:\DRAVPACK through the
# pack's command interpreter.
#
# Drive C: is build/demo/c unless DOS_DRIVE_C is set. Set PACK_AUDIO=none to
# play no sound.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
here=$PWD
# PACK_DEMO_PREBUILT=1 uses the tree as built in PACK_BUILD_DIR (default
# build/); the end-to-end test does.
build=${PACK_BUILD_DIR:-$here/build}

# The progress line while the build runs: a turning mark, the seconds so
# far and the highest percentage in the build's log (a build of several
# targets counts each on its own, so the last one can be lower). It runs
# in a subshell that inherits set -e and pipefail, so every command in it
# must succeed: a log without a percentage yet is no error.
build_progress() {
  local log=$1 marks='|/-\' i=0 start=$SECONDS percent
  while :; do
    percent=$({ grep -o '^\[ *[0-9]*%\]' "$log" 2>/dev/null || true; } | tr -dc '0-9\n' | sort -n | tail -n 1)
    printf '\rBuilding the pack (about a minute the first time) %s %ss%s \033[K' "${marks:i++%4:1}" \
      $((SECONDS - start)) "${percent:+, $percent%}"
    sleep 0.5
  done
}

# Builds only what the demo runs (the interpreter and the distribution,
# which brings every program of the pack), termcheck, which the README
# sends a user to when the art looks wrong, and packview, which shows other
# art packs from the same prompt, with the compiler's output in
# build/demo-build.log, and shows one line of its own meanwhile.
build_demo() {
  local dir=$1 log=$1/demo-build.log jobs spinner=
  jobs=$(nproc 2>/dev/null || echo 2)
  mkdir -p "$dir"
  : >"$log"
  if [ -t 1 ]; then
    build_progress "$log" &
    spinner=$!
    trap "kill $spinner 2>/dev/null || true" EXIT
  else
    echo "Building the pack (about a minute the first time)..."
  fi
  local status=0
  { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$dir" -j"$jobs" --target doscmd pack_demo_dist termcheck packview; } >"$log" 2>&1 || status=$?
  if [ -n "$spinner" ]; then
    kill "$spinner" 2>/dev/null || true
    wait "$spinner" 2>/dev/null || true
    trap - EXIT
    printf '\r\033[K'
  fi
  if [ "$status" -ne 0 ]; then
    echo "The build failed; what the compiler said is in ${log#"$here"/}" >&2
    exit "$status"
  fi
}
# Sourced (the progress line's test does), the script only defines its
# functions.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then
  return 0
fi
if [ "${PACK_DEMO_PREBUILT:-}" != 1 ]; then
  ./deps/install.sh
  build_demo "$build"
fi

export DOS_DRIVE_C=${DOS_DRIVE_C:-$build/demo/c}
export COMSPEC=$build/bin/doscmd
mkdir -p "$DOS_DRIVE_C/ZIP"
cp -p "$build"/pack/dist/* "$DOS_DRIVE_C/ZIP/"

# The pack is installed when its front end is there (any case of the name).
installed=$(find "$DOS_DRIVE_C" -maxdepth 2 -ipath "$DOS_DRIVE_C/dravpack/dravpack.exe" 2>/dev/null | head -n 1)
if [ -z "$installed" ]; then
  cd "$DOS_DRIVE_C/ZIP"
  # An installer that was stopped says so and ends with a status of its
  # own; the check below tells what to do next.
  "$COMSPEC" /C dravstall || true
  cd "$here"
fi
pack_dir=$(find "$DOS_DRIVE_C" -maxdepth 1 -iname dravpack -type d | head -n 1)
if [ -z "$pack_dir" ] || [ -z "$(find "$pack_dir" -maxdepth 1 -iname dravpack.exe)" ]; then
  echo "The pack is not installed in C:\\DRAVPACK." >&2
  echo "Run ./run-demo.sh again and answer the installer's questions." >&2
  exit 1
fi
cd "$pack_dir"
exec "$COMSPEC" /C dravpack
