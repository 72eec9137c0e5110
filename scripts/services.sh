# Test services, started on loopback only. Sourced by test.sh.
# hx_services_start <dir> exports the HX_* variables the tests read.

hx_mariadb_pid=""

hx_services_start() {
  local dir="$1"
  # MariaDB on a port other than 3306 so the "host:port" form is exercised.
  local port="${HX_MYSQL_PORT:-33061}"
  local data="$dir/mariadb"
  mkdir -p "$data"
  mariadb-install-db --no-defaults --datadir="$data/db" --user=root \
    --auth-root-authentication-method=socket --skip-test-db >"$dir/mariadb-install.log" 2>&1
  mariadbd --no-defaults --datadir="$data/db" --user=root --bind-address=127.0.0.1 \
    --port="$port" --socket="$data/sock" --pid-file="$data/pid" \
    --skip-log-bin --innodb-buffer-pool-size=32M --innodb-log-file-size=8M \
    --sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION \
    >"$dir/mariadb.log" 2>&1 &
  hx_mariadb_pid=$!
  local i
  for i in $(seq 1 100); do
    if mariadb --no-defaults --socket="$data/sock" -uroot -e 'select 1' >/dev/null 2>&1; then break; fi
    sleep 0.2
  done
  mariadb --no-defaults --socket="$data/sock" -uroot <<SQL
CREATE USER IF NOT EXISTS 'hxtest'@'127.0.0.1' IDENTIFIED BY 'hxpass';
GRANT ALL PRIVILEGES ON *.* TO 'hxtest'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  export HX_MYSQL_HOST="127.0.0.1:$port"
  export HX_MYSQL_USER="hxtest"
  export HX_MYSQL_PASSWORD="hxpass"
  export HX_MYSQL_SOCKET="$data/sock"

  # ODBC: unixODBC with the SQLite driver, configured in the build tree.
  local odbc="$dir/odbc"
  mkdir -p "$odbc"
  local drv
  drv="$(find /usr/lib -name 'libsqlite3odbc.so' | head -n 1)"
  cat >"$odbc/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=$drv
Setup=$drv
INI
  cat >"$odbc/odbc.ini" <<INI
[hxodbc]
Description=Halvex test source
Driver=SQLite3
Database=$odbc/hxodbc.db
INI
  export ODBCSYSINI="$odbc"
  export ODBCINI="$odbc/odbc.ini"
  export HX_ODBC_DSN="hxodbc"
  export HX_ODBC_FILE="$odbc/hxodbc.db"
}

hx_services_stop() {
  if [ -n "$hx_mariadb_pid" ]; then
    kill "$hx_mariadb_pid" 2>/dev/null || true
    wait "$hx_mariadb_pid" 2>/dev/null || true
    hx_mariadb_pid=""
  fi
}
