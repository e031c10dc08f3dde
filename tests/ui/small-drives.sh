#!/usr/bin/env bash
# Drives for the disk-space tests of the main dialog, in the test prefix:
#   S: a 96 MiB ext2 image mounted through a loop device (a small fixed disk);
#   R: a folder that the prefix's drive settings declare a network drive (not a fixed disk).
# "mount" maps them, "unmount" removes them. Wine learns its drives when its services start,
# so the wineserver of the prefix is restarted (persistent, as the test session starts it)
# after each change. Where mounting is not permitted S: is not mapped; the tests that need it
# then say so and skip.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
base=$WINEPREFIX/../small-drives
dosdevices=$WINEPREFIX/dosdevices
drives_key='HKLM\Software\Wine\Drives'

# The new server must not hold the caller's output open (ctest waits for it).
restart_wine() {
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null
  timeout 60 "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
}

unmap() {
  rm -f "$dosdevices/s:" "$dosdevices/r:"
  timeout 60 "$WINE" reg delete "$drives_key" /v r: /f >/dev/null 2>&1 </dev/null || true
  mountpoint -q "$base/s" 2>/dev/null && umount "$base/s"
  rm -rf "$base"
}

case "${1:-}" in
mount)
  unmap
  mkdir -p "$base/s" "$base/r" "$dosdevices"
  if fallocate -l 96M "$base/s.img" && mkfs.ext2 -q -F "$base/s.img" && mount -o loop "$base/s.img" "$base/s"; then
    ln -s "$base/s" "$dosdevices/s:"
  else
    echo "small-drives: no loop mount here, drive S: not mapped"
  fi
  ln -s "$base/r" "$dosdevices/r:"
  timeout 60 "$WINE" reg add "$drives_key" /v r: /d network /f >/dev/null 2>&1 </dev/null
  restart_wine
  ;;
unmount)
  unmap
  restart_wine
  ;;
*)
  echo "usage: small-drives.sh mount|unmount" >&2
  exit 2
  ;;
esac
exit 0
