#!/usr/bin/env bash
# Gathers every text the programs' screens show (the _() and N_() of their
# sources) into a template and merges it into po/en.po, whose new entries
# are then to be translated. Run by `make po`; with a path, it only writes
# the template there (what the catalogue's test compares en.po with).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
pot="${1:-$(mktemp --suffix=.pot)}"
git ls-files 'vesk/*.cpp' 'vk_menu/*.cpp' 'vk_chp/*.cpp' 'itemtab/*.cpp' 'chartab/*.cpp' 'rpgkit/*.cpp' \
    'mapedit/*.cpp' 'platform/*.cpp' 'web/*.cpp' | sort >"$pot.files"
xgettext --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ --sort-by-file --add-location=file \
    --package-name=vesk --msgid-bugs-address=vesk@users.noreply.github.com \
    --files-from="$pot.files" --output="$pot"
rm -f "$pot.files"
if [ -z "${1:-}" ]; then
    msgmerge --quiet --update --backup=none --no-location --sort-output po/en.po "$pot"
    rm -f "$pot"
fi
