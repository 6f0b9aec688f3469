#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks what it holds
# and what it depends on, unpacks it into a temporary root and runs the
# programs from there.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$src/tools/package" --built "$build" "$work/out")
[ -f "$deb" ] || fail "no package made"

# Dependencies come from the programs' links: the Qt, GMime and ICU
# run-time libraries, never a -dev package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 'libstdc\+\+6' libqt6widgets6 libqt6network6 libgmime-3.0-0 'libicu[0-9]'; do
  grep -Eq "(^|, )$lib" <<<"$depends" || fail "no dependency on $lib"
done
! grep -q -- '-dev' <<<"$depends" || fail "depends on a development package"

# Every file under /usr, in its place.
dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
! grep -v '^\./usr/' "$work/contents" | grep -v '^\./$' || fail "files outside /usr"
for path in bin/quenby bin/quenby-mailer share/quenby-mailer/english.ini \
  share/quenby-mailer/atcdict.txt share/quenby-mailer/german.ini share/applications/quenby-mailer.desktop \
  share/mime/packages/quenby-mailer.xml share/icons/hicolor/scalable/apps/quenby-mailer.svg \
  share/icons/hicolor/48x48/apps/quenby-mailer.png share/man/man1/quenby.1.gz \
  share/man/man1/quenby-mailer.1.gz share/doc/quenby-mailer/copyright; do
  grep -qx "\./usr/$path" "$work/contents" || fail "the package lacks /usr/$path"
done

if command -v lintian >/dev/null; then
  # Errors fail the test; warnings are shown.
  lintian --tag-display-limit 0 "$deb" | tee "$work/lintian" || true
  ! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
"$usr/bin/quenby" --version | grep -Eq '^quenby [0-9]' || fail "installed quenby --version"
"$usr/bin/quenby-mailer" --version | grep -Eq '^quenby-mailer [0-9]' ||
  fail "installed quenby-mailer --version"
printf 'key\tsubject\tflags\n2\tWelcome to Outlook Express 6\tS\n' >"$work/expected"
"$usr/bin/quenby" list "$src/samples/oe" --folder inbox --fields key,subject,flags >"$work/list"
diff -u "$work/expected" "$work/list" || fail "installed quenby list"

# The installed programs read the installed language file: a text changed
# there shows in the tool's error.
sed -i 's/^1=The file cannot be opened$/1=Installed text: cannot open/' \
  "$usr/share/quenby-mailer/english.ini"
if "$usr/bin/quenby" dbx-records "$work/missing.dbx" 2>"$work/error"; then
  fail "a missing file was reported as success"
fi
grep -q 'Installed text: cannot open' "$work/error" ||
  fail "the installed tool did not read the installed language file: $(cat "$work/error")"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/quenby-mailer.desktop" ||
    fail "desktop entry"
fi

# The file types: a .dbx by its first bytes alone, Eudora's .mbx as a mailbox.
if command -v gio >/dev/null && command -v update-mime-database >/dev/null; then
  mime=$work/data/mime
  mkdir -p "$mime/packages"
  cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/quenby-mailer.xml" \
    "$mime/packages/"
  update-mime-database "$mime" 2>/dev/null
  cp "$src/samples/oe/Inbox.dbx" "$work/inbox-no-extension"
  cp "$src/samples/mbox/rlug.mbox" "$work/In.MBX"
  type_of() {
    XDG_DATA_DIRS=$work/data XDG_DATA_HOME=$work/none gio info -a standard::content-type "$1" |
      sed -n 's/^ *standard::content-type: //p'
  }
  [ "$(type_of "$work/inbox-no-extension")" = application/x-outlook-express-dbx ] ||
    fail ".dbx signature: $(type_of "$work/inbox-no-extension")"
  [ "$(type_of "$work/In.MBX")" = application/mbox ] || fail ".mbx: $(type_of "$work/In.MBX")"
fi

for size in 16 48 256; do
  [ "$(identify -format '%wx%h' "$usr/share/icons/hicolor/${size}x${size}/apps/quenby-mailer.png")" \
    = "${size}x${size}" ] || fail "icon of $size pixels"
done
echo "package ok: $(basename "$deb"), $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
