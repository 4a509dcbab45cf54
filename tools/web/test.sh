#!/usr/bin/env bash
# The browser build's check on its own: installs what it needs (tools/install-deps.sh --web),
# builds build/web (tools/web/build.sh, reusing the library cache) and plays it in headless
# Chromium on a phone-sized touch screen (tools/web/browser_test.mjs). `tools/test.sh --web`
# runs the same check after the desktop tests.
#
#   bash tools/web/test.sh            build, then the browser check
#   bash tools/web/test.sh --bench    build, then frame rates at 1280x720 and phone size
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh --web
bash tools/web/build.sh
node tools/web/browser_test.mjs "$@"
