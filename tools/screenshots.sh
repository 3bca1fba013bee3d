#!/usr/bin/env bash
# Makes the pictures in docs/: each program runs headless under vkrun in a
# scratch copy of its default data, with a fixed seed and fixed keys, so a
# build gives the same pictures every time. One line below per picture.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/bin"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# shot PICTURE DATA SEED "PROGRAM [ARGS]" COMMAND...: runs PROGRAM in a fresh copy of
# build/DATA with the seed SEED, gives it vkrun's COMMANDs, waits, and writes
# docs/PICTURE as the window would show the screen.
shot() {
    local picture=$1 data=$2 seed=$3 program
    read -ra program <<<"$4"
    shift 4
    local dir="$scratch/$picture"
    mkdir -p "$dir"
    cp -R "$top/build/$data/." "$dir/"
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
