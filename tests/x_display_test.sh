#!/usr/bin/env bash
# The private display of scripts/lib/x_display.sh keeps its state when its last client leaves.
# An X server that resets then drops the clients that connect while it starts over ("could not
# connect to display"), which happens whenever one short-lived client (xdotool polling for a
# window, say) leaves before the program under test has connected. A property set on the root
# window by one client outlives that client only on a server that does not reset.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"

check() {
    xprop -root -f VORNEL_DISPLAY_PROBE 8s -set VORNEL_DISPLAY_PROBE kept
    # Wait until the server has taken the setting client's leaving: a later client is served
    # after the server has handled the earlier one's closed connection.
    xdpyinfo >/dev/null
    local seen
    seen=$(xprop -root VORNEL_DISPLAY_PROBE)
    echo "$seen"
    [ "$seen" = 'VORNEL_DISPLAY_PROBE(STRING) = "kept"' ]
}

vornel_xvfb_run 320x240x24 bash -c "$(declare -f check); check"
