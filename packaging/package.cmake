# `make deb`: a Debian package of exactly what `make install` lays out, under /usr. CPack's DEB
# generator runs the install rules above, so the package cannot drift from `make install`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexa-radio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Vexa Radio developers <packages@vexaradio.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Internet radio and MP3 player with a recorder")
# Debian wants the long description's lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [=[
A small player for internet radio stations and local MP3 files, in a skinned
window of its own shape with spectrum bars and a waving title, a playlist
window and a recorder that saves what plays as WAV files.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The title's face, which the player finds through fontconfig, so no linker sees it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-comic-neue)
include(CPack)
