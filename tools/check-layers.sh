#!/bin/sh
# The layers of src/, bottom to top. A file may include headers of its own folder and of
# the folders below it, never of a folder above it; a folder missing from the list is an
# error too, so that a new folder is placed deliberately. Prints every offending include
# as FILE:LINE and exits 1 if there is one.
#   tools/check-layers.sh [SRC_DIR]
set -eu
src=${1:-src}
layers="system board moves eval book search interface"

rank() {
  i=0
  for layer in $layers; do
    [ "$layer" = "$1" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo -1
}

faults=$(
  for dir in "$src"/*/; do
    folder=$(basename "$dir")
    own=$(rank "$folder")
    if [ "$own" -lt 0 ]; then
      echo "$src/$folder/: a folder that is not in the list of layers ($layers)"
      continue
    fi
    for file in "$dir"*; do
      [ -f "$file" ] || continue
      # Quoted includes only; the system's headers come in angle brackets.
      grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | while IFS= read -r line; do
        target=$(printf '%s\n' "$line" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
        case "$target" in
          */*) ;;
          *) continue ;;  # a header of the file's own folder, named without it
        esac
        target_rank=$(rank "${target%%/*}")
        if [ "$target_rank" -lt 0 ] || [ "$target_rank" -gt "$own" ]; then
          echo "$file:${line%%:*}: includes $target, above $folder (layers, bottom to top: $layers)"
        fi
      done
    done
  done
)
[ -z "$faults" ] && exit 0
echo "$faults" >&2
exit 1
