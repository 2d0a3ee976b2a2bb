#!/usr/bin/env bash
# Builds the Debian package from this build folder, unpacks it into a temporary root and checks that the
# program, its desktop entry and its icon are where a desktop looks for them.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/kinora_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || { echo "Depends lacks the Qt runtime"; exit 1; }
if dpkg-deb --field "$deb" Depends | grep -q -- '-dev'; then echo "Depends names a -dev package"; exit 1; fi
dpkg -x "$deb" "$work/root"
for f in usr/bin/kinora usr/share/applications/kinora.desktop usr/share/icons/hicolor/scalable/apps/kinora.svg; do
  [ -e "$work/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
[ -x "$work/root/usr/bin/kinora" ] || { echo "the program is not executable"; exit 1; }
desktop-file-validate "$work/root/usr/share/applications/kinora.desktop"
grep -q '^Icon=kinora$' "$work/root/usr/share/applications/kinora.desktop"
echo "package $(basename "$deb") holds the program, its desktop entry and its icon"
