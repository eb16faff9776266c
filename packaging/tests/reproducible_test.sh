#!/usr/bin/env bash
# The package is the same, byte for byte, wherever and whenever it is built: the package of
# this build tree is made again from a copy of the sources at another path, built afresh
# with only the programs, later, and the two are compared. Every file of the package is
# dated by the sources (the last commit, in a git work tree of their own), the manual
# pages too, and no file holds a path of either build.
#   reproducible_test.sh <source dir> <build dir> <programs> <build type> <C compiler> <C++ compiler>
set -u
source=$1 build=$2 programs=$3 type=$4 cc=$5 cxx=$6
. "$(dirname "$0")/expected_files.sh"
needs_package_tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

package() {  # package <build dir> <output dir>: cpack makes the .deb there
    (cd "$1" && cpack -G DEB -B "$2") >"$2.log" 2>&1 || { cat "$2.log"; fail "cpack in $1 failed"; }
}
package "$build" "$work/first"
first=$(echo "$work"/first/*.deb)

# The times in the package, in seconds: one for all its files.
times=$(dpkg-deb --fsys-tarfile "$first" | TZ=UTC tar -tv --full-time |
    awk '{print $4 " " $5}' | sort -u)
[ "$(wc -l <<<"$times")" = 1 ] || fail "the package's files have several times: $times"
epoch=$(TZ=UTC date -d "$times" +%s)
if [ -z "${SOURCE_DATE_EPOCH+set}" ] &&
    [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
    commit=$(git -C "$source" log -1 --format=%ct)
    [ "$epoch" = "$commit" ] ||
        fail "the package is dated $times, the last commit $(TZ=UTC date -d "@$commit" '+%F %T'): build the tree again (a build after a commit configures it anew)"
    in_git=yes
fi
dpkg-deb -R "$first" "$work/root"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    date=$(zcat "$page" | sed -n '1s/^\.TH [^ ]* [0-9] \([^ ]*\) .*/\1/p')
    [ "$date" = "$(TZ=UTC date -d "@$epoch" +%F)" ] || fail "$(basename "$page") is dated $date"
done

# The copy: what git tracks and would track, or all but the build trees.
copy=$work/another/path/to/classic-nets
mkdir -p "$copy"
if [ "${in_git:-}" = yes ]; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -C "$copy" -xf -
else
    tar -C "$source" --exclude=./build -cf - . | tar -C "$copy" -xf -
fi
# Built as from a release's sources: no git, the date given.
export SOURCE_DATE_EPOCH=$epoch
if ! { cmake -S "$copy" -B "$work/again" -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=OFF \
    -DPROGRAMS="$programs" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" &&
    cmake --build "$work/again" -j 4; } >"$work/again.log" 2>&1; then
    cat "$work/again.log"
    fail "the build of the copy failed"
fi
package "$work/again" "$work/second"
second=$work/second/$(basename "$first")

if ! cmp "$first" "$second"; then
    dpkg-deb -R "$second" "$work/root2"
    diff -r "$work/root" "$work/root2"
    fail "the two builds give different packages"
fi

for dir in "$source" "$build" "$copy" "$work/again"; do
    for path in "$dir" "$(cd "$dir" && pwd -P)"; do
        found=$(grep -rlF -- "$path" "$work/root")
        [ -z "$found" ] || fail "the package holds the path $path in: $found"
    done
done
echo "$(basename "$first"): the same from two builds, dated $times, no build path in it"
