#!/usr/bin/env bash
# Builds the Dralvex package from installer/Dralvex.wxs with wixl, then adds with msibuild the
# settings-file table that wixl cannot write (IniFile.idt) and its two standard actions.
#   build-msi.sh <version> <x64|x86> <bin-dir> <output.msi>
# The ProductCode is derived from the architecture and the version's first three numbers (all
# that Windows Installer compares), so one version is one product: a second package of an
# installed version is refused by Windows Installer itself.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 <version> <x64|x86> <bin-dir> <output.msi>" >&2
  exit 2
fi
version=$1 arch=$2 bin_dir=$3 out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case "$arch" in x64|x86) ;; *) echo "build-msi: unknown architecture $arch" >&2; exit 2 ;; esac
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "build-msi: version $version is not a.b.c.d" >&2; exit 2; }
for file in Dralvex.exe DlvUACBridge.dll Wardhook.dll; do
  [ -f "$bin_dir/$file" ] || { echo "build-msi: $bin_dir/$file is missing" >&2; exit 1; }
done
# The upgrade code's own namespace: a name-based (SHA-1) identifier per architecture and version.
product_code=$(python3 -c 'import sys, uuid
print(str(uuid.uuid5(uuid.UUID("DFEAF662-A4A7-4929-9DF0-D72CAD0BBE88"), sys.argv[1] + "/" + sys.argv[2])).upper())' \
  "$arch" "${version%.*}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/Dralvex.wxs" "$here/IniFile.idt" "$here/../resources/Dralvex.ico" "$work/"
for file in Dralvex.exe DlvUACBridge.dll Wardhook.dll; do cp "$bin_dir/$file" "$work/"; done
cd "$work"
wixl -a "$arch" -o package.msi -D Version="$version" -D Arch="$arch" -D ProductCode="{$product_code}" Dralvex.wxs
# Public properties that reach the elevated part of a per-machine installation.
secure=$(msiinfo export package.msi Property | awk -F'\t' '$1 == "SecureCustomProperties" {print $2}')
secure="${secure:+$secure;}URL_INST;URL_STARTUP"
# - the settings file's values, written after the files and removed before them, at the actions'
#   standard sequence numbers;
# - the bridge's Programmable key, which holds no value: "*" creates it and removes it on uninstall;
# - the settings file itself goes with the program (RemoveFile, 2: on removal): its values alone
#   would leave an empty file behind.
msibuild package.msi -i IniFile.idt \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveIniValues', 3100)" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteIniValues', 5100)" \
  -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('BridgeProgrammable', 0, 'CLSID\\{F0DFB03D-0479-44F9-A954-367AFB344379}\\Programmable', '*', 'Bridge')" \
  -q "INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`FileName\`, \`DirProperty\`, \`InstallMode\`) VALUES ('SettingsFile', 'Settings', 'Dralvex.ini', 'INSTALLDIR', 2)" \
  -q "DELETE FROM Property WHERE Property = 'SecureCustomProperties'" \
  -q "INSERT INTO Property (Property, Value) VALUES ('SecureCustomProperties', '$secure')"
cd - >/dev/null
mkdir -p "$(dirname "$out")"
mv "$work/package.msi" "$out"
