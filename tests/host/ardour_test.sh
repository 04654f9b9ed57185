#!/usr/bin/env bash
# The plug-in in Ardour: the VST3 scanner must load the bundle, a headless session must run audio
# through it, save, and load again. Everything Ardour writes goes to a temporary home.
# Arguments: the bundle's shared object (Zelvano.vst3/Contents/<arch>/Zelvano.so), the session script.
set -uo pipefail

so="$1"
script="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if ! command -v ardour7-lua >/dev/null 2>&1 || [ ! -x "$scanner" ]; then
    echo "SKIPPED: ardour is not installed (no ardour7-lua or $scanner)"
    exit 0
fi

bundle="$(cd "$(dirname "$so")/../.." && pwd)"
[ -d "$bundle" ] || { echo "FAIL: no bundle at $bundle"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME/.vst3"
ln -s "$bundle" "$HOME/.vst3/Zelvano.vst3"

# Ardour's scanner keeps a cache entry only when it is newer than the bundle to the second: a scan
# in the same second as the build finds the plug-in and then ignores it.
built="$(stat -c %Y "$so")"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
    [ "$(date +%s)" -gt "$built" ] && break
    sleep 0.2
done

echo "== scan"
scan="$(LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -v "$HOME/.vst3/Zelvano.vst3" 2>&1)"
rc=$?
echo "$scan" | grep -E "Found Plugin|VST3Info|ERROR|rror" | cut -c1-400
[ $rc -eq 0 ] || { echo "FAIL: scanner exit code $rc"; exit 1; }
echo "$scan" | grep -q "Found Plugin: Zelvano" || { echo "FAIL: scanner did not find Zelvano"; exit 1; }
echo "$scan" | grep -q 'vendor="Orbiquent"' || { echo "FAIL: wrong vendor"; exit 1; }
# JUCE's VST2-compatible component id for plug-in code Zlv1 and name "Zelvano" (the host test derives it).
echo "$scan" | grep -q 'uid="5653545A6C76317A656C76616E6F0000"' || { echo "FAIL: not the VST2-compatible class id"; exit 1; }

run_session() {
    local log="$work/session-$1.log"
    (cd "$work" && timeout 120 ardour7-lua "$script" "$work/session" zelvano_test ${2:-}) >"$log" 2>&1
    local code=$?
    grep -E "^(plug-in|reopened|peak|connect|ZELVANO_)" "$log"
    if [ $code -ne 0 ] || ! grep -q "^ZELVANO_OK" "$log"; then
        echo "FAIL: session run '$1' (exit code $code)"
        grep -iE "error|fail" "$log" | head -20
        return 1
    fi
}

echo "== session: create, roll, save"
run_session create || exit 1
[ -f "$work/session/zelvano_test.ardour" ] || { echo "FAIL: no saved session file"; exit 1; }
grep -q 'name="Zelvano"' "$work/session/zelvano_test.ardour" || { echo "FAIL: plug-in not in the saved session"; exit 1; }
# The plug-in's state as Ardour keeps it: the component's stream with the VstW header and bank record.
chunk="$(grep -o '<chunk>[^<]*</chunk>' "$work/session/zelvano_test.ardour" | head -1 | sed 's/<[^>]*>//g')"
printf '%s' "$chunk" | base64 -d 2>/dev/null >"$work/state.bin"
grep -aq 'VstW' "$work/state.bin" && grep -aq 'CcnK' "$work/state.bin" && grep -aq 'ZELVANO_AUTOMATION' "$work/state.bin" \
    || { echo "FAIL: the saved plug-in state has no VstW bank record"; exit 1; }

echo "== session: reopen"
run_session reopen reopen || exit 1
echo "PASSED"
