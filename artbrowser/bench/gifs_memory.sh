#!/usr/bin/env bash
# gifs' peak memory over a whole run (the program gifs_memory, built with the tree).
#   artbrowser/bench/gifs_memory.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build}")
"$build/bin/gifs_memory" 3
