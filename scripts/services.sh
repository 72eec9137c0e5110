# Test services, started on loopback only. Sourced by test.sh.
# hx_services_start <dir> starts every service the tests use and exports the
# HX_* variables the tests read. Every service is required: the function
# names each one that did not start and returns non-zero.

hx_mariadb_pid=""

# hx_wait_until PID TRIES DELAY COMMAND...: runs the command (quietly) until it
# succeeds, at most TRIES times DELAY seconds apart, giving up early once the
# process PID has ended; returns the command's status at the end.
hx_wait_until() {
  local pid="$1" tries="$2" delay="$3" i
  shift 3
  for i in $(seq 1 "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep "$delay"
  done
  "$@" >/dev/null 2>&1
}

# hx_stop_pid VAR: ends the background process whose pid the variable VAR
# holds, if any, and empties VAR.
hx_stop_pid() {
  local pid="${!1}"
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  printf -v "$1" '%s' ""
}

hx_services_start() {
  local dir="$1"
  local failed=()
  hx_mariadb_start "$dir" || failed+=("MariaDB")
  hx_odbc_start "$dir" || failed+=("the ODBC source")
  hx_smtp_start "$dir" || failed+=("the mail server")
  hx_xvfb_start "$dir" || failed+=("the X server (Xvfb)")
  hx_cups_start "$dir" || failed+=("the print scheduler (cupsd)")
  if [ ${#failed[@]} -gt 0 ]; then
    echo "test services: not running: ${failed[*]}" >&2
    return 1
  fi
}

# The Secret Service (gnome-keyring) lives in the D-Bus session the tests run
# in, so it is started there: hx_keyring_start, run inside dbus-run-session.
hx_keyring_start() {
  # On a busy machine the daemon can come up before it has written the login
  # keyring and then waits on a (display-less) prompter; such a start is
  # stopped and made again, a few times.
  local attempt
  for attempt in 1 2 3; do
    if hx_keyring_try "$attempt"; then
      return 0
    fi
    rm -rf "$HOME/.local/share/keyrings"
    sleep 1
  done
  echo "test services: not running: the keyring (Secret Service)" >&2
  return 1
}

hx_keyring_try() {
  # A second try replaces the daemon of this D-Bus session (only its own).
  local replace=()
  [ "$1" -gt 1 ] && replace=(--replace)
  printf "hxtest" | gnome-keyring-daemon "${replace[@]}" --unlock --components=secrets >/dev/null 2>&1 || true
  # The daemon writes the login keyring after --unlock returns; a --start
  # before that asks a prompter for it.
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
    [ "$probe" = "probe" ] && return 0
    sleep 1
  done
  return 1
}

hx_mariadb_start() {
  local dir="$1"
  # MariaDB on a port other than 3306 so the "host:port" form is exercised.
  local port="${HX_MYSQL_PORT:-33061}"
  local data="$dir/mariadb"
  mkdir -p "$data"
  # --skip-name-resolve: the test server's grants name 127.0.0.1, and the
  # install then does not stop on a machine whose own name does not resolve
  # (a fresh container, the test run's private network).
  mariadb-install-db --no-defaults --datadir="$data/db" --user=root \
    --auth-root-authentication-method=socket --skip-test-db --skip-name-resolve \
    >"$dir/mariadb-install.log" 2>&1
  mariadbd --no-defaults --datadir="$data/db" --user=root --bind-address=127.0.0.1 \
    --port="$port" --socket="$data/sock" --pid-file="$data/pid" \
    --skip-log-bin --innodb-buffer-pool-size=32M --innodb-log-file-size=8M \
    --sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION \
    >"$dir/mariadb.log" 2>&1 &
  hx_mariadb_pid=$!
  if ! hx_wait_until "$hx_mariadb_pid" 100 0.2 mariadb --no-defaults --socket="$data/sock" -uroot -e 'select 1'; then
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
  # The label data source tests also reach the MariaDB server through its
  # own ODBC driver (odbc-mariadb), as the source "hxmaria" with no login
  # stored: the tests log in with the test user and a wrong password.
  local madrv
  madrv="$(find /usr/lib /usr/lib64 /usr/local/lib -name 'libmaodbc.so' 2>/dev/null | head -n 1)"
  if [ -z "$madrv" ]; then
    echo "ODBC: the MariaDB ODBC driver (libmaodbc.so) is not installed" >&2
    return 1
  fi
  # Empty when MariaDB did not start (named among the failed services).
  local mahost="${HX_MYSQL_HOST:-}"
  local maport="${mahost##*:}"
  cat >>"$odbc/odbcinst.ini" <<INI
[MariaDB]
Description=MariaDB Connector/ODBC
Driver=$madrv
INI
  cat >"$odbc/odbc.ini" <<INI
[hxodbc]
Description=Halvex test source
Driver=SQLite3
Database=$odbc/hxodbc.db

[hxmaria]
Description=Halvex test MariaDB source
Driver=MariaDB
Server=127.0.0.1
Port=${maport:-33061}
INI
  export ODBCSYSINI="$odbc"
  export ODBCINI="$odbc/odbc.ini"
  export HX_ODBC_DSN="hxodbc"
  export HX_ODBC_FILE="$odbc/hxodbc.db"
  export HX_ODBC_DRIVER="$drv"
  export HX_ODBC_MARIADB_DSN="hxmaria"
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
  if ! hx_wait_until "$hx_xvfb_pid" 100 0.05 test -s "$dir/display"; then
    echo "Xvfb did not start (see $dir/xvfb.log)" >&2
    hx_xvfb_stop
    return 1
  fi
  export HX_XVFB_DISPLAY=":$(head -n 1 "$dir/display")"
}

hx_xvfb_stop() {
  hx_stop_pid hx_xvfb_pid
}

hx_services_stop() {
  hx_cups_stop
  hx_xvfb_stop
  hx_smtp_stop
  hx_stop_pid hx_mariadb_pid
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
  if ! hx_wait_until "$hx_smtp_pid" 100 0.05 grep -q ready "$dir/ready"; then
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
  hx_stop_pid hx_smtp_pid
}

# A private CUPS scheduler on a loopback TCP port (over a domain socket
# "lpoptions -l" fails), with its own configuration, spool and state under
# the build tree, running as lp. Its raw queues print to socket://127.0.0.1
# ports on which socat listens and keeps each job as one file. The tools
# reach it through CUPS_SERVER=$HX_CUPS_SERVER and HOME=$HX_CUPS_HOME, which
# the tests set for the commands they run; the variables are:
#   HX_CUPS_SERVER  127.0.0.1:port of the scheduler (HX_CUPS_PORT, default 6631)
#   HX_CUPS_HOME    a home folder for the tools
#   HX_CUPS_JOBS    folder with one sub-folder per queue, one file per job,
#                   named by the moment its connection came first, so that
#                   the names sort in the order the jobs arrived
#   HX_CUPS_QUEUES  the queues, separated by newlines ("Office_Laser",
#                   "Lab;x$y", "hxraw", "hxwin", "hxpos" raw; "hxtalk", "hxtalki", "hxptmarg"
#                   with the label printer PPDs below; "hxletter" an office
#                   printer whose PPD defaults to Letter), on ports
#                   HX_CUPS_RAW_PORT (default 6700) and up
#   HX_CUPS_USB_JOBS the jobs the stand-in usb backend received
# The scheduler has a ServerBin of its own: links into /usr/lib/cups, with a
# stand-in "usb" backend that lists one label printer (so lpinfo lists USB
# devices through the scheduler) and keeps the jobs sent to it.
# hx_cups_start fails loudly when the scheduler does not answer.
hx_cups_pid=""
hx_cups_socat_pids=""

hx_cups_start() {
  local dir="$1/cups"
  local port="${HX_CUPS_PORT:-6631}"
  local raw="${HX_CUPS_RAW_PORT:-6700}"
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state/certs,log,home,jobs}
  cat >"$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
ServerName 127.0.0.1
LogLevel warn
Browsing Off
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultEncryption Never
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/etc/ssl
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
ServerBin $dir/serverbin
CONF
  hx_cups_serverbin "$dir"
  hx_cups_ppds "$dir"
  chown -R lp "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" 2>/dev/null || true
  cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  hx_cups_pid=$!
  export HX_CUPS_SERVER="127.0.0.1:$port"
  export HX_CUPS_HOME="$dir/home"
  export HX_CUPS_JOBS="$dir/jobs"
  if ! hx_wait_until "$hx_cups_pid" 100 0.1 hx_cups_running; then
    echo "cupsd did not start (see $dir/log)" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    return 1
  fi
  local queue n=0 qport=$raw
  HX_CUPS_QUEUES=""
  for queue in 'Office_Laser' 'Lab;x$y' 'hxraw' 'hxtalk' 'hxtalki' 'hxptmarg' 'hxwin' 'hxletter' 'hxpos'; do
    local qdir="$dir/jobs/$n" spid="" try model=()
    # The label printer queues: a PPD of their own and a description.
    case "$queue" in
      hxtalk) model=(-P "$dir/ppd/talk.ppd" -D $'Falconet 5 \xf0\x9f\x9a\xab - Tagora') ;;
      hxtalki) model=(-P "$dir/ppd/talki.ppd" -D 'Falconet I') ;;
      hxptmarg) model=(-P "$dir/ppd/ptmarg.ppd" -D 'Margins only') ;;
      hxletter) model=(-P "$dir/ppd/letter.ppd" -D 'Office printer, Letter paper') ;;
    esac
    mkdir -p "$qdir"
    # A port held by a client's closing connection is passed over.
    for try in $(seq 1 20); do
      socat -u "TCP-LISTEN:$qport,bind=127.0.0.1,reuseaddr,fork" \
        SYSTEM:"cat > '$qdir'/job-\$(date +%s%N)-\$\$" >"$dir/log/socat-$n.log" 2>&1 &
      spid=$!
      sleep 0.2
      if kill -0 "$spid" 2>/dev/null; then break; fi
      spid=""
      qport=$((qport + 1))
    done
    if [ -z "$spid" ]; then
      echo "socat could not listen for the queue $queue (see $dir/log/socat-$n.log)" >&2
      return 1
    fi
    hx_cups_socat_pids="$hx_cups_socat_pids $spid"
    if ! CUPS_SERVER="$HX_CUPS_SERVER" HOME="$HX_CUPS_HOME" \
        lpadmin -p "$queue" -E -v "socket://127.0.0.1:$qport" "${model[@]}" >>"$dir/log/lpadmin.log" 2>&1; then
      echo "lpadmin could not add the queue $queue (see $dir/log/lpadmin.log)" >&2
      return 1
    fi
    HX_CUPS_QUEUES="$HX_CUPS_QUEUES$queue"$'\n'
    n=$((n + 1))
    qport=$((qport + 1))
  done
  export HX_CUPS_QUEUES
}

hx_cups_running() {
  CUPS_SERVER="$HX_CUPS_SERVER" HOME="$HX_CUPS_HOME" lpstat -r 2>/dev/null | grep -q "is running"
}

# The scheduler's programs: links to the system's, but for a stand-in usb
# backend that reports one label printer and keeps what it is sent.
hx_cups_serverbin() {
  local dir="$1" sub f
  rm -rf "$dir/serverbin"
  mkdir -p "$dir/serverbin/backend" "$dir/usbjobs"
  chown lp "$dir/usbjobs" 2>/dev/null || true
  for sub in /usr/lib/cups/*; do
    [ "$(basename "$sub")" = backend ] || ln -s "$sub" "$dir/serverbin/$(basename "$sub")"
  done
  for f in /usr/lib/cups/backend/*; do
    [ "$(basename "$f")" = usb ] || ln -s "$f" "$dir/serverbin/backend/$(basename "$f")"
  done
  cat >"$dir/serverbin/backend/usb" <<USB
#!/bin/sh
# Stand-in for CUPS's usb backend: one label printer on the bus.
if [ \$# -eq 0 ]; then
  echo 'direct usb://Korvane/METAPACE%20L-42DT?serial=A1 "METAPACE L-42DT (203dpi) ZPL" "METAPACE L-42DT (203dpi) ZPL" "MFG:Korvane;MDL:METAPACE L-42DT;CMD:ZPL;" ""'
  exit 0
fi
out="$dir/usbjobs/job-\$(date +%s%N)-\$\$"
if [ -n "\$6" ]; then cat "\$6" >"\$out"; else cat >"\$out"; fi
USB
  chmod 755 "$dir/serverbin/backend/usb"
  export HX_CUPS_USB_JOBS="$dir/usbjobs"
}

# PPDs of the maker's label printers as far as the program reads them: the
# command language option Talk (Z starred, or S, a language the program
# does not drive), the stock type, the resolution; and one with the margin
# option PTMarg alone.
hx_cups_ppds() {
  local dir="$1" name opts
  mkdir -p "$dir/ppd"
  for name in talk talki ptmarg; do
    case "$name" in
      talk) opts=$'*OpenUI *Talk/Talk: PickOne\n*DefaultTalk: Z\n*Talk D/Datamax: ""\n*Talk Z/Zebra: ""\n*CloseUI: *Talk\n*OpenUI *ppEdge/Stock: PickOne\n*DefaultppEdge: 3\n*ppEdge 0/Gap: ""\n*ppEdge 1/Plain: ""\n*ppEdge 3/Mark: ""\n*CloseUI: *ppEdge\n*OpenUI *Resolution/Resolution: PickOne\n*DefaultResolution: 300dpi\n*Resolution 203dpi/203 dpi: ""\n*Resolution 300dpi/300 dpi: ""\n*CloseUI: *Resolution' ;;
      talki) opts=$'*OpenUI *Talk/Talk: PickOne\n*DefaultTalk: S\n*Talk S/Other: ""\n*CloseUI: *Talk' ;;
      ptmarg) opts=$'*OpenUI *PTMarg/Margin: PickOne\n*DefaultPTMarg: 0\n*PTMarg 0/None: ""\n*PTMarg 1/Small: ""\n*CloseUI: *PTMarg' ;;
    esac
    cat >"$dir/ppd/$name.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "HX$name.PPD"
*Manufacturer: "Korvane"
*Product: "(Falconet 5)"
*ModelName: "Korvane Falconet 5"
*ShortNickName: "Korvane Falconet 5"
*NickName: "Korvane Falconet 5"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: w288h432
*PageSize w288h432/4x6: "<</PageSize[288 432]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*DefaultPageRegion: w288h432
*PageRegion w288h432/4x6: "<</PageSize[288 432]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: w288h432
*ImageableArea w288h432/4x6: "0 0 288 432"
*DefaultPaperDimension: w288h432
*PaperDimension w288h432/4x6: "288 432"
$opts
PPD
  done
  # An office printer that takes PDF as it is, with Letter and A4 paper,
  # Letter by default, and paper of any size up to legal: the paper a page
  # job gets is seen in the job itself.
  cat >"$dir/ppd/letter.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "HXLETTER.PPD"
*Manufacturer: "Korvane"
*Product: "(Office)"
*ModelName: "Korvane Office"
*ShortNickName: "Korvane Office"
*NickName: "Korvane Office"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*VariablePaperSize: True
*MaxMediaWidth: "612"
*MaxMediaHeight: "1008"
*HWMargins: 0 0 0 0
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 612
*ParamCustomPageSize Height: 2 points 36 1008
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "0 0 612 792"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
PPD
}

hx_cups_stop() {
  local p
  for p in $hx_cups_socat_pids; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  hx_cups_socat_pids=""
  hx_stop_pid hx_cups_pid
}
