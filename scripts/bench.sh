#!/usr/bin/env bash
# Runs every benchmark program (build/bin/bench_*.exe) under Wine; each prints "<name>: <value>" lines.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
source "$root/scripts/wine-session.sh"
shopt -s nullglob
benches=("$BUILD_DIR"/bin/bench_*.exe)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmarks are built yet"
  exit 0
fi
for b in "${benches[@]}"; do
  [ "$(basename "$b")" = bench_download.exe ] && continue
  timeout 600 "$WINE" "$b" 2>/dev/null | tr -d '\r'
done

# Module download: the fixture server serves a 256 MiB module on loopback; curl fetches it
# before and after bench_download.exe does (their mean is curl's figure), so both meet the
# same load.
bench_download() {
  local dir=$BUILD_DIR/bench-download port=${DLV_BENCH_PORT:-18231} server curl_sum=0 mbps ran_ours=
  mkdir -p "$dir"
  [ "$(stat -c %s "$dir/module.bin" 2>/dev/null)" = 268435456 ] || head -c 268435456 /dev/urandom >"$dir/module.bin"
  timeout 300 "$WINE" "$BUILD_DIR/bin/UpdateServer.exe" --root "Z:$(echo "$dir" | tr / '\\')" --port "$port" \
    --lifetime 240 >"$dir/server.log" 2>&1 &
  server=$!
  for _ in $(seq 300); do grep -q listening "$dir/server.log" 2>/dev/null && break; sleep 0.1; done
  local url=http://127.0.0.1:$port/module.bin
  for _ in 1 2; do
    mbps=$(curl -s -o /dev/null -w '%{speed_download}' "$url" | awk '{printf "%.1f", $1 / 1048576}')
    curl_sum=$(awk -v a="$curl_sum" -v b="$mbps" 'BEGIN {print a + b}')
    [ "${ran_ours:-}" ] && break
    timeout 300 "$WINE" "$BUILD_DIR/bin/bench_download.exe" --url "$url" 2>&1 >"$dir/ours.txt" | tr -d '\r' >&2
    ran_ours=1
  done
  kill $server 2>/dev/null
  wait $server 2>/dev/null || true
  mbps=$(awk -v s="$curl_sum" 'BEGIN {printf "%.1f", s / 2}')
  tr -d '\r' <"$dir/ours.txt" | awk -v curl="$mbps" '
    { print }
    /^download_dralvex_mb_per_s:/ { ours = $2 }
    END {
      print "download_curl_mb_per_s: " curl
      if (ours && curl) print "download_throughput_vs_curl: " sprintf("%.2f", ours / curl)
    }'
}
if [ -x "$BUILD_DIR/bin/bench_download.exe" ]; then bench_download; fi
