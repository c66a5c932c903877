#!/usr/bin/env bash
# Each system library the audio layer wraps is included by its own room alone: OpenAL Soft by
# src/audio/mix, libsndfile by src/audio/decode, libpulse, libpipewire and libdbus by
# src/audio/server. OpenAL Soft's, libsndfile's and libpulse's headers lie where every file of
# the tree finds them, so the build alone would not notice a stray include of theirs.
#   rooms_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0
# A pattern of included paths, and the one folder whose files may include them.
only() {
  local stray
  stray=$(grep -rlE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($1)" src tests bench tools fuzz |
    grep -v "^$2/" || true)
  if [[ -n "$stray" ]]; then
    echo "included outside $2: <$1>, in:"
    echo "$stray"
    status=1
  fi
}
only 'AL/' src/audio/mix
only 'sndfile' src/audio/decode
only 'pulse/|pipewire/|spa/|dbus/' src/audio/server
exit $status
