#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Signs Windows files (programs, MSI packages) in place with osslsigncode,
# when a certificate is given; without one it does nothing, and says so.
#
#   ZEB_SIGN_CERT=cert.pfx [ZEB_SIGN_PASSWORD_FILE=FILE] [ZEB_SIGN_TIMESTAMP=URL] \
#     bash scripts/sign-windows.sh FILE...
#
# ZEB_SIGN_CERT       the code-signing certificate with its private key (PKCS#12)
# ZEB_SIGN_PASSWORD_FILE  a file holding the certificate's password (none when unset)
# ZEB_SIGN_TIMESTAMP  an RFC 3161 time-stamp server, so that the signature
#                     outlives the certificate (none when unset)
set -euo pipefail
if [ -z "${ZEB_SIGN_CERT:-}" ]; then
  echo "signing: no certificate (ZEB_SIGN_CERT): not signed"
  exit 0
fi
command -v osslsigncode >/dev/null 2>&1 || {
  echo "osslsigncode is needed to sign (package osslsigncode)" >&2
  exit 1
}
[ -r "$ZEB_SIGN_CERT" ] || {
  echo "signing: cannot read the certificate '$ZEB_SIGN_CERT'" >&2
  exit 1
}
options=(-pkcs12 "$ZEB_SIGN_CERT" -h sha256 -n ZEB)
[ -z "${ZEB_SIGN_PASSWORD_FILE:-}" ] || options+=(-readpass "$ZEB_SIGN_PASSWORD_FILE")
[ -z "${ZEB_SIGN_TIMESTAMP:-}" ] || options+=(-ts "$ZEB_SIGN_TIMESTAMP")
for file in "$@"; do
  signed=$file.signed
  rm -f "$signed"
  osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1 || {
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "signing: osslsigncode could not sign $file" >&2
    exit 1
  }
  rm -f "$signed.log"
  mv "$signed" "$file"
  echo "signed: $file"
done
