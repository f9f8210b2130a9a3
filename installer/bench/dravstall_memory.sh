#!/usr/bin/env bash
# Peak memory of dravstall itself (its VmHWM, children not counted) over a
# whole install of a small distribution with the default answers: the
# interpreter that runs the final "pause" reads its parent's peak from
# /proc before it goes on. Target: under 2 MB.
#
#   installer/bench/dravstall_memory.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
bin=$(cd "$build" && pwd)/bin
work=$(mktemp -d /tmp/dravstall-mem-XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/c" "$work/tree"/{dravapp,dravgif,dravsi,dravmodz,dravtro}
echo banner > "$work/tree/pack.dvk"
for d in dravapp dravgif dravsi dravmodz dravtro; do head -c 50000 /dev/urandom > "$work/tree/$d/DATA.BIN"; done
"$bin/pack_distbuild" --pack "$work/tree" --out "$work/c/ZIP" --un "$bin/un" --installer "$bin/dravstall" >/dev/null

cat > "$work/comspec.sh" <<SH
#!/bin/sh
if [ "\$2" = pause ]; then
  grep -E 'VmHWM|VmRSS' /proc/\$PPID/status > "$work/peak"
fi
exec "$bin/doscmd" "\$@"
SH
chmod +x "$work/comspec.sh"

cd "$work/c"
printf 'y\r\r\r\r\rx' | env -u PACK_CONSOLE DOS_DRIVE_C="$work/c" COMSPEC="$work/comspec.sh" \
  "$bin/dravstall" >/dev/null 2>&1
[ -f "$work/c/DRAVPACK/dravapp/DATA.BIN" ] || { echo "the install did not happen" >&2; exit 1; }
hwm=$(awk '/VmHWM/ {print $2}' "$work/peak")
echo "dravstall peak resident memory (VmHWM) over a whole install: ${hwm} kB"
echo "| peak memory, dravstall over a whole install (VmHWM) | ${hwm} kB | | | under 2 MB |"
