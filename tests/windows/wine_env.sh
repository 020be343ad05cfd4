# The environment in which the Windows programs run under Wine, for the tests.
# Sourced, not run:
#
#   WINE_ROOT=build-windows/wine . tests/windows/wine_env.sh || exit 1
#
# With no WINE_ROOT, the root is $WINE_BUILD_DIR/wine, or else $1/wine when
# the first argument is the build folder (of the sourcing script, or given to
# `.` in shells that pass arguments).
#
# Everything Wine keeps lives in the root: the prefix, HOME and
# XDG_RUNTIME_DIR. The prefix is made once (wineboot, about 20 seconds) with
# the settings the intro needs, and a marker file says when it is complete;
# later calls only set the variables. Making it needs no X server, and
# neither do console programs run in it. Parallel callers wait for one
# another (flock) while the prefix is made. Relies on: wine, wineboot,
# wineserver, timeout; flock when there is one.
#
# WINE_DESKTOP=none makes a prefix without the virtual desktop: programs then
# meet the X server's own screen and its modes, as on a desktop whose driver
# lists nothing as small as 320x240 (a root of its own is wise for it).
[ "$WINE_DESKTOP" = none ] || WINE_DESKTOP=640x480

# The marker's content: a different text makes the prefix anew.
WINE_ENV_VERSION="wine_env 1: desktop $WINE_DESKTOP, gdi renderer, no crash dialog"

wine_env_make_prefix() {
    rm -rf "$WINEPREFIX" "$WINE_ROOT/prefix.done"
    # Without a display wineboot shows no window and needs no X server.
    if ! (unset DISPLAY WAYLAND_DISPLAY; timeout 300 wineboot -u) >"$WINE_ROOT/wineboot.log" 2>&1; then
        echo "wine_env: wineboot could not make the prefix $WINEPREFIX:" >&2
        cat "$WINE_ROOT/wineboot.log" >&2
        return 1
    fi
    # A virtual desktop (unless WINE_DESKTOP=none): the only way to change
    # the display mode on a bare X server (Xvfb has no mode list). No GPU here: Direct3D draws with GDI.
    # A crash ends the program instead of waiting in a dialog.
    cat >"$WINE_ROOT/settings.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Direct3D]
"renderer"="gdi"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
    if [ "$WINE_DESKTOP" != none ]; then
        printf '\n[%s]\n"Desktop"="Default"\n\n[%s]\n"Default"="%s"\n' 'HKEY_CURRENT_USER\Software\Wine\Explorer' \
            'HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops' "$WINE_DESKTOP" >>"$WINE_ROOT/settings.reg"
    fi
    if ! (unset DISPLAY WAYLAND_DISPLAY; timeout 120 wine reg import "$WINE_ROOT/settings.reg") \
            >>"$WINE_ROOT/wineboot.log" 2>&1; then
        echo "wine_env: the settings could not be written into $WINEPREFIX:" >&2
        cat "$WINE_ROOT/wineboot.log" >&2
        return 1
    fi
    # The server writes the registry out when it ends; the settings hold from
    # the next program on.
    timeout 60 wineserver -k 2>/dev/null
    timeout 60 wineserver -w 2>/dev/null
    if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null ||
        { [ "$WINE_DESKTOP" != none ] && ! grep -q "\"Default\"=\"$WINE_DESKTOP\"" "$WINEPREFIX/user.reg"; }; then
        echo "wine_env: the settings did not reach $WINEPREFIX/user.reg" >&2
        return 1
    fi
    echo "$WINE_ENV_VERSION" >"$WINE_ROOT/prefix.done"
}

wine_env_setup() {
    if [ -z "$WINE_ROOT" ]; then
        if [ -n "$WINE_BUILD_DIR" ]; then
            WINE_ROOT="$WINE_BUILD_DIR/wine"
        elif [ -n "$1" ] && [ -d "$1" ]; then
            WINE_ROOT="$1/wine"
        else
            echo "wine_env: set WINE_ROOT or WINE_BUILD_DIR, or give the build folder as the first argument" >&2
            return 1
        fi
    fi
    for tool in wine wineboot wineserver timeout; do
        command -v "$tool" >/dev/null 2>&1 || { echo "wine_env: $tool is not installed" >&2; return 1; }
    done
    mkdir -p "$WINE_ROOT/home" "$WINE_ROOT/runtime" || return 1
    WINE_ROOT=$(cd "$WINE_ROOT" && pwd) || return 1
    chmod 700 "$WINE_ROOT/runtime"
    export WINE_ROOT
    export WINEPREFIX="$WINE_ROOT/prefix"
    export HOME="$WINE_ROOT/home"
    export XDG_RUNTIME_DIR="$WINE_ROOT/runtime"
    export WINEDEBUG=-all
    # No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    [ "$(cat "$WINE_ROOT/prefix.done" 2>/dev/null)" = "$WINE_ENV_VERSION" ] && return 0
    if command -v flock >/dev/null 2>&1; then
        {
            flock -w 600 9 || { echo "wine_env: gave up waiting for $WINE_ROOT/lock" >&2; return 1; }
            # Another caller may have made it while this one waited.
            [ "$(cat "$WINE_ROOT/prefix.done" 2>/dev/null)" = "$WINE_ENV_VERSION" ] || wine_env_make_prefix
        } 9>"$WINE_ROOT/lock"
    else
        wine_env_make_prefix
    fi
}

wine_env_setup "$@"
