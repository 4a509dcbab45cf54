"""Writing generated asset files, or checking them.

A generator writes every file through write(); run with --check it writes nothing and, at
finish(), fails naming each file that differs from what it would write and the command that
writes them again. The generators' checks run in ctest (tests/content/CMakeLists.txt).
"""
import os
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parent.parent

CHECK = "--check" in sys.argv
if CHECK:
    sys.argv.remove("--check")  # the generator's own argument parsing never sees it

_written = []
_stale = []


def write(path, data):
    """Writes `data` (str or bytes) to `path`; with --check, compares instead."""
    path = pathlib.Path(path)
    new = data.encode("utf-8") if isinstance(data, str) else data
    _written.append(path)
    if CHECK:
        if not path.is_file() or path.read_bytes() != new:
            _stale.append(path)
        return
    path.write_bytes(new)


def _shown(path):
    try:
        return os.path.relpath(path.resolve(), REPO)
    except ValueError:
        return str(path)


def finish(command):
    """Ends a --check run: exit status 1 when a file is stale. `command` rewrites them."""
    if not CHECK:
        return
    if _stale:
        for path in _stale:
            print("stale: %s" % _shown(path), file=sys.stderr)
        print("rewrite with: %s" % command, file=sys.stderr)
        sys.exit(1)
    print("%d files up to date" % len(_written))
