# A Debian package of the installed tree: cpack -G DEB in a build folder.
#
# The programs keep the installed layout (bin/Simulator, bin/Movra/Movra, ...,
# each with its data beside it) under /opt/velmora; the package adds links so
# that velmora and Simulator are on the PATH and the menu entries and icons are
# where desktops look for them.

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Corvanel")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Motor, visual and hearing impairment simulators for interface designers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Movra simulates the pointer paths of a user with a motor condition on a screenshot, Optrel repaints a "
    "screenshot as a user with a visual condition sees it, Audrin turns a sound into what a user with hearing "
    "loss hears; Simulator starts the three and velmora runs them from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/velmora)
# Installing with DESTDIR keeps CMAKE_INSTALL_PREFIX the real /opt/velmora while
# the files are staged, so the menu entries name the installed programs.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /opt/velmora)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan does not see them: without the two
# GStreamer plugin sets Qt's media player cannot start; the font is the face
# Movra's result box is sized for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-crosextra-carlito")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/desktop/PackageLinks.cmake)

include(CPack)
