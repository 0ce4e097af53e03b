#!/usr/bin/env python3
"""Times `less FILE` in a pseudo-terminal of 24 rows by 80 columns, from its start until it
has written its first screen (its prompt, the file's name, comes last), with the file's
pages dropped from the page cache first. Prints the seconds."""
import fcntl, os, pty, select, struct, sys, termios, time

path = sys.argv[1]
marker = os.path.basename(path).encode()
fd = os.open(path, os.O_RDONLY)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
os.close(fd)
start = time.monotonic()
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    os.environ.update({"TERM": "xterm", "LESS": "", "LESSOPEN": "", "LINES": "24", "COLUMNS": "80"})
    os.execvp("less", ["less", path])
seen = b""
elapsed = None
while time.monotonic() - start < 120:
    ready, _, _ = select.select([master], [], [], 1)
    if not ready:
        continue
    try:
        seen += os.read(master, 65536)
    except OSError:
        break
    if marker in seen:
        elapsed = time.monotonic() - start
        break
os.write(master, b"q")
os.waitpid(pid, 0)
if elapsed is None:
    sys.exit("less showed no first screen")
print(f"{elapsed:.6f}")
