#!/usr/bin/env bash
# CPU time per second of an idle terminal window, each mode against a fresh stand-in back end and
# a fresh home folder:
#   signed-out         the sign-in page
#   frozen             signed in, the market frozen (only the polls run)
#   workspace-open     signed in, four charts in the 2x2 grid, the markets sidebar open, the
#                      market running
#   workspace-folded   the same with the markets sidebar folded
#   positions-N        the open workspace with N open positions on the selected account (any N:
#                      positions-0, positions-1000, positions-2000 ...)
# With no mode named, all of the first four run. Uses the benchmarks build:
#   cmake --preset bench && cmake --build --preset bench
#   bash bench/idle_cpu.sh [MODE...]
# BUILD_DIR picks another build, SECONDS_MEASURED the window (default 10 s), RUNS the runs of
# each mode (default 1), TERMINAL_CPUS / BACKEND_CPUS the cores (taskset -c lists) that the
# terminal and the stand-in are pinned to, GRAB_DIR a folder for a picture of each mode's
# window as its measured window starts, and SETTLE_MS the wait before the window (2 000 ms; a
# run under a profiler needs longer).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/bench}
seconds=${SECONDS_MEASURED:-10}
runs=${RUNS:-1}
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(signed-out frozen workspace-open workspace-folded)

# Runs in the caller's subshell by exec, so that a background start's $! is the program itself
# and cleanup's kill reaches it (a shell left in between would leave the stand-in running).
pin() {
    local cpus=$1
    shift
    if [ -n "$cpus" ]; then exec taskset -c "$cpus" "$@"; else exec "$@"; fi
}

home=""
sim=""
cleanup() {
    [ -z "$sim" ] || kill "$sim" 2>/dev/null || true
    [ -z "$home" ] || rm -rf "$home"
    sim=""
    home=""
}
trap cleanup EXIT INT TERM

# Starts the stand-in in a fresh home folder and reads its port, key and demo user.
start() {
    home=$(mktemp -d)
    local log="$home/backend.log"
    pin "${BACKEND_CPUS:-}" "$build/backend-sim/backend-sim" --port 0 --seed 7 --control >"$log" 2>&1 &
    sim=$!
    for _ in $(seq 1 100); do grep -q '^port ' "$log" && break; sleep 0.1; done
    port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -n1)
    api_key=$(sed -n 's/^api-key \(.*\)$/\1/p' "$log" | head -n1)
    local demo
    demo=$(sed -n 's/^demo \(.*\)$/\1/p' "$log" | head -n1)
    email=${demo%% *}
    password=${demo##* }
    base="http://127.0.0.1:$port"
    mkdir -p "$home/.config/Brenvox"
    cat >"$home/.config/Brenvox/backend.ini" <<INI
[api]
base_url=$base/api
api_key=$api_key
INI
}

control() { # PATH JSON
    curl -sf -X POST "$base/control/$1" -H 'Content-Type: application/json' -d "$2" >/dev/null ||
        { echo "control $1 failed" >&2; exit 1; }
}

# The stored workspace: four charts in the 2x2 grid, the sidebar open or folded.
workspace() { # FOLDED
    cat >"$home/.config/Brenvox/preferences.json" <<JSON
{"desktop_open_charts": ["EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"], "desktop_active_chart": 0,
 "desktop_chart_split": 4, "desktop_watchlist_collapsed": $1}
JSON
}

# The demo user's first trading account (into $acc) and a session token (into $token).
account() {
    token=$(curl -sf -X POST "$base/api/auth/login" -H 'Content-Type: application/json' \
        -d "{\"email\":\"$email\",\"password\":\"$password\"}" |
        sed -n 's/.*"token": *"\([0-9a-f]*\)".*/\1/p')
    acc=$(curl -sf "$base/api/app/accounts?userId=1" -H "x-api-key: $api_key" \
        -H "Authorization: Bearer $token" | grep -o '"id":[0-9]*' | head -n1 | cut -d: -f2)
}

# N market positions of 0.01 lots over eight symbols, both sides, through the trading API (one
# curl for all, several requests in flight), on an account funded so that any number fit. The
# workspace selects the account with the largest balance, so it shows this one whatever N is.
open_positions() { # ACCOUNT N
    control account "{\"accountId\":$1,\"balance\":100000000}"
    [ "$2" -gt 0 ] || return 0
    local symbols=(EURUSD GBPUSD USDJPY XAUUSD BTCUSD US30 AUDUSD USDCAD)
    local config="$home/open.cfg"
    : >"$config"
    for i in $(seq 0 $(($2 - 1))); do
        [ "$i" -eq 0 ] || echo next >>"$config"
        local side=buy
        [ $((i % 2)) -eq 0 ] || side=sell
        cat >>"$config" <<CFG
url = "$base/api/trades/open"
request = "POST"
header = "x-api-key: $api_key"
header = "Authorization: Bearer $token"
header = "Content-Type: application/json"
data = "{\"accountId\":$1,\"symbol\":\"${symbols[$((i % 8))]}\",\"side\":\"$side\",\"volumeLots\":0.01,\"sl\":0,\"tp\":0}"
output = "/dev/null"
write-out = "%{http_code}\n"
CFG
    done
    local created
    created=$(curl -s --no-progress-meter -Z --parallel-max 16 -K "$config" 2>/dev/null | grep -c '^201$' || true)
    [ "$created" -eq "$2" ] || { echo "opened $created of $2 positions" >&2; exit 1; }
}

measure() { # LABEL [idle_cpu arguments]
    local label=$1
    shift
    local line
    [ -z "${GRAB_DIR:-}" ] || set -- "$@" --grab "$GRAB_DIR/$label.png"
    [ -z "${SETTLE_MS:-}" ] || set -- "$@" --settle "$SETTLE_MS"
    # The terminal's own log is shown only when the run fails.
    line=$(HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
        pin "${TERMINAL_CPUS:-}" "$build/bench/idle_cpu" --seconds "$seconds" "$@" \
        2>"$home/terminal.log") || { cat "$home/terminal.log" >&2; exit 1; }
    echo "$label: ${line#*: }"
}

for mode in "${modes[@]}"; do
    for _ in $(seq 1 "$runs"); do
        start
        case $mode in
        signed-out)
            measure "$mode"
            ;;
        frozen)
            control freeze '{"frozen":true}'
            measure "$mode" --sign-in "$email" "$password"
            ;;
        workspace-open | workspace-folded)
            workspace "$([ "$mode" = workspace-folded ] && echo true || echo false)"
            measure "$mode" --sign-in "$email" "$password"
            ;;
        positions-*)
            count=${mode#positions-}
            account
            open_positions "$acc" "$count"
            workspace false
            measure "$mode" --sign-in "$email" "$password"
            ;;
        *)
            echo "unknown mode $mode" >&2
            exit 1
            ;;
        esac
        cleanup
    done
done
