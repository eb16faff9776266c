# A learned pair saved byte for byte, the BAM cleared and reshaped, the file
# loaded back, and the loaded matrix recalling the pair.
. "$(dirname "$0")/lib.sh"
start_app
to_menu
keys 1
for entry in "1 2" "2 1" "3 1" "4 1"; do
    text "$entry"; keys Enter
done
wait_for "Total B array size =           1"
keys Escape
wait_for "Enter your choice:"
keys 5
wait_for "Vector A"
keys + b + 1 Escape
wait_for "Enter your choice:"
keys 4
expect_screen save_prompt
text "pair.bam"; keys Enter
wait_for "Enter your choice:"
expect_file "$work/pair.bam" pair.bam
keys 2 1
wait_for "Current BAM parameter values"
text "1 12"; keys Enter
keys Escape
wait_for "Enter your choice:"
keys 3
text "pair.bam"; keys Enter
wait_for "Enter your choice:"
keys 5
wait_for "Vector A"
keys + 4
expect_screen loaded_recall
keys Escape
wait_for "Enter your choice:"
keys 6
expect_exit 0
