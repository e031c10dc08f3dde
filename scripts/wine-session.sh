# Sourced by the scripts that run Windows programs: starts Xvfb, makes the build tree's
# Wine prefix when it is missing, and starts a persistent wineserver with Wine's services
# booted, so each program starts in milliseconds. Everything stops when the shell exits.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
# DLV_USE_DISPLAY=1 keeps the display the caller has (the demo on a real screen).
[ "${DLV_USE_DISPLAY:-}" = 1 ] || start_xvfb
"$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
if ! "$WINESERVER" -p; then
  echo "wine-session: a wineserver already runs for $WINEPREFIX (another test, demo or bench run," \
    "or one left by a killed run); stop it with: WINEPREFIX=$WINEPREFIX $WINESERVER -k" >&2
  exit 1
fi
DLV_OWN_WINESERVER=1
timeout 60 "$WINE" cmd /c exit >/dev/null 2>&1 || true
