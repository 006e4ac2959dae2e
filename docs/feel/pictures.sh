#!/usr/bin/env bash
# Takes the pictures of the run, a pickup, the staircase, the win screen, the menu and a generated
# level with a given build of the game, each from a fresh data folder, so that two builds can be
# compared frame for frame:
#   docs/feel/pictures.sh build/release/peoplewheel docs/feel/after
# writes docs/feel/after-run.png and the rest. Needs xvfb-run.
set -euo pipefail
bin="$1"
prefix="$2"
shot() { # NAME FRAMES ARGS...
    local name="$1" frames="$2"
    shift 2
    local data
    data="$(mktemp -d)"
    xvfb-run -a -s "-screen 0 720x1280x24" "$bin" --data-dir "$data" --screenshot "$prefix-$name.png" \
        --frames "$frames" "$@" >/dev/null 2>&1
    rm -rf "$data"
}
shot run 240 --autoplay --seed 1 &
shot pickup 160 --autoplay --seed 1 &
shot staircase 900 --autoplay --seed 1 &
shot staircase-lit 940 --autoplay --seed 1 &
shot coins 1150 --autoplay --seed 1 &
wait
shot win 1280 --autoplay --levels 3 --ads nofill --seed 1 &
shot menu 1365 --autoplay --levels 3 --ads nofill --seed 1 &
shot generated 330 --autoplay --seed 5 --level-source generated &
shot generated-far 600 --autoplay --seed 5 --level-source generated &
wait
