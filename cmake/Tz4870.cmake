# tz4870_subsystem(<name> [UI <file>...] [DEPENDS <target>...])
# Builds the plain C++ sources of the calling folder into tz4870_<name> and
# hands the named window sources (Qt; those not written yet are passed over) to tz4870_ui, which the top level builds
# once every folder has spoken. A folder with no plain sources yet gives an
# interface library, so that dependants link regardless.
function(tz4870_subsystem name)
  cmake_parse_arguments(ARG "" "" "UI;DEPENDS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(ui_sources "")
  foreach(ui ${ARG_UI})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${ui})
      list(APPEND ui_sources ${CMAKE_CURRENT_SOURCE_DIR}/${ui})
    endif()
  endforeach()
  set(plain ${all_sources})
  if(ui_sources)
    list(REMOVE_ITEM plain ${ui_sources})
    set_property(GLOBAL APPEND PROPERTY TZ4870_UI_SOURCES ${ui_sources})
  endif()
  tz4870_library(tz4870_${name} "${plain}" ${ARG_DEPENDS} Threads::Threads)
endfunction()

# tz4870_library(<target> "<sources>" <dependency>...): a static library, or an
# interface library while the sources hold no .cpp file yet.
function(tz4870_library target sources)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# tz4870_gtest(<target> <library>...): every .cpp of the calling folder as one
# GoogleTest program (gmock_main unless the folder has its own main), each test
# registered with CTest. Windows run on the offscreen platform; fixture files
# are found through TZ4870_TEST_DATA, the folder's data/ directory.
function(tz4870_gtest target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gmock_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    TZ4870_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
