#!/usr/bin/env bash
# Makes a throw-away CA and a server certificate for 127.0.0.1/localhost in the given folder.
# Run at build time, so no key is ever committed. The CA's key is deleted once the server
# certificate is signed: the demo tenant's app run trusts this CA, and nobody may sign more.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
if [ -s server.crt ] && [ -s ca.crt ] && [ -s server.key ]; then
  rm -f ca.key
  touch server.crt ca.crt server.key # newer than this script, so the build does not run it again
  exit 0
fi
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.crt -days 3650 \
  -subj "/CN=Vantelia Test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 3650 \
  -extfile server.ext 2>/dev/null
rm -f server.csr server.ext ca.srl ca.key
