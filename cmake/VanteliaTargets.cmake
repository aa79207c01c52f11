# Common settings for every target of the project.
function(vantelia_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# A static library of one core folder or feature.
function(vantelia_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  vantelia_target_defaults(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# A QtTest executable registered with CTest.
function(vantelia_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vantelia_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Madrid")
endfunction()

# QML modules land under build/qml/<URI as folders>, where the tools look for them.
set(QT_QML_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml)

# The QML module of one core folder or feature (URI Vantelia.Core.Theme, Vantelia.Tasks …):
# QML compiled ahead of time, backed by the folder's static library (created here when the
# module has no C++), with a static plugin `<target>plugin` that the app links and imports
# with Q_IMPORT_QML_PLUGIN(<URI with "_" for ".">Plugin).
function(vantelia_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;RESOURCES;DEPENDENCIES" ${ARGN})
  if(NOT TARGET ${target})
    add_library(${target} STATIC)
    vantelia_target_defaults(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  # The type registrations include the QML_ELEMENT headers by their file name.
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES ${ARG_DEPENDENCIES})
  target_link_libraries(${target} PUBLIC Qt6::Qml Qt6::Quick)
endfunction()

# A test that renders with a real display server: it starts its own under xvfb-run, so it
# runs the same on a desktop, in CI and inside scripts/test's offscreen environment.
function(vantelia_add_ui_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vantelia_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS ui
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8;TZ=Europe/Madrid")
endfunction()
