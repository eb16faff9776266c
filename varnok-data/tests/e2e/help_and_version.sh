#!/usr/bin/env bash
# --help and --version of the built program: exit 0, nothing on standard error, the version
# line exactly, and help naming every command and option on a line that starts with it.
#   help_and_version.sh <varnok-data binary> <suite version>
set -uo pipefail
bin=$1 version=$2
status=0
out=$("$bin" --version 2> err) || { echo "--version failed"; status=1; }
[[ $out == "varnok-data (classic-nets) $version" ]] || { echo "version line: $out"; status=1; }
[[ -s err ]] && { echo "--version wrote to standard error"; status=1; }
help=$("$bin" --help 2> err) || { echo "--help failed"; status=1; }
[[ -s err ]] && { echo "--help wrote to standard error"; status=1; }
rm -f err
for word in from-idx from-csv from-libsvm check --rows= --columns= --label= --header --crop= \
            --pool= --skip= --count= --committees= --images-only --labels= --output= --help \
            --version --codes= --code-book= --class-names= --codes-of=; do
    grep -q -- "^  $word" <<< "$help" || { echo "--help has no line for $word"; status=1; }
done
# An answer that cannot be written is a failure, named on standard error.
for option in --help --version; do
    "$bin" "$option" > /dev/full 2> err
    code=$?
    [[ $code == 1 ]] || { echo "$option > /dev/full: exit code $code, expected 1"; status=1; }
    [[ $(cat err) == "varnok-data: standard output: cannot write: No space left on device" ]] ||
        { echo "$option > /dev/full: standard error: $(cat err)"; status=1; }
done
rm -f err
exit $status
