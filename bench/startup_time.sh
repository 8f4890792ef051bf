#!/usr/bin/env bash
# Start to the first painted window, ten starts, on the README's run set-up: the release build,
# the stand-in back end and a 1920 x 1080 virtual display (unless a display is given). Prints
# each start's milestones in ms after launch, then the medians.
#   cmake --preset bench && cmake --build --preset bench
#   bash bench/startup_time.sh [starts]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/bench}
probe=${PROBE:-$build/bench/startup_probe}
starts=${1:-10}

home=$(mktemp -d)
log="$home/backend.log"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$home"; }
trap cleanup EXIT INT TERM

"$build/backend-sim/backend-sim" --port 0 --seed 7 >"$log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^port ' "$log" && break; sleep 0.1; done
port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -n1)
api_key=$(sed -n 's/^api-key \(.*\)$/\1/p' "$log" | head -n1)
mkdir -p "$home/.config/Brenvox"
cat >"$home/.config/Brenvox/backend.ini" <<INI
[api]
base_url=http://127.0.0.1:$port/api
api_key=$api_key
INI

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export DISPLAY=:$((90 + RANDOM % 100))
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
export HOME="$home" XDG_CONFIG_HOME="$home/.config"

# One start first, not counted: it fills the disk cache and the font cache.
"$probe" >/dev/null
results="$home/results"
for i in $(seq 1 "$starts"); do
    launched=$(date +%s%N)
    out=$("$probe")
    echo "$out" | awk -v t0="$launched" -v run="$i" '
        $1 == "step" { printf "%s %s=%.0f", (n++ ? "" : "start " run ":"), $2, ($3 - t0) / 1e6 }
        $1 == "cpu" { printf " cpu=%.0f\n", $2 }' | tee -a "$results"
done
# The median of each milestone over the starts.
printf 'median of %s:' "$starts"
for key in $(head -n1 "$results" | tr ' ' '\n' | sed -n 's/=.*//p'); do
    sort -n <(sed -n "s/.* $key=\([0-9]*\).*/\1/p" "$results") |
        awk -v k="$key" '{ v[NR] = $1 } END { printf " %s=%s", k, NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
done
echo
