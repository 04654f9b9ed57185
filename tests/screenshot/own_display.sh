# Sourced by the window scripts: a display of their own and a temporary HOME for the application.
#   own_display <screen size> <openbox|none>
# Sets DISPLAY, HOME and the XDG folders, records every process it starts in pids (ended by
# own_display_cleanup, which the caller traps on EXIT) and leaves a scratch folder in tmp.
tmp="$(mktemp -d)"
pids=()
own_display_cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}

own_display() {
    # Xvfb picks a free number and writes it to fd 3. -noreset: the server resets when its last client
    # leaves (the checks connect and go), and a client connecting during a reset is refused.
    Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; return 1; }
    export DISPLAY=":$(head -1 "$tmp/display")"
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
        XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    for _ in $(seq 1 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
    xprop -root >/dev/null 2>&1 || { echo "display $DISPLAY does not answer"; cat "$tmp/xvfb.log"; return 1; }

    if [ "$2" = openbox ]; then
        openbox >"$tmp/openbox.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
        xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "openbox did not start"; cat "$tmp/openbox.log"; return 1; }
    else
        # Without a window manager JUCE looks up a few of its atoms "if they exist" and hands the server
        # 0 for a missing one, which ends the process: intern them (the server keeps them, -noreset).
        xprop -root -f ZELVANO_WM_ATOMS 32a -set ZELVANO_WM_ATOMS \
            "WM_PROTOCOLS,WM_TAKE_FOCUS,WM_DELETE_WINDOW,_NET_WM_PING,WM_CHANGE_STATE,WM_STATE,_NET_WM_WINDOW_TYPE,_NET_WM_STATE,_NET_WM_STATE_HIDDEN,_NET_WM_STATE_FULLSCREEN,_NET_FRAME_EXTENTS,_NET_WORKAREA,_MOTIF_WM_HINTS,_NET_WM_ALLOWED_ACTIONS,_NET_WM_WINDOW_TYPE_NORMAL,_NET_WM_WINDOW_TYPE_COMBO,_NET_WM_ACTION_MOVE,_NET_WM_ACTION_RESIZE,_NET_WM_ACTION_CLOSE,_NET_WM_ACTION_MINIMIZE,_NET_WM_ACTION_MAXIMIZE_HORZ,_NET_WM_ACTION_MAXIMIZE_VERT,_NET_WM_STATE_SKIP_TASKBAR,_NET_WM_STATE_ABOVE,_NET_WM_PID,_NET_WM_ICON,_NET_WM_NAME,UTF8_STRING,_NET_ACTIVE_WINDOW"
    fi
}

# The mapped window of that title at that width (JUCE creates and replaces its native window a few
# times while the window is built); empty when none came within 30 s.
#   mapped_window <title regex> <width> <application pid>
mapped_window() {
    local id
    for _ in $(seq 1 300); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
            if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" &&
                xwininfo -id "$id" 2>/dev/null | grep -q "Width: $2\$"; then
                echo "$id"
                return 0
            fi
        done
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# A click as a person makes it: held about 100 ms (JUCE's menus under a window manager dismiss a menu
# whose opening click was released at once).
#   hold_click <x> <y>
hold_click() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}/Width:/{w=$2}/Height:/{h=$2}END{print x, y, w, h}'; }
