# What the Windows installer holds besides the deployed program, and how it installs: NSIS, for the
# signed-in user only. Included by windows.cmake and by cmake/installer-check, which builds the same
# installer on Linux around placeholder binaries.
#
# Expects PROJECT_VERSION, VORNEX_BUILD_NUMBER and VORNEX_PRODUCT_VERSION, and the program installed
# at the root of the install tree (it reads assets/ beside its executable).

set(VORNEX_ENV_FILE "" CACHE FILEPATH
    "The site's environment file; the installer writes it as assets/.env when the folder has none")

# The installer's environment file is the deployment's, never the demo's (loopback address, updater
# off), and it carries the endpoints the console cannot start its screens without.
function(vornex_check_env_file out_var)
    set(hint "configure with -DVORNEX_ENV_FILE=<the site's .env> (or -DVORNEX_INSTALLER=OFF for a build without the installer)")
    if(NOT VORNEX_ENV_FILE)
        message(FATAL_ERROR "The Windows installer needs the site's environment file: ${hint}. "
            "The demo file assets/.env is never packaged.")
    endif()
    get_filename_component(env "${VORNEX_ENV_FILE}" REALPATH)
    if(NOT EXISTS "${env}" OR IS_DIRECTORY "${env}")
        message(FATAL_ERROR "VORNEX_ENV_FILE: no such file: ${VORNEX_ENV_FILE}")
    endif()
    get_filename_component(demo "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../assets/.env" REALPATH)
    if(env STREQUAL demo)
        message(FATAL_ERROR "VORNEX_ENV_FILE names the demo file assets/.env, which is never packaged: ${hint}.")
    endif()
    file(STRINGS "${env}" lines)
    foreach(key API_URL FRONTEND_URL VERSION_URL)
        set(found ${lines})
        list(FILTER found INCLUDE REGEX "^[ \t]*(export[ \t]+)?${key}[ \t]*=[ \t]*[^ \t#]")
        if(NOT found)
            message(FATAL_ERROR "VORNEX_ENV_FILE (${VORNEX_ENV_FILE}) sets no ${key}.")
        endif()
    endforeach()
    set(${out_var} "${env}" PARENT_SCOPE)
endfunction()

vornex_check_env_file(VORNEX_ENV_FILE_PATH)

# assets/ without the demo .env: the installer writes the site's file itself (see NSIS.template.in).
install(DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/../assets/" DESTINATION assets PATTERN ".env" EXCLUDE)

# The VC++ runtime beside the executable (the module's default is bin/), so the console starts on a
# PC where the redistributable was never installed.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

set(CPACK_GENERATOR NSIS)
# Values reach the NSIS script as written (backslashes, "$LOCALAPPDATA").
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME "VORNEX-Dashboard")
set(CPACK_PACKAGE_VENDOR "VORNEX")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VORNEX Dashboard, the restaurant staff console")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}.${VORNEX_BUILD_NUMBER}")
set(CPACK_PACKAGE_FILE_NAME "VORNEX-Dashboard-${VORNEX_PRODUCT_VERSION}-win64")
string(REPLACE "+" "-" CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "VORNEX Dashboard")
# The same key for every build, so a newer installer finds the installed build and removes it first
# instead of installing a second copy.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "VORNEX Dashboard")
set(CPACK_PACKAGE_EXECUTABLES "vornex_dashboard" "VORNEX Dashboard")
set(CPACK_NSIS_DISPLAY_NAME "VORNEX Dashboard")
set(CPACK_NSIS_PACKAGE_NAME "VORNEX Dashboard")
set(CPACK_NSIS_INSTALLED_ICON_NAME "vornex_dashboard.exe")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
# Per user: staff accounts are not administrators, and the self-update must install without one.
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\Programs")
# Read by cmake/NSIS.template.in.
set(CPACK_VORNEX_EXECUTABLE "vornex_dashboard.exe")
set(CPACK_VORNEX_ENV_FILE "${VORNEX_ENV_FILE_PATH}")
# CPack takes NSIS.template.in from the module path before its own.
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
include(CPack)
