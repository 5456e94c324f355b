#!/usr/bin/env bash
# Installs, with apt, whichever of the named Debian packages are missing (as root, or through sudo); a name
# with an architecture (wine32:i386) adds that architecture to dpkg first.
# Usage: tools/ensure-packages.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
((${#missing[@]})) || exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
# A package of another architecture (wine32:i386, which runs 32-bit Windows programs) needs that architecture.
for package in "${missing[@]}"; do
    architecture="${package##*:}"
    if [[ "$package" == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        "${sudo_cmd[@]}" dpkg --add-architecture "$architecture"
    fi
done
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
