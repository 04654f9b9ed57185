#!/usr/bin/env bash
# The application as a person meets it, on a display of its own under openbox or with no window manager
# at all, every folder in a temporary HOME; clicks are held about 100 ms.
#  - WM_NORMAL_HINTS keep the size limits and the aspect at every read from the map on (a poll runs
#    beside everything below, through the first interactive resize under openbox);
#  - the first Tab of a fresh window reaches the bank combo, which then shows a focus mark and follows
#    Down; after a click on the background no control shows the mark and Down changes nothing;
#  - Rename Preset... from the User Presets menu, typed name, OK: the library file holds the name;
#  - the PCM 96 bank combo at 688 x 720, each bank captured (wm_*_pcm96_bank_NN.png): the card banks
#    MONO 1, STEREO 1 and SYSTEM 1 look different where the kind is written;
#  - the editor's scale stays within 0.5 and 2 whatever size the window is given, centred in any extra
#    area of background.
#   wm_keyboard.sh <application binary> <screenshot folder> <window title> <hints poll binary> <openbox|none>
set -euo pipefail
trap 'echo "stopped at line $LINENO: $BASH_COMMAND"' ERR

app="$1"
shots="$2"
title="$3"
poll="$4"
mode="$5"
title_regex="^${title//./\\.}\$"
[ -x "$app" ] || { echo "no application at $app"; exit 1; }
[ -x "$poll" ] || { echo "no hints poll at $poll"; exit 1; }
mkdir -p "$shots"
rm -f "$shots"/wm_"$mode"_*.png

# shellcheck source=own_display.sh
source "$(dirname "$0")/own_display.sh"
trap own_display_cleanup EXIT
own_display 2400x2400 "$mode"

fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAIL: $2"; fail=1; fi; }

# From before the window exists, so the first read is the first moment after the map.
"$poll" "$title" "$tmp/poll.stop" 300 344 360 1376 1440 688 720 >"$tmp/poll.log" 2>&1 &
poll_pid=$!
pids+=($poll_pid)

"$app" >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
win="$(mapped_window "$title_regex" 688 "$app_pid")" || { echo "no editor window"; cat "$tmp/app.log"; exit 1; }
sleep 1.5
read -r wx wy _ _ < <(geometry "$win")

# A part of the editor in design coordinates (the window is at 688 x 720 until the scale checks).
shot() { import -window root -crop "${3}x${4}+$((wx + $1))+$((wy + $2))" +repage "$5"; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]; }
white_pixels() { convert "$1" -fill black +opaque white -fill white -opaque white -format '%[fx:int(mean*w*h+0.5)]' info:; }
# The bank combo (6, 65, 110, 28): its text, and the strip at its left edge where only the mark is drawn.
bank_text() { shot 12 68 70 22 "$1"; }
bank_edge() { shot 6 68 4 22 "$1"; }

# What a key or click should change shows within 5 s (a loaded machine repaints late); what it should
# leave alone is checked after a second.
#   eventually <condition>
eventually() {
    for _ in $(seq 1 25); do
        eval "$1" && return 0
        sleep 0.2
    done
    return 1
}

# A fresh window: the first Tab goes to the first control.
bank_edge "$tmp/edge_fresh.png"
bank_text "$tmp/text_fresh.png"
xdotool key Tab
marked() { bank_edge "$tmp/edge_tab.png" && [ "$(white_pixels "$tmp/edge_tab.png")" -gt 10 ]; }
check '[ "$(white_pixels "$tmp/edge_fresh.png")" = 0 ] && eventually marked' \
    "the first Tab marks the bank combo as holding the keyboard"
shot 0 40 400 60 "$shots/wm_${mode}_focus_after_tab.png"
xdotool key Down
stepped() { bank_text "$tmp/text_down.png" && differs "$tmp/text_fresh.png" "$tmp/text_down.png"; }
check 'eventually stepped' "Down then steps the focused bank combo"

# A click on the background (right of the product name) takes the keyboard from the combo.
hold_click $((wx + 380)) $((wy + 30))
unmarked() { bank_edge "$tmp/edge_background.png" && [ "$(white_pixels "$tmp/edge_background.png")" = 0 ]; }
check 'eventually unmarked' "after a background click the bank combo shows no mark"
bank_text "$tmp/text_background.png"
xdotool key Down
sleep 1
bank_text "$tmp/text_background_down.png"
check '! differs "$tmp/text_background.png" "$tmp/text_background_down.png"' \
    "after a background click Down leaves the bank alone"

# Rename the first user preset: User Presets (264, 65, 85, 28), first bank, first preset, Rename Preset...
# (the first item, Recall, is disabled on an empty slot, so the submenu opens on Save Current).
hold_click $((wx + 264 + 42)) $((wy + 65 + 14))
sleep 0.8
xdotool key Down; sleep 0.3
xdotool key Right; sleep 0.5
xdotool key Right; sleep 0.5
xdotool key Down; sleep 0.3
xdotool key Return
dialog=""
for _ in $(seq 1 50); do
    dialog="$(xdotool search --onlyvisible --name '^Rename User Preset$' 2>/dev/null | head -1 || true)"
    [ -n "$dialog" ] && break
    sleep 0.1
done
check '[ -n "$dialog" ]' "Rename Preset... opens its dialog"
if [ -n "$dialog" ]; then
    sleep 0.5
    xdotool type --delay 60 "Quiet Hall"
    sleep 0.5
    import -window root "$tmp/dialog.png"
    read -r dx dy dw dh < <(geometry "$dialog")
    convert "$tmp/dialog.png" -crop "${dw}x${dh}+${dx}+${dy}" +repage "$shots/wm_${mode}_rename_dialog.png"
    # OK sits left of the centre of the bottom row, Cancel right of it.
    hold_click $((dx + dw / 2 - 49)) $((dy + dh - 28))
    stored=""
    for _ in $(seq 1 50); do
        stored="$(grep -rl "Quiet Hall" "$HOME" 2>/dev/null || true)"
        [ -n "$stored" ] && break
        sleep 0.1
    done
    check '[ -n "$stored" ]' "the typed name reaches the library file ($stored)"
    sleep 0.5
    xdotool key Escape # the menu opens again after the dialog
    sleep 0.3
fi

# The PCM 96 (model combo at 357, 65, 96, 28: the list opens on PCM 91, two down is PCM 96), then every
# bank through the keyboard: a background click, Tab to the bank combo, Down after each capture.
hold_click $((wx + 357 + 48)) $((wy + 65 + 14))
sleep 0.8
xdotool key Down; sleep 0.2
xdotool key Down; sleep 0.2
xdotool key Return
sleep 1.5
hold_click $((wx + 380)) $((wy + 30))
sleep 0.3
xdotool key Tab
sleep 0.5
# The combo shows the first PCM 96 bank once the model has switched, and each Down shows another.
previous=""
for i in $(seq -w 0 17); do
    current="$shots/wm_${mode}_pcm96_bank_$i.png"
    if [ -n "$previous" ]; then
        next_bank() { shot 6 65 110 28 "$current" && differs "$previous" "$current"; }
        eventually next_bank || { echo "FAIL: bank $i does not show after Down"; fail=1; }
    else
        sleep 1
        shot 6 65 110 28 "$current"
    fi
    previous="$current"
    xdotool key Down
done
montage "$shots"/wm_"$mode"_pcm96_bank_*.png -tile 3x6 -geometry 330x84+4+4 -filter point "$shots/wm_${mode}_pcm96_banks.png"
# Where the kind is written (the first 36 px of the text): the card banks MONO 1, STEREO 1, SYSTEM 1.
kind() { convert "$shots/wm_${mode}_pcm96_bank_$1.png" -crop 36x20+6+4 +repage "$tmp/kind_$1.png"; echo "$tmp/kind_$1.png"; }
check 'differs "$(kind 06)" "$(kind 10)" && differs "$(kind 10)" "$(kind 14)" && differs "$(kind 06)" "$(kind 14)"' \
    "the card banks' kinds read differently in the closed combo"
check 'differs "$(kind 00)" "$(kind 02)" && differs "$(kind 02)" "$(kind 04)"' \
    "the internal banks' kinds read differently in the closed combo"

# The first interactive resize under openbox: JUCE rewrites the hints then too.
if [ "$mode" = openbox ]; then
    read -r x y w h < <(geometry "$win")
    xdotool mousemove $((x + w - 3)) $((y + h + 2)); sleep 0.2
    xdotool mousedown 1; sleep 0.2
    for i in $(seq 1 8); do xdotool mousemove $((x + w - 3 + 10 * i)) $((y + h + 2 + 10 * i)); sleep 0.03; done
    sleep 0.2
    xdotool mouseup 1
    sleep 1
fi
touch "$tmp/poll.stop"
poll_rc=0
wait "$poll_pid" || poll_rc=$?
cat "$tmp/poll.log"
check '[ "$poll_rc" = 0 ]' "the size hints were complete at every read from the map on"

# The window at sizes the hints do not allow (a window manager may ignore them; without one nothing
# applies them). The editor's height gives its scale: its background runs from its top to its bottom.
content_box() { # prints height, top and left of the editor inside the window
    import -window "$win" "$tmp/window.png"
    convert "$tmp/window.png" -fill black -opaque '#070b0f' -trim -format '%h %Y %X\n' info: | tr -d '+'
}
for size in "2400 2400" "2000 1100" "300 1000"; do
    read -r w h <<<"$size"
    xdotool windowmove "$win" 0 0
    xdotool windowsize "$win" "$w" "$h"
    sleep 1.5
    read -r _ _ gw gh < <(geometry "$win")
    read -r ch ctop cleft < <(content_box)
    echo "window $gw x $gh: editor $ch px high at ($cleft, $ctop)"
    check 'awk -v c="$ch" "BEGIN { exit !(c >= 359 && c <= 1441) }"' \
        "at $gw x $gh the scale is within 0.5 and 2 (editor $ch px high)"
    # Extra height is background around the centred editor.
    check 'awk -v c="$ch" -v t="$ctop" -v g="$gh" "BEGIN { d = (g - c) / 2 - t; exit !(d <= 2 && d >= -2) }"' \
        "at $gw x $gh the editor is centred in the window's height (top at $ctop)"
    import -window "$win" "$shots/wm_${mode}_size_${w}x${h}.png"
done

kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$tmp/app.log"; fail=1; }
exit "$fail"
