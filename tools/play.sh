#!/usr/bin/env bash
# Lays out play/ with the default data set and starts the launcher there in
# a window. Files already in play/ are the user's work and are never replaced.
#   tools/play.sh               the puzzle family: play/, vk_menu
#   tools/play.sh rpg itemtab   the RPG family: play/rpg/, the given program
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
family="${1:-}"
program="${2:-vk_menu}"
target=play
[ -z "$family" ] || target="$program"
src="$top/build/data${family:+/$family}"
dest="$top/play${family:+/$family}"
mkdir -p "$dest"
for f in "$src"/*; do
    [ -f "$f" ] || continue  # files only: the RPG family's folder is laid out on its own
    [ -e "$dest/$(basename "$f")" ] || cp "$f" "$dest/"
done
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
cd "$dest"
exec "$top/build/bin/$program"
