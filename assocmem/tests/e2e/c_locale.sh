# A locale that is not UTF-8: the frames and the title's axes come from the
# terminal's line-drawing set (between ^N and ^O), the blocks are a plain "#".
. "$(dirname "$0")/lib.sh"
lang=C show_charsets=1
start_app
expect_screen title
past_title
keys 5
keys + Right Right + b Down +
expect_screen edit_drawn
keys 8
expect_screen edit_complemented
keys Escape
wait_for "Enter your choice:"
keys Escape
expect_exit 0
