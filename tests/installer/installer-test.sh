#!/usr/bin/env bash
# The installer package's test (ctest: Installer.Package). Builds the same version once more and
# a higher version of the package, makes a fresh Wine prefix of its own under the build tree
# (build/installer-test/wineprefix: the tests' shared prefix is not touched), and runs
# installer_tests.exe there once; its cases install, compare, upgrade and uninstall in order.
#   installer-test.sh <build-dir> <version> <package.msi>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=$1 version=$2 package=$3
work=$build_dir/installer-test
rm -rf "$work"
mkdir -p "$work"
IFS=. read -r major minor patch tweak <<<"$version"
upgrade_version=$major.$minor.$((patch + 1)).$tweak
"$root/installer/build-msi.sh" "$version" x64 "$build_dir/bin" "$work/rebuilt/Dralvex-$version-x64.msi"
"$root/installer/build-msi.sh" "$upgrade_version" x64 "$build_dir/bin" "$work/Dralvex-$upgrade_version-x64.msi"

winpath() { echo "Z:$1" | tr / '\\'; }
export DLV_MSI DLV_MSI_REBUILT DLV_MSI_UPGRADE DLV_VERSION=$version DLV_UPGRADE_VERSION=$upgrade_version
DLV_MSI=$(winpath "$package")
DLV_MSI_REBUILT=$(winpath "$work/rebuilt/Dralvex-$version-x64.msi")
DLV_MSI_UPGRADE=$(winpath "$work/Dralvex-$upgrade_version-x64.msi")

# The prefix, its own display and a persistent wineserver, all stopped when this script ends.
export BUILD_DIR=$build_dir WINEPREFIX=$work/wineprefix
source "$root/scripts/wine-session.sh"
# The output goes to a file: a surrogate left behind would hold a pipe open.
set +e
"$root/scripts/wine-run.sh" "$build_dir/bin/installer_tests.exe" >"$work/installer_tests.log" 2>&1
rc=$?
set -e
cat "$work/installer_tests.log"
exit $rc
