#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring (Secret Service),
# so that the credential store is real but never touches the user's own keyring.
# VORNEX_KEYRING_DIR keeps the keyring in that folder across runs; otherwise it is thrown away.
# Usage: with-keyring.sh <command> [args...]
set -eu
export VORNEX_IN_KEYRING_SESSION=1
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
# A private session bus. Started by hand rather than with dbus-run-session: as root without the
# right to raise the open-file limit, the daemon warns about that limit at every start; that one
# line is dropped, anything else it says is passed on when the command ends.
dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$XDG_RUNTIME_DIR/bus.address" 4>"$XDG_RUNTIME_DIR/bus.pid" 2>"$XDG_RUNTIME_DIR/bus.log"
DBUS_SESSION_BUS_ADDRESS=$(cat "$XDG_RUNTIME_DIR/bus.address")
export DBUS_SESSION_BUS_ADDRESS
if [ -n "${VORNEX_KEYRING_DIR:-}" ]; then
    mkdir -p "$VORNEX_KEYRING_DIR"
    XDG_DATA_HOME=$(cd "$VORNEX_KEYRING_DIR" && pwd)
    keep_data=1
else
    XDG_DATA_HOME=$(mktemp -d)
    keep_data=0
fi
export XDG_DATA_HOME XDG_RUNTIME_DIR
cleanup() {
    kill "$(cat "$XDG_RUNTIME_DIR/bus.pid")" 2>/dev/null || true
    grep -v "Failed to set fd limit" "$XDG_RUNTIME_DIR/bus.log" >&2 || true
    rm -rf "$XDG_RUNTIME_DIR"
    [ "$keep_data" = 1 ] || rm -rf "$XDG_DATA_HOME"
}
trap cleanup EXIT INT TERM
printf %s "vornex-local-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
