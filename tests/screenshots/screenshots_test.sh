#!/usr/bin/env bash
# tools/screenshots still makes the README's pictures: each one of the
# window's size, with the list and the message pane drawn (many colours of
# anti-aliased text, where a blank or half-drawn window has a few).
#   screenshots_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The user's own settings name a language file that is gone: a picture run
# takes none of them, so it neither asks (nobody could answer) nor fails.
export XDG_CONFIG_HOME=$out/config
mkdir -p "$XDG_CONFIG_HOME/Tolvane"
printf '[software\\Tolvane\\Quenby Mailer]\nLanguageFile=%s\n' "$out/gone.ini" \
  >"$XDG_CONFIG_HOME/Tolvane/Quenby Mailer.ini"
timeout 120 "$src/tools/screenshots" --built "$build" "$out" >/dev/null ||
  fail "tools/screenshots failed or hung"
for picture in explorer cyrillic attachment; do
  file=$out/$picture.png
  [ -f "$file" ] || fail "no $picture.png"
  size=$(identify -format '%wx%h' "$file")
  [ "$size" = 800x600 ] || fail "$picture.png is $size"
  colours=$(identify -format '%k' "$file")
  [ "$colours" -ge 100 ] || fail "$picture.png has only $colours colours"
  pane=$(convert "$file" -crop 800x300+0+250 +repage -format '%k' info:)
  [ "$pane" -ge 50 ] || fail "the message pane of $picture.png has only $pane colours"
done
