#!/usr/bin/env bash
# The application under a real window manager: its own Xvfb display, openbox on it, the built
# application with every folder in a temporary HOME. Drags the frame's bottom-right corner with
# xdotool and checks that the window keeps 688:720 within a pixel, stops at 344 x 360 and
# 1376 x 1440 (the editor's own size, frame excluded), reports those limits to the window manager
# before any resize, and paints the editor scaled: a screenshot at 1.5 times the size, scaled back,
# matches the one at the design size.
#   wm_resize.sh <application binary> <screenshot folder> <window title>
set -euo pipefail
trap 'echo "stopped at line $LINENO: $BASH_COMMAND"' ERR

app="$1"
shots="$2"
title_regex="^${3//./\\.}\$"
[ -x "$app" ] || { echo "no application at $app"; exit 1; }
mkdir -p "$shots"
rm -f "$shots"/wm_{design,minimum,maximum,scaled,maximum_pcm96}.png

# shellcheck source=own_display.sh
source "$(dirname "$0")/own_display.sh"
trap own_display_cleanup EXIT
own_display 2400x2400 openbox

"$app" >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
win="$(mapped_window "$title_regex" 688 "$app_pid")" || { echo "no editor window"; cat "$tmp/app.log"; exit 1; }

fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAIL: $2"; fail=1; fi; }

# The window manager has our hints before anyone resizes (wm_keyboard.sh reads them at every moment
# from the map on).
for _ in $(seq 1 20); do
    hints="$(xprop -id "$win" WM_NORMAL_HINTS)"
    grep -q "minimum aspect ratio" <<<"$hints" && break
    sleep 0.1
done
echo "$hints"
check 'grep -q "minimum size: 344 by 360" <<<"$hints"' "minimum size 344 x 360 reported before any resize"
check 'grep -q "maximum size: 1376 by 1440" <<<"$hints"' "maximum size 1376 x 1440 reported before any resize"
check 'grep -q "minimum aspect ratio: 688/720" <<<"$hints" && grep -q "maximum aspect ratio: 688/720" <<<"$hints"' \
    "aspect 688/720 reported before any resize"


# Waits until the window stops changing size (the application repaints after the last configure).
settle() {
    local last="" now
    for _ in $(seq 1 50); do
        sleep 0.2
        now="$(geometry "$win")"
        [ "$now" = "$last" ] && break
        last="$now"
    done
    sleep 0.5
}

# Drags the frame's bottom-right corner by (dx, dy) in small steps.
drag() {
    local x y w h cx cy tx ty steps=12 i
    read -r x y w h < <(geometry "$win")
    cx=$((x + w - 3)); cy=$((y + h + 2))
    xdotool mousemove "$cx" "$cy"; sleep 0.2
    xdotool mousedown 1; sleep 0.2
    for i in $(seq 1 $steps); do
        tx=$((cx + $1 * i / steps)); ty=$((cy + $2 * i / steps))
        xdotool mousemove $((tx < 0 ? 0 : tx)) $((ty < 0 ? 0 : ty)); sleep 0.03
    done
    sleep 0.2
    xdotool mouseup 1
    settle
}

proportion_ok() { # width height: height within a pixel of width * 720 / 688
    awk -v w="$1" -v h="$2" 'BEGIN { d = h - w * 720 / 688; exit !(d <= 1 && d >= -1) }'
}

settle
read -r _ _ w h < <(geometry "$win")
check '[ "$w" = 688 ] && [ "$h" = 720 ]' "starts at 688 x 720 (got $w x $h)"
import -window "$win" "$shots/wm_design.png"

for move in "-150 -40" "-40 -150" "120 20" "30 260" "-90 60" "200 -120"; do
    # shellcheck disable=SC2086
    drag $move
    read -r _ _ w h < <(geometry "$win")
    check 'proportion_ok "$w" "$h"' "drag by $move keeps 688:720 (got $w x $h)"
done

drag -2000 -2000
read -r _ _ w h < <(geometry "$win")
check '[ "$w" = 344 ] && [ "$h" = 360 ]' "dragged far in stops at 344 x 360 (got $w x $h)"
import -window "$win" "$shots/wm_minimum.png"

drag 1800 1800
read -r _ _ w h < <(geometry "$win")
check '[ "$w" = 1376 ] && [ "$h" = 1440 ]' "dragged far out stops at 1376 x 1440 (got $w x $h)"
import -window "$win" "$shots/wm_maximum.png"


# 1.5 times the design size: 1032 x 1080.
drag $((1032 - 1376)) $((1080 - 1440))
read -r _ _ w h < <(geometry "$win")
check 'proportion_ok "$w" "$h"' "back to about 1.5 times keeps 688:720 (got $w x $h)"
import -window "$win" "$shots/wm_scaled.png"

# Scaled back by one factor for both axes, the picture is the design-size one: a stretched or
# re-laid-out editor differs far more than resampling does.
convert "$shots/wm_scaled.png" -resize 688x720\! "$tmp/back.png"
rmse="$(compare -metric RMSE "$shots/wm_design.png" "$tmp/back.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)"
echo "scaled screenshot against design size: normalised RMSE $rmse"
check 'awk -v e="$rmse" "BEGIN { exit !(e < 0.06) }"' "the 1.5 times picture is the editor scaled"
# The same comparison against a deliberately stretched copy shows what a distortion scores.
convert "$shots/wm_design.png" -resize 688x640\! -background black -gravity north -extent 688x720 "$tmp/stretched.png"
bad="$(compare -metric RMSE "$shots/wm_design.png" "$tmp/stretched.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)"
echo "a squashed editor scores $bad"
check 'awk -v e="$rmse" -v b="$bad" "BEGIN { exit !(e * 2 < b) }"' "scaled and squashed pictures are told apart"

# The PCM 96 at the largest size: its long bank and program names in the top row. The model combo
# sits at (357, 65, 96, 28) in the editor; the list opens on PCM 91, two down is PCM 96.
drag 1800 1800
read -r x y _ _ < <(geometry "$win")
xdotool mousemove $((x + 2 * (357 + 48))) $((y + 2 * (65 + 14))) click 1
sleep 1
xdotool key Down; sleep 0.2; xdotool key Down; sleep 0.2; xdotool key Return
sleep 1.5
import -window "$win" "$shots/wm_maximum_pcm96.png"

kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$tmp/app.log"; fail=1; }
exit "$fail"
