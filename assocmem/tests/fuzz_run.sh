# scripts/fuzz-run, which runs assocmem's fuzz targets, given a relative path to
# a target that changes its working directory (as some targets do): the corpus
# and the findings still land beside the binary, and anything a target leaves in
# its temporary directory fails the run. A stand-in plays the libFuzzer binary.
set -u
fuzz_run=$(realpath "$1")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$base/build/sub" "$base/seeds" "$base/tmp"
echo seed >"$base/seeds/one"
# Moves away, then writes a unit into its corpus (the first directory given), reads
# a seed (the second) and writes a finding under its prefix; leaves a file in its
# temporary directory when LEAVE is set.
cat >"$base/build/sub/target" <<'EOF'
#!/usr/bin/env bash
dirs=()
for arg; do
    case $arg in
        -artifact_prefix=*) prefix=${arg#*=} ;;
        -*) ;;
        *) dirs+=("$arg") ;;
    esac
done
cd / || exit 2
echo unit >"${dirs[0]}/unit" || exit 3
[ -f "${dirs[1]}/one" ] || exit 4
echo found >"${prefix}finding" || exit 5
[ -z "${LEAVE:-}" ] || echo x >"$TMPDIR/left"
EOF
chmod +x "$base/build/sub/target"
cd "$base/build" || fail "no build directory"

TMPDIR=$base/tmp "$fuzz_run" sub/target ../seeds 1 || fail "a clean run failed"
[ -f sub/target.corpus/unit ] || fail "no corpus beside the binary"
[ -f sub/target.findings/finding ] || fail "no findings beside the binary"

out=$(LEAVE=1 TMPDIR=$base/tmp "$fuzz_run" sub/target ../seeds 1 2>&1) &&
    fail "a run that left a file passed"
[ "$out" = "fuzz-run: target left in its temporary directory: left" ] || fail "message: $out"
[ -z "$(ls -A "$base/tmp")" ] || fail "the run's temporary directory was left: $(ls -A "$base/tmp")"
echo ok
