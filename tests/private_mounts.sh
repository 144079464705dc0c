#!/usr/bin/env bash
# Runs a test program in a mount namespace of its own, so the mounts it makes (and any left
# stuck) go with it. Where no such namespace can be made, the program runs as it is, told why
# in VORNEL_NO_PRIVATE_MOUNTS, and skips what needs one.
# Usage: private_mounts.sh PROGRAM [ARGUMENTS...]
set -uo pipefail

if [ "$(id -u)" -ne 0 ]; then
    export VORNEL_NO_PRIVATE_MOUNTS="needs root to mount in a namespace of its own"
elif ! command -v unshare >/dev/null; then
    export VORNEL_NO_PRIVATE_MOUNTS="unshare (util-linux) is not installed"
elif ! unshare -m --propagation private true 2>/dev/null; then
    export VORNEL_NO_PRIVATE_MOUNTS="cannot make a private mount namespace here"
else
    VORNEL_IN_PRIVATE_MOUNTS=1 exec unshare -m --propagation private "$@"
fi
exec "$@"
