#!/usr/bin/env bash
# The main job (the demo): builds its programs, then runs the system on generated data with no
# outside files. A data broker on a free loopback port, one publisher simulator per folder of
# generated FITS images (one folder and stream per pixel type, three image sizes each), one
# subscriber simulator per stream with statistics and FITS dumps, and the standard viewer
# vyxViewer attached to one stream, with its remote-control server on 127.0.0.1. With a display
# (DISPLAY set) the viewer's window opens there; without one the viewer runs on a virtual display
# (Xvfb) and the job saves screenshots of it into its work folder and prints their paths. The job
# also drives the viewer through vyxRemoteClient (list_commands, zoom, flip, rotate, scale) and
# prints the replies. Log lines are printed as they come.
# Stops after VYX_MAIN_SECONDS seconds or on Ctrl-C: the viewer and the subscribers first, then
# the publishers, then the broker. Exit status 0 when every program ran and ended normally, every
# stream arrived, every image stream was dumped, every remote command was answered and, on the
# virtual display, every screenshot was saved.
#   VYX_MAIN_SECONDS      run time in seconds (default 20)
#   VYX_MAIN_INTERVAL_MS  publishing interval of the publishers in ms (default 1000)
#   VYX_MAIN_KEEP=1       keep the work folder (images, dumps, logs, screenshots)
#   VYX_MAIN_XVFB=1       use the virtual display (and make screenshots) even when DISPLAY is set
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
programs=(vyxBroker vyxPublisherSimulator vyxSubscriberSimulator vyxFitsImageGenerator vyxViewer vyxRemoteClient
  vyxScreenshot)
# Only the programs it runs (and the plug-ins they load), not the tests and benchmarks.
VYX_BUILD_TARGETS="${programs[*]}" "$root/scripts/build.sh"
echo "built into ${VYX_BUILD_DIR:-$root/build}/out"

out="${VYX_BUILD_DIR:-$root/build}/out"
seconds=${VYX_MAIN_SECONDS:-20}
interval=${VYX_MAIN_INTERVAL_MS:-1000}
for value in "$seconds" "$interval"; do
  if ! [[ "$value" =~ ^[0-9]+$ ]]; then
    echo "main: VYX_MAIN_SECONDS and VYX_MAIN_INTERVAL_MS take whole numbers" >&2
    exit 2
  fi
done
for program in "${programs[@]}"; do
  [ -x "$out/$program" ] || { echo "main: $out/$program was not built" >&2; exit 1; }
done

# Streams: name and the generator's pixel-type arguments.
stream_names=(bitpix8 bitpix16 bitpix32 bitpix-32 bitpix-64 unsigned16)
stream_kinds=("8" "16" "32" "-32" "-64" "16 unsigned")

work=$(mktemp -d "${TMPDIR:-/tmp}/vyx-main.XXXXXX")
mkdir -p "$work/config" "$work/logconfig" "$work/logs"
broker_pid=""
viewer_pid=""
xvfb_pid=""
publisher_pids=()
subscriber_pids=()
interrupted=0
failed=0

# A pause that Ctrl-C cuts short without ending the script.
pause() { sleep "$1" || true; }

# Stops a group of programs started here with SIGINT (SIGKILL after 30 s); false when one of
# them ended with a failure status.
stop_group() {
  local pid waited status result=0
  for pid in "$@"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "$@"; do
    waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 300 ]; do
      pause 0.1
      waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "main: process $pid did not stop, killed" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    status=0
    wait "$pid" 2>/dev/null || status=$?
    if [ $status -ne 0 ]; then
      echo "main: process $pid ended with status $status" >&2
      result=1
    fi
  done
  return $result
}

# Stops what still runs: the viewer and the subscribers, then the publishers, then the broker.
# The viewer answers SIGINT with its "Application was terminated!" box, which closes by itself
# after 10 s when nobody answers it.
stop_all() {
  stop_group $viewer_pid "${subscriber_pids[@]}" || failed=1
  viewer_pid=""
  subscriber_pids=()
  stop_group "${publisher_pids[@]}" || failed=1
  publisher_pids=()
  stop_group $broker_pid || failed=1
  broker_pid=""
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  wait_for_output
}

cleanup() {
  stop_all
  if [ "${VYX_MAIN_KEEP:-0}" = 1 ]; then
    echo "main: work folder kept: $work"
  elif [ -n "$(ls -A "$work/screenshots" 2>/dev/null)" ]; then
    # The screenshots stay for a person to look at.
    find "$work" -mindepth 1 -maxdepth 1 ! -name screenshots -exec rm -rf {} +
    echo "main: screenshots kept in $work/screenshots"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'interrupted=1' INT TERM

# Each program runs in a session of its own, so that Ctrl-C reaches only this script, which
# stops them in order. Its output goes to its log file and, each line headed by its name, to the
# screen; "<log>.done" appears once all of it is out.
started_logs=()
start_program() {
  local name=$1 log=$2
  shift 2
  setsid "$@" </dev/null > >(
    trap '' INT TERM
    # sed -u passes each line on at once (awk may hold a quiet program's lines back).
    tee "$log" | sed -u -e "s|^|[$name] |"
    : >"$log.done"
  ) 2>&1 &
  started_pid=$!
  started_logs+=("$log")
}

# Waits (at most 10 s) until the output of every stopped program is out.
wait_for_output() {
  local log waited
  for log in "${started_logs[@]}"; do
    waited=0
    while [ ! -e "$log.done" ] && [ $waited -lt 100 ]; do
      pause 0.1
      waited=$((waited + 1))
    done
  done
}

# The first of 26 free loopback ports: the broker's port, the ports of its stream topics and, the
# last one, the viewer's remote-control port.
port=$(/usr/bin/python3 -c '
import random, socket, sys

def free(port):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()

for _ in range(200):
    first = random.randint(20000, 59000)
    if all(free(p) for p in range(first, first + 26)):
        print(first)
        sys.exit(0)
sys.exit(1)
')
uri="rux.rr://127.0.0.1:$port"
remote_uri="rux.rr://127.0.0.1:$((port + 25))"

printf '[databroker]\nshm_timeout=10\nwaiting_time=1000\nreply_time=2\nheartbeat_interval=1\nheartbeat_timeout=10\nmin_port=%d\nmax_port=%d\n' \
  $((port + 1)) $((port + 23)) >"$work/config/databroker.ini"
printf '[datatransferlib]\nreply_time=3\nmax_age_data_sample=10000\n' >"$work/config/datatransferlib.ini"
# Information and above, plus the publishers' line per sample ("Metadata time: "), each line
# written at once.
for program in vyxbroker vyxpublishersimulator vyxsubscribersimulator; do
  per_sample=false
  [ "$program" = vyxpublishersimulator ] && per_sample=true
  {
    echo "log4cplus.rootLogger=DEBUG, STDOUT"
    echo "log4cplus.appender.STDOUT=log4cplus::ConsoleAppender"
    echo "log4cplus.appender.STDOUT.ImmediateFlush=true"
    echo "log4cplus.appender.STDOUT.layout=log4cplus::SimpleLayout"
    echo "log4cplus.appender.STDOUT.filters.1=log4cplus::spi::StringMatchFilter"
    echo "log4cplus.appender.STDOUT.filters.1.StringToMatch=Metadata time: "
    echo "log4cplus.appender.STDOUT.filters.1.AcceptOnMatch=$per_sample"
    echo "log4cplus.appender.STDOUT.filters.2=log4cplus::spi::LogLevelRangeFilter"
    echo "log4cplus.appender.STDOUT.filters.2.LogLevelMin=INFO"
    echo "log4cplus.appender.STDOUT.filters.2.LogLevelMax=FATAL"
    echo "log4cplus.appender.STDOUT.filters.2.AcceptOnMatch=true"
  } >"$work/logconfig/log4cplus_$program.properties"
done
# The viewer: its start and stop, the remote-control lines and warnings; not the lines per sample.
{
  echo "log4cplus.rootLogger=DEBUG, STDOUT"
  echo "log4cplus.appender.STDOUT=log4cplus::ConsoleAppender"
  echo "log4cplus.appender.STDOUT.ImmediateFlush=true"
  echo "log4cplus.appender.STDOUT.layout=log4cplus::SimpleLayout"
  filter=0
  for text in "Remote" "Standard Viewer was"; do
    filter=$((filter + 1))
    echo "log4cplus.appender.STDOUT.filters.$filter=log4cplus::spi::StringMatchFilter"
    echo "log4cplus.appender.STDOUT.filters.$filter.StringToMatch=$text"
    echo "log4cplus.appender.STDOUT.filters.$filter.AcceptOnMatch=true"
  done
  echo "log4cplus.appender.STDOUT.filters.3=log4cplus::spi::LogLevelRangeFilter"
  echo "log4cplus.appender.STDOUT.filters.3.LogLevelMin=WARN"
  echo "log4cplus.appender.STDOUT.filters.3.LogLevelMax=FATAL"
  echo "log4cplus.appender.STDOUT.filters.3.AcceptOnMatch=true"
} >"$work/logconfig/log4cplus_vyxviewer.properties"
export VYX_TRANSFERCONFIG_PATH="$work/config"
export VYX_LOGCONFIG_PATH="$work/logconfig"

for i in "${!stream_names[@]}"; do
  mkdir -p "$work/images/${stream_names[$i]}" "$work/dumps/${stream_names[$i]}"
  # shellcheck disable=SC2086  # the kind of unsigned files is two words
  "$out/vyxFitsImageGenerator" "$work/images/${stream_names[$i]}" ${stream_kinds[$i]} >/dev/null
done
echo "main: generated FITS images in $work/images: ${stream_names[*]}"

start_program broker "$work/logs/broker.log" "$out/vyxBroker" "$uri"
broker_pid=$started_pid
# It serves once it says "Server ready" (its lines are written at once).
for _ in $(seq 300); do
  kill -0 "$broker_pid" 2>/dev/null || break
  grep -q "Server ready" "$work/logs/broker.log" 2>/dev/null && break
  pause 0.1
done
if ! grep -q "Server ready" "$work/logs/broker.log" 2>/dev/null; then
  echo "main: the broker did not start" >&2
  exit 1
fi
echo "main: broker serving at $uri"

for name in "${stream_names[@]}"; do
  start_program "pub $name" "$work/logs/pub-$name.log" "$out/vyxPublisherSimulator" -b "$uri" \
    -s "images_$name" -v "$interval" -i "$work/images/$name"
  publisher_pids+=("$started_pid")
done

# A stream takes subscribers once its publisher is registered: its first sample tells.
for i in "${!stream_names[@]}"; do
  name=${stream_names[$i]}
  for _ in $(seq 600); do
    grep -q "Metadata time: " "$work/logs/pub-$name.log" 2>/dev/null && break
    kill -0 "${publisher_pids[$i]}" 2>/dev/null || break
    [ $interrupted -eq 0 ] || break
    pause 0.1
  done
  if ! grep -q "Metadata time: " "$work/logs/pub-$name.log" 2>/dev/null; then
    echo "main: the publisher of images_$name did not start" >&2
    exit 1
  fi
  start_program "sub $name" "$work/logs/sub-$name.log" "$out/vyxSubscriberSimulator" -b "$uri" \
    -s "images_$name" -a 1 -p 1 -f "$work/dumps/$name"
  subscriber_pids+=("$started_pid")
done

# The viewer: on the display in use, else on a virtual display of its own.
viewer_stream=images_bitpix16
if [ -n "${DISPLAY:-}" ] && [ "${VYX_MAIN_XVFB:-0}" != 1 ]; then
  viewer_display=$DISPLAY
  screenshots=0
else
  # Xvfb picks a free display number and writes it to the given descriptor.
  Xvfb -displayfd 3 -screen 0 1024x800x24 -nolisten tcp 3>"$work/xvfb.display" 2>"$work/logs/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/xvfb.display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    pause 0.1
  done
  if ! [ -s "$work/xvfb.display" ]; then
    echo "main: the virtual display (Xvfb) did not start" >&2
    exit 1
  fi
  viewer_display=":$(head -n 1 "$work/xvfb.display")"
  screenshots=1
  mkdir -p "$work/screenshots"
  echo "main: virtual display $viewer_display for the viewer"
fi
start_program viewer "$work/logs/viewer.log" env DISPLAY="$viewer_display" QT_QPA_PLATFORM=xcb "$out/vyxViewer" \
  -s "$uri $viewer_stream" -R "$remote_uri" -i 4
viewer_pid=$started_pid
for _ in $(seq 300); do
  grep -q "Remote Control Server ready" "$work/logs/viewer.log" 2>/dev/null && break
  kill -0 "$viewer_pid" 2>/dev/null || break
  pause 0.1
done
if ! grep -q "Remote Control Server ready" "$work/logs/viewer.log" 2>/dev/null; then
  echo "main: the viewer did not start" >&2
  exit 1
fi
echo "main: viewer attached to $viewer_stream, remote control at $remote_uri"

# Saves a screenshot of the virtual display; false when it could not be made.
screenshot_count=0
screenshot() {
  [ "$screenshots" = 1 ] || return 0
  screenshot_count=$((screenshot_count + 1))
  local file
  file="$work/screenshots/$(printf '%02d' $screenshot_count)-$1.png"
  if DISPLAY="$viewer_display" QT_QPA_PLATFORM=xcb "$out/vyxScreenshot" "$file"; then
    echo "main: screenshot $file"
  else
    echo "main: screenshot $file could not be made" >&2
    failed=1
  fi
}

# Sends one remote command to the viewer's image widget and prints the reply.
remote_command() {
  local reply
  # The reply runs from "Response received: " to the client's last line (list_commands has many).
  reply=$("$out/vyxRemoteClient" -s "$remote_uri" -i vyxImageWidget -c "$@" 2>/dev/null |
    sed -n '/^Response received: /,/^VyxRemoteClient stopped$/p' | sed '$d')
  if [ -n "$reply" ]; then
    echo "main: remote $*: ${reply#Response received: }"
  else
    echo "main: remote $*: no reply" >&2
    failed=1
  fi
}

echo "main: running for $seconds s (Ctrl-C stops earlier)"
end=$((SECONDS + seconds))
# The viewer shows its first images, then the remote commands change the view.
pause 3
screenshot first-images
remote_command list_commands
remote_command zoom -a i
remote_command flip -a h
remote_command rotate -a c
screenshot zoomed-flipped-rotated
remote_command scale -a f
screenshot fitted
while [ $interrupted -eq 0 ] && [ $SECONDS -lt $end ]; do
  for pid in $broker_pid $viewer_pid "${publisher_pids[@]}" "${subscriber_pids[@]}"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "main: process $pid ended by itself" >&2
      failed=1
      interrupted=1
    fi
  done
  pause 1
done
screenshot last
echo "main: stopping the viewer, the subscribers, the publishers and the broker"
stop_all

for name in "${stream_names[@]}"; do
  samples=$(grep -c "Total samples: " "$work/logs/sub-$name.log" || true)
  dumps=$(find "$work/dumps/$name" -name '*_subscriber_dump.fits' | wc -l)
  echo "main: images_$name: $samples samples received, $dumps FITS dumps"
  [ "$samples" -gt 0 ] || failed=1
  [ "$dumps" -gt 0 ] || failed=1
done
if [ $failed -ne 0 ]; then
  echo "main: FAILED"
  exit 1
fi
echo "main: all went well"
