#!/usr/bin/env bash
# Trains varnok on the example digits and classifies their distorted copies:
#   varnok/demo.sh <path of the built varnok binary>
set -euo pipefail
if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path of the built varnok binary>" >&2
    exit 2
fi
bin=$(realpath "$1")
cd "$(dirname "$0")/examples"
"$bin" -t7 -a -qdistorted digits
echo "(patterns 1-10 are the digits 0-9 with two dots flipped, 11-20 the same with three)"
