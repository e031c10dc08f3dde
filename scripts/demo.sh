#!/usr/bin/env bash
# The demo: Dralvex.exe installed as C:\Dralvex\Dralvex.exe in the build tree's Wine prefix,
# pointed at the bundled local update server, run under Xvfb; prints what it logged.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
source "$root/scripts/wine-session.sh"

port=${DLV_DEMO_PORT:-18080}
drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/Dralvex
mkdir -p "$install_dir"
cp "$BUILD_DIR/bin/Dralvex.exe" "$install_dir/"
cat > "$install_dir/Dralvex.ini" <<INI
[WebServer]
URL_INST=http://127.0.0.1:$port/AutoUpdateList
URL_STARTUP=http://127.0.0.1:$port/DownloadCount
DownRetryCount=2
DownRetrySleep=500
INI

# The scanner driver's information tool, played by the test fixture: it reports one scanner.
tool_dir=$drive_c/windows/twain_32
mkdir -p "$tool_dir/qvscan32/SOP"
cp "$BUILD_DIR/bin/QmetaInfo.exe" "$tool_dir/qvscan32/SOP/"
printf '[Default]\r\nXml=Z:%s\r\n' "$(echo "$root/tests/fixtures/demo/QmetaInfo.xml" | tr / '\\')" \
  >"$tool_dir/qvscan32/SOP/QmetaInfo.ini"

server_log=$BUILD_DIR/demo-server.log
# The served folder: the demo content with a built check library under each name it gives.
demo_dir=$BUILD_DIR/demo-root
rm -rf "$demo_dir"
cp -r "$root/tests/fixtures/demo" "$demo_dir"
for check in "$demo_dir"/chk/*.ini; do cp "$BUILD_DIR/bin/CheckDllFull.dll" "${check%.ini}.dll"; done
demo_root="Z:$(echo "$demo_dir" | tr / '\\')"
"$WINE" "$BUILD_DIR/bin/UpdateServer.exe" --root "$demo_root" --port "$port" --lifetime 300 \
  --post /AutoUpdateList=AutoUpdateList.xml --post /DownloadCount=DownloadCount.xml >"$server_log" 2>&1 &
server=$!
# The tests expect no scanner tool in the prefix: it goes again with the demo.
remove_tool() {
  rm -f "$tool_dir/qvscan32/SOP/QmetaInfo".{exe,ini,calls} "$drive_c/ProgramData/Dralvex/QmetaInfo.xml"
  rmdir "$tool_dir/qvscan32/SOP" "$tool_dir/qvscan32" "$tool_dir" 2>/dev/null || true
}
trap 'kill $server 2>/dev/null; remove_tool; stop_xvfb' EXIT

log=$drive_c/ProgramData/Dralvex/Dralvex.log
offset=$( [ -f "$log" ] && stat -c %s "$log" || echo 0)
echo "demo: running C:\\Dralvex\\Dralvex.exe against http://127.0.0.1:$port/"
set +e
timeout "${DLV_DEMO_TIMEOUT:-120}" "$WINE" 'C:\Dralvex\Dralvex.exe' >/dev/null 2>&1
rc=$?
set -e
echo "demo: Dralvex ended (exit $rc); its log (C:\\ProgramData\\Dralvex\\Dralvex.log):"
tail -c +$((offset + 1)) "$log" | sed 's/^/  /'
if grep -q 'update dialog is not available' <(tail -c +$((offset + 1)) "$log"); then
  echo "demo: scanner detected, catalogue fetched and read; the run stops at the update dialog, which is not built yet."
fi
