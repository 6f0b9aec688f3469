# The Debian package (cpack -G DEB, run by tools/package): the two programs,
# their shared files and the desktop files, installed under /usr. The
# library packages it depends on are found by dpkg-shlibdeps from the
# programs' own links, never listed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenby-mailer)
set(CPACK_PACKAGE_VENDOR Tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader of the mail that old mail programs left on disk")
set(CPACK_PACKAGE_DESCRIPTION
  "Quenby Mailer browses, reads and exports the mail kept in Outlook Express\n"
  "folders (.dbx), Unix and Eudora mailboxes (.mbox, .mbx) and folders of\n"
  "message files (.eml), without importing it into another mail program and\n"
  "without changing it. The package holds the desktop program quenby-mailer\n"
  "and the command-line tool quenby.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolvane <packages@tolvane.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every file under /usr: the control archive gets no stray folders of the
# build's own prefix.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
