# Helper of check-windows-compile.sh: turns the Linux build's compile_commands.json into one GCC
# response file per source under src/ and tests/, with the include folders and defines of that
# source and the flags of a syntax-only Windows compile.
#   cmake -DSOURCE=<checkout> -DBUILD=<build folder> -DWORK=<output folder> -P check-windows-compile.cmake
cmake_minimum_required(VERSION 3.25)

file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
    message(FATAL_ERROR "${BUILD}/compile_commands.json lists no sources")
endif()

# GCC response files: a backslash takes the next character literally.
function(quote_argument out value)
    string(REGEX REPLACE "([\\\\\"' \t])" "\\\\\\1" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(common -std=c++20 -fsyntax-only -fcoroutines -DUNICODE -D_UNICODE -Wall -Wextra -Werror
    -isystem "${WORK}/include")
set(written 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON source GET "${commands}" ${i} file)
    # The Windows build builds src/ and tests/; tools/ (a Linux tool), fuzz/ and the generated
    # moc units in the build folder are left out.
    if(NOT source MATCHES "^${SOURCE}/(src|tests)/")
        continue()
    endif()
    string(JSON command GET "${commands}" ${i} command)
    separate_arguments(tokens UNIX_COMMAND "${command}")
    list(POP_FRONT tokens) # the Linux compiler
    set(args ${common})
    set(next "")
    foreach(token IN LISTS tokens)
        if(next STREQUAL "skip")
            set(next "")
        elseif(next STREQUAL "isystem")
            set(next "")
            if(token STREQUAL "/usr/include")
                continue() # glibc's headers must never stand in for MinGW's
            endif()
            # Qt's platform definitions for a Windows GCC, not Linux's.
            string(REGEX REPLACE "/mkspecs/linux-g\\+\\+$" "/mkspecs/win32-g++" token "${token}")
            list(APPEND args -isystem "${token}")
        elseif(token STREQUAL "-isystem")
            set(next "isystem")
        elseif(token STREQUAL "-o" OR token STREQUAL "-c")
            set(next "skip")
        elseif(token MATCHES "^-DCPPHTTPLIB_")
            # Debian's cpp-httplib is built with OpenSSL, brotli and zlib; vcpkg's default port
            # that the Windows build uses has none of them.
        elseif(token MATCHES "^-[DI]")
            if(token STREQUAL "-I/usr/include")
                continue()
            endif()
            list(APPEND args "${token}")
        endif()
    endforeach()

    set(text "")
    foreach(arg IN LISTS args)
        quote_argument(quoted "${arg}")
        string(APPEND text "${quoted}\n")
    endforeach()
    quote_argument(quoted "${source}")
    string(APPEND text "${quoted}\n")
    string(REGEX REPLACE "^${SOURCE}/" "" name "${source}")
    string(REGEX REPLACE "[/.]" "_" name "${name}")
    file(WRITE "${WORK}/args/${name}.rsp" "${text}")
    if(written EQUAL 0)
        # The guard compiles with the flags of the first source.
        quote_argument(quoted "${WORK}/guard.cpp")
        string(REGEX REPLACE "[^\n]*\n$" "${quoted}\n" guard "${text}")
        file(WRITE "${WORK}/guard.rsp" "${guard}")
    endif()
    math(EXPR written "${written} + 1")
endforeach()
if(written EQUAL 0)
    message(FATAL_ERROR "no source under ${SOURCE}/src or ${SOURCE}/tests in ${BUILD}/compile_commands.json")
endif()
message(STATUS "${written} sources")
