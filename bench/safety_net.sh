# The safety net's costs, sourced by bench/benchmark.sh: on a generated
# company database, qorvat snapshot, the run (qorvat run, committed), qorvat
# check of that run and qorvat run undo of it, each timed as the
# administrator meets it, from the process's start to its end (connection
# included), with its peak memory; then the server's CHECKSUM TABLE of every
# table must be what it was before the snapshot. The undo leaves the rows as
# they were, so the cycle repeats on the same database.
#
#   safety_cycle DATABASE LABEL PROCEDURE REPEATS   (procedure: transfer | restore)
# appends one SAFETY line per cycle to $safety_results:
#   SAFETY label procedure snapshot_ms snapshot_bytes snapshot_kB run_ms check_ms check_kB
#          undo_ms undo_kB undo_statements undo_rows same

qorvat_bin=$root/build/tools/qorvat/qorvat

# Runs qorvat with its arguments; sets took_ms and peak_kb, keeps its output in $1.
timed_qorvat() {
  local output=$1
  shift
  local started ended
  started=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$output.kb" "$qorvat_bin" "$@" >"$output" 2>&1
  local status=$?
  ended=$(date +%s%N)
  took_ms=$(((ended - started) / 1000000))
  peak_kb=$(tail -n1 "$output.kb")
  return $status
}

table_checksums() {  # DATABASE
  client "$1" -e "checksum table InvVat, Client, Supplier, HistDocHdSal, InvPrC, DocHdSal, APMdlAcs, DocHdPur, material"
}

safety_cycle() {  # DATABASE LABEL PROCEDURE REPEATS
  local db=$1 label=$2 procedure=$3 repeats=$4
  local night
  night=$(mktemp -d "${TMPDIR:-/tmp}/qor-night.XXXXXX")
  printf 'connection = DRIVER=%s;SOCKET=%s;DATABASE=%s;UID=root;CHARSET=utf8mb4\ndatabase_kind = 30\n' \
    "$driver" "$sock" "$db" >"$night/company.conf"
  local run_words=(switch)
  [ "$procedure" = transfer ] && run_words=(transfer --normal-rates 23,13,6 --normal-to 10 --reduced-rates 16,9,4 --reduced-to 11)
  local before started=$SECONDS r
  before=$(table_checksums "$db")
  for r in $(seq "$repeats"); do
    local snap=$night/before-$r.json journal=$night/QorERPSwitchTAXCategory.log
    local s_ms s_kb c_ms c_kb u_ms u_kb run_ms bytes runs statements rows same=yes
    timed_qorvat "$night/snapshot.out" snapshot --config "$night/company.conf" --out "$snap" --journal "$journal" --replace ||
      { echo "   snapshot failed: $(tail -3 "$night/snapshot.out")" >&2; break; }
    s_ms=$took_ms s_kb=$peak_kb bytes=$(stat -c %s "$snap")
    timed_qorvat "$night/run.out" run "${run_words[@]}" --yes --config "$night/company.conf" --log "$journal" ||
      { echo "   the run failed: $(tail -3 "$night/run.out")" >&2; break; }
    run_ms=$took_ms
    # The snapshots' records take no run number.
    runs=$(grep -vc '"procedure":"snapshot"' "$journal")
    timed_qorvat "$night/check.out" check --config "$night/company.conf" --before "$snap" --run "$runs" \
      --journal "$journal" --out "$night/check.html" --replace ||
      { echo "   the check did not hold: $(head -5 "$night/check.out")" >&2; break; }
    c_ms=$took_ms c_kb=$peak_kb
    timed_qorvat "$night/undo.out" run undo --yes --config "$night/company.conf" --before "$snap" --run "$runs" \
      --journal "$journal" || { echo "   the undo failed: $(tail -5 "$night/undo.out")" >&2; break; }
    u_ms=$took_ms u_kb=$peak_kb
    statements=$(grep -c '^\[[0-9]*\] ' "$night/undo.out")
    rows=$(awk '/^rows per table:/ { on = 1; next } on && /^  / { n += $(NF - 1) } END { print n + 0 }' "$night/undo.out")
    [ "$(table_checksums "$db")" = "$before" ] || same=no
    printf 'SAFETY\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n' "$label" "$procedure" "$s_ms" "$bytes" "$s_kb" \
      "$run_ms" "$c_ms" "$c_kb" "$u_ms" "$u_kb" "$statements" "$rows" "$same" >>"$safety_results"
    rm -f "$snap"
  done
  rm -rf "$night"
  echo "   safety net around the $procedure on $label: $((SECONDS - started)) s"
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
  echo "transaction; the check reads the same again and compares row by row; the undo reads them too (its"
  echo "check must hold), sends its statements in one unit of work, then reads them once more inside it to"
  echo "prove its result before the commit. Median of the cycles at each size; the ratios are to the run"
  echo "that each guards. \"Same rows\": after each undo, the server's CHECKSUM TABLE of every table was"
  echo "what it was before the snapshot. Every generated database holds 100000 items besides its"
  echo "documents, which all three read, so at 10^4 documents the items, not the run, set the times."
  echo
  echo "| procedure | size | cycles | snapshot ms | snapshot file | snapshot kB | run ms | check ms | check kB | undo ms | undo kB | undo statements | undo rows | snapshot ÷ run | check ÷ run | undo ÷ run | same rows |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  awk -F'\t' '$1 == "SAFETY" {
      key = $3 "\t" $2
      if (!(key in n)) order[++k] = key
      i = ++n[key]
      for (f = 4; f <= 13; f++) v[key, f, i] = $f
      same[key] = (key in same && same[key] == "no") ? "no" : $14
    }
    function median(key, f,    m, a, i, j, t) {
      m = n[key]
      for (i = 1; i <= m; i++) a[i] = v[key, f, i] + 0
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
      for (x = 1; x <= k; x++) {
        key = order[x]; split(key, p, "\t")
        name = p[1] == "transfer" ? "new rates, both regimes" : "restore 5,0,0,10"
        run = median(key, 7); if (run < 1) run = 1
        printf "| %s | %s | %d | %.0f | %.1f MB | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.1f | %.1f | %.1f | %s |\n",
          name, p[2], n[key], median(key, 4), median(key, 5) / 1048576, median(key, 6), median(key, 7), median(key, 8),
          median(key, 9), median(key, 10), median(key, 11), median(key, 12), median(key, 13),
          median(key, 4) / run, median(key, 8) / run, median(key, 10) / run, same[key]
      }
    }' "$safety_results"
  echo
  echo "Goals, at 10^6 documents: peak resident memory at most 128 MB and at most 16 bytes a row beyond a"
  echo "fixed base; snapshot and check each at most 1.5 times the run, the undo at most 2.5 times. The"
  echo "snapshot meets the memory goal (105 MB, 23 bytes a row between 10^5 and 10^6 documents): it holds"
  echo "each table's rows compactly (whole keys as runs of consecutive keys, a 2-byte category code and the"
  echo "16-byte digest a row) and reads every large table in ranges of 50000 keys, the last key bound as"
  echo "the parameter, so that the driver never holds a whole table. Missed: the check (199 MB, 52 bytes a"
  echo "row) still holds the snapshot's rows and the books read now side by side, whole, and the file's"
  echo "text while it is read; the undo (498 MB, 171 bytes a row) adds its plan's flat copies of both (24"
  echo "bytes a row each) and its sets of keys to put back. The next step is the check walking each"
  echo "table's ranges beside the snapshot's rows, keeping only differences, later rows and counts, and"
  echo "the undo planning from the compact rows. Time, against the transfer: snapshot 1.6 and check 1.8"
  echo "times, both short of 1.5; the undo 5.1 times, far short of 2.5: it reads every row twice (its"
  echo "check, and its proof inside its unit of work) besides sending its statements. Each read is the"
  echo "server's MD5 of every row and the client's work on it: profiled at 10^5, over half of the"
  echo "snapshot's time is qorvat's own CPU, most of it in the ODBC driver's fetching and its conversions of"
  echo "each text to UTF-16 and back, the rest hashing the file and reading the rows into their arrays."
  echo "Against the restore, which moves fewer rows, every ratio is higher. The machine was shared with"
  echo "other work while these ran: an earlier run of the same cycles gave 20.8 s, 21.0 s and 64.1 s"
  echo "against a transfer of 12.6 s. The cycle at 10^7 was not run for these figures."
}
