#!/usr/bin/env python3
"""What playing costs: processor time per minute of music and wake-ups per
second (voluntary context switches, every thread's) of `dunes play`, beside
xmp and openmpt123 (Debian's packages of those names; a player that is not
installed is left out), each looping the same modules for the same time
through the same sound server: PulseAudio with a null sink, which keeps real
time (tests/web/with_sound_server.sh starts one when none is given).

    bench/music_play_peers.py build/bin/dunes [SECONDS [MODULE...]]

Without modules: the show's own song (dunes song --export-xm) and the
tests' two-channel module. The first two seconds (loading, the first fill)
are left out of every figure. dunes play is measured without a terminal
and on one (a pseudo-terminal whose output is read and thrown away), where
it draws its status line.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
settle_seconds = 2


def process_figures(pid):
    """Processor seconds (every thread's, user and system) and voluntary
    context switches so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu, switches


def on_terminal():
    """A pseudo-terminal for the child, and a thread that drains it."""
    leader, follower = os.openpty()
    os.set_blocking(leader, True)

    def drain():
        try:
            while os.read(leader, 4096):
                pass
        except OSError:
            pass

    threading.Thread(target=drain, daemon=True).start()
    return leader, follower


def measure(command, seconds, terminal):
    leader = follower = None
    if terminal:
        leader, follower = on_terminal()
        child = subprocess.Popen(command, stdin=follower, stdout=follower, stderr=subprocess.DEVNULL,
                                 preexec_fn=lambda: os.login_tty(follower))
    else:
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        time.sleep(settle_seconds)
        if child.poll() is not None:
            return None
        cpu0, switches0 = process_figures(child.pid)
        start = time.monotonic()
        time.sleep(seconds)
        if child.poll() is not None:
            return None
        cpu1, switches1 = process_figures(child.pid)
        elapsed = time.monotonic() - start
    finally:
        child.terminate()
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
        for fd in (leader, follower):
            if fd is not None:
                os.close(fd)
    return (cpu1 - cpu0) * 60 / elapsed, (switches1 - switches0) / elapsed


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if "PULSE_SERVER" not in os.environ:
        server = os.path.join(here, "..", "tests", "web", "with_sound_server.sh")
        os.execv(server, [server, sys.executable] + sys.argv)
    dunes = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    work = tempfile.mkdtemp()
    try:
        modules = sys.argv[3:]
        if not modules:
            song = os.path.join(work, "over-the-dunes.xm")
            subprocess.run([dunes, "song", "--export-xm", song], check=True)
            modules = [song, os.path.join(here, "..", "tests", "fuzz", "seeds", "two_channels.xm")]
        players = [("dunes play", lambda m: [dunes, "play", "--loop", m], False),
                   ("dunes play, terminal", lambda m: [dunes, "play", "--loop", m], True)]
        if shutil.which("xmp"):
            players.append(("xmp", lambda m: ["xmp", "--loop", m], False))
        if shutil.which("openmpt123"):
            players.append(("openmpt123", lambda m: ["openmpt123", "--batch", "--repeat", "-1", m], False))
        print(f"{seconds:g} s of each, through PulseAudio's null sink")
        print(f"{'module':<24} {'player':<22} {'CPU s/min':>10} {'wake-ups/s':>11}")
        for module in modules:
            for name, command, terminal in players:
                figures = measure(command(module), seconds, terminal)
                shown = "did not play" if figures is None else f"{figures[0]:10.3f} {figures[1]:11.1f}"
                print(f"{os.path.basename(module):<24} {name:<22} {shown}", flush=True)
    finally:
        shutil.rmtree(work)


main()
