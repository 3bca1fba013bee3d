#!/usr/bin/env bash
# `make check`: clang-tidy, with the checks of .clang-tidy, over every C++
# file the default build compiles (its compile_commands.json), JOBS files at
# a time; any finding fails it.
#   tools/clang_tidy.sh JOBS
# clang has no -fexec-charset=CP932, so the files are parsed with their
# literals as written (UTF-8). Two files cannot be parsed so and are left
# out: a table sized for its names' Shift-JIS bytes (itemtab/items.cpp) and
# a check that the literals are Shift-JIS (tests/vesk/score_table_fuzz.cpp).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$1"
cd "$top"
mkdir -p build/tidy
sed 's/ -fexec-charset=CP932//g' build/compile_commands.json >build/tidy/compile_commands.json
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build/tidy/compile_commands.json | sort -u |
    grep -v -e '/itemtab/items\.cpp$' -e '/tests/vesk/score_table_fuzz\.cpp$' |
    xargs -P "$jobs" -n 4 clang-tidy -p build/tidy --quiet 2> >(grep -v '^[0-9]* warnings\{0,1\} generated\.$' >&2)
