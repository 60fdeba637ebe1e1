#!/usr/bin/env bash
# Every header of src/ opens with a comment that says what it is and who
# calls it ("Called by ...", "Used within ...", "the shell calls them"), before its
# #pragma once.
#   tests/layers/header_callers.sh SRC-DIR
set -euo pipefail
status=0
while IFS= read -r -d '' header; do
  if ! awk '/^#pragma once/ { exit } { print }' "$header" | grep -qE '^//.*([Cc]alled by|[Uu]sed (by|within)|[Rr]ead by|call(s|ed)? (it|them|this)\b)'; then
    echo "$header: its opening comment does not say who calls it"
    status=1
  fi
done < <(find "$1" -name '*.h' -print0)
[[ $status -ne 0 ]] || echo "every header says who calls it"
exit $status
