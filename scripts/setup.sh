# Shared by ./run, ./test and .ci/run. Source it; it moves nowhere and sets `root` to the top of the tree.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# For every program of the sanitize build that these scripts run: a library's thread-local block that the allocator
# happens to place 16 bytes past a page is taken for an older loader's, and the leak check at exit reads a wild range
# out of the allocator's header before it and dies of signal 11, after the program did its work. The software
# renderer's code generator holds such a block on the thread that draws. The leak check reaches those blocks all the
# same: all that the loader allocates is one of its roots. Other builds do not read it; a setting of the caller wins.
[[ ${ASAN_OPTIONS:-} == *intercept_tls_get_addr=* ]] || export ASAN_OPTIONS=intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages NAME...: installs those of the named Debian packages that are missing.
install_packages() {
    local status package missing=()
    local -A installed=()
    # One query for all: `./run` asks on every start, and one query a package took half a second.
    while read -r status package; do
        if [ "$status" = installed ]; then installed[$package]=1; fi
    done < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true)
    for package in "$@"; do
        [ -n "${installed[$package]:-}" ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing ${missing[*]}" >&2
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

install_dependencies() {
    if ! command -v dpkg-query >/dev/null; then
        echo "Not a Debian system: install the equivalents of scripts/packages.txt yourself." >&2
        return 0
    fi
    # All were there at the last check, and still are while neither the list nor the system's package database has
    # changed since: the query took 0.03 s of every `./run` before the game started.
    local checked=$root/build/packages-checked
    if [ "$checked" -nt "$root/scripts/packages.txt" ] && [ "$checked" -nt /var/lib/dpkg/status ]; then return 0; fi
    local packages
    mapfile -t packages < <(grep -v -e '^#' -e '^$' "$root/scripts/packages.txt")
    install_packages "${packages[@]}"
    mkdir -p "$root/build"
    touch "$checked"
}

# build PRESET [TARGET...]: configures on first use, then builds. Progress goes to standard error. Ninja itself is
# asked, as `cmake --build` only starts it: that is half the time of a build with nothing to do, which `./run` waits
# for on every start. Ninja runs CMake again where the build's own files have changed; a CMAKE_BUILD_PARALLEL_LEVEL
# set still bounds its jobs, and a BUILD_MAX_LOAD set holds back new compiles while the load average stands above it.
build() {
    local preset=$1
    shift
    [ -f "$root/build/$preset/build.ninja" ] || cmake -S "$root" --preset "$preset" >&2
    ninja -C "$root/build/$preset" ${CMAKE_BUILD_PARALLEL_LEVEL:+-j "$CMAKE_BUILD_PARALLEL_LEVEL"} \
        ${BUILD_MAX_LOAD:+-l "$BUILD_MAX_LOAD"} "$@" >&2
}
