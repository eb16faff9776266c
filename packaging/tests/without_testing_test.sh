#!/usr/bin/env bash
# With -DBUILD_TESTING=OFF the suite configures even when GoogleTest and Google Benchmark
# cannot be found, and has no test and no test, benchmark or fuzz target.
#   without_testing_test.sh <source dir>
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

if ! cmake -S "$source" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1; then
    cat "$work/log"
    fail "configuring with BUILD_TESTING=OFF needs more than the programs do"
fi
tests=$(ctest --test-dir "$work" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "BUILD_TESTING=OFF still has $tests tests"
cmake --build "$work" --target help >"$work/targets" || fail "no target list"
if grep -E '_test$|_bench$|\.fuzz\.' "$work/targets"; then
    fail "BUILD_TESTING=OFF still builds the targets above"
fi
for program in drell varnok varnok-data assocmem; do
    grep -qx "\.\.\. $program" "$work/targets" || fail "no target for $program"
done
echo "configured without GoogleTest and Google Benchmark; no tests; programs: yes"
