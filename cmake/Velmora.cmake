# Helpers shared by every module's CMakeLists.txt. Sources are globbed so that a
# new file in a module folder needs no edit of the build files.

set(VELMORA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_AUTOMOC OFF)

# A plain C++ library from every .cpp/.h in DIR; core libraries must not link Qt.
function(velmora_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB impl CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT impl)
    # Header-only (or not yet written): still a target others can link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A Qt Widgets library from every .cpp/.h in DIR, with moc.
function(velmora_ui_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB impl CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT impl)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE Qt6::Widgets ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARGN})
endfunction()

# One GoogleTest executable from every .cpp in DIR, registered with CTest.
function(velmora_tests name dir)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  # Compiled into each test executable (an archive member would be dropped, as
  # nothing references it but the sanitizer runtime).
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/common/testsupport/sanitizer/SanitizerOptions.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE velmora_testsupport GTest::gtest GTest::gtest_main ${ARGN})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A program placed at bin/SUBDIR/NAME (or bin/NAME when SUBDIR is "."), with the
# data folders copied beside it on every build so the build tree mirrors the
# installed tree.
function(velmora_program target subdir)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;DATA" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  if(subdir STREQUAL ".")
    set(outdir ${VELMORA_BIN_DIR})
    set(instdir bin)
  else()
    set(outdir ${VELMORA_BIN_DIR}/${subdir})
    set(instdir bin/${subdir})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${outdir})
  install(TARGETS ${target} RUNTIME DESTINATION ${instdir})
  set(copies)
  foreach(d IN LISTS P_DATA)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/${d} ${outdir})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/${d}/ DESTINATION ${instdir})
  endforeach()
  if(copies)
    add_custom_target(${target}_data ALL ${copies} COMMENT "Copying data files beside ${target}")
    add_dependencies(${target} ${target}_data)
  endif()
endfunction()

# A Google Benchmark executable from one source file.
function(velmora_benchmark name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARGN})
endfunction()
