#!/usr/bin/env python3
"""Starts, stops and talks to a vendor stand-in running in the background.

    vendorctl.py start --state-dir DIR [--keep-db] [service options]   waits until it answers
                  (a fresh database unless --keep-db keeps the one in DIR)
    vendorctl.py stop --state-dir DIR
    vendorctl.py ctl [--port N | --state-dir DIR] COMMAND ...   one control command
"""

import argparse
import os
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "vendor_service.py")
DEFAULT_CONTROL_PORT = 10090

_running = []


def _paths(state_dir):
    return {name: os.path.join(state_dir, name) for name in ("vendor.db", "ports", "service.pid", "service.log")}


def read_ports(state_dir):
    with open(_paths(state_dir)["ports"]) as source:
        return {key: int(value) for key, _, value in (word.partition("=") for word in source.read().split())}


def command(port, line, timeout=5.0):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as conn:
        conn.sendall(line.encode("utf-8") + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = conn.recv(65536)
            if not chunk:
                break
            answer += chunk
    return answer.decode("utf-8").strip()


def _tcp_answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1.0):
            return True
    except OSError:
        return False


def _is_our_service(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as source:
            return SERVICE.encode() in source.read()
    except OSError:
        return False


def start(state_dir, extra, timeout, keep_db=False):
    os.makedirs(state_dir, exist_ok=True)
    paths = _paths(state_dir)
    stale = ("ports",) if keep_db else ("vendor.db", "vendor.db-wal", "vendor.db-shm", "ports")
    for name in stale:
        try:
            os.remove(os.path.join(state_dir, name))
        except FileNotFoundError:
            pass
    with open(paths["service.log"], "wb") as log:
        # Own session and no inherited pipes: ctest must not wait for the service's output.
        # A test that started the network library may hold UDP 10081 for a while; the
        # service keeps trying for most of our time limit.
        child = subprocess.Popen([sys.executable, SERVICE, "--db", paths["vendor.db"], "--ports-file",
                                  paths["ports"], "--bind-wait", "%g" % max(0.0, timeout - 5.0)] + extra,
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                                 close_fds=True)
    with open(paths["service.pid"], "w") as out:
        out.write("%d\n" % child.pid)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if child.poll() is not None:
            break
        if os.path.exists(paths["ports"]):
            ports = read_ports(state_dir)
            tcp = [port for name, port in ports.items() if name not in ("udp",)]
            if all(_tcp_answers(port) for port in tcp) and command(ports["control"], "ping").startswith("ok"):
                _running.append(child)  # it outlives this call on purpose
                print("vendor stand-in running, pid %d, %s" % (child.pid, " ".join(
                    "%s=%d" % item for item in sorted(ports.items()))))
                return 0
        time.sleep(0.1)
    if child.poll() is None:
        child.kill()
        child.wait()
    sys.stderr.write("vendor stand-in did not come up; its log:\n")
    with open(paths["service.log"], errors="replace") as source:
        sys.stderr.write(source.read())
    return 1


def stop(state_dir, timeout=5.0):
    paths = _paths(state_dir)
    try:
        with open(paths["service.pid"]) as source:
            pid = int(source.read().strip())
    except (OSError, ValueError):
        print("no vendor stand-in recorded in %s" % state_dir)
        return 0
    if _is_our_service(pid):
        try:
            command(read_ports(state_dir)["control"], "shutdown")
        except (OSError, KeyError, ValueError):
            pass
        deadline = time.monotonic() + timeout
        while _is_our_service(pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        if _is_our_service(pid):
            os.kill(pid, signal.SIGTERM)
            time.sleep(1.0)
        if _is_our_service(pid):
            os.kill(pid, signal.SIGKILL)
    for child in [c for c in _running if c.pid == pid]:
        child.wait()
        _running.remove(child)
    os.remove(paths["service.pid"])
    print("vendor stand-in stopped")
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description="control a background vendor stand-in")
    sub = parser.add_subparsers(dest="action", required=True)
    p_start = sub.add_parser("start")
    p_start.add_argument("--state-dir", required=True)
    p_start.add_argument("--timeout", type=float, default=90.0)
    p_start.add_argument("--keep-db", action="store_true", help="keep the state of earlier runs")
    p_stop = sub.add_parser("stop")
    p_stop.add_argument("--state-dir", required=True)
    p_ctl = sub.add_parser("ctl")
    p_ctl.add_argument("--port", type=int)
    p_ctl.add_argument("--state-dir")
    p_ctl.add_argument("words", nargs="+")
    args, extra = parser.parse_known_args(argv)
    if args.action == "start":
        return start(args.state_dir, extra, args.timeout, args.keep_db)
    if extra:
        parser.error("unknown arguments: %s" % " ".join(extra))
    if args.action == "stop":
        return stop(args.state_dir)
    port = args.port or (read_ports(args.state_dir)["control"] if args.state_dir else DEFAULT_CONTROL_PORT)
    answer = command(port, " ".join(args.words))
    print(answer)
    return 0 if answer.startswith("ok") else 1


if __name__ == "__main__":
    sys.exit(main())
