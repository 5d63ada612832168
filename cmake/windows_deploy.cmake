# Install-time deployment of the Windows build (run by `cmake --install` and by CPack), in order:
#  1. One dependency scan, before anything else is deployed, of the executable, its own libraries
#     and the Qt plug-ins it ships, against vcpkg's DLL folder; every DLL found outside Windows' own folders is copied
#     beside the executable. Scanning the untouched tree finds each DLL in one place only: after
#     windeployqt the Qt DLLs would resolve both beside the executable and in vcpkg's folders, which
#     CMake rejects as conflicting.
#  2. windeployqt adds Qt's plug-in folders; the TLS plug-ins are copied if it left them out.
#  3. A check that the tree is complete: whatever the executable and its plug-ins load resolves inside
#     it or in Windows' folders, and the Windows platform and schannel TLS plug-ins are there.
#
# Set by windows.cmake before this script: VORNEX_DEPLOY_EXE (file name), VORNEX_DEPLOY_LIBRARIES (the
# console's own DLLs it loads while it runs, beside it; may be empty), VORNEX_DEPLOY_WINDEPLOYQT,
# VORNEX_DEPLOY_DLL_DIRS (vcpkg's bin folder), VORNEX_DEPLOY_PLUGIN_DIR (Qt's release plug-ins).

if(CMAKE_INSTALL_CONFIG_NAME STREQUAL "Debug")
    message(FATAL_ERROR "The installer is built from a release build (windeployqt --release).")
endif()

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(exe "${prefix}/${VORNEX_DEPLOY_EXE}")
# Scanned and deployed as the executable is: their Qt libraries are not among its imports.
set(own_libraries)
foreach(library IN LISTS VORNEX_DEPLOY_LIBRARIES)
    list(APPEND own_libraries "${prefix}/${library}")
endforeach()
# Plug-in folders the console needs (Widgets, SVG icons and images, Network with its TLS back ends).
set(plugin_types platforms styles imageformats iconengines tls networkinformation generic platforminputcontexts)

# Windows' own DLLs stay out of the package; the VC++ runtime comes from InstallRequiredSystemLibraries.
string(REPLACE "\\" "/" system_root "$ENV{SystemRoot}")
if(NOT system_root)
    set(system_root "C:/Windows")
endif()
# Case-insensitive match of the Windows folder (C:\WINDOWS, C:/Windows, ...) at the start of a path.
function(vornex_case_insensitive_prefix out text)
    string(LENGTH "${text}" n)
    set(regex "^")
    if(n GREATER 0)
        math(EXPR last "${n} - 1")
        foreach(i RANGE ${last})
            string(SUBSTRING "${text}" ${i} 1 c)
            string(TOLOWER "${c}" lower)
            string(TOUPPER "${c}" upper)
            if(c STREQUAL "/" OR c STREQUAL "\\")
                string(APPEND regex "[/\\\\]")
            elseif(c MATCHES "[A-Za-z0-9]")
                string(APPEND regex "[${lower}${upper}]")
            else()
                string(APPEND regex "[${c}]")
            endif()
        endforeach()
    endif()
    set(${out} "${regex}[/\\\\]" PARENT_SCOPE)
endfunction()
vornex_case_insensitive_prefix(windows_dll_regex "${system_root}")

function(vornex_is_under out path dirs)
    string(REPLACE "\\" "/" path "${path}")
    string(TOLOWER "${path}" path)
    set(${out} FALSE PARENT_SCOPE)
    foreach(dir IN LISTS dirs)
        string(REPLACE "\\" "/" dir "${dir}")
        string(TOLOWER "${dir}" dir)
        string(FIND "${path}" "${dir}/" at)
        if(at EQUAL 0)
            set(${out} TRUE PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# --- 1. Scan, then copy what vcpkg built --------------------------------------------------------
set(plugins)
foreach(type IN LISTS plugin_types)
    file(GLOB found "${VORNEX_DEPLOY_PLUGIN_DIR}/${type}/*.dll")
    list(APPEND plugins ${found})
endforeach()
if(NOT plugins)
    message(FATAL_ERROR "No Qt plug-ins under ${VORNEX_DEPLOY_PLUGIN_DIR}")
endif()

file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${exe}"
    MODULES ${plugins} ${own_libraries}
    DIRECTORIES ${VORNEX_DEPLOY_DLL_DIRS}
    RESOLVED_DEPENDENCIES_VAR deps
    UNRESOLVED_DEPENDENCIES_VAR missing
    CONFLICTING_DEPENDENCIES_PREFIX conflict
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES "${windows_dll_regex}")
if(missing)
    message(FATAL_ERROR "DLLs the console or its Qt plug-ins load were found neither in Windows nor in "
        "${VORNEX_DEPLOY_DLL_DIRS}: ${missing}")
endif()
# A DLL found twice (a copy in the install folder from an earlier install, or one that is also in a
# folder searched first): the one vcpkg built is the one to ship.
foreach(name IN LISTS conflict_FILENAMES)
    set(chosen)
    foreach(path IN LISTS conflict_${name})
        vornex_is_under(from_vcpkg "${path}" "${VORNEX_DEPLOY_DLL_DIRS}")
        if(from_vcpkg AND NOT chosen)
            set(chosen "${path}")
        endif()
    endforeach()
    if(NOT chosen)
        message(FATAL_ERROR "${name} found in several places, none of them vcpkg's: ${conflict_${name}}")
    endif()
    list(APPEND deps "${chosen}")
endforeach()
set(to_copy)
foreach(dep IN LISTS deps)
    vornex_is_under(inside "${dep}" "${prefix}")
    if(NOT inside)
        list(APPEND to_copy "${dep}")
    endif()
endforeach()
if(to_copy)
    file(INSTALL ${to_copy} DESTINATION "${prefix}")
endif()

# --- 2. Qt's plug-ins -----------------------------------------------------------------------------
execute_process(
    COMMAND "${VORNEX_DEPLOY_WINDEPLOYQT}" --release --no-translations --no-system-d3d-compiler
            --no-opengl-sw --no-compiler-runtime --dir "${prefix}" "${exe}" ${own_libraries}
    RESULT_VARIABLE deploy_result)
if(NOT deploy_result EQUAL 0)
    message(FATAL_ERROR "windeployqt failed: ${deploy_result}")
endif()
# HTTPS goes through Windows' own TLS (schannel): no OpenSSL DLLs to ship.
foreach(backend qschannelbackend qcertonlybackend)
    if(NOT EXISTS "${prefix}/tls/${backend}.dll" AND EXISTS "${VORNEX_DEPLOY_PLUGIN_DIR}/tls/${backend}.dll")
        file(INSTALL "${VORNEX_DEPLOY_PLUGIN_DIR}/tls/${backend}.dll" DESTINATION "${prefix}/tls")
    endif()
endforeach()

# --- 3. The tree is complete ----------------------------------------------------------------------
foreach(required platforms/qwindows.dll tls/qschannelbackend.dll)
    if(NOT EXISTS "${prefix}/${required}")
        message(FATAL_ERROR "${required} is missing from the install tree")
    endif()
endforeach()
file(GLOB shipped_plugins "${prefix}/*/*.dll")
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${exe}"
    MODULES ${shipped_plugins} ${own_libraries}
    DIRECTORIES "${prefix}" "${system_root}/System32" "${system_root}"
    RESOLVED_DEPENDENCIES_VAR shipped_deps
    UNRESOLVED_DEPENDENCIES_VAR missing
    CONFLICTING_DEPENDENCIES_PREFIX shipped_conflict
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES "${windows_dll_regex}")
if(missing)
    message(FATAL_ERROR "Not in the install tree but loaded by the console or its plug-ins: ${missing}")
endif()
