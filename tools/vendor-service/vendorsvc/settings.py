"""Values of the answers that a test may change while the service runs."""

MAX_UPLOAD = 20971520

# name on the control interface -> attribute, default
NAMES = {
    "keepalive-interval": ("keepalive_interval", 180),
    "file-delay": ("file_delay", 60),
    "upload-limit": ("upload_limit", MAX_UPLOAD),
}


class Settings:
    def __init__(self, **values):
        self._initial = {}
        for attribute, default in NAMES.values():
            self._initial[attribute] = values.pop(attribute, default)
        if values:
            raise TypeError("unknown settings: %s" % ", ".join(sorted(values)))
        self.reset()

    def reset(self):
        """Back to the values the service started with."""
        for attribute, value in self._initial.items():
            setattr(self, attribute, value)

    def set(self, name, value):
        if name not in NAMES:
            raise KeyError(name)
        if value < 0:
            raise ValueError("%s must not be negative" % name)
        setattr(self, NAMES[name][0], value)

    def describe(self):
        return " ".join("%s=%d" % (name, getattr(self, attr)) for name, (attr, _) in sorted(NAMES.items()))
