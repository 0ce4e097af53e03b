#!/usr/bin/env python3
"""Writes the benchmark tree: 20 000 directories, 200 000 files, about 1 GiB of text.

Every file starts with a line holding the word "lorvanemark"; the text after it uses the
letters a to p only, so a word with a "z" in it occurs nowhere. A quarter of the names end
in ".txt" or ".TXT"."""
import os
import random
import sys

root = sys.argv[1]
random.seed(11)
words = ["".join(random.choice("abcdefghijklmnop") for _ in range(random.randint(2, 9))) for _ in range(4000)]
# One block of text that files take slices of, so writing is quick.
block = []
size = 0
while size < 4 * 1024 * 1024:
    line = " ".join(random.choice(words) for _ in range(random.randint(6, 14))) + "\n"
    block.append(line)
    size += len(line)
block = "".join(block).encode()
extensions = [".txt", ".TXT", ".log", ".dat", ".md", ".c", ".h", ".csv"]
total_files = 0
total_bytes = 0
for a in range(20):
    for b in range(20):
        for c in range(50):
            d = os.path.join(root, "a%02d" % a, "b%02d" % b, "c%02d" % c)
            os.makedirs(d)
            for f in range(10):
                n = random.randint(1000, 9800)
                start = random.randint(0, len(block) - n - 1)
                data = b"file %d lorvanemark\n" % total_files + block[start:start + n]
                name = "f%d%s" % (f, extensions[(a + b + c + f) % len(extensions)])
                with open(os.path.join(d, name), "wb") as out:
                    out.write(data)
                total_files += 1
                total_bytes += len(data)
print("files=%d bytes=%d" % (total_files, total_bytes))
