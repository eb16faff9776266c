#!/usr/bin/env bash
# cpack -G DEB makes classic-nets_<version>_<arch>.deb: its files are those of the install
# list under usr/, its dependencies (found by dpkg-shlibdeps) name the C library and the
# terminal and compression libraries the programs link, and each unpacked program prints
# its version. lintian, when installed, finds no error and no warning in it. With
# "hardened", each program is hardened as Debian's are and carries no .comment section.
#   package_test.sh <build dir> <install-list> <programs> <version> [hardened]
set -u
build=$1 list=$2 programs=$3 version=$4 hardened=${5:-}
here=$(dirname "$0")
. "$here/expected_files.sh"
needs_package_tools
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
expected_files "$list" "$programs;package" "usr/" >"$work/expected"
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

if [ "$hardened" = hardened ]; then
    for program in ${programs//;/ }; do
        binary=$work/root/usr/bin/$program
        readelf -hldSW --dyn-syms "$binary" >"$work/elf" || fail "readelf $program failed"
        # PIE, bind-now, RELRO, the stack protector, the fortified printf family.
        for want in 'Type: +DYN \(Position-Independent Executable file\)' \
            '\(FLAGS\) +BIND_NOW' 'Flags: NOW PIE' 'GNU_RELRO' 'UND __stack_chk_fail@' \
            'UND __[a-z]+_chk@'; do
            grep -Eq "$want" "$work/elf" || fail "$program: no /$want/ in readelf's output"
        done
        grep -Eq ' \.comment ' "$work/elf" && fail "$program keeps its .comment section"
    done
fi

if command -v lintian >/dev/null; then
    # lintian says it would rather not run as root, and runs all the same.
    lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>"$work/lintian.err"
    status=$?
    cat "$work/lintian"
    grep -v 'running with root privileges' "$work/lintian.err"
    [ $status = 0 ] || fail "lintian finds errors or warnings (status $status)"
    echo "lintian: no error, no warning"
else
    echo "lintian is not installed: the package was not checked with it"
fi
echo "$(basename "$deb"): $(wc -l <"$work/found") files, dependencies and versions right"
