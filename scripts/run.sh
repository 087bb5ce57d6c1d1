#!/usr/bin/env bash
# Installs what is missing, builds the game, makes the sample game folder from
# the test fixtures and runs the game on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMIRA_TESTS=OFF -DPELMIRA_BENCH=OFF
cmake --build build-release --parallel "$(nproc)"
build-release/tools/make-sample-game sample-game
exec build-release/game/pelmira sample-game
