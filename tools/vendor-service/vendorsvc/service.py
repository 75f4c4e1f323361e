"""Puts the endpoints together: one store, one set of faults and settings, the UDP
server, the TCP endpoints and the control port, all bound to the loopback address."""

import threading

from . import control, faults, server_messages, settings, store, tcp_endpoints, udp_server

LOOPBACK = "127.0.0.1"

DEFAULT_PORTS = {
    "udp": 10081,
    "stat": 10081,
    "cloud": 10083,
    "upload": 10084,
    "control": 10090,
}


class Service:
    def __init__(self, db_path, ports=None, clock=None, **setting_values):
        chosen = dict(DEFAULT_PORTS)
        chosen.update(ports or {})
        timing = {"clock": clock} if clock else {}
        self.store = store.Store(db_path, **timing)
        self.faults = faults.Faults()
        self.settings = settings.Settings(**setting_values)
        self._stop = threading.Event()
        self._stopping = threading.Event()
        self._open = []
        try:
            self.udp = self._keep("UDP", chosen["udp"], lambda port: udp_server.UdpServer(
                LOOPBACK, port, server_messages.ServerMessages(self.store, self.settings, **timing),
                self.faults))
            exchanges = tcp_endpoints.Endpoints(self.store, self.settings, lambda: self.tcp["upload"].port)
            self.tcp = {}
            for name, serve in (("stat", exchanges.statistics), ("cloud", exchanges.cloud),
                                ("upload", exchanges.upload)):
                self.tcp[name] = self._keep("TCP", chosen[name], lambda port: tcp_endpoints.Listener(
                    LOOPBACK, port, name, serve, self.faults, self._stopping))
            self.control = self._keep("TCP", chosen["control"],
                                      lambda port: control.ControlServer(LOOPBACK, port, control.Commands(self)))
        except OSError:
            self._close_open()
            self.store.close()
            raise

    def _keep(self, protocol, port, open_endpoint):
        """Opens one endpoint and keeps it for closing; a failure names the port it was for."""
        try:
            endpoint = open_endpoint(port)
        except OSError as exc:
            raise OSError(exc.errno, "%s (%s port %d)" % (exc.strerror or exc, protocol, port)) from exc
        self._open.append(endpoint)
        return endpoint

    def ports(self):
        ports = {"udp": self.udp.address[1]}
        ports.update((name, listener.port) for name, listener in self.tcp.items())
        ports["control"] = self.control.address[1]
        return ports

    def start(self):
        self.udp.start()
        for listener in self.tcp.values():
            listener.start()
        # The control port answers last, so a client that reaches it finds every endpoint up.
        self.control.start()

    def request_stop(self):
        self._stop.set()

    def wait(self, timeout=None):
        return self._stop.wait(timeout)

    def _close_open(self):
        self._stopping.set()
        for endpoint in reversed(self._open):
            endpoint.close()

    def close(self):
        self._close_open()
        self.store.close()
