# Debian's JUCE decodes pictures with the system's libpng, libjpeg and zlib instead of its bundled
# copies. A Windows build links static builds of the same libraries from ORVIK_WINDOWS_LIBRARIES_PREFIX
# (tools/windows/cross-build-and-test.sh makes them), under the target name the Linux build uses.
set(ORVIK_WINDOWS_LIBRARIES_PREFIX "" CACHE PATH "Prefix of the static libpng and libjpeg built for Windows")

if(NOT EXISTS "${ORVIK_WINDOWS_LIBRARIES_PREFIX}/lib/libpng.a" OR NOT EXISTS "${ORVIK_WINDOWS_LIBRARIES_PREFIX}/lib/libjpeg.a")
    message(FATAL_ERROR "ORVIK_WINDOWS_LIBRARIES_PREFIX must hold static libpng and libjpeg for Windows")
endif()

find_library(ORVIK_WINDOWS_ZLIB NAMES libz.a REQUIRED)

add_library(pkgconfig_JUCE_IMG_LINUX_DEPS INTERFACE)
add_library(juce::pkgconfig_JUCE_IMG_LINUX_DEPS ALIAS pkgconfig_JUCE_IMG_LINUX_DEPS)
target_include_directories(pkgconfig_JUCE_IMG_LINUX_DEPS INTERFACE "${ORVIK_WINDOWS_LIBRARIES_PREFIX}/include")
target_link_libraries(pkgconfig_JUCE_IMG_LINUX_DEPS INTERFACE
    "${ORVIK_WINDOWS_LIBRARIES_PREFIX}/lib/libpng.a"
    "${ORVIK_WINDOWS_LIBRARIES_PREFIX}/lib/libjpeg.a"
    "${ORVIK_WINDOWS_ZLIB}")
