#!/usr/bin/env bash
# Until the main window lands: a short command-line demonstration on a generated recording.
set -euo pipefail
build=${1:-build}
cli="$build/tools/velmora-cli/velmora-cli"
"$cli" --help
