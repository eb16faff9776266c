#!/usr/bin/env bash
# scripts/deps on a PATH without dpkg-query and apt-get, as on a system that is not Debian:
# with everything there it lets the build go on (status 0, nothing missing); with tmux hidden
# as well it names tmux and fails, installing nothing.
#   deps_test.sh <scripts/deps>
set -u
deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

# A directory of links to every command on PATH but those named.
path_without() {
    local hidden=" $* " dir entry command name
    dir=$(mktemp -d "$work/path.XXXX")
    local IFS=:
    for entry in $PATH; do
        [ -d "$entry" ] || continue
        for command in "$entry"/*; do
            name=${command##*/}
            if [ ! -x "$command" ] || [ -d "$command" ]; then continue; fi
            [[ $hidden == *" $name "* ]] && continue
            [ -e "$dir/$name" ] || ln -s "$command" "$dir/$name"
        done
    done
    echo "$dir"
}

bare=$(path_without dpkg-query apt-get apt-cache)
PATH=$bare "$deps" >"$work/out" 2>&1
status=$?
cat "$work/out"
[ $status = 0 ] || fail "without dpkg-query and apt-get: status $status, expected 0"
grep -q '^missing: ' "$work/out" && fail "something reported missing on this machine"

no_tmux=$(path_without dpkg-query apt-get apt-cache tmux)
PATH=$no_tmux "$deps" >"$work/out" 2>&1
status=$?
cat "$work/out"
[ $status = 1 ] || fail "without tmux: status $status, expected 1"
grep -qx 'missing: the command tmux' "$work/out" || fail "tmux not named as missing"
grep -q '^installing' "$work/out" && fail "tried to install without apt-get"
echo "deps: goes on without the package tools, names what is missing"
