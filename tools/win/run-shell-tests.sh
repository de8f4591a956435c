#!/usr/bin/env bash
# Runs the Windows shell's tests under Wine on a private X display: the in-process window tests
# (test_win_shell.exe.so, its frame menus, its windows on the window bases and its dialogs each in
# a process of their own), printing to a PostScript file whose sheets are checked, a user's whole
# session through the program's commands whose files are checked with the standard tools, the
# frame's start-up, timer, dropped files and splash, the program's exit codes when its start
# fails, then the program itself
# started with a document on its command line, whose missing-databases warning is answered, whose
# screen is captured and checked to be not blank, and which must end with exit code 0 when its frame is closed. Usage: tools/win/run-shell-tests.sh BUILD_DIR [SCREENSHOT.png]
# Needs wine, fonts-wine, xvfb, ImageMagick and Ghostscript (the README's install command). Run from the checkout.
set -euo pipefail
build=${1:?usage: run-shell-tests.sh BUILD_DIR [SCREENSHOT.png]}
shell_dir=$build/framework/src/win/shell
work=$(mktemp -d "${TMPDIR:-/tmp}/lumora-shell-tests.XXXXXX")
shot=${2:-$work/frame.png}

# A private Wine prefix, quiet, without the .NET and HTML engines (their installers would
# otherwise be offered on the first start); a private display.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The core's preferences and temporary files go to the test's folder, never the user's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
# What the program ships comes from the build: the projection information pages among it.
export XDG_DATA_DIRS=$(cd "$build" && pwd)/share
mkdir -p "$HOME"
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k 2> /dev/null || true
  kill "$xvfb_pid" 2> /dev/null || true
  wait "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

started=$SECONDS
"$(dirname "$0")/wine-prefix.sh" --no-window-manager
echo "Wine prefix made in $((SECONDS - started)) s"

document=$work/Atlas.lum3
cp framework/tests/document/file/data/sample-uncompressed.lum3 "$document"
cp framework/tests/document/pageitems/data/placed-600x300-300dpi.tif "$work/placed.tif"

status=0
echo "== in-process window tests"
wine "$shell_dir/test_win_shell.exe.so" "$document" || status=$?
[ "$status" -eq 0 ] || echo "test_win_shell: $status failed checks"
echo "== the frame's menus (an opened projection menu is captured into ${shot%.png}-menu.png)"
menus_status=0
wine "$shell_dir/test_win_shell.exe.so" /menus "$document" "$work/menu.bmp" || menus_status=$?
[ "$menus_status" -eq 0 ] || { echo "test_win_shell /menus: $menus_status failed checks"; status=1; }
[ -f "$work/menu.bmp" ] && convert "$work/menu.bmp" "${shot%.png}-menu.png"
echo "== the windows and dialogs on the window bases (the frame with its document, the information"
echo "   palette and the progress dialog is captured into ${shot%.png}-progress.png, a view window's"
echo "   page into ${shot%.png}-view.png, a document window with a selection into ${shot%.png}-document.png)"
windows_status=0
wine "$shell_dir/test_win_shell.exe.so" /windows "$document" "$work/progress.bmp" || windows_status=$?
[ "$windows_status" -eq 0 ] || { echo "test_win_shell /windows: $windows_status failed checks"; status=1; }
[ -f "$work/progress.bmp" ] && convert "$work/progress.bmp" "${shot%.png}-progress.png"
[ -f "$work/progress-view.bmp" ] && convert "$work/progress-view.bmp" "${shot%.png}-view.png"
[ -f "$work/progress-document.bmp" ] && convert "$work/progress-document.bmp" "${shot%.png}-document.png"
[ -f "$work/progress-palettes.bmp" ] && convert "$work/progress-palettes.bmp" "${shot%.png}-palettes.png"
echo "== the form dialogs and the run-time dialogs, opened from a document view's commands on real"
echo "   maps (sixteen are captured into ${shot%.png}-dialog-NAME.png)"
dialogs_status=0
wine "$shell_dir/test_win_shell.exe.so" /dialogs "$work/dialog" || dialogs_status=$?
[ "$dialogs_status" -eq 0 ] || { echo "test_win_shell /dialogs: $dialogs_status failed checks"; status=1; }
for capture in "$work"/dialog-*.bmp; do
  [ -f "$capture" ] && convert "$capture" "${shot%.png}-$(basename "${capture%.bmp}").png"
done
echo "== the globe window and the Projection Center dialog (captured into ${shot%.png}-globe.png and"
echo "   ${shot%.png}-projection-center.png)"
globe_status=0
wine "$shell_dir/test_win_shell.exe.so" /globe "$work/globe" || globe_status=$?
[ "$globe_status" -eq 0 ] || { echo "test_win_shell /globe: $globe_status failed checks"; status=1; }
for capture in "$work"/globe-*.bmp; do
  [ -f "$capture" ] && convert "$capture" "${shot%.png}-$(basename "${capture%.bmp}" | sed 's/^globe-//').png"
done
echo "== the animation dialogs over a real export from a document view's command (the settings and"
echo "   the progress dialog, running and finished, are captured into"
echo "   ${shot%.png}-dialog-export-animation-frames.png, ${shot%.png}-dialog-animation-progress.png"
echo "   and ${shot%.png}-dialog-animation-progress-complete.png)"
animation_status=0
wine "$shell_dir/test_win_shell.exe.so" /animation "$work/dialog" || animation_status=$?
[ "$animation_status" -eq 0 ] || { echo "test_win_shell /animation: $animation_status failed checks"; status=1; }
for capture in "$work"/dialog-*animation*.bmp; do
  [ -f "$capture" ] && convert "$capture" "${shot%.png}-$(basename "${capture%.bmp}").png"
done
echo "== printing: Wine's PostScript printer on a port mapped to a file, no CUPS"
if wine "$shell_dir/test_win_shell.exe.so" /add-printer "$work/printed.ps"; then
  print_status=0
  wine "$shell_dir/test_win_shell.exe.so" /print "$work" "$work/printed.ps" "$work/printed.txt" || print_status=$?
  [ "$print_status" -eq 0 ] || { echo "test_win_shell /print: $print_status failed checks"; status=1; }
  "$(dirname "$0")/check-printout.py" "$work/printed.ps" "$work/printed.txt" || status=1
else
  status=1
fi
echo "== a cartographer's session through the program's commands: a map of the Earth image in"
echo "   Robinson with boundaries, exported to PDF, TIFF and JPEG, printed, scripts from the Script"
echo "   menu, saved, closed and opened again; the files checked with the standard tools"
mkdir -p "$work/session"
session_status=0
wine "$shell_dir/test_win_shell.exe.so" /session "$work/session" || session_status=$?
[ "$session_status" -eq 0 ] || { echo "test_win_shell /session: $session_status failed checks"; status=1; }
if [ -f "$work/session/session.txt" ]; then
  "$(dirname "$0")/check-session.py" "$work/session" || status=1
else
  echo "[ FAIL ] the session wrote no session.txt"; status=1
fi
wine "$shell_dir/test_win_shell.exe.so" /noscale || status=1
wine "$shell_dir/test_win_shell.exe.so" /NOSCALE || status=1

echo "== the frame's start-up (the missing-databases warning, the splash, the command line's document),"
echo "   \"Persist History...\", the preferences its timer writes, dropped images and the splash (captured"
echo "   into ${shot%.png}-splash-window.png)"
frame_status=0
wine "$shell_dir/test_win_shell.exe.so" /frame "Z:${document//\//\\}" || frame_status=$?
[ "$frame_status" -eq 0 ] || { echo "test_win_shell /frame: $frame_status failed checks"; status=1; }
[ -f "$work/frame-splash.bmp" ] && convert "$work/frame-splash.bmp" "${shot%.png}-splash-window.png"

echo "== the program's start-up failures"
# Only these tests set the variables: a Rich Edit library that cannot be loaded ends the start
# with 1, a frame window the window system refuses with -1 (255 as the process's status).
expect_exit() {
  local wanted=$1 what=$2 got=0
  shift 2
  env "$@" wine "$shell_dir/lumora.exe.so" > /dev/null 2>&1 || got=$?
  if [ "$got" -eq "$wanted" ]; then echo "[  OK  ] $what: exit code $got"
  else echo "[ FAIL ] $what: exit code $got, not $wanted"; status=1; fi
}
expect_exit 1 "without the Rich Edit library" LUMORA_TEST_RICHEDIT=NoSuchRichEdit.dll
expect_exit 255 "when the frame window cannot be created" LUMORA_TEST_REFUSE_FRAME=1

echo "== the program with a document on its command line"
# A first start: no stored placement (the in-process tests stored theirs), so the frame fills
# the work area.
export HOME=$work/home-program XDG_CONFIG_HOME=$work/home-program/.config XDG_DATA_HOME=$work/home-program/.local/share
mkdir -p "$HOME"
wine "$shell_dir/lumora.exe.so" "Z:${document//\//\\}" &
program=$!
# Without map databases the start-up warns first, once; the splash holds for five seconds after
# the warning is answered; the document opens after it.
warning="Missing Default Lumora Databases"
wine "$shell_dir/test_win_shell.exe.so" /answer-box "$warning" \
  "Make sure you have run the Lumora Databases installer.  There are no usable databases in:" || status=1
sleep 2
import -window root "${shot%.png}-splash.png"
if wine "$shell_dir/test_win_shell.exe.so" /wait-title "Atlas.lum3 @ 100%"; then
  echo "[  OK  ] the document named on the command line opens in a window titled \"Atlas.lum3 @ 100%\""
else echo "[ FAIL ] no window titled \"Atlas.lum3 @ 100%\" within a minute"; status=1; fi
if wine "$shell_dir/test_win_shell.exe.so" /no-box "$warning"; then
  echo "[  OK  ] the warning was shown once: no second one stands with the document open"
else echo "[ FAIL ] a second \"$warning\" stands"; status=1; fi
sleep 1
import -window root "$shot"
deviation=$(convert "$shot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
echo "screenshot $shot: grey standard deviation $deviation"
if awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }'; then echo "[  OK  ] the screen is not blank"
else echo "[ FAIL ] the screen is blank"; status=1; fi
# The frame closes on Exit like any window asked to close; the program must then end with 0.
wine "$shell_dir/test_win_shell.exe.so" /close-frame > /dev/null 2>&1 || true
exit_code=0
wait "$program" || exit_code=$?
if [ "$exit_code" -eq 0 ]; then echo "[  OK  ] the program ends with exit code 0 when its frame closes"
else echo "[ FAIL ] the program ended with exit code $exit_code"; status=1; fi
exit "$status"
