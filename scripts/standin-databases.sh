# Sourced by the tiers that run the stand-in host on a throwaway server:
#   standin_db_load SOCKET DATABASE [EXTRA.sql]   creates DATABASE holding the schema and the seed, then EXTRA
standin_db_load() {
  local sock=$1 name=$2 extra=${3:-} root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  {
    echo "CREATE DATABASE $name CHARACTER SET utf8mb4; USE $name;"
    cat "$root/standin/sql/schema.sql" "$root/standin/sql/seed.sql"
    if [ -n "$extra" ]; then cat "$extra"; fi
  } | mariadb --no-defaults --socket="$sock" -uroot
}
