#!/usr/bin/env bash
# cmake --install into a fresh prefix puts there exactly the files of the install list,
# each compressed file as gzip -9n makes it: no name and no time in its header.
#   install_test.sh <build dir> <install-list> <programs>
set -u
build=$1 list=$2 programs=$3
here=$(dirname "$0")
. "$here/expected_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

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
while read -r file; do
    [[ $file == *.gz ]] || continue
    # Magic, deflate, no flags, time 0, maximum compression, made on Unix.
    header=$(od -An -tx1 -N10 "$work/prefix/$file" | tr -d ' \n')
    [ "$header" = 1f8b0800000000000203 ] || fail "$file: gzip header $header, not gzip -9n's"
    gzip -t "$work/prefix/$file" || fail "$file: not a whole gzip file"
done <"$work/found"
echo "installed: $(wc -l <"$work/found") files"
