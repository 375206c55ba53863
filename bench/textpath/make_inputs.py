#!/usr/bin/env python3
"""Writes the inputs of the text-path benchmark into the folder given, each
in a folder of its own, when missing:

  headers/  the regular files of /usr/include (links left out)
  small/    10,000 files of about 1 KB of header lines, each with matches
  big/      big.txt, 500 MB of header lines
"""
import os
import shutil
import sys


def header_files():
    for root, dirs, files in os.walk('/usr/include'):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                yield path


def header_lines():
    for path in header_files():
        with open(path, 'rb') as f:
            for line in f:
                if b'\0' not in line:
                    yield line


def headers(folder):
    for path in header_files():
        target = os.path.join(folder, os.path.relpath(path, '/usr/include'))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)


def small(folder):
    lines = header_lines()
    for i in range(10000):
        sub = os.path.join(folder, '%02d' % (i // 500))
        os.makedirs(sub, exist_ok=True)
        body = [b'    return EXIT_FAILURE; /* INT_MAX int32_t */\n']
        while sum(len(line) for line in body) < 1024:
            try:
                body.append(next(lines))
            except StopIteration:
                lines = header_lines()
        with open(os.path.join(sub, 'f%05d.h' % i), 'wb') as f:
            f.writelines(body)


def big(folder):
    with open(os.path.join(folder, 'big.txt'), 'wb') as out:
        written = 0
        while written < 500 * 1000 * 1000:
            for line in header_lines():
                out.write(line)
                written += len(line)
                if written >= 500 * 1000 * 1000:
                    break


USAGE = 'usage: make_inputs.py INPUT-DIR'


def main():
    args = sys.argv[1:]
    if '--help' in args or '-h' in args:
        print(USAGE)
        return 0
    if len(args) != 1 or args[0].startswith('-'):
        print(USAGE, file=sys.stderr)
        return 2
    base = args[0]
    for name, make in (('headers', headers), ('small', small), ('big', big)):
        folder = os.path.join(base, name)
        done = os.path.join(base, '.%s.complete' % name)
        if os.path.exists(done):
            continue
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        make(folder)
        open(done, 'w').close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
