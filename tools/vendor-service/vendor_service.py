#!/usr/bin/env python3
"""Stand-in for the vendor's login server and cloud scan service, for tests and local runs.

Runs in the foreground until it is killed (SIGTERM, SIGINT) or told to stop on its
control port. See README.md for the options and the control commands.
"""

import argparse
import errno
import logging
import os
import signal
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vendorsvc import faults, service, settings  # noqa: E402


def _port(text):
    value = int(text, 0)
    if not 0 <= value <= 65535:
        raise argparse.ArgumentTypeError("port out of range: %s" % text)
    return value


def _fault(text):
    words = text.split()
    if not words:
        raise argparse.ArgumentTypeError("empty fault")
    try:
        return faults.parse_fault(words[0], words[1:])
    except faults.FaultError as exc:
        raise argparse.ArgumentTypeError(str(exc))


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--db", required=True, help="SQLite database of the service's state")
    for name, default in sorted(service.DEFAULT_PORTS.items()):
        parser.add_argument("--%s-port" % name, type=_port, default=default,
                            help="%s port (default %d; 0 picks a free one)" % (name, default))
    for name, (attribute, default) in sorted(settings.NAMES.items()):
        parser.add_argument("--" + name, dest=attribute, type=int, default=default,
                            help="default %d" % default)
    parser.add_argument("--fault", type=_fault, action="append", default=[],
                        help="switch a fault on at start, as on the control port: 'NAME key=value ...'")
    parser.add_argument("--bind-wait", type=float, default=0.0, metavar="SECONDS",
                        help="keep trying ports that are in use for this long (default 0)")
    parser.add_argument("--ports-file", help="write the bound ports here once every endpoint is up")
    parser.add_argument("--verbose", action="store_true", help="log every message")
    return parser.parse_args(argv)


def open_service(db, ports, values, bind_wait):
    """The service with every endpoint bound; a port in use is tried again for up to
    bind_wait seconds (a client on this machine may hold UDP 10081 for a moment)."""
    deadline = time.monotonic() + bind_wait
    while True:
        try:
            return service.Service(db, ports, **values)
        except OSError as exc:
            if exc.errno != errno.EADDRINUSE or time.monotonic() >= deadline:
                raise
        time.sleep(0.25)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    logging.basicConfig(level=logging.DEBUG if args.verbose else logging.WARNING,
                        format="%(asctime)s %(name)s %(levelname)s %(message)s")
    ports = {name: getattr(args, "%s_port" % name) for name in service.DEFAULT_PORTS}
    values = {attribute: getattr(args, attribute) for attribute, _ in settings.NAMES.values()}
    try:
        svc = open_service(args.db, ports, values, args.bind_wait)
    except (OSError, sqlite3.Error) as exc:
        print("vendor-service: cannot start: %s" % exc, file=sys.stderr)
        return 1
    for fault in args.fault:
        svc.faults.set(fault)

    def stop(signum, frame):
        svc.request_stop()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    svc.start()
    if args.ports_file:
        tmp = args.ports_file + ".tmp"
        with open(tmp, "w") as out:
            out.write(" ".join("%s=%d" % item for item in sorted(svc.ports().items())) + "\n")
        os.replace(tmp, args.ports_file)
    try:
        while not svc.wait(0.5):
            pass
    finally:
        svc.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
