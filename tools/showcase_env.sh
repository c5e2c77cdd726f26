# Sourced by the screenshot scripts: the build folder, building a showcase
# program, and running it under Xvfb with a home folder of its own, so that
# no saved settings change the picture.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${OZL_BUILD_DIR:-$root/build}"
out="$build/screenshots"

# showcase_build <target>...: builds the targets (the whole tree when the
# build folder is not configured yet).
showcase_build() {
    if [ ! -f "$build/build.ninja" ]; then
        bash "$root/tools/build.sh"
    else
        cmake --build "$build" --target "$@" >/dev/null
    fi
}

# showcase_run <home name> <program> [argument]...: runs build/bin/<program>
# under Xvfb with a fresh home folder out/<home name>-home.
showcase_run() {
    local home="$out/$1-home"
    local program="$2"
    shift 2
    rm -rf "$home"
    mkdir -p "$home"
    env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/$program" "$@"
}
