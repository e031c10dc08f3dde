#!/bin/bash
# The layer check: a source file of the program includes only headers of its own layer or of a
# layer below it. The layers, lowest first, as the root CMakeLists.txt lists their libraries:
#
#   fw  <  app/support  <  setupmgr  <  scanner  <  catalogue  <  transfer  <  ui  <  app
#
# Every layer may include the resource ids (resources/), the elevation bridge's generated
# interface (bridge/DlvUACBridge_h.h) and the hook library's interface (hook/Wardhook.h). The
# bridge and the hook are programs of their own: the bridge builds on fw/ only, the hook on
# nothing of the program. Prints each include that goes up and fails when there is one.
#
#   check-layers.sh <source root>
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2

# The layer of a path (a folder, or a header named as the code names it), as a number.
layer_of() {
    case "$1" in
        fw/*) echo 0 ;;
        app/support/*) echo 1 ;;
        setupmgr/*) echo 2 ;;
        scanner/*) echo 3 ;;
        catalogue/*) echo 4 ;;
        transfer/*) echo 5 ;;
        ui/*) echo 6 ;;
        app/*) echo 7 ;;
        bridge/*) echo 10 ;;
        hook/*) echo 11 ;;
        *) echo -1 ;;
    esac
}

name_of() {
    case "$1" in
        0) echo fw ;; 1) echo app/support ;; 2) echo setupmgr ;; 3) echo scanner ;;
        4) echo catalogue ;; 5) echo transfer ;; 6) echo ui ;; 7) echo app ;;
        10) echo bridge ;; 11) echo hook ;;
    esac
}

# Whether a file of layer $1 may include header $2.
allowed() {
    local from="$1" header="$2" to
    case "$header" in
        resources/*|bridge/DlvUACBridge_h.h|hook/Wardhook.h) return 0 ;;
    esac
    to=$(layer_of "$header")
    [ "$to" -lt 0 ] && return 0  # not a header of the program (a system or generated header)
    case "$from" in
        10) [ "$to" -eq 0 ] || [ "$to" -eq 10 ] ;;  # the bridge: fw/ and itself
        11) [ "$to" -eq 11 ] ;;                     # the hook: itself
        *) [ "$to" -le "$from" ] ;;
    esac
}

failures=0
while IFS= read -r file; do
    from=$(layer_of "$file")
    while IFS=: read -r line header; do
        if ! allowed "$from" "$header"; then
            echo "$file:$line: includes \"$header\" ($(name_of "$(layer_of "$header")")), above its layer ($(name_of "$from"))"
            failures=$((failures + 1))
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
             sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
done < <(find fw app setupmgr scanner catalogue transfer ui bridge hook -type f \
              \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) go up the layer order."
    exit 1
fi
echo "Every include stays within its layer or goes down."
