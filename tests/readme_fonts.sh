#!/usr/bin/env bash
# The README's ways to use the fonts, run as written: every block that the
# README marks with <!-- block: NAME --> is taken out of the README itself
# and run as a new user of this system (a line that holds sudo as root,
# without the word, as a user's sudo runs it), and then what that user would
# see is checked:
#   tools    every tool on the user's PATH, with its manual page
#   desktop  fontconfig lists the TrueType font as scalable and monospaced,
#            Pango draws every glyph of it pixel for pixel at 16 and 32 px
#   bitmap   with the example rule, fontconfig lists the bitmap font (and
#            the PCF, not without the rule) and Pango draws it pixel for
#            pixel
#   x11      the X server lists the PCF, the README's xterm opens with it,
#            and an xterm with that font shows every glyph as its pixels
#   console  console-setup's configuration names the console font's file,
#            which is the font
#   web      Chromium draws the page's WOFF2 pixel for pixel
#   from-console  the user's FONT.BIN is the glyph table of the console
#            font the README names, in its code page
# A line marked "# on a console" needs a real console and is not run.
#
# Run as root, after the sample command, on a system with only the sample
# command's packages (scripts/fresh_root.sh runs it in fresh roots): the
# blocks install what the README says; an X server stands in for the user's
# desktop (Xvfb, which keeps the fonts' path as a desktop's server does while
# its clients come and go); the checkers' own tools come after every block
# has run.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD
[ "$(id -u)" -eq 0 ] || { echo "readme_fonts.sh: needs root (it adds users and installs packages)" >&2; exit 1; }
[ -f out/sample/FONT.BIN ] || { echo "readme_fonts.sh: run the sample command first (bash scripts/sample.sh)" >&2; exit 1; }
work=$(mktemp -d)
cleanup() {
  pkill -u "readme-x11" 2>/dev/null || true
  [ -z "${server:-}" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A user answers apt's question with yes; the package lock may be held.
cat >"$work/apt.conf" <<'EOF'
APT::Get::Assume-Yes "true";
DPkg::Lock::Timeout "600";
EOF
export APT_CONFIG=$work/apt.conf DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8

# The commands of the README's block $1, one a line, a line ended by a
# backslash joined to the next.
block() {
  awk -v marker="<!-- block: $1 -->" '
    $0 == marker { on = 1; next }
    on && /^    / {
      line = substr($0, 5)
      if (sub(/\\$/, "", line)) { joined = joined line; next }
      print joined line; joined = ""; found = 1; next
    }
    on && NF { exit }
    END { if (!found) exit 1 }' README.md
}

# Runs the README's block $1 as the new user $2 in the folder $3, each line
# as the README has it; fails at the first line that fails.
run_block() {
  local name=$1 user=$2 folder=$3 line log=$work/$1.log commands
  commands=$(block "$name") || { echo "readme_fonts: the README has no block $name" >&2; return 1; }
  echo "== the README's block $name, as $user"
  while IFS= read -r line; do
    if [[ $line == *'# on a console' ]]; then
      echo "   not run, it needs a console: $line"
      continue
    fi
    echo "   \$ $line"
    if [[ $line == *'sudo '* ]]; then
      (cd "$folder" && bash -e -o pipefail -c "${line//sudo /}") </dev/null >>"$log" 2>&1
    else
      runuser -l "$user" -w DISPLAY,LANG -c "cd '$folder' && $line" </dev/null >>"$log" 2>&1
    fi || {
      tail -n 20 "$log"
      echo "readme_fonts: block $name: this line failed: $line" >&2
      return 1
    }
  done <<<"$commands"
}

# A new user whose folder ~/work holds the sample's FONT.BIN.
new_user() {
  id "$1" >/dev/null 2>&1 || useradd -m -s /bin/bash "$1"
  mkdir -p "/home/$1/work"
  cp out/sample/FONT.BIN "/home/$1/work/"
  chown -R "$1:" "/home/$1/work"
}

as_user() { runuser -l "$1" -w DISPLAY,LANG -c "cd ~/work && $2"; }

for way in tools desktop bitmap x11 console web from-console; do new_user "readme-$way"; done
run_block tools readme-tools "$checkout"
run_block desktop readme-desktop /home/readme-desktop/work
run_block bitmap readme-bitmap /home/readme-bitmap/work
echo "== an X server for the block x11, as a desktop has one"
apt-get install -qq xvfb >/dev/null
# On a display that no other server holds: the server names the one it took.
Xvfb -displayfd 3 -ac -noreset -nolisten tcp -screen 0 640x480x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "readme_fonts: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
run_block x11 readme-x11 /home/readme-x11/work
run_block console readme-console /home/readme-console/work
run_block web readme-web /home/readme-web/work
run_block from-console readme-from-console /home/readme-from-console/work

echo "== what the users see"
apt-get install -qq --no-install-recommends python3 netpbm x11-apps procps chromium >/dev/null
check="python3 $checkout/tests/readme_check.py"
font=$checkout/out/sample/FONT.BIN
"$checkout/build/sample/fonttobdf" "$font" >"$work/font.bdf"
$check sheet "$work/font.bdf" >"$work/sheet.txt"
chmod -R a+rX "$work"
failed=0
fail() { echo "readme_fonts: $*" >&2; failed=1; }

# tools: every tool, and its page, found as the user finds them.
for tool in $(cd man && ls ./*.1 | sed 's|^\./||; s|\.1$||'); do
  as_user readme-tools "command -v $tool >/dev/null && man -w $tool >/dev/null" || fail "tools: $tool or its page is not found"
done

# desktop and bitmap: listed, and drawn pixel for pixel by Pango.
as_user readme-desktop "fc-list --format='%{family}|%{scalable}|%{spacing}\n'" >"$work/desktop.list"
grep -qx 'dosfont|True|100' "$work/desktop.list" || fail "desktop: fc-list lists no scalable monospaced dosfont: $(cat "$work/desktop.list")"
[ -s /home/readme-desktop/work/box.png ] || fail "desktop: pango-view drew no box.png"
for size in 16 32; do
  as_user readme-desktop "pango-view --font='dosfont ${size}px' --margin=0 --dpi=72 --background=white --foreground=black -q -o sheet.png $work/sheet.txt && pngtopnm sheet.png | ppmtopgm > sheet-$size.pgm"
  $check compare "/home/readme-desktop/work/sheet-$size.pgm" "$font" $((size / 16)) || fail "desktop: the TrueType font at $size px"
done
as_user readme-bitmap "fc-list --format='%{family}|%{file}\n'" >"$work/bitmap.list"
grep -q '^dosfont|.*/dosfont\.otb$' "$work/bitmap.list" || fail "bitmap: fc-list does not list dosfont.otb: $(cat "$work/bitmap.list")"
[ -s /home/readme-bitmap/work/box.png ] || fail "bitmap: pango-view drew no box.png"
# The rule lets through the PCF too, under whatever family this release's
# fontconfig gives it, and without the rule neither font is listed.
cp /home/readme-x11/.fonts/pcf/dosfont.pcf /home/readme-bitmap/.local/share/fonts/
chown readme-bitmap: /home/readme-bitmap/.local/share/fonts/dosfont.pcf
as_user readme-bitmap "fc-cache && fc-list --format='%{family}|%{file}\n'" >"$work/bitmap.list"
grep 'dosfont' "$work/bitmap.list" | sed 's/^/   fontconfig lists: /'
grep -q '|.*/dosfont\.pcf$' "$work/bitmap.list" || fail "bitmap: the rule does not let the PCF through: $(cat "$work/bitmap.list")"
as_user readme-bitmap "mv ~/.config/fontconfig/conf.d/50-accept-dosfont.conf ~/rule && fc-cache && fc-list" >"$work/norule.list"
as_user readme-bitmap "mv ~/rule ~/.config/fontconfig/conf.d/50-accept-dosfont.conf && fc-cache"
! grep -q 'dosfont\.' "$work/norule.list" || fail "bitmap: the fonts are listed without the rule, so the test proves nothing"
as_user readme-bitmap "pango-view --font='dosfont 16px' --antialias=none --margin=0 --dpi=72 --background=white --foreground=black -q -o sheet.png $work/sheet.txt && pngtopnm sheet.png | ppmtopgm > sheet.pgm"
$check compare /home/readme-bitmap/work/sheet.pgm "$font" 1 || fail "bitmap: the bitmap font at 16 px"

# x11: the server lists the font, the README's xterm runs with it, and an
# xterm with that font shows the sheet.
grep -q -- '-misc-dosfont-medium-r-normal--16-' "$work/x11.log" || fail "x11: xlsfonts does not list the font"
pgrep -u readme-x11 -x xterm >/dev/null || fail "x11: the README's xterm is not running: $(tail -n 5 "$work/x11.log")"
pkill -u readme-x11 -x xterm || true
xlfd=$(block x11 | sed -n "s/^xterm -fn '\([^']*\)'.*/\1/p")
# The sheet with the cursor hidden and no line end after its last line,
# which would scroll it.
printf '%s\n' "printf '\\033[?25l%s' \"\$(cat $work/sheet.txt)\"" 'touch ~/work/shown' 'sleep 60' >"$work/show.sh"
as_user readme-x11 "xterm -fn '$xlfd' -u8 -geometry 16x16+0+0 -bw 0 -b 0 +sb -bg white -fg black -e sh $work/show.sh &"
for _ in $(seq 100); do [ -e /home/readme-x11/work/shown ] && break; sleep 0.1; done
sleep 1  # the text reaches the screen after the shell wrote it
xwd -root -silent | xwdtopnm 2>/dev/null | ppmtopgm >"$work/xterm.pgm"
pkill -u readme-x11 -x xterm || true
$check compare "$work/xterm.pgm" "$font" 1 || fail "x11: xterm with the README's font"

# console: console-setup's configuration names the file, and the file is the
# console font of FONT.BIN.
named=$(. /etc/default/console-setup && echo "${FONT:-}")
[ -n "$named" ] && [ -f "$named" ] || fail "console: console-setup's FONT names no file: '$named'"
[ -f "$named" ] && ! cmp -s "$named" <("$checkout/build/sample/fonttopsf" "$font") && fail "console: $named is not FONT.BIN's console font"

# web: the page's own style, around the sheet, drawn by Chromium.
page=/home/readme-web/work
sed -n 's/.*\(@font-face[^}]*}\).*/\1/p' "$page/page.html" >"$work/face.css"
grep -q woff2 "$work/face.css" || fail "web: page.html has no @font-face for the WOFF2"
{
  echo '<!DOCTYPE html><meta charset="utf-8"><style>'
  cat "$work/face.css"
  echo 'html, body { margin: 0; background: white; } pre { margin: 0; font: 16px/16px dosfont; color: black; }'
  echo '</style><pre>'
  sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g' "$work/sheet.txt"
  echo '</pre>'
} >"$page/sheet.html"
# shellcheck disable=SC2046 # the flags are words
timeout 120 chromium $(python3 "$checkout/tests/pictures.py" chromium-flags) \
  --window-size=128,256 --user-data-dir="$work/profile" --screenshot="$work/web.png" \
  "file://$page/sheet.html" >/dev/null 2>&1 || fail "web: chromium did not draw the page"
pngtopnm "$work/web.png" | ppmtopgm >"$work/web.pgm"
$check compare "$work/web.pgm" "$font" 1 || fail "web: Chromium's drawing of the WOFF2"

# from-console: the table the block made is the console font's, with the
# Cyrillic capital A at 0x80, where code page 866 has it.
table=/home/readme-from-console/work/FONT.BIN
cmp -s "$table" <("$checkout/build/sample/psftofont" -c 866 /usr/share/consolefonts/CyrKoi-VGA16.psf.gz 2>/dev/null) ||
  fail "from-console: FONT.BIN is not the KOI font's glyph table"
[ "$(od -An -tx1 -j $((0x80 * 16)) -N 16 "$table" | tr -d ' \n' | tr -d 0)" != "" ] ||
  fail "from-console: the glyph at 0x80 is blank"

[ "$failed" -eq 0 ] || exit 1
echo "readme_fonts: every block of the README ran as written, and each way shows the font"
