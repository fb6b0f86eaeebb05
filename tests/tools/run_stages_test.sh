#!/usr/bin/env bash
# tools/run-stages, as .ci/run and make test use it: every stage runs whatever the stages
# before it did, with nothing on standard input; the table at the end has every stage's
# result; the status is 0 only when all passed; an interrupt still gets the table. Each
# stage ends by its own action (a status, a signal it sends), never by a timer.
#
#   run_stages_test.sh RUN_STAGES
set -uo pipefail

runner=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

# check NAME EXPECTED_STATUS EXPECTED_TABLE: the table from the line after the summary's
# heading to the end, with runs of blanks squeezed and the seconds replaced by S (they are
# timings: only their form is checked).
check() {
  local name=$1 expected_status=$2 expected=$3 table
  table=$(sed -n '/^==== [a-z]*: summary$/,$p' "$out" | sed 1d | tr -s ' ' |
    sed -E 's/ [0-9]+\.[0-9]$/ S/')
  if [ "$status" -ne "$expected_status" ]; then
    echo "$name: status $status, expected $expected_status" >&2
    failures=$((failures + 1))
  fi
  if [ "$table" != "$expected" ]; then
    printf '%s: the table is\n%s\nexpected\n%s\n' "$name" "$table" "$expected" >&2
    failures=$((failures + 1))
  fi
}

# ran NAME LINE...: each line (an extended regular expression) is a line of the output.
ran() {
  local name=$1 line
  shift
  for line in "$@"; do
    if ! grep -qxE "$line" "$out"; then
      echo "$name: no line '$line' in the output" >&2
      failures=$((failures + 1))
    fi
  done
}

# A stage that fails, one that a signal ends, two that pass, one of them trying to read
# the standard input the runner was given.
echo "an answer" | "$runner" --title mixed \
  fails 'echo "fails ran"; exit 3' \
  killed 'echo "killed ran"; kill -KILL $$; echo "killed went on"' \
  passes 'echo "passes ran"' \
  reads 'cat; echo "reads ran"' >"$out" 2>&1
status=$?
check mixed 1 "stage result seconds
fails FAILED (status 3) S
killed FAILED (SIGKILL) S
passes passed S
reads passed S
total S
==== mixed: 2 of 4 stages did not pass: fails killed"
ran mixed "fails ran" "killed ran" "passes ran" "reads ran" \
  '==== \[1/4\] fails: echo "fails ran"; exit 3' \
  '==== \[1/4\] fails: FAILED \(status 3\) in [0-9]+\.[0-9] s' \
  '==== \[2/4\] killed: FAILED \(SIGKILL\) in [0-9]+\.[0-9] s' \
  '==== \[3/4\] passes: passed in [0-9]+\.[0-9] s'
if grep -qx "an answer\|killed went on" "$out"; then
  echo "mixed: a stage read the runner's input or went on after SIGKILL" >&2
  failures=$((failures + 1))
fi

"$runner" --title passing one 'echo "one ran"' two 'echo "two ran"' >"$out" 2>&1
status=$?
check passing 0 "stage result seconds
one passed S
two passed S
total S
==== passing: all 2 stages passed"
ran passing "one ran" "two ran"

# The runner itself interrupted during its second stage (as by Ctrl-C or CI's SIGTERM):
# that stage ends, the table follows, the third stage does not start, and the runner dies
# of the signal.
for signal in INT TERM; do
  "$runner" --title interrupted one 'echo "one ran"' \
    two "kill -$signal \$PPID; echo 'two ran'" three 'echo "three ran"' >"$out" 2>&1
  status=$?
  check "interrupted by SIG$signal" $((128 + $(kill -l $signal))) "stage result seconds
one passed S
two interrupted (SIG$signal) S
three not run -
total S
==== interrupted: 2 of 3 stages did not pass: two three"
  ran "interrupted by SIG$signal" "one ran" "two ran"
  if grep -qx "three ran" "$out"; then
    echo "interrupted by SIG$signal: the third stage ran" >&2
    failures=$((failures + 1))
  fi
done

"$runner" one >"$out" 2>&1
status=$?
check "a name without a command" 2 ""
ran "a name without a command" \
  'usage: tools/run-stages \[--title TITLE\] NAME COMMAND \[NAME COMMAND\]\.\.\.'

[ "$failures" -eq 0 ] || { echo "run_stages_test: $failures failures" >&2; exit 1; }
echo "run_stages_test: all cases passed"
