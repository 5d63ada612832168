# Version resource and Windows packaging. The resource is generated on every platform so that its
# ProductVersion can be checked by the tests here; only a Windows build compiles it in.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${CMAKE_BINARY_DIR}/vornex_version.rc @ONLY)
set(VORNEX_VERSION_RC ${CMAKE_BINARY_DIR}/vornex_version.rc)

if(WIN32)
    target_sources(vornex_dashboard PRIVATE ${VORNEX_VERSION_RC})
    set_target_properties(vornex_dashboard PROPERTIES WIN32_EXECUTABLE ON)
    # GetFileVersionInfo (version), SHGetKnownFolderPath (shell32), CoTaskMemFree (ole32).
    target_link_libraries(vornex_core PRIVATE version shell32 ole32)

    # The installer needs the site's environment file (-DVORNEX_ENV_FILE); a build for development
    # or tests can go without it.
    option(VORNEX_INSTALLER "Install rules and the NSIS installer (needs VORNEX_ENV_FILE)" ON)
    if(VORNEX_INSTALLER)
        # Installed layout: the executable with its DLLs beside it, Qt's plug-ins in their folders
        # and assets/ (with the site's .env), where the program looks for its environment file.
        install(TARGETS vornex_dashboard RUNTIME DESTINATION .)
        install(TARGETS vornex_deferred LIBRARY DESTINATION .)

        # vcpkg puts windeployqt (qttools up to Qt 6.4, qtbase later) in <prefix>/tools/Qt6/bin.
        find_program(VORNEX_WINDEPLOYQT windeployqt
            HINTS "${QT6_INSTALL_PREFIX}/tools/Qt6/bin" "${Qt6_DIR}/../../tools/Qt6/bin"
                  "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
        if(NOT VORNEX_WINDEPLOYQT)
            message(FATAL_ERROR "windeployqt not found: vcpkg installs it in <vcpkg_installed>/<triplet>/tools/Qt6/bin")
        endif()
        set(dll_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
        if(VCPKG_INSTALLED_DIR AND VCPKG_TARGET_TRIPLET)
            list(APPEND dll_dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin")
        endif()
        list(REMOVE_DUPLICATES dll_dirs)
        install(CODE "
            set(VORNEX_DEPLOY_EXE \"$<TARGET_FILE_NAME:vornex_dashboard>\")
            set(VORNEX_DEPLOY_LIBRARIES \"$<TARGET_FILE_NAME:vornex_deferred>\")
            set(VORNEX_DEPLOY_WINDEPLOYQT \"${VORNEX_WINDEPLOYQT}\")
            set(VORNEX_DEPLOY_DLL_DIRS \"${dll_dirs}\")
            set(VORNEX_DEPLOY_PLUGIN_DIR \"${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}\")")
        install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/windows_deploy.cmake)

        # assets/, the VC++ runtime and the NSIS installer ("VORNEX-Dashboard-<version>-win64.exe",
        # per user; silent install with /S).
        include(${CMAKE_CURRENT_LIST_DIR}/windows_packaging.cmake)
    endif()
endif()
