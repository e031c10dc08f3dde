#!/usr/bin/env bash
# Runs every benchmark program (build/bin/bench_*.exe) under Wine; each prints "<name>: <value>" lines.
# bench_log: WriteLog against plain appends (log_line_cost_vs_append); bench_update_check: the update
# check of a 1,000-item catalogue against its GETs alone (update_check_ms_per_item,
# update_check_vs_requests), with the extension step's time split per item.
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


# Module download: a native nginx (sendfile) serves a 256 MiB module on loopback, on a free port,
# with its own configuration and temporary folder; the benchmark starts and stops it. Rounds
# alternate curl, the plain WinINet read loop (the floor) and DownloadBigFile, so all meet the
# same load; the ratios are the medians of the rounds' ratios.
bench_download() {
  local dir=$BUILD_DIR/bench-download rounds=${DLV_BENCH_ROUNDS:-3} nginx=${DLV_NGINX:-/usr/sbin/nginx}
  if [ ! -x "$nginx" ]; then
    echo "bench: nginx is missing (scripts/bootstrap.sh installs it); no download figures" >&2
    return 0
  fi
  mkdir -p "$dir/www" "$dir/nginx/tmp"
  [ "$(stat -c %s "$dir/www/module.bin" 2>/dev/null)" = 268435456 ] || head -c 268435456 /dev/urandom >"$dir/www/module.bin"
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  {
    echo "daemon off; master_process off; worker_processes 1;"
    echo "pid $dir/nginx/nginx.pid; error_log $dir/nginx/error.log warn;"
    echo "events { worker_connections 64; }"
    echo "http {"
    echo "  access_log off; sendfile on; tcp_nopush on;"
    echo "  client_body_temp_path $dir/nginx/tmp/body; proxy_temp_path $dir/nginx/tmp/proxy;"
    echo "  fastcgi_temp_path $dir/nginx/tmp/fastcgi; uwsgi_temp_path $dir/nginx/tmp/uwsgi;"
    echo "  scgi_temp_path $dir/nginx/tmp/scgi;"
    echo "  types { application/octet-stream bin; }"
    echo "  server { listen 127.0.0.1:$port; root $dir/www; }"
    echo "}"
  } >"$dir/nginx/nginx.conf"
  "$nginx" -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/error.log" &
  local server=$!
  local url=http://127.0.0.1:$port/module.bin
  for _ in $(seq 100); do curl -s -o /dev/null -r 0-0 "$url" && break; sleep 0.1; done
  local curl_list="" floor_list="" ours_list="" sha_list="" hash_list="" peak=0 out
  for _ in $(seq "$rounds"); do
    curl_list+=" $(curl -s -o /dev/null -w '%{speed_download}' "$url" | awk '{printf "%.1f", $1 / 1048576}')"
    out=$(timeout 300 "$WINE" "$BUILD_DIR/bin/bench_download.exe" --floor --url "$url" 2>&1 | tr -d '\r')
    floor_list+=" $(echo "$out" | awk '/^download_floor_mb_per_s:/ {print $2}')"
    out=$(timeout 300 "$WINE" "$BUILD_DIR/bin/bench_download.exe" --url "$url" 2>&1 | tr -d '\r')
    ours_list+=" $(echo "$out" | awk '/^download_dralvex_mb_per_s:/ {print $2}')"
    peak=$(echo "$out" | awk -v p="$peak" '/^download_peak_memory_mb:/ {p = ($2 > p) ? $2 : p} END {print p}')
    # The same download with a catalogue sha256: the digest is computed while the file is written.
    out=$(timeout 300 "$WINE" "$BUILD_DIR/bin/bench_download.exe" --sha256 --url "$url" 2>&1 | tr -d '\r')
    sha_list+=" $(echo "$out" | awk '/^download_sha256_mb_per_s:/ {print $2}')"
    hash_list+=" $(echo "$out" | awk '/^sha256_memory_mb_per_s:/ {print $2}')"
  done
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null || true
  awk -v c="$curl_list" -v f="$floor_list" -v o="$ours_list" -v h="$sha_list" -v m="$hash_list" -v peak="$peak" '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    BEGIN {
      n = split(c, cs, " "); split(f, fs, " "); split(o, os, " "); split(h, hs, " "); split(m, ms, " ")
      for (i = 1; i <= n; i++) {
        if (!(os[i] > 0 && fs[i] > 0 && cs[i] > 0 && hs[i] > 0)) { print "bench: a download round failed" > "/dev/stderr"; exit 1 }
        rf[i] = os[i] / fs[i]; rc[i] = os[i] / cs[i]; rh[i] = hs[i] / os[i]
      }
      printf "download_rounds: %d\n", n
      printf "download_curl_mb_per_s: %.1f\n", median(cs, n)
      printf "download_wininet_floor_mb_per_s: %.1f\n", median(fs, n)
      printf "download_dralvex_mb_per_s: %.1f\n", median(os, n)
      printf "download_vs_wininet_floor: %.2f\n", median(rf, n)
      printf "download_vs_curl: %.2f\n", median(rc, n)
      printf "download_sha256_mb_per_s: %.1f\n", median(hs, n)
      printf "download_sha256_vs_without: %.2f\n", median(rh, n)
      printf "sha256_memory_mb_per_s: %.1f\n", median(ms, n)
      printf "download_peak_memory_mb: %.1f\n", peak
    }'
}
if [ -x "$BUILD_DIR/bin/bench_download.exe" ]; then bench_download; fi
