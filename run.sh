#!/usr/bin/env bash
# Installs what is missing, builds, and starts HalvexPro on its local database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target HalvexPro
exec "${HX_BUILD_DIR:-$root/build}/src/app/HalvexPro" "$@"
