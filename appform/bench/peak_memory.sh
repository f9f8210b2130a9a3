#!/bin/bash
# Peak memory (maximum resident set) of drav over a whole application:
# page 1 typed, Esc, "Yes", the notice, the name given.
#  1. drav alone: no command interpreter (COMSPEC unset), the working copy
#     put in place beforehand; the rename cannot happen, so its error box is
#     answered with "Default".
#  2. drav with doscmd as COMSPEC: the figure is the largest of drav and
#     its interpreter children.
# Usage: peak_memory.sh BUILD_DIR [RUNS]   (the template is BUILD_DIR/pack/main.dvk)
set -euo pipefail
build=$(realpath "${1:-build}")
bin=$build/bin
template=$build/pack/main.dvk
runs=${2:-5}
dir=$(mktemp -d /tmp/drav-mem-XXXXXX)
trap 'rm -rf "$dir"' EXIT

measure() {  # label, keys, COMSPEC or empty
  local label=$1 keys=$2 comspec=$3 peak=0
  for _ in $(seq 1 "$runs"); do
    rm -f "$dir"/*
    cp "$template" "$dir/main.dvk"
    [ -n "$comspec" ] || cp "$template" "$dir/drav.dbf"
    local kb
    kb=$(cd "$dir" && printf "$keys" | env -u COMSPEC ${comspec:+COMSPEC=$comspec} DOS_DRIVE_C="$dir" \
         /usr/bin/time -f "%x %M" "$bin/drav" 2>&1 >/dev/null | tail -1)
    if [ "${kb% *}" != 0 ]; then
      echo "$label: drav ended with status ${kb% *}" >&2
      exit 1
    fi
    kb=${kb#* }
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  printf '%-40s %6d kB (largest of %d runs)\n' "$label" "$peak" "$runs"
  printf '| peak memory, %s | %d kB (largest of %d) | | | |\n' "$label" "$peak" "$runs"
}

measure "drav alone" 'RIVERS\r\033y\rd' ""
measure "drav with doscmd children" 'RIVERS\r\033y\r' "$bin/doscmd"
