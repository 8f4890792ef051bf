# The chart engine under src/chart/ is drawn by widgets but must not know them: the desktop
# window, the phone chart and the benchmarks all drive it, and its tests run without a display.
# Fails when a file there includes a Qt Widgets header or anything from screens/, widgets/ or app/.
#
# Run as: cmake -DENGINE_DIR=<src/chart> -DWIDGETS_INCLUDE_DIR=<.../QtWidgets> -P this file
if(NOT ENGINE_DIR OR NOT WIDGETS_INCLUDE_DIR)
    message(FATAL_ERROR "ENGINE_DIR and WIDGETS_INCLUDE_DIR must be given")
endif()

# Every class header Qt Widgets installs (QWidget, QLabel, ...) has no extension.
file(GLOB widget_headers RELATIVE ${WIDGETS_INCLUDE_DIR} ${WIDGETS_INCLUDE_DIR}/Q*)
list(FILTER widget_headers EXCLUDE REGEX "\\.")
if(NOT widget_headers)
    message(FATAL_ERROR "no Qt Widgets headers found in ${WIDGETS_INCLUDE_DIR}")
endif()

file(GLOB_RECURSE engine_files ${ENGINE_DIR}/*.h ${ENGINE_DIR}/*.cpp)
set(offences "")
foreach(file ${engine_files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
        string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
        set(target "${CMAKE_MATCH_1}")
        set(bad FALSE)
        if(target MATCHES "^(screens|widgets|app)/" OR target MATCHES "^QtWidgets(/|$)")
            set(bad TRUE)
        else()
            list(FIND widget_headers "${target}" found)
            if(NOT found EQUAL -1)
                set(bad TRUE)
            endif()
        endif()
        if(bad)
            file(RELATIVE_PATH rel ${ENGINE_DIR} ${file})
            string(APPEND offences "  ${rel}: ${line}\n")
        endif()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "src/chart must not include widgets, screens or the app:\n${offences}")
endif()
list(LENGTH engine_files count)
message(STATUS "chart engine layering: ${count} files clean")
