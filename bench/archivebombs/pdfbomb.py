#!/usr/bin/env python3
"""Writes a PDF of PAGES pages (20,000 by default) that all share one small
compressed content stream of about 50 KB of text, so a file of about 3 MB
converts to about 1 GB of text.

    pdfbomb.py OUT.pdf [PAGES]
"""
import sys
import zlib


USAGE = "usage: pdfbomb.py OUT.pdf [PAGES]"


def main():
    args = sys.argv[1:]
    if "--help" in args or "-h" in args:
        print(USAGE)
        return 0
    for arg in args:
        if arg.startswith("-"):
            print("pdfbomb.py: unknown option %s\n%s" % (arg, USAGE), file=sys.stderr)
            return 2
    if not args:
        print(USAGE, file=sys.stderr)
        return 2
    out = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    line = b"(needle in a haystack of text that repeats on every line of the page) Tj T*\n"
    content = b"BT /F1 1 Tf 1 TL 5 785 Td\n" + line * 700 + b"ET\n"
    packed = zlib.compress(content, 9)

    objects = []  # bodies of objects 1..n
    objects.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    kids = b" ".join(b"%d 0 R" % (5 + i) for i in range(pages))
    objects.append(b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, kids))
    objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(packed) + packed + b"\nendstream")
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R"
            b" /Resources << /Font << /F1 4 0 R >> >> >>")
    objects.extend([page] * pages)

    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        pdf += b"%010d 00000 n \n" % offset
    pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(out, "wb") as f:
        f.write(pdf)
    return 0


if __name__ == "__main__":
    sys.exit(main())
