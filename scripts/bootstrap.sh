#!/usr/bin/env bash
# Installs the cross toolchains, Wine and Xvfb when they are missing. Safe to run again.
set -euo pipefail

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v x86_64-w64-mingw32-windres >/dev/null || need+=(binutils-mingw-w64-x86-64)
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
command -v i686-w64-mingw32-windres >/dev/null || need+=(binutils-mingw-w64-i686)
command -v x86_64-w64-mingw32-widl >/dev/null || need+=(mingw-w64-tools)
[ -d /usr/include/wine/wine/windows ] || need+=(libwine-dev)
command -v cmake >/dev/null || need+=(cmake)
[ -d /usr/src/googletest ] || need+=(googletest)
command -v Xvfb >/dev/null || need+=(xvfb xauth)
command -v import >/dev/null || need+=(imagemagick)
command -v python3 >/dev/null || need+=(python3)
command -v openssl >/dev/null || need+=(openssl)
[ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
# The installer package: wixl builds it from WiX source, msibuild adds the tables wixl cannot write.
command -v wixl >/dev/null || need+=(wixl)
command -v msibuild >/dev/null || need+=(msitools)
# The download benchmark serves its module with nginx and measures curl against it.
[ -x /usr/sbin/nginx ] || need+=(nginx)
command -v curl >/dev/null || need+=(curl)
# The signature tests sign their installer fixture with a test certificate.
command -v osslsigncode >/dev/null || need+=(osslsigncode)

# The disk-space tests format a small ext2 image (tests/fixtures/small-drives.sh).
[ -x /usr/sbin/mkfs.ext2 ] || command -v mkfs.ext2 >/dev/null || need+=(e2fsprogs)
# The message-box tests run once more under an Arabic system locale, which Wine takes from LANG.
[ -x /usr/sbin/locale-gen ] || need+=(locales)

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
if [ ${#need[@]} -gt 0 ]; then
  echo "bootstrap: installing ${need[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Locales the tests run under; `locale -a` spells them in lower case without the dash.
for loc in ar_SA.UTF-8; do
  spelled=$(echo "${loc%.*}.utf8" | tr '[:upper:]' '[:lower:]')
  if ! locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qx "$spelled"; then
    echo "bootstrap: generating the locale $loc"
    $SUDO localedef -i "${loc%.*}" -f "${loc#*.}" "$loc"
  fi
done
