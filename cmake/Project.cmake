# Helpers shared by every folder of the project.

# project_warnings(<target>): the project's warning set (errors with WERROR=ON).
function(project_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # -Wno-restrict: GCC 12 reports false overlaps inside std::string at -O2 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Layers. A target of the product sees the project's headers through an include view: a folder of links to
# the project folders it owns (`project_include_view`); the headers of another folder reach it only through a
# target it links. So a file of a lower layer that includes a header of a higher one does not compile.
# `project_layer` also gives the target its folder's rank; a target that links a target of a higher rank fails
# the configuration (checked once every folder is read). Ranks of folders that come later are set here already.
set(PROJECT_LAYER_RANKS
  toolbox/core=0 toolbox/ui=1 gpib=2 filecheck=2
  kelbus/driver=2 kelbus/msghandler=3 rqbus/port=2 rqbus/frame=3 rqbus/master=4 rqbus/master221=4
  tester/common=10 tester/commandset=10 tester/engine=11 tester/sequences=11 tester/shell=12)

# project_include_view(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
function(project_include_view target scope)
  set(root ${CMAKE_BINARY_DIR}/include-views/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()

# project_layer(<target> <folder>...): the target belongs to the layer of its first folder and sees the
# folders given (public: its clients see them too).
function(project_layer target)
  set(folders ${ARGN})
  list(GET folders 0 layer)
  set(rank "")
  foreach(entry ${PROJECT_LAYER_RANKS})
    if(entry MATCHES "^${layer}=([0-9]+)$")
      set(rank ${CMAKE_MATCH_1})
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY")
    project_include_view(${target} PRIVATE ${folders})
  else()
    project_include_view(${target} PUBLIC ${folders})
  endif()
  if(rank STREQUAL "")
    return()  # a folder without a rank: its own include view, no order checked
  endif()
  set_target_properties(${target} PROPERTIES PROJECT_LAYER ${layer} PROJECT_LAYER_RANK ${rank})
  # (a deferred call reads variables when it runs: the name goes in as text)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _project_check_layer [[${target}]])")
endfunction()

function(_project_check_layer target)
  get_target_property(rank ${target} PROJECT_LAYER_RANK)
  get_target_property(layer ${target} PROJECT_LAYER)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib ${libs})
    if(TARGET ${lib})
      get_target_property(other ${lib} PROJECT_LAYER_RANK)
      if(other AND other GREATER rank)
        get_target_property(otherLayer ${lib} PROJECT_LAYER)
        message(FATAL_ERROR "${target} (${layer}) must not use ${lib} (${otherLayer}): layers point one way")
      endif()
    endif()
  endforeach()
endfunction()

# project_shared_library(<name> <export-define> SOURCES ... [FOLDERS ...]):
# one shared library per deliverable, hidden visibility, export macro defined while building it; its sources
# and clients see the folders given (default: the folder that defines it).
function(project_shared_library name export_define)
  cmake_parse_arguments(ARG "" "" "SOURCES;FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    file(RELATIVE_PATH ARG_FOLDERS ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_compile_definitions(${name} PRIVATE ${export_define})
  project_layer(${name} ${ARG_FOLDERS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  project_warnings(${name})
endfunction()

# project_tests(<name> DIR <folder> LIBS ... [PROPERTIES <test property> <value> ...]): every tests/*.cpp of a
# folder in one GoogleTest program; each test case is registered with CTest so that ctest runs them in parallel
# (with the given test properties added). A test case has no time limit of its own: ctest's --timeout (the
# Makefile's, longer for the sanitizer build) is the one wall-clock limit, for a test that hangs.
function(project_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;PROPERTIES" ${ARGN})
  if(NOT BUILD_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # Each test program runs in a private home (sim/TestProcessHome.cpp): parallel tests share no user folders.
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/sim/TestProcessHome.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT EXISTS ${ARG_DIR}/main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  project_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()

# project_install_library(<name> DESCRIPTION <text> FOLDERS <folder>... [DEPENDS <package>...]
#                         [PKG_REQUIRES <pkg-config modules>]):
# installs the shared library, the public headers of its folders (not tests/ or detail/), a CMake package
# (find_package(<name>) gives <name>::<name>) and a pkg-config file <name>.pc.
function(project_install_library name)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "FOLDERS;DEPENDS;PKG_REQUIRES;EXTRA_HEADERS" ${ARGN})
  target_include_directories(${name} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS ${name} EXPORT ${name}Targets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  foreach(folder ${ARG_FOLDERS})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}
            FILES_MATCHING PATTERN "*.h" PATTERN "tests" EXCLUDE PATTERN "detail" EXCLUDE)
  endforeach()
  foreach(header ${ARG_EXTRA_HEADERS})
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/generated/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
  endforeach()
  install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  set(PKG_NAME ${name})
  set(PKG_DESCRIPTION "${ARG_DESCRIPTION}")
  set(PKG_DEPENDENCIES "")
  foreach(dep ${ARG_DEPENDS})
    string(APPEND PKG_DEPENDENCIES "find_dependency(${dep})\n")
  endforeach()
  string(REPLACE ";" " " PKG_REQUIRES "${ARG_PKG_REQUIRES}")
  set(out ${CMAKE_BINARY_DIR}/packages)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install/PackageConfig.cmake.in ${out}/${name}Config.cmake @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install/package.pc.in ${out}/${name}.pc.in @ONLY)
  # The prefix is known only when installing (cmake --install --prefix): the .pc file is written then.
  install(CODE "set(PC_IN [[${out}/${name}.pc.in]])
    set(PC_NAME ${name})
    set(PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
    include([[${PROJECT_SOURCE_DIR}/cmake/install/WritePkgConfig.cmake]])")
  install(FILES ${out}/${name}Config.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
endfunction()
