#!/usr/bin/env bash
# Builds DROSK, generates its pictures and sounds, and starts the game from the repository
# root, where it finds its data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build build/default -j "$(nproc)" --target client gamedata
exec build/default/bin/client "$@"
