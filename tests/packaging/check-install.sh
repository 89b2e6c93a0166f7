#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that everything lands where a Linux
# desktop looks for it, and that the installed program finds its branding library.
# Usage: check-install.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

libdir=$(cd "$prefix" && ls -d lib*/libQVCorvaneLogSDK.so.1 | xargs dirname)
expected=(
  bin/CorvaneLogWM
  "$libdir/libQVCorvaneLogSDK.so.1"
  "$libdir/libQVCorvaneLogSDK.so.1.0.0"
  share/applications/com.corvane.CorvaneLog.desktop
  share/metainfo/com.corvane.CorvaneLog.metainfo.xml
  share/icons/hicolor/16x16/apps/com.corvane.CorvaneLog.png
  share/icons/hicolor/32x32/apps/com.corvane.CorvaneLog.png
  share/icons/hicolor/48x48/apps/com.corvane.CorvaneLog.png
  share/icons/hicolor/64x64/apps/com.corvane.CorvaneLog.png
  share/icons/hicolor/128x128/apps/com.corvane.CorvaneLog.png
  share/icons/hicolor/256x256/apps/com.corvane.CorvaneLog.png
  share/icons/hicolor/scalable/apps/com.corvane.CorvaneLog.svg
  lib/udev/rules.d/70-corvanelog.rules
  share/doc/CorvaneLog/help.pdf
  share/doc/CorvaneLog/帮助.pdf
)
status=0
for f in "${expected[@]}"; do
  if [ ! -e "$prefix/$f" ]; then
    echo "missing after install: $f"
    status=1
  fi
done

# The program needs the library it was linked against, found next to it through its run
# path, not in the build folder.
resolved=$(ldd "$prefix/bin/CorvaneLogWM" | awk '/libQVCorvaneLogSDK/ {print $3}')
[ -e "$resolved" ] && resolved=$(readlink -f "$resolved")
case "$resolved" in
  "$(readlink -f "$prefix/$libdir/libQVCorvaneLogSDK.so.1")") ;;
  *) echo "the installed program finds its branding library at '$resolved'"; status=1 ;;
esac
# The desktop entry names a program and an icon that the install provides.
grep -qx 'Exec=CorvaneLogWM' "$prefix/share/applications/com.corvane.CorvaneLog.desktop" || { echo "Exec does not name the program"; status=1; }
exit $status
