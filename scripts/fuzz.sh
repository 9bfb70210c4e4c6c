#!/usr/bin/env bash
# Builds the libFuzzer targets of the fingerprint-unit reply parsing with
# clang and runs each one for a while. New inputs the fuzzer finds go to a
# work corpus in the build folder; the seed corpus in tests/fuzz/corpus is
# only read. A crash leaves its input in BUILD_DIR/fuzz-artifacts.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build_dir=${2:-"$root/build-fuzz"}

"$root/scripts/install-deps.sh"
# clang 14 and its runtime libraries, libFuzzer among them.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G "Unix Makefiles" \
    -DQORID_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target fuzz_reply_line fuzz_reply_stream

status=0
for target in reply_line reply_stream; do
  work="$build_dir/fuzz-corpus/$target"
  artifacts="$build_dir/fuzz-artifacts"
  mkdir -p "$work" "$artifacts"
  echo "== fuzz_$target for ${seconds}s"
  "$build_dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
      "$work" "$root/tests/fuzz/corpus/$target" || status=$?
done
exit $status
