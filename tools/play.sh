#!/usr/bin/env bash
# Lays out play/ with the default data set and starts the launcher there in
# a window. Files already in play/ are the user's work and are never replaced.
#   tools/play.sh               the launcher in play/
#   tools/play.sh rpg PROGRAM   an RPG program (itemtab, chartab, mapedit) in play/rpg/
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

# The files of the data set that play/ lacks (its rpg/ too), each whole or
# not at all, by the programs' own rule for their data folder (the English
# set when the language is English).
"$top/build/bin/vkdatagen" --lay-out "$top/play"

folder="$top/play" program=vk_menu target=play
if [ "${1:-}" = rpg ]; then
    folder="$top/play/rpg" program="${2:?usage: tools/play.sh rpg PROGRAM}" target="$program"
fi
if [ ! -x "$top/build/bin/$program" ]; then
    echo "The program $program is not built yet." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
There is no display here to open the window on (DISPLAY is not set).
Run it from a desktop session, or on a virtual display:
    xvfb-run -s '-screen 0 1600x1000x24' make $target
or drive it headless with vkrun (see the README).
MSG
    exit 1
fi
cd "$folder"
exec "$top/build/bin/$program"
