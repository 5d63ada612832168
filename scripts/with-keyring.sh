#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring (Secret Service),
# so that the credential store is real but never touches the user's own keyring.
# VORNEX_KEYRING_DIR keeps the keyring in that folder across runs; otherwise it is thrown away.
# Usage: with-keyring.sh <command> [args...]
set -eu
if [ -z "${VORNEX_IN_KEYRING_SESSION:-}" ]; then
    export VORNEX_IN_KEYRING_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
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
    rm -rf "$XDG_RUNTIME_DIR"
    [ "$keep_data" = 1 ] || rm -rf "$XDG_DATA_HOME"
}
trap cleanup EXIT INT TERM
printf %s "vornex-local-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
