#!/usr/bin/env bash
# Posts PingService to tollmere.so under isapi-host with wrk, then does the same
# against fixed-responder (libmicrohttpd in its fastest mode answering a fixed
# body) and handoff-responder (the fixed body sent through the host's thread
# hand-offs over a bare epoll front end: the most any host of this design
# reaches here), at each connection count, and prints requests per second of
# each and the ratios to fixed-responder last. Loopback only.
# Usage: run.sh [BIN_DIR]   (BIN_DIR defaults to build/bin)
# The servers run side by side (each idle while another is measured) and
# are measured in turns, ROUNDS times; the median of the rounds is reported, so
# a change in the machine's load during the run touches them all alike.
# Settings (environment): DURATION (4s a measurement), ROUNDS (3), THREADS (4),
# CONNECTIONS ("32 1000"), HANDOFF_WORK_US (0: µs of stand-in module work a
# request in handoff-responder).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$(cd "${1:-$here/../../build/bin}" && pwd)"
duration="${DURATION:-4s}"
rounds="${ROUNDS:-3}"
threads="${THREADS:-4}"
connections="${CONNECTIONS:-32 1000}"
handoff_work="${HANDOFF_WORK_US:-0}"

command -v wrk >/dev/null || { echo "soap-throughput: wrk is not installed (scripts/deps)" >&2; exit 1; }
for f in isapi-host tollmere.so fixed-responder handoff-responder; do
    [[ -e "$bin/$f" ]] || { echo "soap-throughput: $bin/$f is missing; build first" >&2; exit 1; }
done

work="$(mktemp -d)"
server_pids=()
stop_servers() {
    for pid in "${server_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    server_pids=()
}
trap 'stop_servers; rm -rf "$work"' EXIT

# Starts "$@" in the background and sets base_url once it reports its address.
start_server() {
    local out="$work/server.out" server_pid
    : >"$out"
    "$@" >"$out" 2>"$work/server.err" &
    server_pid=$!
    server_pids+=("$server_pid")
    for _ in $(seq 100); do
        if grep -q '^listening on ' "$out"; then
            base_url="$(sed -n 's/^listening on //p' "$out" | head -1)"
            return 0
        fi
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "soap-throughput: server did not start: $*" >&2
    cat "$work/server.err" >&2
    exit 1
}

# Runs wrk with $3 connections against a URL and prints its requests per second; warns about errors.
measure() {
    local name="$1" url="$2" count="$3" out="$work/wrk-$1-$3.txt"
    wrk --latency -t"$threads" -c"$count" -d"$duration" -s "$here/ping.lua" "$url" >"$out"
    if grep -q 'Non-2xx\|Socket errors' "$out"; then
        echo "soap-throughput: $name had failed requests:" >&2
        grep 'Non-2xx\|Socket errors' "$out" >&2
    fi
    awk '/^Requests\/sec:/ {print $2}' "$out"
}

# The module reads its files beside itself, so it runs from a copy in a temp folder.
mkdir -p "$work/module" "$work/keys"
cp "$bin/tollmere.so" "$work/module/"
export WARDENFELL_MACHINE_KEY_DIR="$work/keys"
export PING_BODY_FILE="$here/ping.xml"

# Every wrk connection comes from 127.0.0.1, so the per-address limit is raised for the run.
start_server "$bin/isapi-host" --listen 127.0.0.1:0 --module "$work/module/tollmere.so" \
    --prefix /tollmere.dll --max-per-address 4096
service_url="$base_url/tollmere.dll/soap/ITollmereService"
ping="$(curl -s -X POST -H 'Content-Type: text/xml; charset=utf-8' \
    -H 'SOAPAction: "urn:TollmereService-ITollmereService#PingService"' \
    --data-binary @"$here/ping.xml" "$service_url")"
[[ "$ping" == *'>true</return>'* ]] || { echo "soap-throughput: PingService did not answer true: $ping" >&2; exit 1; }
start_server "$bin/fixed-responder"
fixed_url="$base_url/tollmere.dll/soap/ITollmereService"
start_server "$bin/handoff-responder" --work-us "$handoff_work"
handoff_url="$base_url/tollmere.dll/soap/ITollmereService"

declare -A service_runs fixed_runs handoff_runs
for round in $(seq "$rounds"); do
    for count in $connections; do
        service_runs[$count]+=" $(measure service "$service_url" "$count")"
        fixed_runs[$count]+=" $(measure fixed "$fixed_url" "$count")"
        handoff_runs[$count]+=" $(measure handoff "$handoff_url" "$count")"
    done
done
stop_servers

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "soap-throughput: PingService, wrk $threads threads, keep-alive, median of $rounds rounds of $duration"
printf '%-34s %12s %12s   %s\n' "server" "connections" "requests/s" "rounds"
declare -A service_rps fixed_rps handoff_rps
for count in $connections; do
    service_rps[$count]="$(median <<<"${service_runs[$count]}")"
    fixed_rps[$count]="$(median <<<"${fixed_runs[$count]}")"
    handoff_rps[$count]="$(median <<<"${handoff_runs[$count]}")"
    printf '%-34s %12s %12.0f  %s\n' "isapi-host + tollmere.so" "$count" "${service_rps[$count]}" "${service_runs[$count]}"
    printf '%-34s %12s %12.0f  %s\n' "fixed-responder (libmicrohttpd)" "$count" "${fixed_rps[$count]}" "${fixed_runs[$count]}"
    printf '%-34s %12s %12.0f  %s\n' "handoff-responder (work ${handoff_work} us)" "$count" "${handoff_rps[$count]}" "${handoff_runs[$count]}"
done
for count in $connections; do
    awk -v c="$count" -v h="${handoff_rps[$count]}" -v f="${fixed_rps[$count]}" \
        'BEGIN { printf "ratio handoff/fixed at %s connections: %.3f\n", c, h / f }'
done
for count in $connections; do
    awk -v c="$count" -v s="${service_rps[$count]}" -v f="${fixed_rps[$count]}" \
        'BEGIN { printf "ratio service/fixed at %s connections: %.3f\n", c, s / f }'
done
