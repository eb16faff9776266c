#!/usr/bin/env bash
# The long options end to end, one case each: models saved and loaded, pass limits, --quiet,
# interrupts of long runs, failed saves.
#   real_work.sh <varnok binary> <case>     runs one case
#   real_work.sh --list                     names every case
set -uo pipefail

cases=(save_load_score max_passes_prefix quiet quiet_on_terminal interrupt_between_passes interrupt_long_pass
       second_signal_ends_run signal_outside_training read_only_directory write_fails
       private_files_stay_private full_disk_before_training save_fails_after_training
       fault_on_a_later_pass killed_while_training save_into_a_fifo)
if [[ ${1:-} == --list ]]; then
    printf '%s\n' "${cases[@]}"
    exit 0
fi
bin=$(realpath "$1") name=$2 here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
chmod 755 "$work"
pid=
finish() {
    [[ -n $pid ]] && kill -KILL "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
    chmod -R u+rwx "$work"
    rm -rf "$work"
}
trap finish EXIT
cd "$work"
cp "$here"/../../examples/*.pat .
status=0
fail() { echo "$*"; status=1; }
expect_rc() { [[ $1 == "$2" ]] || fail "exit code $1, expected $2"; }
# The invocation line, line 3, names the options; `mask` also hides the training time.
mask() { sed -E 's/training completed in -?[0-9]+ seconds\./training completed in N seconds./' "$@"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# N images (60000 unless given) of 8 random values in two categories, which no committee
# learns.
long_file() {
    awk -v n="${2:-60000}" 'BEGIN { srand(7); print "hdr 1 1 8"
                 for (r = 0; r < n; r++) { line = ""
                     for (k = 0; k < 8; k++) line = line int(rand() * 10) " "
                     print line (r % 2) } }' > "$1"
}

# Starts the program in the background with SIGINT and SIGTERM at their defaults (a shell
# without job control starts background jobs with SIGINT ignored).
start() {
    env --default-signal=INT,TERM "$bin" "$@" > out 2> err &
    pid=$!
}

# Waits (at most 60 s) until `file` holds `count` lines matching `pattern`.
wait_for() {
    local file=$1 pattern=$2 count=$3
    for _ in $(seq 600); do
        (($(grep -c -- "$pattern" "$file" 2> /dev/null) >= count)) && return 0
        kill -0 "$pid" 2> /dev/null || { fail "the program ended early"; return 1; }
        sleep 0.1
    done
    fail "no $count lines '$pattern' in $file"
    return 1
}

# Sends `signal` and waits for the end; sets rc and answer_ms (from the signal to the end).
signal_and_wait() {
    local sent
    sent=$(now_ms)
    kill -"$1" "$pid"
    wait "$pid"
    rc=$?
    pid=
    answer_ms=$(($(now_ms) - sent))
}

case $name in
save_load_score)
    "$bin" -t7 -a -qdistorted --save-model=d.model digits > trained 2> err
    expect_rc $? 0
    "$bin" --load-model d.model -qdistorted --score=digits.pat --predictions=p > loaded 2>> err
    expect_rc $? 0
    [[ -s err ]] && fail "standard error: $(cat err)"
    diff <(sed -n '/^Now in the Recognition Phase:/,$p' trained) \
         <(sed -n '/^Now in the Recognition Phase:/,/^\tpattern #20 /p' loaded) ||
        fail "recognition lines differ"
    grep -qxF 'loaded model d.model: 4 committees of 7 TLUs, 7 x 5 images' loaded ||
        fail "no model line"
    grep -qxF 'accuracy: 100.00% (30/30)' loaded || fail "no accuracy line"
    diff <(sed -n 's/^\tpattern #[0-9]* is //p' trained) p || fail "predictions differ"
    ;;
max_passes_prefix)
    "$bin" -t7 -a digits > full
    for n in 1 5 29 30 100; do
        "$bin" -t7 -a digits --max-passes="$n" > limited
        expect_rc $? 0
        lines=$(grep -n "^pass # $n"$'\t' full | cut -d: -f1)
        [[ -z $lines ]] && lines=$(grep -n '^pass # ' full | tail -n 1 | cut -d: -f1)
        diff <(head -n "$lines" full | sed 3d) <(head -n "$lines" limited | sed 3d) ||
            fail "the first $n passes differ"
        if ((n < 30)); then
            missed=$(sed -n "s/^pass # $n\tmissed \([0-9]*\).*/\1/p" full)
            want="training stopped by --max-passes=$n before a clean pass: the last pass missed"
            want+=" $missed of 30 records"
            [[ $(sed -n "$((lines + 1))p" limited) == "$want" ]] || fail "no stopped line for $n"
            grep -qxF "number of passes thru file: $n" limited || fail "pass count for $n"
        else
            diff <(mask full | sed 3d) <(mask limited | sed 3d) || fail "$n passes differ"
        fi
    done
    ;;
quiet)
    "$bin" -t7 -a -qdistorted digits > full
    "$bin" -t7 -a -qdistorted --quiet digits > out 2> err
    expect_rc $? 0
    diff <(mask full | sed 3d | grep -v -e $'^\tvarnok ' -e '^pass # ') <(mask out | sed 3d) ||
        fail "quiet standard output is not the classic one less the training log"
    diff <(sed -n 's/^pass # \([0-9]*\)\tmissed \([0-9]*\).*/\1 \2/p' full) \
         <(sed -n 's/^pass \([0-9]*\): missed \([0-9]*\) of 30 records (.*%), [0-9.]* s$/\1 \2/p' err) ||
        fail "progress lines differ from the pass lines: $(head -n 3 err)"
    ;;
quiet_on_terminal)
    # Standard error on a terminal (script gives it one): one line, rewritten for each pass.
    command -v script > /dev/null || { echo "skipped: no script command"; exit 77; }
    script -qec "'$bin' -t7 -a --quiet digits > /dev/null" /dev/null < /dev/null > raw
    expect_rc $? 0
    sed 's/\r$//' raw > screen  # the terminal's own carriage return at the line end
    [[ $(tr -cd '\r' < screen | wc -c) == 30 ]] || fail "not 30 rewrites: $(od -c screen | head)"
    [[ $(tr -cd '\n' < screen | wc -c) == 1 ]] || fail "not one line: $(od -c screen | head)"
    grep -q 'pass 30: missed 0 of 30 records (0.00%), [0-9.]* s' screen || fail "no last pass"
    ;;
interrupt_between_passes)
    # Passes short enough to end within half a second of the signal even in the sanitizer
    # build on a loaded machine, so the pass under way is finished, not cut short.
    long_file long.pat 15000
    start -t15 -a --quiet -qdistorted long.pat
    wait_for err '^pass ' 2 && signal_and_wait INT
    expect_rc "$rc" 0
    passes=$(grep -c '^pass ' err)
    grep -q '^training stopped by SIGINT before a clean pass: the last pass missed [0-9]* of 15000 records$' out ||
        fail "no stopped line: $(grep stopped out)"
    grep -qxF "number of passes thru file: $passes" out || fail "not $passes passes"
    grep -qxF $'\tpattern #20 is '"$(sed -n 's/^\tpattern #20 is //p' out)" out ||
        fail "no recognition after the interrupt"
    ((answer_ms < 2500)) || fail "answered in $answer_ms ms"
    ;;
interrupt_long_pass)
    # A single pass takes far longer than a second: it is cut short.
    long_file long.pat
    start -t32767 -a --quiet -qdistorted long.pat
    wait_for out '^initializing' 1 && sleep 0.2 && signal_and_wait TERM
    expect_rc "$rc" 0
    grep -q '^training stopped by SIGTERM before a clean pass: the last pass, cut short, missed [0-9]* of [0-9]* records$' out ||
        fail "no stopped line: $(grep stopped out)"
    grep -qxF "number of passes thru file: 1" out || fail "not one pass"
    grep -q '^Now in the Recognition Phase:' out || fail "no recognition after the interrupt"
    ((answer_ms < 2500)) || fail "answered in $answer_ms ms"
    echo "answered in $answer_ms ms"
    ;;
second_signal_ends_run)
    long_file long.pat
    for second in INT TERM; do
        start -t32767 -a --quiet long.pat
        wait_for out '^initializing' 1 && sleep 0.2 && kill -INT "$pid" && sleep 0.1 &&
            signal_and_wait "$second"
        want=$((128 + $(kill -l "$second")))
        expect_rc "$rc" "$want"
        grep -q 'training completed' out && fail "training completed after a second $second"
    done
    ;;
signal_outside_training)
    # Training is over and the recognition waits on a pipe: SIGINT has its default effect.
    mkfifo stream.pat
    exec 3<> stream.pat
    start -t7 -a -qstream digits
    for _ in $(seq 50); do
        [[ $(cat /proc/"$pid"/wchan 2> /dev/null) == *pipe* ]] && break
        sleep 0.1
    done
    signal_and_wait INT
    exec 3>&-
    expect_rc "$rc" 130
    ;;
read_only_directory)
    # Root writes wherever it likes: the run is then made as nobody.
    as=()
    if [[ $(id -u) == 0 ]]; then
        command -v setpriv > /dev/null || { echo "skipped: root without setpriv"; exit 77; }
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        "${as[@]}" test -x "$bin" || { echo "skipped: nobody cannot run $bin"; exit 77; }
    fi
    mkdir ro
    chmod 555 ro
    "${as[@]}" "$bin" -t7 -a --save-model=ro/d.model digits > out 2> err
    expect_rc $? 1
    [[ $(cat err) == "Aborting: can't write model file: Permission denied!" ]] ||
        fail "standard error: $(cat err)"
    grep -q initializing out && fail "training started before the path was tried"
    [[ -z $(ls -A ro) ]] || fail "left in ro: $(ls -A ro)"
    ;;
write_fails)
    # A file size limit of 1 KiB: the path passes its check, the model's 1.4 kB do not fit.
    # The limit's signal is left at its default: the program takes the failed write instead.
    # The model's space is reserved before training, so the run ends before any pass.
    (ulimit -f 1 && exec "$bin" -t7 -a --save-model=d.model digits) > out 2> err
    expect_rc $? 1
    [[ $(cat err) == "Aborting: can't write model file: File too large!" ]] ||
        fail "standard error: $(cat err)"
    grep -q '^pass # ' out && fail "training ran though the model could not be saved"
    rm out
    left=$(ls -A | grep -v -e '^digits.pat$' -e '^distorted.pat$' -e '^err$')
    [[ -z $left ]] || fail "left behind: $left"
    ;;
private_files_stay_private)
    # A model and predictions saved over files of mode 0600 stay readable by their owner only,
    # whatever the umask; a failed save leaves the old model whole, still 0600.
    printf 'old model\n' > d.model
    printf 'old answers\n' > d.codes
    chmod 600 d.model d.codes
    (umask 022 && exec "$bin" -t7 -a -qdistorted --save-model=d.model --predictions=d.codes \
        digits) > /dev/null 2> err
    expect_rc $? 0
    [[ $(stat -c %a d.model d.codes) == $'600\n600' ]] ||
        fail "modes after the save: $(stat -c %a d.model d.codes | tr '\n' ' ')"
    head -1 d.model | grep -q '^varnok-model 2$' || fail "d.model was not replaced"
    printf 'old model\n' > d.model
    (ulimit -f 1 && trap '' XFSZ && exec "$bin" -t7 -a --save-model=d.model digits) > /dev/null 2> err
    expect_rc $? 1
    [[ $(cat d.model) == "old model" && $(stat -c %a d.model) == 600 ]] ||
        fail "after the failed save: $(stat -c %a d.model) $(head -c 40 d.model)"
    left=$(ls -A | grep -v -e '^digits.pat$' -e '^distorted.pat$' -e '^err$' -e '^d\.model$' -e '^d\.codes$')
    [[ -z $left ]] || fail "left behind: $left"
    ;;
full_disk_before_training)
    # A file system of 64 KiB of our own (root, in a mount namespace of its own): with 8 KiB
    # free the model's 16 KiB at most are refused before training; with all free it is saved.
    [[ $(id -u) == 0 ]] && command -v unshare > /dev/null ||
        { echo "skipped: a small file system needs root and unshare"; exit 77; }
    mkdir small
    unshare -m --propagation private bash -c '
        mount -t tmpfs -o size=64k tmpfs small || exit 77
        head -c 57344 /dev/zero > small/filler 2> /dev/null
        "$1" -t7 -a --save-model=small/d.model digits > out 2> err
        echo $? > rc
        ls -A small > left
        rm small/filler
        "$1" -t7 -a --save-model=small/d.model digits > /dev/null 2> err2
        echo $? >> rc
        wc -c < small/d.model > size' _ "$bin"
    (($? == 77)) && { echo "skipped: no tmpfs could be mounted"; exit 77; }
    [[ $(cat rc) == $'1\n0' ]] || fail "exit codes $(cat rc | tr '\n' ' '), expected 1 0"
    [[ $(cat err) == "Aborting: can't write model file: No space left on device!" ]] ||
        fail "standard error: $(cat err)"
    grep -q '^pass # ' out && fail "training ran though the model could not be saved"
    [[ $(cat left) == filler ]] || fail "left on the full disk: $(cat left)"
    [[ -s err2 ]] && fail "standard error with room: $(cat err2)"
    (($(cat size) < 4000)) || fail "the saved model keeps its reserve: $(cat size) bytes"
    ;;
save_fails_after_training)
    # A device the test makes that takes no byte, as a full disk would after the reservation:
    # the answers still come, then the failure and exit code 1.
    mknod full c 1 7 2> /dev/null || { echo "skipped: no mknod here (needs root)"; exit 77; }
    "$bin" -t7 -a -qdistorted --predictions=p --save-model=full digits > out 2> err
    expect_rc $? 1
    [[ $(cat err) == "Aborting: can't write model file: No space left on device!" ]] ||
        fail "standard error: $(cat err)"
    grep -q $'^\tpattern #20 is ' out || fail "no recognition after the failed save"
    [[ $(wc -l < p) == 20 ]] || fail "predictions: $(wc -l < p) lines"
    # A device with no driver behind it, which only opening tells, opened at the save.
    mknod nodev c 240 0
    "$bin" -t7 -a -qdistorted --save-model=nodev digits > out 2> err
    expect_rc $? 1
    [[ $(cat err) == "Aborting: can't write model file: No such device or address!" ]] ||
        fail "standard error: $(cat err)"
    grep -q $'^\tpattern #20 is ' out || fail "no recognition after the save that could not open"
    ;;
fault_on_a_later_pass)
    # The training file turns unreadable between passes: the model of the passes made is
    # saved, and said so, before the abort.
    long_file long.pat
    start -t3 -a --quiet --save-model=d.model long.pat
    wait_for err '^pass ' 1 && printf 'x\n' > long.pat
    wait "$pid"
    rc=$?
    pid=
    expect_rc "$rc" 1
    grep -qxF 'Aborting: pattern file has no readable header!' err || fail "no abort: $(cat err)"
    saved=$(grep '^the model trained so far' err)
    [[ $saved =~ ^the\ model\ trained\ so\ far\ \(([0-9]+)\ passes\)\ is\ saved\ in\ d.model$ ]] ||
        fail "no saved line: $(cat err)"
    [[ $(tail -n 2 err | head -n 1) == "$saved" ]] || fail "the saved line is not before the abort"
    "$bin" --load-model=d.model > loaded 2>&1
    expect_rc $? 0
    grep -qxF 'loaded model d.model: 1 committees of 3 TLUs, 1 x 8 images' loaded ||
        fail "the saved model does not load: $(cat loaded)"
    ;;
killed_while_training)
    # The model's reserved file exists through training; killed, the run leaves nothing.
    long_file long.pat
    start -t3 -a --quiet --save-model=d.model long.pat
    wait_for err '^pass ' 1 && kill -KILL "$pid"
    wait "$pid"
    pid=
    left=$(ls -A | grep -v -e '\.pat$' -e '^out$' -e '^err$')
    # A file system without unnamed files leaves a named one, which the next save removes.
    if [[ -n $left ]]; then
        "$bin" -t7 -a --save-model=other.model digits > /dev/null
        left=$(ls -A | grep -v -e '\.pat$' -e '^out$' -e '^err$' -e '^other.model$')
    fi
    [[ -z $left ]] || fail "left behind: $left"
    ;;
save_into_a_fifo)
    # A FIFO is opened at the save, not before training: its reader may come only then.
    mkfifo m.fifo
    start -t7 -a --quiet --save-model=m.fifo digits
    wait_for err '^pass 30: missed 0 ' 1 || exit 1
    cat m.fifo > m.model
    wait "$pid"
    rc=$?
    pid=
    expect_rc "$rc" 0
    "$bin" --load-model=m.model > loaded 2>&1 || fail "the model through the FIFO: $(cat loaded)"
    ;;
*)
    echo "no case $name"
    exit 1
    ;;
esac
exit $status
