#!/bin/sh
# Builds the Windows installer here on Linux (CPack's NSIS generator with Debian's makensis) from the
# project's packaging settings around placeholder binaries, and checks what it does on a PC:
#   - installs for the signed-in user (no elevation, nothing under Program Files or HKLM),
#   - puts the VC++ runtime beside the executable,
#   - writes the site's environment file only when none is installed, never the demo one, and never
#     deletes it (updates uninstall the previous build first),
#   - refuses to configure without a usable site environment file.
# Then it runs the install-time deployment script (cmake/windows_deploy.cmake) on small MinGW-built
# PE files: DLLs found and copied once, also those only the console's own library needs, Windows'
# own left out, an incomplete tree refused.
# Usage: scripts/check-windows-installer.sh   (build folder: build-installer-check/)
# shellcheck disable=SC2016 # the single-quoted $ names are NSIS text, not shell expansions
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd -P)
WORK="$ROOT/build-installer-check"
failures=0

fail() {
    printf 'check-windows-installer: FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

command -v makensis >/dev/null 2>&1 || {
    echo "check-windows-installer: makensis not found (Debian package nsis; run scripts/bootstrap.sh)" >&2
    exit 1
}

rm -rf "$WORK"
mkdir -p "$WORK"

# A site file with a value found nowhere else, to find it inside the installer.
marker="site-$$-$(date +%s)"
SITE_ENV="$WORK/site settings.env"
cat >"$SITE_ENV" <<EOF
API_URL=https://api.$marker.example.test
FRONTEND_URL=https://app.$marker.example.test
VERSION_URL=https://updates.$marker.example.test
ENABLE_UPDATER=true
EOF

configure() { # <build dir> [cmake args...]
    dir=$1
    shift
    cmake -S "$ROOT/cmake/installer-check" -B "$dir" "$@" >"$dir.log" 2>&1
}

# --- Configuration refuses what would ship a wrong .env -------------------------------------------
expect_refused() { # <name> <text the error must contain> [cmake args...]
    name=$1
    text=$2
    shift 2
    if configure "$WORK/$name" "$@"; then
        fail "configure succeeded $name"
    elif ! tr -s ' \n' '  ' <"$WORK/$name.log" | grep -qF -- "$text"; then
        fail "configure $name failed without saying \"$text\" (see $WORK/$name.log)"
    fi
}
expect_refused "without-env-file" "VORNEX_ENV_FILE="
expect_refused "with-demo-env-file" "demo file" "-DVORNEX_ENV_FILE=$ROOT/assets/.env"
expect_refused "with-missing-env-file" "no such file" "-DVORNEX_ENV_FILE=$WORK/absent.env"
grep -v '^VERSION_URL' "$SITE_ENV" >"$WORK/no-version-url.env"
expect_refused "with-incomplete-env-file" "sets no VERSION_URL" "-DVORNEX_ENV_FILE=$WORK/no-version-url.env"

# --- The installer -------------------------------------------------------------------------------
BUILD="$WORK/build"
configure "$BUILD" "-DVORNEX_ENV_FILE=$SITE_ENV" || {
    cat "$BUILD.log" >&2
    echo "check-windows-installer: configure failed" >&2
    exit 1
}
(cd "$BUILD" && cpack -G NSIS >"$WORK/cpack.log" 2>&1) || {
    cat "$WORK/cpack.log" >&2
    echo "check-windows-installer: cpack -G NSIS failed" >&2
    exit 1
}

INSTALLER="$BUILD/VORNEX-Dashboard-1.0.0-1-win64.exe"
if [ ! -s "$INSTALLER" ]; then
    fail "no installer written: $INSTALLER"
elif [ "$(head -c 2 "$INSTALLER")" != "MZ" ] || ! grep -q "NullsoftInst" "$INSTALLER"; then
    fail "$INSTALLER is not an NSIS installer"
fi

NSI=$(find "$BUILD/_CPack_Packages" -name project.nsi | head -n 1)
[ -n "$NSI" ] || { fail "no generated project.nsi"; NSI=/dev/null; }

# Warnings (unused variables, unreachable labels) are errors here.
makensis -WX -V2 "$NSI" >"$WORK/makensis-wx.log" 2>&1 || fail "makensis -WX reports warnings: $WORK/makensis-wx.log"

has() { # <fixed text> <what it means>
    grep -qF -- "$1" "$NSI" || fail "$2 (no '$1' in $NSI)"
}
lacks() { # <extended regex> <what it means>
    if grep -nE -- "$1" "$NSI" >"$WORK/lacks.out"; then
        fail "$2: $(head -n 3 "$WORK/lacks.out" | tr '\n' ' ')"
    fi
}

# Per-user install: no elevation, the user's own folders and registry hive.
has 'RequestExecutionLevel user' "not installed at user level"
lacks 'RequestExecutionLevel +(admin|highest)' "asks for administrator rights"
has 'InstallDir "$LOCALAPPDATA\Programs\VORNEX Dashboard"' "default folder is not under the user's local application data"
lacks 'PROGRAMFILES' "refers to Program Files"
lacks '(HKLM|SHCTX|HKEY_LOCAL_MACHINE)' "uses the machine-wide registry"
lacks 'SetShellVarContext +all' "uses the all-users Start menu"
[ "$(grep -c 'SetShellVarContext current' "$NSI")" -ge 2 ] || fail "installer and uninstaller do not both use the user's shell folders"
has 'WriteRegStr HKCU "${UNINSTALL_KEY}"' "no uninstall entry under HKCU"
has '!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VORNEX Dashboard"' "uninstall key differs between builds or products"
has 'ReadRegStr $PREVIOUS_UNINSTALLER HKCU "${UNINSTALL_KEY}" "UninstallString"' "does not look for the installed build"
has "ExecWait '\"\$0\" /S _?=\$3'" "does not remove the installed build first"
has '!define MUI_FINISHPAGE_RUN_FUNCTION StartConsole' "finish page does not start the console through StartConsole"

# The site's .env: written once, guarded, never listed for deletion.
has "!define ENV_FILE \"$SITE_ENV\"" "does not take the configured environment file"
guard=$(grep -n 'IfFileExists "$INSTDIR\\assets\\.env" ' "$NSI" | head -n 1 | cut -d: -f1)
write=$(grep -n 'File "/oname=.env" "${ENV_FILE}"' "$NSI" | head -n 1 | cut -d: -f1)
label=$(grep -o 'IfFileExists "$INSTDIR\\assets\\.env" [A-Za-z_]*' "$NSI" | head -n 1 | awk '{print $3}')
if [ -z "$guard" ] || [ -z "$write" ] || [ -z "$label" ]; then
    fail ".env is not written under an IfFileExists guard"
else
    target=$(grep -n "^ *$label:" "$NSI" | head -n 1 | cut -d: -f1)
    if [ "$write" -le "$guard" ] || [ -z "$target" ] || [ "$target" -le "$write" ]; then
        fail "the IfFileExists guard does not skip the writing of .env (guard $guard, write $write, label ${target:-none})"
    fi
fi
lacks '^[^;]*(Delete|Rename)[^;]*\.env' "the uninstaller removes or moves .env"
lacks '^[^;]*RMDir +/r' "the uninstaller removes folders with their contents (and .env)"
lacks '^[^;]*File [^;]*\.env"? *$' "another File command writes a .env"

# The staged tree CPack packs (File /r) and deletes on uninstall.
STAGE=$(sed -n 's/^ *!define INST_DIR "\(.*\)"$/\1/p' "$NSI")
if [ -z "$STAGE" ] || [ ! -d "$STAGE" ]; then
    fail "no staged install tree"
else
    for f in vornex_dashboard.exe vcruntime140.dll msvcp140.dll assets/images/service.png tls/qschannelbackend.dll; do
        [ -f "$STAGE/$f" ] || fail "the installer does not hold $f at its place"
    done
    [ ! -e "$STAGE/bin" ] || fail "files are installed under bin/, away from the executable"
    [ ! -e "$STAGE/assets/.env" ] || fail "the demo .env is part of the installed files"
    has 'Delete "$INSTDIR\vcruntime140.dll"' "the VC++ runtime is not installed beside the executable"
fi

# The installer itself holds the site's file and not the demo's: built once more uncompressed.
sed 's|^\( *OutFile \).*|\1"'"$WORK"'/uncompressed.exe"|' "$NSI" >"$WORK/uncompressed.nsi"
if (cd "$(dirname "$NSI")" && makensis -V1 "-XSetCompress off" "$WORK/uncompressed.nsi") >"$WORK/uncompressed.log" 2>&1; then
    grep -q "api.$marker.example.test" "$WORK/uncompressed.exe" || fail "the site's environment file is not inside the installer"
    ! grep -q "127.0.0.1:8787" "$WORK/uncompressed.exe" || fail "the demo environment file is inside the installer"
else
    fail "uncompressed build failed: $WORK/uncompressed.log"
fi

# --- The deployment script (cmake/windows_deploy.cmake) on small PE files built with MinGW --------
# vcpkg's bin folder holds a.dll (needs b.dll) and c.dll; Qt's plug-ins: platforms/qwindows.dll
# (needs a.dll), tls/qschannelbackend.dll, sqldrivers/qsqlite.dll (needs c.dll; a folder the console
# does not ship). A stand-in windeployqt copies the platforms folder, and sqldrivers when asked to. Windows' own DLLs sit in a
# stand-in SystemRoot.
CC=x86_64-w64-mingw32-gcc
if ! command -v $CC >/dev/null 2>&1; then
    fail "$CC not found (Debian package g++-mingw-w64-x86-64): the deployment script is not checked"
else
    D="$WORK/deploy"
    mkdir -p "$D/src" "$D/vcpkg/bin" "$D/qt/platforms" "$D/qt/tls" "$D/qt/sqldrivers" "$D/Windows/System32"
    (
        cd "$D/src"
        echo 'int b(void){return 2;}' >b.c
        echo 'int b(void); int a(void){return b()+1;}' >a.c
        echo 'int a(void); int p(void){return a();}' >p.c
        echo 'int a(void); int main(void){return a();}' >m.c
        echo 'int b(void); int s(void){return b();}' >s.c
        $CC -shared -o ../vcpkg/bin/b.dll b.c -Wl,--out-implib,libb.a
        $CC -shared -o ../vcpkg/bin/c.dll b.c -Wl,--out-implib,libc2.a
        $CC -shared -o ../vcpkg/bin/a.dll a.c -L. -lb -Wl,--out-implib,liba.a
        $CC -shared -o ../qt/platforms/qwindows.dll p.c -L. -la
        cp ../vcpkg/bin/b.dll ../qt/tls/qschannelbackend.dll
        $CC -shared -o ../qt/sqldrivers/qsqlite.dll s.c -L. -lc2
        $CC -o vornex_dashboard.exe m.c -L. -la
        $CC -shared -o vornex_deferred.dll s.c -L. -lc2
    ) >"$D/build.log" 2>&1 || fail "MinGW build of the stand-ins failed: $D/build.log"
    # What the Windows folder provides, under the lower-case names the scan looks up.
    for dll in $(x86_64-w64-mingw32-objdump -p "$D/src/vornex_dashboard.exe" "$D"/vcpkg/bin/*.dll "$D"/qt/*/*.dll 2>/dev/null |
        sed -n 's/.*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u); do
        case $dll in a.dll | b.dll | c.dll) ;; *) : >"$D/Windows/System32/$dll" ;; esac
    done
    {
        echo '#!/bin/sh'
        echo 'while [ $# -gt 0 ]; do [ "$1" = --dir ] && dir=$2; shift; done'
        echo "mkdir -p \"\$dir/platforms\" && cp '$D/qt/platforms/qwindows.dll' \"\$dir/platforms/\""
        echo "[ -z \"\${WITH_SQL:-}\" ] || { mkdir -p \"\$dir/sqldrivers\" && cp '$D/qt/sqldrivers/qsqlite.dll' \"\$dir/sqldrivers/\"; }"
    } >"$D/windeployqt"
    chmod +x "$D/windeployqt"
    {
        echo 'set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)'
        echo 'set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)'
        echo 'set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND x86_64-w64-mingw32-objdump)'
        echo 'set(CMAKE_INSTALL_CONFIG_NAME Release)'
        echo 'set(VORNEX_DEPLOY_EXE vornex_dashboard.exe)'
        echo 'set(VORNEX_DEPLOY_LIBRARIES "$ENV{OWN_LIBRARIES}")'
        echo "set(VORNEX_DEPLOY_WINDEPLOYQT \"$D/windeployqt\")"
        echo "set(VORNEX_DEPLOY_DLL_DIRS \"$D/vcpkg/bin\" \"$D/Windows/System32\")"
        echo "set(VORNEX_DEPLOY_PLUGIN_DIR \"$D/qt\")"
        echo "include(\"$ROOT/cmake/windows_deploy.cmake\")"
    } >"$D/run.cmake"
    deploy() { # <folder> [VAR=value...]: runs the script on a folder holding the executable
        mkdir -p "$1" && cp "$D/src/vornex_dashboard.exe" "$1/"
        dir=$1
        shift
        env SystemRoot="$D/Windows" "$@" cmake -DCMAKE_INSTALL_PREFIX="$dir" -P "$D/run.cmake" >"$dir.log" 2>&1
    }
    if deploy "$D/tree"; then
        for f in a.dll b.dll platforms/qwindows.dll tls/qschannelbackend.dll; do
            [ -f "$D/tree/$f" ] || fail "deployment left out $f"
        done
        for f in c.dll kernel32.dll msvcrt.dll; do
            [ ! -e "$D/tree/$f" ] || fail "deployment copied $f, which nothing shipped needs or Windows provides"
        done
        # Again into the same folder, where the DLLs are now found twice.
        deploy "$D/tree" || fail "deploying into an installed folder again failed: $D/tree.log"
    else
        fail "deployment failed: $D/tree.log"
    fi
    if deploy "$D/unscanned" WITH_SQL=1; then
        fail "deployment accepted a plug-in whose c.dll is not in the tree"
    elif ! tr -s ' \n' '  ' <"$D/unscanned.log" | grep -qF "loaded by the console or its plug-ins: c.dll"; then
        fail "deployment with a plug-in missing c.dll failed for another reason: $D/unscanned.log"
    fi
    # The console's own library, which it loads while it runs: what that needs (c.dll) ships too.
    mkdir -p "$D/own" && cp "$D/src/vornex_deferred.dll" "$D/own/"
    if deploy "$D/own" OWN_LIBRARIES=vornex_deferred.dll; then
        for f in a.dll b.dll c.dll vornex_deferred.dll; do
            [ -f "$D/own/$f" ] || fail "deployment with the console's own library left out $f"
        done
    else
        fail "deployment with the console's own library failed: $D/own.log"
    fi
    rm "$D/vcpkg/bin/b.dll"
    if deploy "$D/missing"; then
        fail "deployment accepted an executable whose b.dll exists nowhere"
    elif ! tr -s ' \n' '  ' <"$D/missing.log" | grep -qF "Windows nor in"; then
        fail "deployment without b.dll failed for another reason: $D/missing.log"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "check-windows-installer: $failures check(s) failed" >&2
    exit 1
fi
echo "check-windows-installer: OK ($INSTALLER)"
