#!/usr/bin/env bash
# The programs are compiled and linked with every hardening flag dpkg-buildflags gives
# Debian's packages (hardening=+all), all but those that choose optimisation, debugging
# information or paths, which the build chooses itself.
#   hardening_flags_test.sh <build dir> <programs>
set -u
build=$1 programs=$2
if ! command -v dpkg-buildflags >/dev/null; then
    echo "skipped: dpkg-buildflags is not installed (dpkg-dev)"
    exit 77
fi
status=0
debian() {  # debian <CPPFLAGS|CXXFLAGS|LDFLAGS>: the flags, one a line, as a plain package gets them
    env -i PATH="$PATH" DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" |
        tr ' ' '\n' | grep -Ev '^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*|)$'
}
for program in ${programs//;/ }; do
    # A source of the program itself, as the compilation database has it.
    compile=$(grep -F "\"command\": " "$build/compile_commands.json" |
        grep -F -- "-o CMakeFiles/$program.dir/" | head -1)
    [ -n "$compile" ] || { echo "$program: no compile command in compile_commands.json"; exit 1; }
    for flag in $(debian CPPFLAGS) $(debian CXXFLAGS); do
        if [[ " ${compile//\"/ } " != *" $flag "* ]]; then
            echo "$program is compiled without $flag"
            status=1
        fi
    done
    link=$build/$program/CMakeFiles/$program.dir/link.txt
    [ -f "$link" ] || continue  # a generator other than Makefiles keeps no link.txt
    for flag in $(debian LDFLAGS); do
        if [[ " $(cat "$link") " != *" $flag "* ]]; then
            echo "$program is linked without $flag"
            status=1
        fi
    done
done
[ $status = 0 ] || exit 1
# shellcheck disable=SC2046
echo "compiled and linked with:" $(debian CPPFLAGS) $(debian CXXFLAGS) $(debian LDFLAGS)
