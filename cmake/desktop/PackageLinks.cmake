# Runs in cpack after the tree is staged: adds the links a package of
# /opt/velmora needs outside its prefix, as absolute symbolic links.

set(prefix "/opt/velmora")
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${stage}${prefix}")
  message(FATAL_ERROR "The staged tree has no ${prefix} (staged in ${stage})")
endif()

function(velmora_link target link)
  get_filename_component(folder "${stage}${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(CREATE_LINK "${target}" "${stage}${link}" SYMBOLIC)
endfunction()

# velmora and Simulator on the PATH. Both find their data through the real
# program file, so the links may live anywhere.
foreach(program velmora Simulator)
  velmora_link("${prefix}/bin/${program}" "/usr/bin/${program}")
endforeach()

file(GLOB entries RELATIVE "${stage}${prefix}/share/applications" "${stage}${prefix}/share/applications/*.desktop")
foreach(entry IN LISTS entries)
  velmora_link("${prefix}/share/applications/${entry}" "/usr/share/applications/${entry}")
endforeach()

file(GLOB_RECURSE icons RELATIVE "${stage}${prefix}/share/icons" "${stage}${prefix}/share/icons/*.png")
foreach(icon IN LISTS icons)
  velmora_link("${prefix}/share/icons/${icon}" "/usr/share/icons/${icon}")
endforeach()
