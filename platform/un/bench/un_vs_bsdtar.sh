#!/usr/bin/env bash
# Times `un` against `bsdtar -xf` unpacking the same volumes, made by the
# pack's own distribution builder: a pack-sized one (about 3 MB of art,
# modules and programs) and a ten times larger one for steadier figures;
# then volumes of 20,000 (and, with PACK_BENCH_FULL, 100,000) small files,
# slices of the test corpus of 0 to 2 KB, in time and in peak memory.
# Prints the median of RUNS runs of each, run in turn, and their ratio
# (target: un within 1.1x of bsdtar, and no more memory), and checks that
# both unpacked the same contents.
#
#   platform/un/bench/un_vs_bsdtar.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: un_vs_bsdtar.sh BUILD_DIR [RUNS]}
runs=${2:-15}
[ -n "${PACK_BENCH_QUICK:-}" ] && runs=5
bin=$(cd "$build" && pwd)/bin
for tool in "$bin/un" "$bin/pack_distbuild" "$bin/dravstall"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done
command -v bsdtar >/dev/null || { echo "bsdtar missing (Debian package libarchive-tools)" >&2; exit 1; }

work=$(mktemp -d /tmp/un-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A pack tree whose dravmodz holds `count` files of mixed kinds.
make_tree() {
  local tree=$1 count=$2
  mkdir -p "$tree"/{dravapp,dravgif,dravsi,dravmodz,dravtro}
  python3 - "$tree/dravmodz" "$count" <<'PY'
import os, random, sys
out, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1994)
for i in range(count):
    kind = i % 3
    if kind == 0:    # ANSI-like text: compresses well
        body = "".join("\x1b[1;%dm%s" % (30 + rnd.randrange(8), chr(176 + rnd.randrange(4)) * rnd.randrange(1, 40))
                       for _ in range(600)).encode("latin-1")
    elif kind == 1:  # module-like: samples that compress a little
        body = bytes((int(64 * (1 + (j % 37) / 37.0)) + rnd.randrange(8)) & 0xFF for j in range(30000))
    else:            # program-like: hardly compresses
        body = rnd.randbytes(12000)
    path = os.path.join(out, "F%05d.%s" % (i, ["ANS", "MOD", "DVK"][kind]))
    with open(path, "wb") as f:
        f.write(body)
    if kind == 2:
        os.chmod(path, 0o755)
PY
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
smallest() { sort -n | head -1; }
largest() { sort -n | tail -1; }

now_ns() { date +%s%N; }

one_run() {  # command... ; prints the microseconds of one run into a fresh out/
  rm -rf "$work/out" && mkdir "$work/out"
  local s e
  s=$(now_ns)
  "$@" >/dev/null 2>&1 </dev/null || true
  e=$(now_ns)
  echo $(( (e - s) / 1000 ))
}

for count in 200 2000; do
  tree=$work/tree$count
  make_tree "$tree" "$count"
  "$bin/pack_distbuild" --pack "$tree" --out "$work/dist$count" --un "$bin/un" --installer "$bin/dravstall" >/dev/null
  vol=$work/dist$count/dpack.4
  size=$(stat -c %s "$vol")
  # un speaks DOS paths: the work directory is drive C:. The two run in
  # turn (un, bsdtar, un, ...), so that a busy machine slows both alike.
  un_t=() bsd_t=()
  for _ in $(seq "$runs"); do
    un_t+=("$(cd "$work" && DOS_DRIVE_C=$work one_run env -u PACK_CONSOLE "$bin/un" "C:\\dist$count\\dpack.4" out)")
    un_files=$(find "$work/out" -type f | wc -l)
    bsd_t+=("$(one_run bsdtar -xf "$vol" -C "$work/out")")
    bsd_files=$(find "$work/out" -type f | wc -l)
  done
  # Both must have unpacked the same files.
  if [ "$un_files" -ne "$count" ] || [ "$bsd_files" -ne "$count" ]; then
    echo "unpacked $un_files (un) and $bsd_files (bsdtar) files of $count: no figure" >&2
    exit 1
  fi
  (cd "$work" && rm -rf out && mkdir out && DOS_DRIVE_C=$work "$bin/un" "C:\\dist$count\\dpack.4" out >/dev/null </dev/null) || true
  mv "$work/out" "$work/un_out"
  mkdir "$work/out" && bsdtar -xf "$vol" -C "$work/out"
  if ! diff -r "$work/un_out" "$work/out" >/dev/null; then
    echo "un and bsdtar unpacked different contents: no figure" >&2
    exit 1
  fi
  rm -rf "$work/un_out"
  un_us=$(printf '%s\n' "${un_t[@]}" | median)
  bsd_us=$(printf '%s\n' "${bsd_t[@]}" | median)
  ratio=$(awk -v a="$un_us" -v b="$bsd_us" 'BEGIN {printf "%.2f", a / b}')
  echo "volume of $count files, $size bytes: un ${un_us} us ($un_files files), bsdtar -xf ${bsd_us} us ($bsd_files files), ratio $ratio (median of $runs, in turn)"
  echo "| un of a volume of $count files | $((un_us / 1000)) ms [$(( $(printf '%s\n' "${un_t[@]}" | smallest) / 1000 ))-$(( $(printf '%s\n' "${un_t[@]}" | largest) / 1000 ))] | bsdtar -xf $((bsd_us / 1000)) ms [$(( $(printf '%s\n' "${bsd_t[@]}" | smallest) / 1000 ))-$(( $(printf '%s\n' "${bsd_t[@]}" | largest) / 1000 ))], same files | ${ratio}x | <= 1.1x |"
done

# Small files: time and peak memory (GNU time's maximum resident set).
small_counts=(20000)
[ "${PACK_BENCH_FULL:-}" = 1 ] && small_counts=(20000 100000)
corpus=$(cd "$(dirname "$0")/../../../tests/corpus" && pwd)
for count in "${small_counts[@]}"; do
  vol=$work/small$count.zip
  python3 - "$corpus" "$vol" "$count" <<'PY'
import os, sys, zipfile
corpus, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = b"".join(open(os.path.join(corpus, sub, n), "rb").read()
                for sub in ("ans", "gif", "mod", "fli") for n in sorted(os.listdir(os.path.join(corpus, sub))))
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    pos = 0
    for i in range(count):
        size = (i * 2654435761) % 2049
        if pos + size > len(data):
            pos = 0
        z.writestr("F%06d.%s" % (i, ("ANS", "MOD", "DAT")[i % 3]), data[pos:pos + size])
        pos += size
PY
  un_t=() bsd_t=() un_kb=() bsd_kb=()
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    read -r t kb < <(cd "$work" && DOS_DRIVE_C=$work /usr/bin/time -f "%e %M" env -u PACK_CONSOLE "$bin/un" \
                       "C:\\small$count.zip" out 2>&1 >/dev/null </dev/null | tail -1)
    un_t+=("$t") un_kb+=("$kb")
    [ "$(find "$work/out" -type f | wc -l)" -eq "$count" ] || { echo "un unpacked the wrong count" >&2; exit 1; }
    rm -rf "$work/out" && mkdir "$work/out"
    read -r t kb < <(/usr/bin/time -f "%e %M" bsdtar -xf "$vol" -C "$work/out" 2>&1 | tail -1)
    bsd_t+=("$t") bsd_kb+=("$kb")
  done
  un_med=$(printf '%s\n' "${un_t[@]}" | median) bsd_med=$(printf '%s\n' "${bsd_t[@]}" | median)
  un_mem=$(printf '%s\n' "${un_kb[@]}" | median) bsd_mem=$(printf '%s\n' "${bsd_kb[@]}" | median)
  echo "| un of $count small files | ${un_med} s [$(printf '%s\n' "${un_t[@]}" | smallest)-$(printf '%s\n' "${un_t[@]}" | largest)] | bsdtar -xf ${bsd_med} s [$(printf '%s\n' "${bsd_t[@]}" | smallest)-$(printf '%s\n' "${bsd_t[@]}" | largest)] | $(awk -v a="$un_med" -v b="$bsd_med" 'BEGIN {printf "%.2f", a / b}')x | <= 1.1x |"
  echo "| un of $count small files, peak memory | ${un_mem} KB | bsdtar -xf ${bsd_mem} KB | $(awk -v a="$un_mem" -v b="$bsd_mem" 'BEGIN {printf "%.2f", a / b}')x | <= 1.0x |"
done
