#!/usr/bin/env bash
# Builds the Debian package from this build folder, unpacks it into a temporary root and checks that the
# programs, the desktop entry and the icon are where a desktop looks for them, and that kinora-fit runs
# from the package without a display.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/kinora_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || { echo "Depends lacks the Qt runtime"; exit 1; }
if dpkg-deb --field "$deb" Depends | grep -q -- '-dev'; then echo "Depends names a -dev package"; exit 1; fi
dpkg -x "$deb" "$work/root"
for f in usr/bin/kinora usr/bin/kinora-fit usr/share/applications/kinora.desktop usr/share/icons/hicolor/scalable/apps/kinora.svg; do
  [ -e "$work/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
for p in kinora kinora-fit; do
  [ -x "$work/root/usr/bin/$p" ] || { echo "$p is not executable"; exit 1; }
done
# The output is taken whole before it is searched: grep -q stops reading at its first match, and the
# rest of a long help would then meet a closed pipe.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/kinora-fit" --help) || { echo "kinora-fit does not run"; exit 1; }
grep -q -- '--summary' <<<"$help" || { echo "kinora-fit's help lacks --summary"; exit 1; }
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/kinora-fit" --version) || { echo "kinora-fit has no version"; exit 1; }
grep -q '^kinora-fit [0-9]' <<<"$version" || { echo "kinora-fit has no version"; exit 1; }
desktop-file-validate "$work/root/usr/share/applications/kinora.desktop"
grep -q '^Icon=kinora$' "$work/root/usr/share/applications/kinora.desktop"
echo "package $(basename "$deb") holds kinora, kinora-fit, the desktop entry and the icon"
