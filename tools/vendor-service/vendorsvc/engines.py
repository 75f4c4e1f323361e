"""The antivirus engines of the cloud service and the rules by which they judge a file.

Each engine finds the EICAR test file (under its own name for it) and every file whose
MD5 digest is on that engine's list of known-bad digests in the database; everything
else is "no found".
"""

import calendar

CLEAN = "no found"

# The standard anti-malware test file: these 68 bytes, optionally followed by white space,
# 128 bytes at most in all.
EICAR = b"X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"
_EICAR_TAIL = b" \t\r\n\x1a"
EICAR_MAX_SIZE = 128


def _utc(year, month, day, hour=0):
    return calendar.timegm((year, month, day, hour, 0, 0))


# name, maker, country, web site, engine version, database version, engine code,
# database time, last update time, signature count, name given to the test file
CATALOGUE = [
    ("Aldmere", "Aldmere Labs", "德国", "aldmere.example", "12.4.1", "2026.12.18.01", 1,
     _utc(2026, 12, 18, 1), _utc(2026, 12, 18, 2), 8120331, "EICAR-Test-File"),
    ("Brisca", "Brisca Security", "捷克", "brisca.example", "8.0.1480", "26121801", 2,
     _utc(2026, 12, 18, 3), _utc(2026, 12, 18, 4), 6409112, "EICAR Test-NOT virus!!!"),
    ("Corvel", "Corvel Software", "美国", "corvel.example", "5.3.14", "5.3.14.2391", 3,
     _utc(2026, 12, 17, 22), _utc(2026, 12, 18, 0), 9934010, "EICAR-AV-Test"),
    ("Dunmore", "Dunmore AV", "俄罗斯", "dunmore.example", "21.3.10", "2026-12-18", 4,
     _utc(2026, 12, 18, 5), _utc(2026, 12, 18, 6), 11230947, "EICAR-Test-File"),
    ("Estrel", "Estrel Systems", "斯洛伐克", "estrel.example", "1582", "24519", 5,
     _utc(2026, 12, 18, 0), _utc(2026, 12, 18, 1), 7021566, "Eicar test file"),
    ("Fennick", "Fennick Oy", "芬兰", "fennick.example", "9.2.0", "2026-12-17_04", 6,
     _utc(2026, 12, 17, 4), _utc(2026, 12, 17, 5), 5310774, "EICAR_Test_File"),
    ("Garrow", "Garrow Inc.", "美国", "garrow.example", "4.14.3", "4.14.3.120", 7,
     _utc(2026, 12, 16, 12), _utc(2026, 12, 17, 12), 4877023, "EICAR-Test-File (not a virus)"),
    ("Halvard", "Halvard Data", "罗马尼亚", "halvard.example", "7.90210", "7.90210", 8,
     _utc(2026, 12, 18, 7), _utc(2026, 12, 18, 7), 6655081, "EICAR-Test-File (not a virus)"),
    ("Ivesta", "Ivesta Network", "中国", "ivesta.example", "2.6.3", "20261218", 9,
     _utc(2026, 12, 18, 8), _utc(2026, 12, 18, 9), 3390165, "Test.Eicar"),
    ("Jorund", "Jorund Security", "挪威", "jorund.example", "6.0.2", "6.0.2.31", 10,
     _utc(2026, 12, 15, 10), _utc(2026, 12, 16, 10), 2988412, "EICAR-Test-File"),
    ("Kestane", "Kestane Works", "韩国", "kestane.example", "3.1.7", "2026.12.18.00", 11,
     _utc(2026, 12, 18, 0), _utc(2026, 12, 18, 3), 4120558, "EICAR-Test-File"),
    ("Lorimer", "Lorimer Research", "英国", "lorimer.example", "10.0.3", "10.0.3.9088", 12,
     _utc(2026, 12, 17, 18), _utc(2026, 12, 17, 20), 5790043, "EICAR-Test-Signature"),
    ("Marvane", "Marvane Tech", "日本", "marvane.example", "2.2.5", "2.2.5.140", 13,
     _utc(2026, 12, 18, 2), _utc(2026, 12, 18, 2), 3068772, "EICAR-Test-File"),
    ("Norhold", "Norhold Cyber", "以色列", "norhold.example", "1.9.4", "1.9.4.877", 14,
     _utc(2026, 12, 18, 6), _utc(2026, 12, 18, 8), 2501190, "Eicar-Test-Signature"),
]


def is_eicar(content):
    """True for the test file itself, with nothing after it but white space."""
    if len(content) > EICAR_MAX_SIZE or not content.startswith(EICAR):
        return False
    return all(byte in _EICAR_TAIL for byte in content[len(EICAR):])


def verdict(engine, md5, eicar, bad_lists):
    """The result text of one engine. engine is a row of the engines table,
    bad_lists maps (engine name, md5) to the virus name."""
    known = bad_lists.get((engine["name"], md5))
    if known is not None:
        return known
    if eicar:
        return engine["eicar_name"]
    return CLEAN
