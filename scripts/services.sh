# Test services, started on loopback only. Sourced by test.sh.
# hx_services_start <dir> starts every service the tests use and exports the
# HX_* variables the tests read. Every service is required: the function
# names each one that did not start and returns non-zero.

hx_mariadb_pid=""

hx_services_start() {
  local dir="$1"
  local failed=()
  hx_mariadb_start "$dir" || failed+=("MariaDB")
  hx_odbc_start "$dir" || failed+=("the ODBC source")
  hx_smtp_start "$dir" || failed+=("the mail server")
  hx_xvfb_start "$dir" || failed+=("the X server (Xvfb)")
  if [ ${#failed[@]} -gt 0 ]; then
    echo "test services: not running: ${failed[*]}" >&2
    return 1
  fi
}

# The Secret Service (gnome-keyring) lives in the D-Bus session the tests run
# in, so it is started there: hx_keyring_start, run inside dbus-run-session.
hx_keyring_start() {
  printf "hxtest" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  # On a busy machine the daemon writes the login keyring after --unlock
  # returns; a --start before that asks a (display-less) prompter for it.
  local i
  for i in $(seq 1 50); do
    [ -f "$HOME/.local/share/keyrings/login.keyring" ] && break
    sleep 0.2
  done
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || true
  # A stored and read back item shows the store answers; a busy machine may
  # need a few tries.
  local probe=""
  for i in 1 2 3 4 5; do
    printf "probe" | secret-tool store --label="HalvexPro test probe" hxprobe ready >/dev/null 2>&1 &&
      probe="$(secret-tool lookup hxprobe ready 2>/dev/null)"
    secret-tool clear hxprobe ready >/dev/null 2>&1 || true
    [ "$probe" = "probe" ] && break
    sleep 1
  done
  if [ "${probe:-}" != "probe" ]; then
    echo "test services: not running: the keyring (Secret Service)" >&2
    return 1
  fi
}

hx_mariadb_start() {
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
  local i ready=""
  for i in $(seq 1 100); do
    if mariadb --no-defaults --socket="$data/sock" -uroot -e 'select 1' >/dev/null 2>&1; then
      ready=1
      break
    fi
    if ! kill -0 "$hx_mariadb_pid" 2>/dev/null; then break; fi
    sleep 0.2
  done
  if [ -z "$ready" ]; then
    echo "MariaDB did not start (see $dir/mariadb.log)" >&2
    return 1
  fi
  if ! mariadb --no-defaults --socket="$data/sock" -uroot <<SQL
CREATE USER IF NOT EXISTS 'hxtest'@'127.0.0.1' IDENTIFIED BY 'hxpass';
GRANT ALL PRIVILEGES ON *.* TO 'hxtest'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  then
    echo "MariaDB: the test user could not be made" >&2
    return 1
  fi
  export HX_MYSQL_HOST="127.0.0.1:$port"
  export HX_MYSQL_USER="hxtest"
  export HX_MYSQL_PASSWORD="hxpass"
  export HX_MYSQL_SOCKET="$data/sock"
}

# ODBC: unixODBC with the SQLite driver, configured in the build tree. The
# driver is found wherever the architecture keeps it.
hx_odbc_start() {
  local dir="$1"
  local odbc="$dir/odbc"
  mkdir -p "$odbc"
  local drv
  drv="$(find /usr/lib /usr/lib64 /usr/local/lib -name 'libsqlite3odbc.so' 2>/dev/null | head -n 1)"
  if [ -z "$drv" ]; then
    echo "ODBC: the SQLite ODBC driver (libsqlite3odbc.so) is not installed" >&2
    return 1
  fi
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
  export HX_ODBC_DRIVER="$drv"
  if ! echo "select 1;" | isql -b hxodbc >"$odbc/isql.log" 2>&1; then
    echo "ODBC: the source hxodbc does not answer (see $odbc/isql.log)" >&2
    return 1
  fi
}

# An X server for the tests that need one; its display is HX_XVFB_DISPLAY.
hx_xvfb_pid=""

hx_xvfb_start() {
  local dir="$1/xvfb"
  mkdir -p "$dir"
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  hx_xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    if [ -s "$dir/display" ]; then break; fi
    if ! kill -0 "$hx_xvfb_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start (see $dir/xvfb.log)" >&2
    hx_xvfb_stop
    return 1
  fi
  export HX_XVFB_DISPLAY=":$(head -n 1 "$dir/display")"
}

hx_xvfb_stop() {
  if [ -n "$hx_xvfb_pid" ]; then
    kill "$hx_xvfb_pid" 2>/dev/null || true
    wait "$hx_xvfb_pid" 2>/dev/null || true
    hx_xvfb_pid=""
  fi
}

hx_services_stop() {
  hx_xvfb_stop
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
    return 1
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
    return 1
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
