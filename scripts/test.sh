#!/usr/bin/env bash
# Installs what is missing, checks the code style, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== code style"
mapfile -t sources < <(git ls-files -co --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'backend-sim/*.cpp' 'backend-sim/*.h')
if [ ${#sources[@]} -gt 0 ]; then
    clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== build (sanitizers)"
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$(nproc)"

echo "== tests"
ctest --preset asan --parallel "$(nproc)"
