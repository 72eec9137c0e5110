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

  hx_smtp_start "$dir"
}

hx_services_stop() {
  hx_smtp_stop
  if [ -n "$hx_mariadb_pid" ]; then
    kill "$hx_mariadb_pid" 2>/dev/null || true
    wait "$hx_mariadb_pid" 2>/dev/null || true
    hx_mariadb_pid=""
  fi
}

# A mail server on loopback (scripts/smtp_test_server.py, python3-aiosmtpd)
# with a throwaway certificate for 127.0.0.1: a STARTTLS port, an implicit-TLS
# port and a plain port without STARTTLS, all with AUTH. Each accepted message
# becomes one JSON file in $HX_SMTP_MAILDIR.
hx_smtp_pid=""

hx_smtp_start() {
  local dir="$1/smtp"
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  mkdir -p "$dir/mail"
  local port="${HX_SMTP_PORT:-34025}"
  local tlsport="${HX_SMTP_TLS_PORT:-34465}"
  local plainport="${HX_SMTP_PLAIN_PORT:-34026}"
  if ! openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
      -keyout "$dir/key.pem" -out "$dir/cert.pem" >"$dir/openssl.log" 2>&1; then
    echo "smtp test server: no certificate (see $dir/openssl.log)" >&2
    return 0
  fi
  /usr/bin/python3 "$root/smtp_test_server.py" --folder "$dir/mail" \
    --cert "$dir/cert.pem" --key "$dir/key.pem" \
    --port "$port" --tls-port "$tlsport" --plain-port "$plainport" \
    --user hxmail --password hxmailpass >"$dir/ready" 2>"$dir/smtp.log" &
  hx_smtp_pid=$!
  local i
  for i in $(seq 1 100); do
    if grep -q ready "$dir/ready" 2>/dev/null; then break; fi
    if ! kill -0 "$hx_smtp_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if ! grep -q ready "$dir/ready" 2>/dev/null; then
    echo "smtp test server did not start (see $dir/smtp.log)" >&2
    hx_smtp_stop
    return 0
  fi
  export HX_SMTP_HOST="127.0.0.1"
  export HX_SMTP_PORT="$port"
  export HX_SMTP_TLS_PORT="$tlsport"
  export HX_SMTP_PLAIN_PORT="$plainport"
  export HX_SMTP_USER="hxmail"
  export HX_SMTP_PASSWORD="hxmailpass"
  export HX_SMTP_CAFILE="$dir/cert.pem"
  export HX_SMTP_MAILDIR="$dir/mail"
}

hx_smtp_stop() {
  if [ -n "$hx_smtp_pid" ]; then
    kill "$hx_smtp_pid" 2>/dev/null || true
    wait "$hx_smtp_pid" 2>/dev/null || true
    hx_smtp_pid=""
  fi
}
