#!/usr/bin/env bash
# Installs the peers of the lookup benchmark from Debian's packages: gettext
# (msgfmt; dgettext is the C library's own), ICU (its library and genrb) and
# Qt 5 (QtCore and lrelease). The benchmark builds without them and leaves out
# the rows of those it does not find; configure it again after installing
# (see the README, Performance). Needs root (or sudo).
set -euo pipefail

PACKAGES=(gettext libicu-dev icu-devtools qtbase5-dev qttools5-dev-tools)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "install_peers: all there"; exit 0; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "install_peers: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
