#!/usr/bin/env bash
# The capture guide's GNU parallel line, run as printed against two logins (alpha
# and beta) to an sshd started here on 127.0.0.1 on a free port, with host
# and login keys made for the test, and this machine (:) beside them. The
# parts come back, join, and equal the one-machine capture; run again with
# --resume-failed, the line makes only the parts that failed. The sshd is
# stopped and its folder removed.
#   ssh_parallel_test.sh DUNES GUIDE (docs/capture.md)
set -u
dunes=$(realpath "$1")
readme=$(realpath "$2")
skip() {
  echo "ssh parallel test: skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "sshd needs root to serve logins, and this is not root"
for program in /usr/sbin/sshd ssh ssh-keygen parallel rsync ffmpeg ffprobe python3; do
  command -v "$program" >/dev/null || skip "no $program (setup.sh installs openssh-server, parallel and rsync)"
done

# The logins work in root's home, where the parts are made and then taken
# away: never over files of the same names that are there already.
home=$(getent passwd root | cut -d: -f6)
for file in "$home"/part*.mkv "$home"/part*.mp4; do
  [ ! -e "$file" ] || skip "$file is there, and the parts would be made beside it under the same names"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dunes-ssh.XXXXXX")
sshd=
made_run_sshd=
stop_sshd() {
  if [ -n "$sshd" ]; then
    kill "$sshd" 2>/dev/null
    wait "$sshd" 2>/dev/null
    sshd=
  fi
}
trap 'stop_sshd; rm -rf "$work"; [ -z "$made_run_sshd" ] || rmdir /run/sshd' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
source "$(dirname "$0")/capture_compare.sh"

# The guide's line, which must be there word for word: the parts over the
# logins. (It is run below, not taken from the guide and run, so that a
# change to the guide cannot run something else.)
command_line='seq 0 63 | parallel --joblog parts.log --sshlogin alpha,beta,: --return part{}.mp4 --cleanup \
    /usr/games/dunes capture --for-upload --part {}/64 -o part{}.mp4'
[ "$(grep -A1 -F 'seq 0 63 | parallel --joblog parts.log --sshlogin' "$readme")" = "$command_line" ] ||
  { echo "FAIL: the capture guide's parallel line is no longer: $command_line"; exit 1; }

ssh-keygen -q -t ed25519 -N '' -C dunes-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C dunes-test-login -f "$work/login_key"
cp "$work/login_key.pub" "$work/authorized_keys"
port=$(free_port)
cat >"$work/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
CONF
# alpha and beta, the guide's hosts, are both this sshd; the host key is
# pinned under one name.
cat >"$work/ssh_config" <<CONF
Host alpha beta
  HostName 127.0.0.1
  Port $port
  User root
  IdentityFile $work/login_key
  IdentitiesOnly yes
  HostKeyAlias dunes-test
  UserKnownHostsFile $work/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
CONF
echo "dunes-test $(cat "$work/host_key.pub")" >"$work/known_hosts"
# sshd wants its privilege-separation folder, which only its service makes.
if [ ! -d /run/sshd ]; then
  mkdir -m 755 /run/sshd && made_run_sshd=1
fi
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd=$!
up=
for _ in $(seq 50); do
  ssh -F "$work/ssh_config" alpha true 2>/dev/null && { up=1; break; }
  sleep 0.1
done
if [ -z "$up" ]; then
  echo "FAIL: no login to the sshd on port $port: $(ssh -F "$work/ssh_config" alpha true 2>&1)"
  cat "$work/sshd.log"
  exit 1
fi

one_machine_captures
# parallel reaches the logins through ssh with this configuration; its own
# files go to a home of the test's.
export PARALLEL_SSH="ssh -F $work/ssh_config"
export HOME=$work/home
mkdir -p "$HOME/.parallel" && touch "$HOME/.parallel/will-cite"
last=$((part_count - 1))
for kind in mkv mp4; do
  mkdir "$work/$kind" && cd "$work/$kind" || exit 1
  # The guide's line for a short capture: the same words, the part count,
  # the options and the kind changed, and dunes where this build has it
  # (on every login, this being one machine).
  line=${command_line//\/usr\/games\/dunes/$dunes}
  line=${line//--for-upload/${span[*]}}
  line=${line//seq 0 63/seq 0 $last}
  line=${line//\{\}\/64/\{\}\/$part_count}
  line=${line//.mp4/.$kind}
  said=$(timeout 240 bash -c "$line" 2>&1) || fail "parallel over ssh, $kind: $said"
  [ "$(ls part*."$kind" 2>/dev/null | wc -l)" = "$part_count" ] || fail "$kind: the parts that came back: $(ls)"
  join_and_compare "ssh $kind" "$kind" part*."$kind"
done
# The same line again with --resume-failed, as the guide shows, runs only
# the parts that failed: here part 1, whose first run found a dunes that
# fails (on every login: this is one machine).
mkdir "$work/resumed" && cd "$work/resumed" || exit 1
printf '#!/bin/sh\ncase "$*" in *"--part 1/"*) exit 1 ;; esac\nexec "%s" "$@"\n' "$dunes" >"$work/failing"
chmod +x "$work/failing"
line=${command_line//\/usr\/games\/dunes/$work/failing}
line=${line//--for-upload/${span[*]}}
line=${line//seq 0 63/seq 0 $last}
line=${line//\{\}\/64/\{\}\/$part_count}
line=${line//.mp4/.mkv}
timeout 240 bash -c "$line" >/dev/null 2>&1 && fail "a failing part went unnoticed"
[ ! -e part1.mkv ] && [ "$(ls part*.mkv | wc -l)" = $((part_count - 1)) ] || fail "the first run made: $(ls)"
resume_line=${command_line//parallel --joblog/parallel --resume-failed --joblog}
[ "$(grep -A1 -F 'seq 0 63 | parallel --resume-failed' "$readme")" = "$resume_line" ] ||
  fail "the guide does not show the line again with --resume-failed: $resume_line"
line=${line//$work\/failing/$dunes}
line=${line//parallel --joblog/parallel --resume-failed --joblog}
said=$(timeout 240 bash -c "$line" 2>&1) || fail "--resume-failed: $said"
[ "$(grep -c -- '--part 1/' parts.log)" = 2 ] && [ "$(grep -c -- '--part 0/' parts.log)" = 1 ] ||
  fail "--resume-failed ran other parts than the failed one: $(cat parts.log)"
join_and_compare "ssh resumed" mkv part*.mkv

# --cleanup took the parts away from the logins' side.
ls "$home"/part*.mkv "$home"/part*.mp4 >/dev/null 2>&1 && fail "parts left in the logins' home: $(ls "$home"/part*)"

cd "$work" || exit 1
stop_sshd
if [ $failures -ne 0 ]; then exit 1; fi
echo "parallel over ssh: all checks passed"
