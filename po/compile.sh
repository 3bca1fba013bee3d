#!/usr/bin/env bash
# Compiles po/en.po into a catalogue whose ids are Shift-JIS (CP932), the
# bytes of the programs' own literals, so that a lookup is a plain byte
# match. msgconv's notes that the ids are not ASCII are expected and kept
# quiet; a real fault still stops the build with its message.
#   po/compile.sh PO MO
set -euo pipefail
po="$1" mo="$2"
mkdir -p "$(dirname "$mo")"
sjis="$mo.cp932.po"
if ! msgconv --to-code=CP932 --output-file="$sjis" "$po" 2>"$sjis.log"; then
    cat "$sjis.log" >&2
    exit 1
fi
msgfmt --check --output-file="$mo" "$sjis"
rm -f "$sjis" "$sjis.log"
