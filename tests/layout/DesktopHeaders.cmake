# Fails when a Qt, xcb, X11 or AT-SPI header is included outside the folders that hold the desktop
# code, so that the core, the platform services and the command-line modes stay toolkit-free.
# Run as: cmake -DSOURCE_DIR=<repository> -P DesktopHeaders.cmake

set(allowed
    "^src/platform/x11/" "^src/platform/atspi/" "^src/platform/qt/" "^src/panel/qt/" "^src/app/qt/"
    "^tests/platform/x11/" "^tests/platform/atspi/" "^tests/platform/qt/" "^tests/panel/qt/" "^tests/app/qt/"
    "^bench/platform/x11/" "^bench/panel/qt/" "^bench/app/qt/"
    # The tests' desktop helpers: new ones go in tests/support/desktop/.
    "^tests/support/desktop/" "^tests/support/AccessibilityProbe\\.cpp$" "^tests/support/WidgetTestMain\\.cpp$"
    "^tests/support/XSettingsOwner\\.(h|cpp)$" "^tests/support/XvfbServer\\.(h|cpp)$")

# <QWidget>, <QtCore/qglobal.h>, <qglobal.h>, <xcb/xcb.h>, <X11/Xlib.h>, <atspi/atspi.h>, quoted or not.
set(desktopInclude
    "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>\"]*|q[a-z0-9_]+\\.h|xcb/[^>\"]*|X11/[^>\"]*|atspi/[^>\"]*|at-spi-2\\.0/[^>\"]*)[>\"]")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
    "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tests/*.cpp"
    "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/bench/*.cpp")

set(misplaced "")
foreach(source IN LISTS sources)
    set(permitted FALSE)
    foreach(folder IN LISTS allowed)
        if(source MATCHES "${folder}")
            set(permitted TRUE)
        endif()
    endforeach()
    if(permitted)
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "${desktopInclude}")
    foreach(line IN LISTS includes)
        string(STRIP "${line}" line)
        list(APPEND misplaced "${source}: ${line}")
    endforeach()
endforeach()

if(misplaced)
    list(JOIN misplaced "\n  " report)
    message(FATAL_ERROR "desktop headers outside the desktop folders:\n  ${report}")
endif()
