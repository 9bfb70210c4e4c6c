#!/usr/bin/env bash
# Fails when code runs upward through the layers. The order of the layers is
# the order src/CMakeLists.txt adds the folders of src/ in, lowest first;
# the folders added after the last subsystem (the programs, app and cli)
# share the top layer. Checked:
#   - an #include "<folder>/..." in src/<layer>/ names only lower layers or
#     its own folder;
#   - the logic of a subsystem (a file outside any ui/ folder) includes no
#     window (".../ui/..."); the programs are left to their own libraries;
#   - src/<layer>/CMakeLists.txt links no qorid_<folder> library of its own
#     layer or a higher one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# "<folder> <rank>" lines, lowest layer first.
layers=$(sed -n -E 's/^(add_subdirectory|qorid_add_subsystem)\(([a-z_]+)\).*/\1 \2/p' src/CMakeLists.txt |
  awk '$1 == "qorid_add_subsystem" { subsystems = 1; print $2, ++rank; next }
       !subsystems { print $2, ++rank; next }
       { if (!top) top = ++rank; print $2, top }')
if [ -z "$layers" ]; then
  echo "check-layers: no layers found in src/CMakeLists.txt" >&2
  exit 1
fi

{
  printf 'layers\n%s\n' "$layers"
  echo includes
  grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' src || true
  echo links
  grep -rn -o -E 'qorid_[a-z_]+' --include=CMakeLists.txt src/*/ || true
} | awk '
  function fail(where, why) { print where ": " why; failed = 1 }
  function ownLayer(file,   path) { split(file, path, "/"); return path[2] }
  /^(layers|includes|links)$/ { part = $0; next }
  part == "layers" { rank[$1] = $2; if ($2 > top) top = $2; next }
  # src/<layer>/<file>:<line>:#include "<folder>/..."
  part == "includes" {
    split($0, f, ":"); own = ownLayer(f[1])
    if (!(own in rank)) next
    match($0, /"[a-z_]+\//); used = substr($0, RSTART + 1, RLENGTH - 2)
    if ((used in rank) && used != own && rank[used] >= rank[own])
      fail(f[1] ":" f[2], "the " own " layer includes " used ", which is not below it")
    if (rank[own] < top && f[1] !~ /\/ui\// && $0 ~ /"[a-z_\/]*\/ui\//)
      fail(f[1] ":" f[2], "logic includes a window (ui/)")
    next
  }
  # src/<layer>/CMakeLists.txt:<line>:qorid_<folder>[_ui]
  part == "links" {
    split($0, f, ":"); own = ownLayer(f[1])
    if (!(own in rank)) next
    used = f[3]; sub(/^qorid_/, "", used); sub(/_ui$/, "", used)
    if ((used in rank) && used != own && rank[used] >= rank[own])
      fail(f[1] ":" f[2], "the " own " layer links " f[3] ", which is not below it")
  }
  END {
    if (failed) print "Layers, lowest first, as src/CMakeLists.txt adds them: see scripts/check-layers.sh"
    exit failed
  }'
