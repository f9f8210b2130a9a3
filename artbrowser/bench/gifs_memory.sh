#!/usr/bin/env bash
# gifs' peak memory over a whole run (the program gifs_memory, built with the tree).
#   artbrowser/bench/gifs_memory.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build}")
out=$("$build/bin/gifs_memory" 3)
echo "$out"
# The rows of runs: "N  MAXRSS  VMHWM".
hwm=$(echo "$out" | awk '$1 ~ /^[0-9]+$/ && NF == 3 { if ($3 > m) m = $3 } END { print m }')
echo "| peak memory, gifs over a whole run (VmHWM, largest of 3) | ${hwm} kB | | | |"
