#!/usr/bin/env bash
# Makes the pictures in docs/: each program runs headless under vkrun in a
# scratch copy of its default data, with a fixed seed and fixed keys, so a
# build gives the same pictures every time. One line below per picture.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/bin"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The Japanese pictures whatever the desktop's language; docs/en/ in English.
unset LANGUAGE LC_ALL LC_MESSAGES LANG
mkdir -p "$top/docs/en"

# shot PICTURE DATA SEED "PROGRAM [ARGS]" COMMAND...: runs PROGRAM in a fresh copy of
# build/DATA (an empty folder when DATA is "") with the seed SEED, gives it
# vkrun's COMMANDs, waits, and writes docs/PICTURE as the window would show
# the screen.
shot() {
    local picture=$1 data=$2 seed=$3 program
    read -ra program <<<"$4"
    shift 4
    local dir="$scratch/$picture"
    mkdir -p "$dir"
    [ -z "$data" ] || cp -R "$top/build/$data/." "$dir/"
    printf '%s\n' "$@" wait "png $top/docs/$picture" |
        (cd "$dir" && "$bin/vkrun" --seed "$seed" "$bin/${program[0]}" "${program[@]:1}")
    echo "docs/$picture"
}

shot vesk.png   data 5 vesk   'keys 6666'
shot vk_chp.png data 1 vk_chp 'keys 6622 ' 'keys p66' 'idle 1'
shot c_chip.png  data/rpg 1 'rpgkit_probe sheet' 'idle 1'
shot itemtab.png data/rpg 1 itemtab 'keys {Down}222' 'keys 666'
shot chartab.png data/rpg 1 chartab 'keys 2'
shot mapedit.png data/rpg 1 mapedit 'keys #' 'keys 6666666666666666' 'keys 2222222222222222'
shot mapedit_whole.png data/rpg 1 mapedit 'keys 66666666666666662222222222222222' 'keys m'

# The same screens in English, over the English default data.
LANGUAGE=en shot en/vk_menu.png     data-en 1 vk_menu
LANGUAGE=en shot en/vesk.png        data-en 5 vesk    'keys 6666'
LANGUAGE=en shot en/vesk_scores.png data-en 5 vesk    'keys 25' 'keys c' 'keys Ann{Enter}'
LANGUAGE=en shot en/vk_chp.png      data-en 1 vk_chp  'keys 6622 ' 'keys 7' 'idle 1'
LANGUAGE=en shot en/vk_chp_palette.png data-en 1 vk_chp 'keys 6622 ' 'keys p66' 'idle 1'
LANGUAGE=en shot en/itemtab.png     data-en/rpg 1 itemtab 'keys {Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}'
LANGUAGE=en shot en/chartab.png     data-en/rpg 1 chartab 'keys 2'
LANGUAGE=en shot en/mapedit.png     data-en/rpg 1 mapedit 'keys 6666666666666666' 'keys 2222222222222222' 'keys c'
LANGUAGE=en shot en/mapedit_sheet.png data-en/rpg 1 mapedit 'keys k'
LANGUAGE=en shot en/mapedit_lists.png data-en/rpg 1 mapedit 'keys t'
LANGUAGE=en shot en/mapedit_chooser.png data-en/rpg 1 mapedit 'keys c' 'keys {Enter}'
LANGUAGE=en shot en/mapedit_whole.png data-en/rpg 1 mapedit 'keys 66666666666666662222222222222222' 'keys m'
LANGUAGE=en shot en/cannot_start.png "" 1 itemtab
