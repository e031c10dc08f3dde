#!/usr/bin/env bash
# The demo: the installer package (build/bin/Dralvex-<version>-x64.msi) installed with msiexec
# into a Wine prefix of the demo's own (build/demo-wineprefix, so the tests' prefix keeps no
# trace of it), with the bundled local update server's addresses as the package's properties;
# then C:\Program Files\Dralvex\Dralvex.exe does its whole job: scanner detection, update
# check, list, licence, downloads, installations (the packages are our installer fixture),
# completion window. With a display it runs there for a user to drive; without one it runs
# under Xvfb driven by DemoDriver.exe. build/demo/ receives Dralvex.log (this run's part of
# the main log), WndFunc.log and one screenshot per step (NN-<step>.png).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
if [ -n "${DISPLAY:-}" ]; then visible=1; else visible=0; fi
export DLV_USE_DISPLAY=$visible
export WINEPREFIX=$BUILD_DIR/demo-wineprefix
source "$root/scripts/wine-session.sh"
out_dir=$BUILD_DIR/demo
rm -rf "$out_dir"
mkdir -p "$out_dir"

port=${DLV_DEMO_PORT:-18080}
drive_c=$WINEPREFIX/drive_c
msi=$(sed -n 's/^DLV_MSI:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")
[ -f "$msi" ] || { echo "demo: no installer package ($msi): run make build" >&2; exit 1; }
product_code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" {print $2}')
# A package of this version left by an earlier demo goes first (the same version is refused),
# and with it the packages that run downloaded.
"$WINE" msiexec /x "$product_code" /qn >/dev/null 2>&1 || true
install_dir=$drive_c/Program\ Files/Dralvex
rm -rf "$install_dir/zorvSeriesOLU"
echo "demo: installing $(basename "$msi") with msiexec"
"$WINE" msiexec /i "$(echo "Z:$msi" | tr / '\\')" /qn URL_INST=http://127.0.0.1:$port/AutoUpdateList \
  URL_STARTUP=http://127.0.0.1:$port/DownloadCount >/dev/null 2>&1 ||
  { echo "demo: msiexec could not install $msi" >&2; exit 1; }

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
# The packages: the installer fixture under each name the catalogue gives, as large as it says.
mkdir -p "$demo_dir/packages"
for module in $(grep -o 'size="[0-9]*"[^>]*>http://127.0.0.1:18080/packages/[A-Za-z0-9_]*\.exe' "$demo_dir/AutoUpdateList.xml" |
                sed 's/size="\([0-9]*\)".*packages\/\(.*\)/\1:\2/'); do
  cp "$BUILD_DIR/bin/ExitWith.exe" "$demo_dir/packages/${module#*:}"
  truncate -s "${module%%:*}" "$demo_dir/packages/${module#*:}"
done
# User Account Control at its default level (installation is refused at the lowest one, and
# when the level cannot be read).
for value in EnableLUA=1 ConsentPromptBehaviorAdmin=5 PromptOnSecureDesktop=1; do
  "$WINE" reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System' /v "${value%=*}" /t REG_DWORD \
    /d "${value#*=}" /f >/dev/null 2>&1
done
# The package registered the bridge with DllSurrogate empty (the system's surrogate of the
# library's bitness); Wine always starts its 32-bit one, so the demo points it at the 64-bit one.
"$WINE" reg add 'HKCR\AppID\{CC03F7E7-69FE-4AC9-AF14-3FBAD5904289}' /v DllSurrogate /d 'C:\windows\system32\dllhost.exe' /f \
  >/dev/null 2>&1
demo_root="Z:$(echo "$demo_dir" | tr / '\\')"
"$WINE" "$BUILD_DIR/bin/UpdateServer.exe" --root "$demo_root" --port "$port" --lifetime 900 --rate 40000000 \
  --post /AutoUpdateList=AutoUpdateList.xml --post /DownloadCount=DownloadCount.xml >"$server_log" 2>&1 &
server=$!
# The scanner tool goes again with the demo, as on a computer without the scanner driver.
remove_tool() {
  rm -f "$tool_dir/qvscan32/SOP/QmetaInfo".{exe,ini,calls} "$drive_c/ProgramData/Dralvex/QmetaInfo.xml"
  rmdir "$tool_dir/qvscan32/SOP" "$tool_dir/qvscan32" "$tool_dir" 2>/dev/null || true
}
trap 'kill $server 2>/dev/null; remove_tool; stop_xvfb' EXIT

log=$drive_c/ProgramData/Dralvex/Dralvex.log
offset=$( [ -f "$log" ] && stat -c %s "$log" || echo 0)
echo "demo: running C:\\Program Files\\Dralvex\\Dralvex.exe against http://127.0.0.1:$port/"
set +e
timeout "${DLV_DEMO_TIMEOUT:-600}" "$WINE" 'C:\Program Files\Dralvex\Dralvex.exe' >/dev/null 2>&1 &
program=$!
driver_rc=
if [ "$visible" = 0 ]; then
  timeout "${DLV_DEMO_TIMEOUT:-600}" "$WINE" "$BUILD_DIR/bin/DemoDriver.exe" "$(echo "Z:$out_dir" | tr / '\\')" \
    2>&1 | sed 's/^/  /'
  driver_rc=${PIPESTATUS[0]}
fi
wait $program
rc=$?
set -e
tail -c +$((offset + 1)) "$log" >"$out_dir/Dralvex.log"
cp "$drive_c/ProgramData/Dralvex/WndFunc.log" "$out_dir/" 2>/dev/null || true
for shot in "$out_dir"/*.bmp; do
  [ -e "$shot" ] && convert "$shot" "${shot%.bmp}.png" && rm -f "$shot"
done
echo "demo: Dralvex ended (exit $rc); this run's log is $out_dir/Dralvex.log:"
grep -E 'Error|Info :' "$out_dir/Dralvex.log" | sed 's/^/  /' | tail -n 40
echo "demo: packages installed by the run:" $(ls "$install_dir/zorvSeriesOLU" 2>/dev/null | grep "\.installed$")
if [ -n "$driver_rc" ]; then
  if [ "$driver_rc" = 0 ]; then echo "demo: every step reached; screenshots in $out_dir"; else echo "demo: step $driver_rc did not come"; fi
  exit "$driver_rc"
fi
