#!/usr/bin/env bash
# CPU time per second of an idle terminal window over 10 s: signed out, and signed in against
# the stand-in back end with a frozen market (so only the polls run). Uses the benchmarks build:
#   cmake --preset bench && cmake --build --preset bench
#   bash bench/idle_cpu.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/bench}
seconds=${SECONDS_MEASURED:-10}

home=$(mktemp -d)
log="$home/backend.log"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$home"; }
trap cleanup EXIT INT TERM

"$build/backend-sim/backend-sim" --port 0 --seed 7 --control >"$log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^port ' "$log" && break; sleep 0.1; done
port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -n1)
api_key=$(sed -n 's/^api-key \(.*\)$/\1/p' "$log" | head -n1)
demo=$(sed -n 's/^demo \(.*\)$/\1/p' "$log" | head -n1)
email=${demo%% *}
password=${demo##* }
mkdir -p "$home/.config/Brenvox"
cat >"$home/.config/Brenvox/backend.ini" <<INI
[api]
base_url=http://127.0.0.1:$port/api
api_key=$api_key
INI
# Freeze the market through the control API (plain HTTP over bash's own socket support).
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'POST /control/freeze HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 15\r\nConnection: close\r\n\r\n{"frozen":true}' >&3
head -n1 <&3 | grep -q ' 200 ' || { echo "could not freeze the market" >&2; exit 1; }
exec 3<&-

export HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/idle_cpu" --seconds "$seconds"
"$build/bench/idle_cpu" --seconds "$seconds" --sign-in "$email" "$password"
