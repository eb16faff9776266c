#!/usr/bin/env bash
# cpack -G DEB makes classic-nets_<version>_<arch>.deb: its files are those of the install
# list under usr/, its dependencies (found by dpkg-shlibdeps) name the C library and the
# terminal and compression libraries the programs link, and each unpacked program prints
# its version.
#   package_test.sh <build dir> <install-list> <programs> <version>
set -u
build=$1 list=$2 programs=$3 version=$4
here=$(dirname "$0")
. "$here/expected_files.sh"
for tool in dpkg dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (the package needs Debian's package tools)"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/log" 2>&1; then
    cat "$work/log"
    fail "cpack failed"
fi
deb="$work/out/classic-nets_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(cd "$work/out" && ls -- *.deb)"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
expected_files "$list" "$programs" "usr/" >"$work/expected"
found_files "$work/root" >"$work/found"
diff -u "$work/expected" "$work/found" ||
    fail "packaged files differ from the install list (- expected, + packaged)"

[ "$(dpkg-deb -f "$deb" Package)" = classic-nets ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong package version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
wanted=("libc6" "libstdc\\+\\+6")
[[ " ${programs//;/ } " == *" assocmem "* ]] && wanted+=("libncursesw6|libncurses6")
[[ " ${programs//;/ } " == *" varnok-data "* ]] && wanted+=("zlib1g")
for want in "${wanted[@]}"; do
    grep -Eq "(^|, )($want)( |,|$)" <<<"$depends" || fail "Depends lacks $want"
done

for program in ${programs//;/ }; do
    out=$("$work/root/usr/bin/$program" --version </dev/null 2>&1)
    status=$?
    [ $status = 0 ] || fail "$program --version: exit status $status: $out"
    [ "$out" = "$program (classic-nets) $version" ] || fail "$program --version printed: $out"
done
echo "$(basename "$deb"): $(wc -l <"$work/found") files, dependencies and versions right"
