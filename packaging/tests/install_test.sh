#!/usr/bin/env bash
# cmake --install into a fresh prefix puts there exactly the files of the install list.
#   install_test.sh <build dir> <install-list> <programs>
set -u
build=$1 list=$2 programs=$3
here=$(dirname "$0")
. "$here/expected_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cmake --install "$build" --prefix "$work/prefix" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "cmake --install failed"
    exit 1
fi
expected_files "$list" "$programs" "" >"$work/expected"
found_files "$work/prefix" >"$work/found"
if ! diff -u "$work/expected" "$work/found"; then
    echo "installed files differ from the install list (- expected, + installed)"
    exit 1
fi
for program in ${programs//;/ }; do
    if [ ! -x "$work/prefix/bin/$program" ]; then
        echo "bin/$program is not executable"
        exit 1
    fi
done
echo "installed: $(wc -l <"$work/found") files"
