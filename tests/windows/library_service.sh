#!/usr/bin/env bash
# The loopback online library for the Windows tests, started and stopped by ctest fixtures: a
# Windows program under Wine cannot wait on a Linux process it starts. A CA made for the run signs
# the service's certificate (subject alternative name DNS:localhost: Wine's checks match DNS names
# only, so the tests call https://localhost:PORT); a second CA signs a certificate for the same name
# that only the turncoat port shows, every other connection. The keys are RSA: Wine's chain check
# refuses an ECDSA signature whose r or s is a byte shorter than the curve (about one signature in
# a hundred), which Windows accepts, and a run that drew one would fail every transfer.
#   library_service.sh start FOLDER SOURCE_DIR | stop FOLDER
# FOLDER then holds ca.pem, other-ca.pem, key.txt (the signing key), service.txt ("port N mute M
# turncoat T"),
# requests.log (what tests/online/library_service.py logs) and pid.
set -euo pipefail
action="$1"
folder="$(realpath -m "$2")"

stop() {
  if [ -f "$folder/pid" ]; then
    kill "$(cat "$folder/pid")" 2> /dev/null || true
    rm -f "$folder/pid"
  fi
}

new_key() { openssl req -newkey rsa:2048 -nodes "$@" 2> /dev/null; }

start() {
  local source
  source="$(realpath "$1")"
  stop
  rm -rf "$folder"
  mkdir -p "$folder/planted"
  cd "$folder"
  new_key -x509 -days 2 -subj "/CN=Loopback Library Test CA" -keyout ca-key.pem -out ca.pem
  new_key -x509 -days 2 -subj "/CN=Another Test CA" -keyout other-ca-key.pem -out other-ca.pem
  printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
  for signer in ca other-ca; do
    new_key -subj "/CN=localhost" -keyout "$signer-server-key.pem" -out "$signer-server.csr"
    openssl x509 -req -in "$signer-server.csr" -CA "$signer.pem" -CAkey "$signer-key.pem" -CAcreateserial -days 2 \
      -extfile server.ext -out "$signer-server.pem" 2> /dev/null
  done
  openssl rand -hex 43 > key.txt
  # No descriptor of ctest's is kept, and the service ends on its own should the stop never come.
  KOLVANE_LIBRARY_KEY="$(cat key.txt)" timeout 3600 python3 "$source/tests/online/library_service.py" \
    --cert ca-server.pem --private-key ca-server-key.pem --guest-ticket guest --log requests.log \
    --planted "$folder/planted" --turncoat-cert other-ca-server.pem --turncoat-key other-ca-server-key.pem \
    < /dev/null > service.txt 2> service.err &
  echo $! > pid
  for _ in $(seq 200); do
    grep -q '^port' service.txt && return 0
    sleep 0.05
  done
  echo "the loopback library did not start:" >&2
  cat service.err >&2
  stop
  return 1
}

case "$action" in
  start) start "$3" ;;
  stop) stop ;;
  *) echo "usage: $0 start FOLDER SOURCE_DIR | stop FOLDER" >&2; exit 2 ;;
esac
