# On Windows the dependencies come from vcpkg (see vcpkg.json) rather than pkg-config. The build
# refers to them by the pkg-config target names it uses on Debian.
find_package(unofficial-nayuki-qr-code-generator CONFIG REQUIRED)
find_path(VORNEX_QRCODEGEN_INCLUDE qrcodegen.hpp PATH_SUFFIXES nayuki-qr-code-generator qrcodegen REQUIRED)
add_library(PkgConfig::QRCODEGEN INTERFACE IMPORTED)
target_link_libraries(PkgConfig::QRCODEGEN INTERFACE
    unofficial::nayuki-qr-code-generator::nayuki-qr-code-generator)
target_include_directories(PkgConfig::QRCODEGEN INTERFACE ${VORNEX_QRCODEGEN_INCLUDE})

# Qt 6's plug-in folder for the configuration built (vcpkg keeps debug plug-ins under debug/), for
# the tests' QT_PLUGIN_PATH.
if(TARGET Qt6::QOffscreenIntegrationPlugin)
    set(VORNEX_QT_PLUGIN_DIR "$<TARGET_FILE_DIR:Qt6::QOffscreenIntegrationPlugin>/..")
else()
    set(VORNEX_QT_PLUGIN_DIR "${QT6_INSTALL_PREFIX}/$<$<CONFIG:Debug>:debug/>${QT6_INSTALL_PLUGINS}")
endif()

if(VORNEX_BUILD_TESTS)
    # Test-only: the loopback backend.
    find_package(httplib CONFIG REQUIRED)
    add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
    target_link_libraries(PkgConfig::HTTPLIB INTERFACE httplib::httplib)
endif()
