# Desktop integration of the installed programs: a freedesktop menu entry and
# hicolor icons (the launcher's own pictures, drawn by velmora_make_icons) for the
# launcher and each simulator, installed under the same prefix as the programs
# (share/applications and share/icons), where desktops find them for /usr/local,
# ~/.local and, through the package's links, /opt/velmora.

install(DIRECTORY ${CMAKE_SOURCE_DIR}/cmake/desktop/icons/hicolor DESTINATION share/icons)
install(CODE "
  set(VELMORA_DESKTOP_SOURCE \"${CMAKE_SOURCE_DIR}/cmake/desktop\")
  set(VELMORA_DESKTOP_BINARY \"${CMAKE_BINARY_DIR}/desktop\")
  set(VELMORA_DESKTOP_IDS simulator movra optrel audrin)
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/desktop/InstallEntries.cmake)

# The icon generator, built on request only.
add_executable(velmora_make_icons EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/desktop/MakeIcons.cpp)
target_link_libraries(velmora_make_icons PRIVATE common_ui)
