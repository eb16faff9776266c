# shellcheck shell=bash
# Sourced by the install and package tests. expected_files <install-list> <programs> <prefix>
# prints, sorted, the paths the list holds for the suite and the given programs, each after
# <prefix>.
expected_files() {
    local list=$1 programs=" $2 " prefix=$3 owner path
    programs=${programs//;/ }
    while read -r owner path; do
        case $owner in '#'* | '') continue ;; esac
        if [ "$owner" = - ] || [[ $programs == *" $owner "* ]]; then echo "$prefix$path"; fi
    done <"$list" | LC_ALL=C sort
}

# found_files <dir>: every file and link under <dir>, relative to it, sorted.
found_files() {
    (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# needs_package_tools: ends a package test as skipped (77) where Debian's package tools
# are missing.
needs_package_tools() {
    local tool
    for tool in dpkg dpkg-deb dpkg-shlibdeps; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed (the package needs Debian's package tools)"
            exit 77
        fi
    done
}
