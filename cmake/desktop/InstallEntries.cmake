# Runs when installing: writes the menu entries with the programs' absolute paths
# under the prefix actually installed to (cmake --install --prefix may differ from
# the configured one; a package installs to its own). Set before inclusion:
# VELMORA_DESKTOP_SOURCE (the entry templates), VELMORA_DESKTOP_BINARY (a scratch
# folder) and VELMORA_DESKTOP_IDS.

set(VELMORA_DESKTOP_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Exec quotes the path, so blanks are fine; a quote, backslash, dollar, backtick
# or percent sign would need escaping rules of their own and has no place in an
# install folder worth supporting.
if(VELMORA_DESKTOP_PREFIX MATCHES "[\"\\\\$`%]")
  message(WARNING "No menu entries installed: the prefix \"${VELMORA_DESKTOP_PREFIX}\" holds a character "
                  "(\" \\ $ ` %) that a desktop entry cannot name plainly.")
else()
  foreach(id IN LISTS VELMORA_DESKTOP_IDS)
    configure_file("${VELMORA_DESKTOP_SOURCE}/velmora-${id}.desktop.in"
                   "${VELMORA_DESKTOP_BINARY}/velmora-${id}.desktop" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
         FILES "${VELMORA_DESKTOP_BINARY}/velmora-${id}.desktop")
  endforeach()
endif()
