# Version resource and Windows packaging. The resource is generated on every platform so that its
# ProductVersion can be checked by the tests here; only a Windows build compiles it in.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${CMAKE_BINARY_DIR}/vornex_version.rc @ONLY)
set(VORNEX_VERSION_RC ${CMAKE_BINARY_DIR}/vornex_version.rc)

if(WIN32)
    target_sources(vornex_dashboard PRIVATE ${VORNEX_VERSION_RC})
    set_target_properties(vornex_dashboard PROPERTIES WIN32_EXECUTABLE ON)
    # GetFileVersionInfo (version), SHGetKnownFolderPath (shell32), CoTaskMemFree (ole32).
    target_link_libraries(vornex_core PRIVATE version shell32 ole32)

    # Installed layout: the executable with Qt beside it, and assets/ (with .env) next to them,
    # where the program looks for its environment file.
    install(TARGETS vornex_dashboard RUNTIME DESTINATION .)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION assets)

    # windeployqt copies the Qt libraries and plug-ins the executable needs into the install tree.
    find_program(VORNEX_WINDEPLOYQT windeployqt HINTS "${Qt6_DIR}/../../../tools/Qt6/bin" "${QT6_INSTALL_PREFIX}/bin")
    if(NOT VORNEX_WINDEPLOYQT)
        message(FATAL_ERROR "windeployqt not found: it comes with the vcpkg qtbase port (tools/Qt6/bin)")
    endif()
    install(CODE "
        execute_process(
            COMMAND \"${VORNEX_WINDEPLOYQT}\" --release --no-translations --no-system-d3d-compiler
                    --no-opengl-sw --dir \"\${CMAKE_INSTALL_PREFIX}\" \"\${CMAKE_INSTALL_PREFIX}/vornex_dashboard.exe\"
            RESULT_VARIABLE deploy_result)
        if(NOT deploy_result EQUAL 0)
            message(FATAL_ERROR \"windeployqt failed: \${deploy_result}\")
        endif()")
    # The libraries vcpkg built (QCoro, QtKeychain, ...) that windeployqt does not know about.
    install(CODE "
        file(GET_RUNTIME_DEPENDENCIES
            EXECUTABLES \"\${CMAKE_INSTALL_PREFIX}/vornex_dashboard.exe\"
            RESOLVED_DEPENDENCIES_VAR deps
            DIRECTORIES \"$<TARGET_FILE_DIR:vornex_dashboard>\"
            PRE_EXCLUDE_REGEXES \"api-ms-.*\" \"ext-ms-.*\"
            POST_EXCLUDE_REGEXES \".*[Ss]ystem32/.*\\\\.dll\")
        file(INSTALL \${deps} DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")")
    include(InstallRequiredSystemLibraries)

    # The installer the self-update downloads: NSIS, "VORNEX-Dashboard-<version>-win64.exe".
    # Silent install for an administrator or a deployment tool: run it with /S.
    set(CPACK_GENERATOR NSIS)
    set(CPACK_PACKAGE_NAME "VORNEX-Dashboard")
    set(CPACK_PACKAGE_VENDOR "VORNEX")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VORNEX Dashboard, the restaurant staff console")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}.${VORNEX_BUILD_NUMBER}")
    set(CPACK_PACKAGE_FILE_NAME "VORNEX-Dashboard-${VORNEX_PRODUCT_VERSION}-win64")
    string(REPLACE "+" "-" CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "VORNEX Dashboard")
    set(CPACK_PACKAGE_EXECUTABLES "vornex_dashboard" "VORNEX Dashboard")
    set(CPACK_NSIS_DISPLAY_NAME "VORNEX Dashboard")
    set(CPACK_NSIS_PACKAGE_NAME "VORNEX Dashboard")
    set(CPACK_NSIS_INSTALLED_ICON_NAME "vornex_dashboard.exe")
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN "vornex_dashboard.exe")
    # A newer installer replaces the installed build instead of installing beside it.
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
    include(CPack)
endif()
