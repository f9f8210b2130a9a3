#!/usr/bin/env bash
# Cost of a main-menu redraw (Esc on item 1) against a fork+exec+wait of
# /bin/true (rounds in turn, goal: at most 1.0x) and against one RunCommand
# of the same banner line, and dravpack's peak memory. Runs on the fixture
# pack of the front end's tests; pass the build directory (default: the
# README's build/).
#   frontend/bench/menu_redraw.sh [BUILD_DIR] [REDRAWS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
n=${2:-100}  # pairs of leave keys: 2n codes typed ahead, under the 256 of the type-ahead queue
bin=$(cd "$build/bin" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$here/../tests/fixture/DRAVPACK" "$tmp/"
cd "$tmp/DRAVPACK"
export DOS_DRIVE_C=$tmp COMSPEC=$bin/doscmd PACK_CLOCK=10:00:00.00 PACK_AUDIO=none

now() { date +%s.%N; }
# Seconds for one run of "$@" with keys $1 on standard input, best of 3.
best() {
  local keys=$1 best=
  shift
  for _ in 1 2 3; do
    local t0 t1
    t0=$(now)
    printf '%b' "$keys" | "$@" >/dev/null 2>&1 || true
    t1=$(now)
    best=$(awk -v a="$t0" -v b="$t1" -v m="$best" 'BEGIN { t = b - a; if (m == "" || t < m) m = t; print m }')
  done
  echo "$best"
}

# dravpack: "n" Enter, then N times Ctrl-C/Esc on item 1 (each draws the
# menu anew: clear, palette, "type pack.dvk", five labels), then the
# keyboard ends. Each Esc is followed by Ctrl-C, a byte that starts no
# sequence, so the Esc is told at once; both are leave keys.
esc_keys=""
for _ in $(seq "$n"); do esc_keys+='\x1b\x03'; done  # Esc, then Ctrl-C: two redraws
# First make sure every key did its redraw: the banner is typed once at
# start-up, once for the first menu and once per leave key.
cat > "$tmp/count.sh" <<COUNT
#!/bin/sh
echo "\$2" >> "$tmp/lines"
exec "$bin/doscmd" "\$@"
COUNT
chmod +x "$tmp/count.sh"
printf '%b' "n\\r$esc_keys" | COMSPEC=$tmp/count.sh "$bin/dravpack" >/dev/null 2>&1 || true
drawn=$(grep -c '^type pack.dvk$' "$tmp/lines")
if [ "$drawn" != "$((2 * n + 2))" ]; then
  echo "only $drawn banners typed for $((2 * n)) leave keys: keys were lost" >&2
  exit 1
fi
base=$(best 'n\r' "$bin/dravpack")
redraws=$(best "n\\r$esc_keys" "$bin/dravpack")
calc() { awk "BEGIN { print $1 }"; }
per_redraw=$(calc "($redraws - $base) / (2 * $n) * 1000000")

# One RunCommand of the same line, through the kit's test program.
args=()
for _ in $(seq "$((2 * n))"); do args+=("type pack.dvk"); done
cbase=$(best '' "$bin/kit_probe" commands)
cruns=$(best '' "$bin/kit_probe" commands "${args[@]}")
per_command=$(calc "($cruns - $cbase) / (2 * $n) * 1000000")
cls_args=()
for _ in $(seq "$((2 * n))"); do cls_args+=("cls"); done
ccls=$(best '' "$bin/kit_probe" commands "${cls_args[@]}")
per_cls=$(calc "($ccls - $cbase) / (2 * $n) * 1000000")

# Rounds in turn: dravpack without redraws, with 2n, and 2n spawns of
# /bin/true (fork, exec, wait, by spawn_pair); the redraw is the
# difference of the first two over 2n.
rounds=7
[ -n "${PACK_BENCH_QUICK:-}" ] && rounds=5
once() { local t0 t1; t0=$(now); printf '%b' "$1" | "$bin/dravpack" >/dev/null 2>&1 || true; t1=$(now); calc "$t1 - $t0"; }
redraw_us=() true_us=()
for _ in $(seq "$rounds"); do
  b=$(once 'n\r')
  r=$(once "n\\r$esc_keys")
  redraw_us+=("$(calc "($r - $b) / (2 * $n) * 1000000")")
  true_us+=("$("$bin/spawn_pair" 1 "$((2 * n))" x x -- /bin/true -- /bin/true | sed -n '1s/.*: \([0-9.]*\) us a spawn.*/\1/p')")
done
stats() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.0f %.0f %.0f", m, v[1], v[NR] }'; }
read -r rm rlo rhi <<< "$(stats "${redraw_us[@]}")"
read -r tm tlo thi <<< "$(stats "${true_us[@]}")"
printf '| main-menu redraw, rounds in turn | %s us [%s-%s] | fork+exec+wait of /bin/true %s us [%s-%s] | %.2fx | <= 1.0x |\n' \
  "$rm" "$rlo" "$rhi" "$tm" "$tlo" "$thi" "$(calc "$rm / $tm")"

printf 'main-menu redraw (Esc/Ctrl-C on item 1): %.0f us\n' "$per_redraw"
printf 'RunCommand("type pack.dvk"):             %.0f us\n' "$per_command"
printf 'RunCommand("cls"):                       %.0f us\n' "$per_cls"
printf 'redraw / RunCommand(type):               %.2f\n' "$(calc "$per_redraw / $per_command")"
printf 'redraw / RunCommand(cls):                %.2f\n' "$(calc "$per_redraw / $per_cls")"
printf '| main-menu redraw (best of 3) | %.0f us | RunCommand("type pack.dvk") %.0f us | %.2fx | |\n' \
  "$per_redraw" "$per_command" "$(calc "$per_redraw / $per_command")"

# Peak memory (maximum resident set size) of dravpack itself over whole
# roads: no sound card to Exit; sound card through the jukebox (a runner
# song, a player song) and the application form to Exit.
peak() { printf '%b' "$1" | /usr/bin/time -f %M "$bin/dravpack" 2>&1 >/dev/null | tail -1; }
echo "dravpack peak RSS, no sound card, to Exit:           $(peak 'n\r\x1b[A\x1bz') KB"
echo "dravpack peak RSS, sound card, jukebox and form:     $(peak 'y1\r\x1b[B\x1b[B\r\r\x1b[B\x1b[B\r\x1b[A\rx\x1b[A\x1b[A\rx\x1b[A\x1bz') KB"
echo "/bin/true for scale:                                 $(/usr/bin/time -f %M /bin/true 2>&1 | tail -1) KB"
