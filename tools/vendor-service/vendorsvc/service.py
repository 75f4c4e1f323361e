"""Puts the endpoints together: one store, one set of faults and settings, the UDP
server, the TCP endpoints and the control port, all bound to the loopback address."""

import threading

from . import control, faults, server_messages, settings, store, udp_server

LOOPBACK = "127.0.0.1"

DEFAULT_PORTS = {
    "udp": 10081,
    "control": 10090,
}


class Service:
    def __init__(self, db_path, ports=None, clock=None, **setting_values):
        chosen = dict(DEFAULT_PORTS)
        chosen.update(ports or {})
        self.store = store.Store(db_path, **({"clock": clock} if clock else {}))
        self.faults = faults.Faults()
        self.settings = settings.Settings(**setting_values)
        self._stop = threading.Event()
        self.udp = udp_server.UdpServer(
            LOOPBACK, chosen["udp"],
            server_messages.ServerMessages(self.store, self.settings, **({"clock": clock} if clock else {})),
            self.faults)
        self.control = control.ControlServer(LOOPBACK, chosen["control"], control.Commands(self))

    def ports(self):
        return {
            "udp": self.udp.address[1],
            "control": self.control.address[1],
        }

    def start(self):
        self.udp.start()
        # The control port answers last, so a client that reaches it finds every endpoint up.
        self.control.start()

    def faults_changed(self):
        pass

    def request_stop(self):
        self._stop.set()

    def wait(self, timeout=None):
        return self._stop.wait(timeout)

    def close(self):
        self.control.close()
        self.udp.close()
        self.store.close()
