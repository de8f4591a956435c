#!/usr/bin/env bash
# Makes the Wine prefix named by WINEPREFIX ready for the Windows shell: Wine's own files, Wine's
# fonts (Debian's fonts-wine: Marlett draws the caption buttons; this Wine does not look for them
# where the package puts them), and DejaVu Sans for the dialogs' font "MS Shell Dlg" in place of
# Wine's Tahoma, which lacks letters a map's texts hold (o with macron, Greek phi, ...; the Rich
# Edit control draws no letter from another font). With
# --no-window-manager (a display without one, as the tests' Xvfb): Wine frames the windows itself,
# and hiding a window does not wait two seconds for a manager's answer.
# Usage: WINEPREFIX=... tools/win/wine-prefix.sh [--no-window-manager]
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the prefix to make}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES-mscoree,mshtml=}"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i > /dev/null 2>&1
wineserver -w
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
settings=$(mktemp "${TMPDIR:-/tmp}/lumora-prefix.XXXXXX.reg")
trap 'rm -f "$settings"' EXIT
{
  printf 'REGEDIT4\n\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\n'
  printf '"MS Shell Dlg"="DejaVu Sans"\n"MS Shell Dlg 2"="DejaVu Sans"\n\n'
  if [ "${1:-}" = --no-window-manager ]; then
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Managed"="N"\n'
  fi
} > "$settings"
wine regedit /S "Z:${settings//\//\\}" > /dev/null 2>&1
wineserver -w
