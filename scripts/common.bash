# What every script of the project shares, read at its top with `source`: the project's folder,
# the script's name in messages, the project's version (from project() in CMakeLists.txt, the
# one place it is kept), and the answers to --help (the script's opening comment) and --version.
# Not a script to run.

mxb_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The name the README calls it by: scripts/test, bench/run-all, .ci/run.
mxb_script="$(basename "$(dirname "$0")")/$(basename "$0")"

mxb_version() {
    sed -n 's/^project(MXBTools VERSION \([0-9.]*\).*/\1/p' "$mxb_root/CMakeLists.txt"
}

# The comment at the top of the script, below its #! line, without the comment marks.
mxb_help() {
    sed -n '2,${/^#/!q;s/^# \{0,1\}//;p}' "$0"
}

# --help or --version as the first word is answered, and the script ends there, having done
# nothing else.
mxb_common_options() {
    case "${1:-}" in
    -h | --help)
        mxb_help
        exit 0
        ;;
    --version)
        echo "$mxb_script (MXBTools) $(mxb_version)"
        exit 0
        ;;
    esac
}

# A wrong command line: the reason on standard error and exit code 2.
mxb_usage_error() {
    echo "$mxb_script: $1 (see $mxb_script --help)" >&2
    exit 2
}

# Installs those of the Debian packages named that are not installed yet (apt-get, through sudo
# when not root); says which on standard error.
mxb_install_missing() {
    local package missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]})) || return 0
    echo "$mxb_script: installing ${missing[*]}" >&2
    local as_root=()
    if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

# The package of Clang's sanitizer and fuzzer runtimes for the clang installed: they come with
# its major version (libclang-rt-14-dev on Debian 12, libclang-rt-19-dev on Debian 13), which
# Debian only recommends. Nothing where the distribution keeps them in clang's own packages.
mxb_clang_runtime_package() {
    local major
    major=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null | grep -o 'clang-[0-9]\+' | head -1)
    major=${major#clang-}
    [[ -n $major ]] || return 0
    if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
        echo "libclang-rt-$major-dev"
    fi
}
