#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in back end on 127.0.0.1 and runs the
# terminal against it. Without a display the terminal runs on a virtual one (Xvfb) and a
# screenshot of its first page is written to a path printed below.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" --target brenvox $(
    grep -q 'add_executable(backend-sim' backend-sim/CMakeLists.txt && echo backend-sim)

build=build/release
# The terminal runs with a configuration folder of its own under the build tree, so the user's
# ~/.config/Brenvox (a real back end's backend.ini, the preferences) is neither read nor written.
export XDG_CONFIG_HOME="$PWD/$build/run-config"
config_dir="$XDG_CONFIG_HOME/Brenvox"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

if [ -x "$build/backend-sim/backend-sim" ]; then
    log=$(mktemp /tmp/brenvox-backend.XXXXXX.log)
    "$build/backend-sim/backend-sim" --port 0 --seed 7 >"$log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do grep -q '^port ' "$log" && break; sleep 0.1; done
    port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -n1)
    api_key=$(sed -n 's/^api-key \(.*\)$/\1/p' "$log" | head -n1)
    mkdir -p "$config_dir"
    cat >"$config_dir/backend.ini" <<INI
[api]
base_url=http://127.0.0.1:$port/api
api_key=$api_key
[update]
manifest_url=http://127.0.0.1:$port/win/latest.json
INI
    echo "Stand-in back end on http://127.0.0.1:$port/api (log: $log)"
    sed -n 's/^demo \(.*\)$/Demo sign-in: \1/p' "$log"
else
    echo "The stand-in back end is not built; the terminal runs alone."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export DISPLAY=:77
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    "$build/src/brenvox" &
    app=$!
    pids+=($app)
    sleep 6
    shot=/tmp/brenvox-first-page.png
    import -window root "$shot"
    echo "No display: the terminal runs on the virtual display $DISPLAY; first page: $shot"
    wait "$app"
else
    "$build/src/brenvox"
fi
