# Sourced by the Fashion-MNIST scripts: checks that the data set is installed, moves into the
# working directory (KEEP, made when missing and kept, or a temporary one removed at the end)
# and gives the timing helpers. Needs `data`, the directory of the IDX files.
for f in train-images-idx3-ubyte.gz train-labels-idx1-ubyte.gz t10k-images-idx3-ubyte.gz \
         t10k-labels-idx1-ubyte.gz; do
    [[ -r $data/$f ]] || { echo "no $data/$f: apt-get install dataset-fashion-mnist" >&2; exit 1; }
done
if [[ -n ${KEEP:-} ]]; then
    mkdir -p "$KEEP"
    work=$(realpath "$KEEP")
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
cd "$work"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
