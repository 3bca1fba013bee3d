#!/usr/bin/env bash
# Lays out play/ with the default data set and starts the launcher there in
# a window. Files already in play/ are the user's work and are never replaced.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$top/play"
for f in "$top"/build/data/*; do
    [ -e "$f" ] || continue
    [ -e "$top/play/$(basename "$f")" ] || cp "$f" "$top/play/"
done
if [ ! -x "$top/build/bin/vk_menu" ]; then
    echo "The launcher vk_menu is not built yet." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
There is no display here to open the window on (DISPLAY is not set).
Run it from a desktop session, or on a virtual display:
    xvfb-run -s '-screen 0 1600x1000x24' make play
or drive it headless with vkrun (see the README).
MSG
    exit 1
fi
cd "$top/play"
exec "$top/build/bin/vk_menu"
