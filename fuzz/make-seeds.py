#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from the project's own test
data, then runs fuzz_seedgen (from a build with LORVANE_FUZZ=ON) for the
seeds our test writers make. Usage: make-seeds.py <build folder>.

Seeds are small on purpose: a fuzzer finds its way from a few good inputs,
and CI replays every committed file."""
import os
import struct
import subprocess
import sys
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
SEP = b"\n@@@@\n"


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def raw(rel):
    with open(os.path.join(DATA, rel), "rb") as f:
        return f.read()


def member(rel, name):
    with zipfile.ZipFile(os.path.join(DATA, rel)) as z:
        return z.read(name)


def codec_seed(stated, parameter, data):
    return struct.pack("<I", stated)[:3] + bytes([parameter]) + data


class Bits:
    """LSB-first bit packing, the order of every PKWARE method."""

    def __init__(self):
        self.acc, self.count, self.out = 0, 0, bytearray()

    def put(self, value, n):
        self.acc |= value << self.count
        self.count += n
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def bytes(self):
        return bytes(self.out) + (bytes([self.acc & 0xFF]) if self.count else b"")


def shrink(text):
    """Plain LZW at 9 bits (no table growth past 511), as unshrink reads it."""
    table = {bytes([i]): i for i in range(256)}
    nxt, w, bits = 257, b"", Bits()
    for c in text:
        wc = w + bytes([c])
        if wc in table:
            w = wc
            continue
        bits.put(table[w], 9)
        if nxt < 512:
            table[wc] = nxt
            nxt += 1
        w = bytes([c])
    if w:
        bits.put(table[w], 9)
    return bits.bytes()


def reduce_literal(text, with_dle=False):
    """Empty follower sets (256 six-bit zeros), then 8-bit literals; 144 is
    the run marker: 144,0 is a literal 144, 144,len,dist a copy."""
    bits = Bits()
    for _ in range(256):
        bits.put(0, 6)
    for c in text:
        bits.put(c, 8)
    if with_dle:
        for c in (144, 20, 3):  # a copy of 20+3 bytes from 4 back
            bits.put(c, 8)
    return bits.bytes()


def raw_zip(members):
    """A ZIP archive whose members are stored as given: (name, method,
    packed bytes, content)."""
    out, central = b"", b""
    for name, method, packed, content in members:
        crc = zlib.crc32(content) & 0xFFFFFFFF
        head = struct.pack("<IHHHIIIIHH", 0x04034B50, 20, 0, method, 0x52643EC4, crc, len(packed), len(content),
                           len(name), 0)
        central += struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0x52643EC4, crc, len(packed),
                               len(content), len(name), 0, 0, 0, 0, 0x20, len(out)) + name
        out += head + name + packed
    return out + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central),
                                       len(out), 0)


def main():
    text = b"It was the best of times, it was the worst of times. " * 3 + b"ABABABABABABABAB 0123456789\n"

    # The ZIP member reader: real containers.
    for rel in ["archives/plain.zip", "archives/traversal.zip", "archives/encrypted-infozip.zip",
                "archives/utf8-name-infozip.zip", "documents/sample.docx", "documents/sample.epub",
                "spreadsheets/sample.xlsx", "zip/twopass.zip", "zip/bzip2.zip"]:
        put("zip_member", os.path.basename(rel), raw(rel))

    # The XML tokenizer: first byte 0 (XML entities) or 1 (HTML entities).
    put("xml", "document.xml", b"\0" + member("documents/sample.docx", "word/document.xml"))
    put("xml", "section.xhtml", b"\1" + member("documents/sample.epub", "OEBPS/sections/section0001.xhtml"))
    put("xml", "sheet1.xml", b"\0" + member("spreadsheets/sample.xlsx", "xl/worksheets/sheet1.xml"))
    put("xml", "sample.fodt", b"\0" + raw("documents/sample.fodt"))
    put("xml", "encodings.xml",
        b"\0" + "<?xml version='1.0' encoding='UTF-16'?><a b='&#x41;&amp;'>t</a>".encode("utf-16"))
    put("xml", "doctype.xml", b"\0<!DOCTYPE a [<!ENTITY e 'x'>]><a><![CDATA[<b>]]><!-- c --><?pi d?>&e;&#65;</a>")

    # The document readers: their parts joined, and the containers whole.
    docx = "documents/sample.docx"
    put("docx", "parts", SEP.join(member(docx, n) for n in
                                  ["word/document.xml", "word/footnotes.xml"]) + SEP + SEP + SEP + SEP +
        SEP.join(member(docx, n) for n in ["docProps/core.xml", "docProps/app.xml"]))
    put("docx", "sample.docx", raw(docx))
    odt = "documents/sample.odt"
    put("odt", "parts", member(odt, "content.xml") + SEP + member(odt, "meta.xml"))
    put("odt", "sample.odt", raw(odt))
    epub = "documents/sample.epub"
    opf = member(epub, "OEBPS/content.opf").replace(b"sections/section0001.xhtml", b"ch1.xhtml")
    opf = opf.replace(b"toc.xhtml", b"ch2.xhtml")
    put("epub", "parts", SEP.join([member(epub, "META-INF/container.xml"), opf,
                                   member(epub, "OEBPS/sections/section0001.xhtml"),
                                   member(epub, "OEBPS/toc.xhtml")]))
    put("epub", "sample.epub", raw(epub))
    xlsx = "spreadsheets/sample.xlsx"
    put("xlsx", "parts", SEP.join(member(xlsx, n) for n in
                                  ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                   "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                   "docProps/core.xml"]))
    put("xlsx", "sample.xlsx", raw(xlsx))
    put("ods", "content.xml", member("spreadsheets/sample.ods", "content.xml"))
    put("ods", "sample.ods", raw("spreadsheets/sample.ods"))

    # Compound files and Word documents.
    for rel in ["msword/fields_en.doc", "msword/cyrillic_ru.doc", "msword/japanese_ja.doc"]:
        put("msword", os.path.basename(rel), raw(rel))
    for rel in ["msword/greek_el.doc", "xls/sample.xls"]:
        put("compoundfile", os.path.basename(rel), raw(rel))

    # Archive detection: every kind the test data holds.
    for rel in ["archives/plain.zip", "archives/small.cab", "archives/small.gz", "archives/small.uue",
                "archives/encrypted-7z.zip", "archives/cab/gcab-mszip.cab"]:
        put("archive_detect", os.path.basename(rel), raw(rel))
    put("archive_detect", "small.tar", raw("archives/small.tar")[:1024])

    for rel in ["archives/small.cab", "archives/cab/gcab-mszip.cab"]:
        put("cab", os.path.basename(rel), raw(rel))

    # Member masks: mask, separator, name.
    for mask, name in [(b"*.txt", b"dir/file.TXT"), (b"a?c*", b"abcdef"), (b"*a*b*c", b"xaxbxcxc"),
                       (b"name.", b"name"), (b"*?x", b"x"), (b"[ab]*", b"[ab]c"), (b"C:\\*", b"C:\\dir\\f")]:
        put("masks", name.decode("latin-1").replace("/", "_").replace("\\", "_").replace(":", "_") + ".mask",
            mask + SEP + name)

    # Decoders: stated size (24 bits), a parameter byte, the data.
    for level in (1, 9):
        c = zlib.compressobj(level, zlib.DEFLATED, -15)
        put("inflate64", "deflate-level%d" % level, codec_seed(len(text), 1, c.compress(text) + c.flush()))
    c = zlib.compressobj(0, zlib.DEFLATED, -15)
    put("inflate64", "stored-blocks", codec_seed(len(text), 0, c.compress(text) + c.flush()))
    with zipfile.ZipFile(os.path.join(DATA, "zip/d64.zip")) as z:
        for info in z.infolist():
            with open(os.path.join(DATA, "zip/d64.zip"), "rb") as f:
                f.seek(info.header_offset)
                head = f.read(30)
                start = info.header_offset + 30 + struct.unpack("<H", head[26:28])[0] + \
                    struct.unpack("<H", head[28:30])[0]
                f.seek(start)
                data = f.read(info.compress_size)
            if info.compress_type == 9 and info.compress_size < 8192:
                put("inflate64", "deflate64-" + info.filename, codec_seed(info.file_size, 0, data))
    put("unshrink", "literals", codec_seed(len(text), 0, shrink(text)))
    put("unshrink", "short", codec_seed(6, 0, shrink(b"ABABAB")))
    put("unreduce", "literals-f1", codec_seed(len(text), 0, reduce_literal(text)))
    put("unreduce", "dle-f4", codec_seed(len(text) + 23, 3, reduce_literal(text, True)))

    # ZIP extraction: the test archives, and members of the methods the
    # test data lacks.
    for rel in ["archives/plain.zip", "archives/traversal.zip", "archives/encrypted-infozip.zip",
                "zip/twopass.zip", "zip/bzip2.zip", "zip/d64.zip", "zip/d64crypt.zip", "zip/infozip-crypt-dirs.zip"]:
        put("zip_extract", os.path.basename(rel), raw(rel))
    deflated = zlib.compressobj(9, zlib.DEFLATED, -15)
    put("zip_extract", "methods", raw_zip([
        (b"shrunk.txt", 1, shrink(text), text),
        (b"reduced1.txt", 2, reduce_literal(text), text),
        (b"reduced4.txt", 5, reduce_literal(text, True), text + text[-4:] * 5 + text[-4:-1]),
        (b"deflated.txt", 8, deflated.compress(text) + deflated.flush(), text),
        (b"dir/", 0, b"", b""),
        (b"../../escape.txt", 0, b"x", b"x"),
    ]))

    if len(sys.argv) > 1:
        subprocess.run([os.path.join(sys.argv[1], "fuzz", "fuzz_seedgen"), CORPUS, DATA], check=True)


if __name__ == "__main__":
    main()
