#!/usr/bin/env bash
# Starts the built application on a virtual display as a user would (no arguments, its own HOME so
# nothing of the real user is read or written), captures the whole screen once the editor window is
# mapped, and checks that the picture is not blank and carries the editor's palette.
#   app_screenshot.sh <application binary> <output PNG> <window title>
set -euo pipefail

app="$1"
out="$2"
title="$3"
[ -x "$app" ] || { echo "no application at $app"; exit 1; }
mkdir -p "$(dirname "$out")"
rm -f "$out"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# The inner part runs on the display xvfb-run made. -noreset keeps the atoms interned below alive
# between clients: JUCE looks up a few window-manager atoms "if they exist" and a display without a
# window manager has none of them.
inner='
set -euo pipefail
xprop -root -f ZELVANO_WM_ATOMS 32a -set ZELVANO_WM_ATOMS \
  "WM_PROTOCOLS,WM_TAKE_FOCUS,WM_DELETE_WINDOW,_NET_WM_PING,WM_CHANGE_STATE,WM_STATE,_NET_WM_WINDOW_TYPE,_NET_WM_STATE,_NET_WM_STATE_HIDDEN,_NET_WM_STATE_FULLSCREEN,_NET_FRAME_EXTENTS,_NET_WORKAREA,_MOTIF_WM_HINTS,_NET_WM_ALLOWED_ACTIONS,_NET_WM_WINDOW_TYPE_NORMAL,_NET_WM_ACTION_MOVE,_NET_WM_ACTION_RESIZE,_NET_WM_ACTION_CLOSE,_NET_WM_ACTION_MINIMIZE,_NET_WM_ACTION_MAXIMIZE_HORZ,_NET_WM_ACTION_MAXIMIZE_VERT,_NET_WM_STATE_SKIP_TASKBAR,_NET_WM_STATE_ABOVE,_NET_WM_PID,_NET_WM_ICON,_NET_WM_NAME,UTF8_STRING,_NET_ACTIVE_WINDOW"

HOME="$HOME_FOR_APP" XDG_CONFIG_HOME="$HOME_FOR_APP/.config" XDG_DATA_HOME="$HOME_FOR_APP/.local/share" \
  "$APP" >"$HOME_FOR_APP/app.log" 2>&1 &
pid=$!

# Wait (at most 30 s) for the window to be mapped, then let it paint its first frames.
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$TITLE\""; then break; fi
  kill -0 "$pid" 2>/dev/null || { echo "application ended early"; cat "$HOME_FOR_APP/app.log"; exit 1; }
  sleep 0.1
done
xwininfo -root -tree | grep -qF "\"$TITLE\"" || { echo "no editor window"; kill "$pid"; exit 1; }
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "application ended after showing its window"; cat "$HOME_FOR_APP/app.log"; exit 1; }

import -window root "$OUT"
kill "$pid"
wait "$pid" 2>/dev/null || true
'
APP="$app" OUT="$out" TITLE="$title" HOME_FOR_APP="$home" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c "$inner"

[ -s "$out" ] || { echo "no screenshot written"; exit 1; }
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"

# Not blank: a plain fill has one colour, the editor has many.
colours="$(convert "$out" -format '%k' info:)"
echo "distinct colours: $colours"
[ "$colours" -gt 50 ] || { echo "the screenshot is nearly blank"; exit 1; }

# The editor's palette: its content background and its accent.
count_colour() { convert "$out" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:; }
content="$(count_colour '#222225')"
accent="$(count_colour '#26d8ff')"
echo "pixels of 0xff222225: $content, of 0xff26d8ff: $accent"
[ "$content" -gt 100000 ] || { echo "the editor's content colour is missing"; exit 1; }
[ "$accent" -gt 100 ] || { echo "the editor's accent colour is missing"; exit 1; }
echo "screenshot looks like the editor"
