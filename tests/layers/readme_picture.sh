#!/usr/bin/env bash
# The README's Layout draws the order of the folders that scripts/check-layers
# writes down: the block after the line that names its --picture is that
# picture, line for line.
#   tests/layers/readme_picture.sh README CHECK-LAYERS
set -euo pipefail
readme=$1 check_layers=$2
drawn=$(awk '/check-layers --picture` prints it/ { found = 1 }
             found && /^```$/ { if (inside) exit; inside = 1; next }
             inside' "$readme")
[[ -n $drawn ]] || { echo "$readme: no picture after the line that names check-layers --picture"; exit 1; }
if ! diff -u <(bash "$check_layers" --picture) - <<<"$drawn"; then
  echo "$readme's picture of the layers is not the order of $check_layers (its --picture above, the README's below)"
  exit 1
fi
echo "the README draws the order of $check_layers"
