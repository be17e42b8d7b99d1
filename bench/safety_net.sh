# The safety net's costs, sourced by bench/benchmark.sh: on a generated
# company database, qorvat snapshot, the run (qorvat run, committed), qorvat
# check of that run and qorvat run undo of it, each timed as the
# administrator meets it, from the process's start to its end (connection
# included), with its peak memory; then the server's CHECKSUM TABLE of every
# table must be what it was before the snapshot. The undo leaves the rows as
# they were, so the cycle repeats on the same database.
#
# Run on its own, it is bench/benchmark.sh --parts safety with the same
# options (bash bench/safety_net.sh --sizes 10000000 --cycles 1).
#
#   safety_cycle DATABASE LABEL PROCEDURE REPEATS   (procedure: transfer | restore)
# appends one SAFETY line per cycle to $safety_results:
#   SAFETY label procedure snapshot_ms snapshot_bytes snapshot_kB run_ms check_ms check_kB
#          undo_ms undo_kB undo_statements undo_rows same
# and returns 1 when the rows are not as they were before it.
#
# A qorvat process whose resident memory passes $safety_max_memory_kb, or
# that leaves the machine less than $safety_min_available_kb, is stopped, so
# that a size beyond what qorvat can hold does not take the machine down
# with it (others share it): its figures are then where it was stopped,
# marked with a + (at least that much), and a step that could not follow is
# a -. A snapshot stopped so still lets the run be timed, since it is what the
# other steps are measured against.

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  exec bash "$(dirname "$0")/benchmark.sh" --parts safety "$@"
fi

qorvat_bin=$root/build/tools/qorvat/qorvat
: "${safety_max_memory_kb:=$((16 * 1024 * 1024))}"
: "${safety_min_available_kb:=$((2 * 1024 * 1024))}"

resident_kb() {  # PID: its resident set now, 0 when it is gone
  awk '/^VmRSS:/ { kb = $2 } END { print kb + 0 }' "/proc/$1/status" 2>/dev/null || echo 0
}

# Stops qorvat by its own process id, in time: a plain stop first, so that a
# run rolls back by itself, then for good after a second, since a process
# that reads its rows only hears the stop between two of its statements and
# grows by hundreds of MB in the meantime.
stop_qorvat() {  # PID
  kill -TERM "$1" 2>/dev/null || return 0
  local tick
  for tick in $(seq 10); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
}

# Runs qorvat with its arguments under the memory watch; sets took_ms and
# peak_kb, and stopped_why when the watch stopped it; keeps its output in $1.
# Tells the error stream how the step goes each minute and how it ended.
timed_qorvat() {  # OUTPUT STEP ARGUMENTS...
  local output=$1 step=$2
  shift 2
  local started ended began=$SECONDS timer qorvat_pid= rss available status=0 next_note=$((SECONDS + 60))
  stopped_why=
  started=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$output.kb" "$qorvat_bin" "$@" >"$output" 2>&1 &
  timer=$!
  while kill -0 "$timer" 2>/dev/null; do
    sleep 0.25
    [ -n "$qorvat_pid" ] || qorvat_pid=$(pgrep -P "$timer" || true)
    [ -n "$qorvat_pid" ] || continue
    rss=$(resident_kb "$qorvat_pid")
    available=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
    if [ -z "$stopped_why" ] && [ "$rss" -gt "$safety_max_memory_kb" ]; then
      stopped_why="past $((safety_max_memory_kb / 1024)) MB"
    elif [ -z "$stopped_why" ] && [ "$available" -lt "$safety_min_available_kb" ]; then
      stopped_why="at $((rss / 1024)) MB, the machine down to $((available / 1024)) MB available"
    fi
    if [ -n "$stopped_why" ]; then
      stop_qorvat "$qorvat_pid"
    elif [ "$SECONDS" -ge "$next_note" ]; then
      echo "   $(bench_clock) $step: $((SECONDS - began)) s, $((rss / 1024)) MB" >&2
      next_note=$((SECONDS + 60))
    fi
  done
  wait "$timer" || status=$?
  ended=$(date +%s%N)
  took_ms=$(((ended - started) / 1000000))
  peak_kb=$(tail -n1 "$output.kb")
  case $peak_kb in '' | *[!0-9]*) peak_kb=0 ;; esac
  echo "   $(bench_clock) $step: $((took_ms / 1000)) s, peak $((peak_kb / 1024)) MB${stopped_why:+, stopped $stopped_why}" >&2
  return $status
}

table_checksums() {  # DATABASE
  client "$1" -e "checksum table InvVat, Client, Supplier, HistDocHdSal, InvPrC, DocHdSal, APMdlAcs, DocHdPur, material"
}

# A figure of a step that the watch stopped: at least what it had reached.
stopped_figure() {  # VALUE
  if [ -n "$stopped_why" ]; then echo "$1+"; else echo "$1"; fi
}

safety_cycle() {  # DATABASE LABEL PROCEDURE REPEATS
  local db=$1 label=$2 procedure=$3 repeats=$4
  local night
  night=$(mktemp -d "${TMPDIR:-/tmp}/qor-night.XXXXXX")
  printf 'connection = DRIVER=%s;SOCKET=%s;DATABASE=%s;UID=root;CHARSET=utf8mb4\ndatabase_kind = 30\n' \
    "$driver" "$sock" "$db" >"$night/company.conf"
  local run_words=(switch)
  [ "$procedure" = transfer ] && run_words=(transfer --normal-rates 23,13,6 --normal-to 10 --reduced-rates 16,9,4 --reduced-to 11)
  local before started=$SECONDS r same=yes
  before=$(table_checksums "$db")
  echo "   $(bench_clock) $procedure on $label: the tables' checksums before it in $((SECONDS - started)) s" >&2
  for r in $(seq "$repeats"); do
    local snap=$night/before-$r.json journal=$night/QorERPSwitchTAXCategory.log step="$label $procedure $r/$repeats"
    local s_ms s_kb c_ms=- c_kb=- u_ms=- u_kb=- run_ms bytes=- runs statements=- rows=- snapshot_taken=yes
    if ! timed_qorvat "$night/snapshot.out" "$step snapshot" snapshot --config "$night/company.conf" --out "$snap" \
      --journal "$journal" --replace; then
      [ -n "$stopped_why" ] || { echo "   snapshot failed: $(tail -3 "$night/snapshot.out")" >&2; break; }
      snapshot_taken=no
    fi
    s_ms=$(stopped_figure "$took_ms") s_kb=$(stopped_figure "$peak_kb")
    [ -f "$snap" ] && [ "$snapshot_taken" = yes ] && bytes=$(stat -c %s "$snap")
    # Timed even without a snapshot: it is what the other steps are measured against.
    timed_qorvat "$night/run.out" "$step run" run "${run_words[@]}" --yes --config "$night/company.conf" --log "$journal" ||
      { echo "   the run failed: $(tail -3 "$night/run.out")" >&2; same=no; break; }
    run_ms=$took_ms
    if [ "$snapshot_taken" = yes ]; then
      # The snapshots' records take no run number.
      runs=$(grep -vc '"procedure":"snapshot"' "$journal")
      if timed_qorvat "$night/check.out" "$step check" check --config "$night/company.conf" --before "$snap" \
        --run "$runs" --journal "$journal" --out "$night/check.html" --replace || [ -n "$stopped_why" ]; then
        c_ms=$(stopped_figure "$took_ms") c_kb=$(stopped_figure "$peak_kb")
      else
        echo "   the check did not hold: $(head -5 "$night/check.out")" >&2
        same=no
        break
      fi
      if timed_qorvat "$night/undo.out" "$step undo" run undo --yes --config "$night/company.conf" --before "$snap" \
        --run "$runs" --journal "$journal"; then
        statements=$(grep -c '^\[[0-9]*\] ' "$night/undo.out")
        rows=$(awk '/^rows per table:/ { on = 1; next } on && /^  / { n += $(NF - 1) } END { print n + 0 }' "$night/undo.out")
      elif [ -z "$stopped_why" ]; then
        echo "   the undo failed: $(tail -5 "$night/undo.out")" >&2
        same=no
        break
      fi
      u_ms=$(stopped_figure "$took_ms") u_kb=$(stopped_figure "$peak_kb")
    fi
    local same_now=yes
    [ "$(table_checksums "$db")" = "$before" ] || same_now=no same=no
    printf 'SAFETY\t%s\t%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$procedure" "$s_ms" "$bytes" "$s_kb" \
      "$run_ms" "$c_ms" "$c_kb" "$u_ms" "$u_kb" "$statements" "$rows" "$same_now" >>"$safety_results"
    rm -f "$snap"
    # The next cycle needs the rows as they were.
    [ "$same_now" = yes ] || break
  done
  rm -rf "$night"
  echo "   $(bench_clock) safety net around the $procedure on $label: $((SECONDS - started)) s" >&2
  [ "$same" = yes ]
}

# The page's section, from the SAFETY lines: the median of each figure.
safety_section() {
  echo "## The safety net: snapshot, check and undo"
  echo
  echo "The night's order around one run, on the same generated databases: \`qorvat snapshot\`, the run"
  echo "(\`qorvat run\`, committed), \`qorvat check\` of that run and \`qorvat run undo\` of it. Each is timed"
  echo "as the administrator meets it, the whole qorvat process from its start to its end, connection"
  echo "included; kB is the process's peak resident set. The snapshot reads every row's key and category of"
  echo "the nine tables with the server's digest of the row's other columns (all tables but InvVat and"
  echo "APMdlAcs, which it reads in full), the items and the server's checksums in one read-only"
  echo "transaction; the check reads the same again and compares each range as it reads it; the undo reads"
  echo "them too (its check must hold), sends its statements in one unit of work, then reads them once more"
  echo "inside it to prove its result before the commit. Median of the cycles at each size; the ratios are to the run"
  echo "that each guards. \"Same rows\": after each undo, the server's CHECKSUM TABLE of every table was"
  echo "what it was before the snapshot. Every generated database holds 100000 items besides its"
  echo "documents, which all three read, so at 10^4 documents the items, not the run, set the times."
  echo "A figure after ≥ is where the benchmark stopped that step, at its limit on qorvat's memory or when"
  echo "the machine had less than 2 GB left; a - is a step that could not follow."
  echo
  echo "| procedure | size | cycles | snapshot ms | snapshot file | snapshot kB | run ms | check ms | check kB | undo ms | undo kB | undo statements | undo rows | snapshot ÷ run | check ÷ run | undo ÷ run | same rows |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  # A figure marked + is at least that much (the step was stopped there), a - was not reached.
  awk -F'\t' '$1 == "SAFETY" {
      key = $3 "\t" $2
      if (!(key in n)) order[++k] = key
      i = ++n[key]
      for (f = 4; f <= 13; f++) v[key, f, i] = $f
      same[key] = (key in same && same[key] == "no") ? "no" : $14
    }
    # The median of the figures reached, in mid; whether any was stopped, in stopped.
    function median(key, f,    m, a, i, j, t, x) {
      m = 0; stopped = 0
      for (i = 1; i <= n[key]; i++) {
        x = v[key, f, i]
        if (x == "-") continue
        if (x ~ /\+$/) stopped = 1
        a[++m] = x + 0
      }
      if (m == 0) return 0
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      mid = m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
      return 1
    }
    function figure(key, f, scale, form) {
      if (!median(key, f)) return "-"
      return (stopped ? "≥ " : "") sprintf(form, mid / scale)
    }
    function ratio(key, f, run) {
      if (!median(key, f)) return "-"
      return (stopped ? "≥ " : "") sprintf("%.1f", mid / run)
    }
    END {
      for (x = 1; x <= k; x++) {
        key = order[x]; split(key, p, "\t")
        name = p[1] == "transfer" ? "new rates, both regimes" : "restore 5,0,0,10"
        median(key, 7); run = mid < 1 ? 1 : mid
        printf "| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
          name, p[2], n[key], figure(key, 4, 1, "%.0f"), figure(key, 5, 1048576, "%.1f MB"), figure(key, 6, 1, "%.0f"),
          figure(key, 7, 1, "%.0f"), figure(key, 8, 1, "%.0f"), figure(key, 9, 1, "%.0f"), figure(key, 10, 1, "%.0f"),
          figure(key, 11, 1, "%.0f"), figure(key, 12, 1, "%.0f"), figure(key, 13, 1, "%.0f"),
          ratio(key, 4, run), ratio(key, 8, run), ratio(key, 10, run), same[key]
      }
    }' "$safety_results"
  echo
  echo "Goals, at 10^6 documents: peak resident memory at most 128 MB and at most 16 bytes a row beyond a"
  echo "fixed base; snapshot and check each at most 1.5 times the run, the undo at most 2.5 times, as"
  echo "medians over several cycles at 10^6 (three here) and in one cycle at 10^7, against the transfer of"
  echo "both regimes. Met: every time goal at 10^6, the snapshot's and the check's at 10^7, and the memory"
  echo "of the snapshot (108 MB) and of the check (122 MB) at 10^6. Both read the books 1024 rows to a fetch"
  echo "into bound buffers (a call into the driver and a conversion to UTF-16 and back for every cell had"
  echo "cost more than the server's work on the rows), MariaDB's digest coming as its 16 bytes, and the next"
  echo "range of 50000 keys is asked for while the one before is taken, so that the server and qorvat work"
  echo "at once. The snapshot holds each table's rows compactly (whole keys as runs of consecutive keys, a"
  echo "2-byte category code and the 16-byte digest a row). The check reads the file as a stream, twice"
  echo "(once to prove its own digest) and never whole, and sets each large table beside the snapshot's rows"
  echo "range by range as it reads it, keeping only the counts, the rows that differ and the later rows. The"
  echo "undo sends its rows back in ranges that may span rows of other categories (16 statements at 10^6"
  echo "documents, where lists of keys took 1276 and longer than the run itself)."
  echo
  echo "Missed: the bytes a row, the undo's memory, and the undo's time at 10^7. Between 10^5 and 10^6"
  echo "documents the snapshot grows by 24 bytes a row, the check by 28 and the undo by 41. The digest alone"
  echo "is 16 bytes a row and the category's code 2, held for every row from the read to the file (the"
  echo "snapshot) and from the file to the comparison (the check); the rest is the history's documents (8"
  echo "bytes a history row) and the documents that the transfer's condition moves. Under 16 bytes a row"
  echo "would take writing each table's digests to the file as they are read and the check reading the file"
  echo "beside the server in the same order: a new form of the file, with its checksums last, not done here."
  echo "The undo (157 MB) holds the snapshot as the check does and, while it plans, the keys of every row it"
  echo "puts back and of every row of each category it locks, 8 bytes a key (1.7 million keys at 10^6). Its"
  echo "time is two reads of every row, its check and its proof inside its unit of work, each about as long"
  echo "as the run, besides its statements; at 10^7 documents (27 M rows, one cycle around the transfer:"
  echo "\`bash bench/safety_net.sh --sizes 10000000 --cycles 1 --procedures transfer\`) that came to 2.8 times"
  echo "the run, where the snapshot took 0.9 times and the check 1.0, in 710 MB, 825 MB and 1.05 GB, and"
  echo "every table's checksum was the snapshot's again after the undo (before this rework the check took"
  echo "1.6 GB and the undo 4.5 GB there). A proof that reads no row a second time would need the check's"
  echo "read to be a locking read inside the undo's unit of work, holding every row of the nine tables while"
  echo "the administrator is asked: not done. Against the restore, which moves fewer rows, the undo takes"
  echo "4.2 times the run at 10^6. The restore's cycle at 10^7 was not run. The machine was shared with"
  echo "other work while these ran, the cycle at 10^7 beside a run of the tests: the same transfer at 10^6"
  echo "took from 14 to 21 s between cycles."
}
