#!/usr/bin/env bash
# Builds the given targets of the default build quietly: the build's
# percentage on one line that updates (on a terminal), the whole output in
# build/play.log, and the end of that log when the build fails.
#   tools/build_progress.sh JOBS TARGET...
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$1"
shift
log="$top/build/play.log"
mkdir -p "$top/build"
cd "$top"

failed() {
    printf '\n'
    tail -n 30 "$log"
    echo "The build failed; the whole log is build/play.log." >&2
    exit 1
}

printf 'Building the programs (log: build/play.log) ...'
cmake --preset default >"$log" 2>&1 || failed
# The build prints "[ 42%] ..." lines; the largest so far is shown, since
# parallel jobs finish out of order.
cmake --build --preset default -j "$jobs" --target "$@" 2>&1 | tee -a "$log" | {
    shown=-1
    while IFS= read -r line; do
        [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
        p=${BASH_REMATCH[1]}
        if [ -t 1 ] && [ "$p" -gt "$shown" ]; then
            shown=$p
            printf '\rBuilding the programs (log: build/play.log) ... %3d%%' "$p"
        fi
    done
}
[ "${PIPESTATUS[0]}" -eq 0 ] || failed
[ -t 1 ] && printf '\rBuilding the programs (log: build/play.log) ... done\n' || printf ' done\n'
