# tz4870_library(<target> [QT] [ENGINE] SOURCES <file>... [DEPENDS <target>...])
# A static library of the calling folder. Headers are included by their path
# from the project root ("acquisition/DataCapture.h"), so every library offers
# that root to whoever links it; nothing is put on a global include path.
# ENGINE marks a library a shared object may take in (the Python module
# does), so it is always built position-independent.
function(tz4870_library target)
  cmake_parse_arguments(ARG "QT;ENGINE" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  if(ARG_ENGINE)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} Threads::Threads)
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# tz4870_gtest(<target> SOURCES <file>... LIBS <library>...): one GoogleTest
# program, each test registered with CTest. Windows run on the offscreen
# platform; fixture files are found through TZ4870_TEST_DATA, the folder's
# data/ directory. A folder without its own main() gets gmock_main.
function(tz4870_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set(test_main GTest::gmock_main)
  foreach(source ${ARG_SOURCES})
    if(source MATCHES "(^|/)main\\.cpp$")
      set(test_main GTest::gmock)
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${test_main} Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    TZ4870_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data" TZ4870_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # A parameter without a printer would put a dump of its bytes into the
  # test's name ("40-byte object <A9-79 ...>"): the names are the suite's
  # own (a name generator, else the index).
  gtest_discover_tests(${target}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
