#!/usr/bin/env bash
# The slicebuild benchmark: installs its peers (djpeg, OpenCV for Python),
# builds the benchmark, makes the three 512 x 512 x 1000 stacks (and the
# stacks of huge claims) once, checks that each holds its 1000 slices and
# runs it.
# Usage: bench/slicebuild_bench.sh [STACK_FOLDER [REPEAT]]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
qv_packages+=(python3-opencv libjpeg-turbo-progs)
qv_install_deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target slicebuild_bench
stack=${1:-/tmp/qv_slice_stack}
slices=1000
[ -d "$stack/progressive" ] || /usr/bin/python3 bench/make_slice_stack.py "$stack" "$slices" 512
# A stack that an older or interrupted maker left would be measured as if it
# were the one asked for: the benchmark reads every entry of each folder.
shopt -s nullglob dotglob
for kind in jpeg tiff bmp; do
  images=("$stack/$kind"/*)
  if [ "${#images[@]}" -ne "$slices" ]; then
    echo "$stack/$kind holds ${#images[@]} slices, not $slices: remove $stack (or name another folder) and run again." >&2
    exit 1
  fi
done
# The output goes to memory, so the final sync costs nothing.
build/release/bench/slicebuild_bench "$stack" /dev/shm/qv_slicebench_out ${2:-3}
