#!/usr/bin/env bash
# Processor use of an idle level of the shipped pack (level 0, nobody in play) on a private
# sound server with a null sink, thread by thread, beside `pacat --latency-msec=13` in the same
# run, and on PipeWire beside `pw-cat --latency 256` (PipeWire's own player at the quantum the
# game asks) too: the layer's own stream, on PipeWire also the same through libpulse (the
# route taken where the user named the stream for libpulse), then OpenAL Soft's own PulseAudio
# driver with the game's periods. Each run also tells what the server's own processes cost;
# with `alone`, no reference plays, so that the server's figure is the game's doing alone.
# The server is PipeWire (pipewire, wireplumber and pipewire-pulse) or PulseAudio, each under a
# D-Bus session of its own. Each run's line, then the medians over the runs with their spread,
# and the machine's load average at the start and the end.
# `bench/desktop_pack_cpu.sh [pipewire|pulseaudio [runs [seconds [alone]]]]`, from the source tree,
# after scripts/build.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/dedale ] && [ -d build/pack ] || {
  echo "desktop_pack_cpu: build/dedale and build/pack are made by scripts/build" >&2
  exit 1
}
server=${1:-pipewire}
runs=${2:-3}
seconds=${3:-10}
alone=${4:-}
case $server in
  pipewire) needed="pipewire wireplumber pipewire-pulse" ;;
  pulseaudio) needed="pulseaudio" ;;
  *) echo "desktop_pack_cpu: the server is pipewire or pulseaudio, not $server" >&2; exit 2 ;;
esac
[ "$server" = pipewire ] && needed="$needed pw-cat"
for p in $needed pactl pacat dbus-run-session script; do
  command -v "$p" >/dev/null || { echo "desktop_pack_cpu: $p is missing" >&2; exit 1; }
done

# Seconds on a processor of each thread of a process, by name: "name seconds" lines.
threads() {
  for t in /proc/"$1"/task/*; do
    [ -r "$t/schedstat" ] || continue
    local name; name=$(cat "$t/comm")
    [ "$(basename "$t")" = "$1" ] && name="(main)"
    echo "$name $(awk '{print $1 / 1e9}' "$t/schedstat")"
  done | awk '{s[$1] += $2} END {for (n in s) print n, s[n]}'
}
total() { threads "$1" | awk '{s += $2} END {printf "%.6f", s}'; }

one_run() {  # way: stream | libpulse | openal
  local way=$1 dir; dir=$(mktemp -d)
  export XDG_RUNTIME_DIR=$dir HOME=$dir PIPEWIRE_RUNTIME_DIR=$dir
  export PULSE_SERVER=unix:$dir/pulse/native PULSE_RUNTIME_PATH=$dir/pulse
  unset ALSOFT_CONF ALSOFT_DRIVERS
  dbus-run-session -- bash -c 2>/dev/null '
    if [ "'"$server"'" = pipewire ]; then
      pipewire >"$XDG_RUNTIME_DIR/pw.log" 2>&1 &
      servers=$!
      sleep 0.5; wireplumber >"$XDG_RUNTIME_DIR/wp.log" 2>&1 &
      servers="$servers $!"
      pipewire-pulse >"$XDG_RUNTIME_DIR/pp.log" 2>&1 &
      servers="$servers $!"
    else
      mkdir -p "$PULSE_RUNTIME_PATH"
      pulseaudio -n --daemonize=no --use-pid-file=no --system=no --exit-idle-time=-1 \
        --realtime=no --high-priority=no --load=module-native-protocol-unix \
        "--load=module-null-sink sink_name=bench" >"$XDG_RUNTIME_DIR/pa.log" 2>&1 &
      servers=$!
    fi
    echo "$servers" >"$XDG_RUNTIME_DIR/servers"
    # The names that the game gives its stream, as a user would give them: the libpulse route.
    [ "'"$way"'" = libpulse ] && export PULSE_PROP="application.name='"'"'Dédale'"'"' media.role=game"
    for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    [ "'"$server"'" = pipewire ] && pactl load-module module-null-sink sink_name=bench >/dev/null
    pactl set-default-sink bench
    if [ "'"$way"'" = openal ]; then
      printf "[general]\ndrivers = pulse\nperiod_size = 256\nperiods = 3\nrt-prio = 1\n" \
        >"$XDG_RUNTIME_DIR/alsoft.conf"
      export ALSOFT_CONF=$XDG_RUNTIME_DIR/alsoft.conf
    fi
    export XDG_STATE_HOME=$XDG_RUNTIME_DIR/state
    (sleep '"$((seconds + 30))"' | script -qfc "build/dedale --niveaux build/pack --sans-intro" /dev/null >/dev/null 2>&1) &
    ref=0 native=0
    if [ -z "'"$alone"'" ]; then
      pacat --playback --raw --format=s16le --rate=48000 --channels=2 --latency-msec=13 </dev/zero >/dev/null 2>&1 &
      ref=$!
    fi
    if [ -z "'"$alone"'" ] && [ "'"$server"'" = pipewire ]; then
      # Silence as an AU stream of unknown length, 16-bit stereo at 48 kHz: pw-cat reads files.
      { printf ".snd\0\0\0\030\377\377\377\377\0\0\0\003\0\0\273\200\0\0\0\002"
        cat /dev/zero; } | pw-cat --playback --latency 256 - >/dev/null 2>&1 &
      native=$(pgrep -n -x pw-cat || echo 0)
    fi
    sleep 2
    game=$(pgrep -n -f "^build/dedale --niveaux build/pack" || echo 0)
    echo "$game $ref $native" >"$XDG_RUNTIME_DIR/pids"
    # Long enough for both samples of the measure, each of which takes a moment to read.
    sleep '"$((seconds + 3))"'
    kill "$game" 2>/dev/null || true
    [ "$ref" != 0 ] && kill "$ref" 2>/dev/null || true
    [ "$native" != 0 ] && kill "$native" 2>/dev/null || true
    sleep 0.5
    kill $(jobs -p) 2>/dev/null || true
    pkill -P $$ 2>/dev/null || true
  ' &
  local session=$!
  for _ in $(seq 100); do [ -s "$dir/pids" ] && break; sleep 0.1; done
  sleep 0.5
  read -r game ref native <"$dir/pids"
  if [ "$game" = 0 ]; then
    echo "desktop_pack_cpu: the game did not start (is build/pack there? scripts/build makes it)" >&2
    exit 1
  fi
  local r1=0 n1=0 s1 r2=0 n2=0 s2 servers
  read -r servers <"$dir/servers"
  servers_total() { local all=0 p; for p in $servers; do all=$(echo "$all $(total "$p")" | awk '{print $1 + $2}'); done; echo "$all"; }
  threads "$game" >"$dir/g1"; s1=$(servers_total)
  [ "$ref" != 0 ] && r1=$(total "$ref"); [ "$native" != 0 ] && n1=$(total "$native")
  sleep "$seconds"
  threads "$game" >"$dir/g2"; s2=$(servers_total)
  [ "$ref" != 0 ] && r2=$(total "$ref"); [ "$native" != 0 ] && n2=$(total "$native")
  wait "$session" || true
  local per='{print 100 * ($2 - $1) / s}'
  join "$dir/g1" "$dir/g2" | awk -v s="$seconds" \
    -v r="$(echo "$r1 $r2" | awk -v s="$seconds" "$per")" \
    -v n="$(echo "$n1 $n2" | awk -v s="$seconds" "$per")" \
    -v v="$(echo "$s1 $s2" | awk -v s="$seconds" "$per")" '
    {p = 100 * ($3 - $2) / s; all += p; line = line sprintf(" %s=%.2f", $1, p)}
    END {
      printf "game %.2f", all
      if (r > 0) printf " pacat %.2f ratio %.2f", r, all / r
      if (n > 0) printf " pw-cat %.2f ratio %.2f", n, all / n
      printf " server %.2f |%s\n", v, line
    }'
  rm -rf "$dir"
}

# The medians (the upper middle one of an even count) of each figure of the run lines, with
# their least and greatest: "name median (least-greatest)".
medians() {
  tr ' ' '\n' | awk -F= 'NF == 2 {v[$1] = v[$1] " " $2}
    END {for (n in v) print n v[n]}' | sort | while read -r name values; do
    echo "$values" | tr ' ' '\n' | sort -g | awk -v n="$name" '{x[NR] = $1}
      END {printf "  %-14s median %.2f (%.2f-%.2f)\n", n, x[int(NR / 2) + 1], x[1], x[NR]}'
  done
}

echo "$server; load average $(cut -d' ' -f1 /proc/loadavg) at the start"
ways="stream openal"
[ "$server" = pipewire ] && ways="stream libpulse openal"
for way in $ways; do
  echo "$way:"
  lines=""
  for r in $(seq "$runs"); do
    line=$(one_run "$way")
    echo "$line"
    lines="$lines $(echo "$line" | sed -e 's/^game \([^ ]*\)/game=\1/' \
      -e 's/ pacat \([^ ]*\) ratio \([^ ]*\)/ pacat=\1 game\/pacat=\2/' \
      -e 's/ pw-cat \([^ ]*\) ratio \([^ ]*\)/ pw-cat=\1 game\/pw-cat=\2/' \
      -e 's/ server \([^ ]*\) |/ server=\1 /')"
  done
  echo "$way, $runs runs, % of one core:"
  echo "$lines" | medians
done
echo "load average $(cut -d' ' -f1 /proc/loadavg) at the end"
