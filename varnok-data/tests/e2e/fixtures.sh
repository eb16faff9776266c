# Small inputs made on the spot, sourced by the end-to-end tests.

# Four bytes, most significant first.
be32() {
    local n=$1
    printf "\\x$(printf %02x $((n >> 24 & 255)))\\x$(printf %02x $((n >> 16 & 255)))"
    printf "\\x$(printf %02x $((n >> 8 & 255)))\\x$(printf %02x $((n & 255)))"
}

# IDX images: idx_images COUNT ROWS COLUMNS; pixel k of image i is (i * 7 + k) % 256.
idx_images() {
    local count=$1 rows=$2 columns=$3 i k
    printf '\x00\x00\x08\x03'; be32 "$count"; be32 "$rows"; be32 "$columns"
    for ((i = 0; i < count; i++)); do
        for ((k = 0; k < rows * columns; k++)); do
            printf "\\x$(printf %02x $(((i * 7 + k) % 256)))"
        done
    done
}

# IDX labels: idx_labels LABEL...
idx_labels() {
    printf '\x00\x00\x08\x01'; be32 $#
    local l
    for l in "$@"; do printf "\\x$(printf %02x "$l")"; done
}

# IDX images of 4 x 4 in four classes: quadrant_images COUNT; image i, of class i % 4, is
# bright in that quadrant and dim elsewhere.
quadrant_images() {
    local count=$1 i r c v
    printf '\x00\x00\x08\x03'; be32 "$count"; be32 4; be32 4
    for ((i = 0; i < count; i++)); do
        for ((r = 0; r < 4; r++)); do
            for ((c = 0; c < 4; c++)); do
                if (((r / 2) * 2 + c / 2 == i % 4)); then v=$((180 + i)); else v=$(((i * 3 + r + c) % 40)); fi
                printf "\\x$(printf %02x $v)"
            done
        done
    done
}
