#!/usr/bin/env python3
"""Writes the inputs of the big-text benchmark into the folder given:
small files that stand for gigabytes of text, and large single-line files.

  repeat100k.ods   a 100 KB cell repeated 16,384 x 1,024 times
  repeatshort.ods  a short cell repeated to the workbook's cell limit
  big.epub         four chapters of 250 MB of XHTML each
  big.docx         250 MB of WordprocessingML
  line100m.txt     100 MB without a line break
  line1000m.txt    1000 MiB without a line break

Each input sits in a folder of its own, so one search reads one of them.
"""
import argparse
import os
import zipfile

NEEDLE = 'needle'


def ods(path, cell_text, columns, rows):
    content = (
        '<?xml version="1.0" encoding="UTF-8"?><office:document-content '
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
        '<table:table table:name="S"><table:table-row table:number-rows-repeated="%d">'
        '<table:table-cell table:number-columns-repeated="%d" office:value-type="string"><text:p>%s</text:p>'
        '</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>'
        '</office:document-content>') % (rows, columns, cell_text)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
        z.writestr('content.xml', content)


PROSE = NEEDLE + ' ' + 'lorem ipsum dolor sit amet ' * 37


def epub(path, chapter_bytes, chapters):
    para = '<p>' + PROSE + '</p>\n'
    body = ('<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml"><body>' +
            para * (chapter_bytes // len(para)) + '</body></html>')
    items = ''.join('<item id="c%d" href="c%d.xhtml" media-type="application/xhtml+xml"/>' % (i, i)
                    for i in range(chapters))
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        z.writestr('META-INF/container.xml', '<?xml version="1.0"?><container><rootfiles><rootfile '
                   'full-path="content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
        z.writestr('content.opf', '<?xml version="1.0"?><package><metadata/><manifest>%s</manifest></package>' % items)
        for i in range(chapters):
            z.writestr('c%d.xhtml' % i, body)


def docx(path, xml_bytes):
    para = '<w:p><w:r><w:t>' + PROSE + '</w:t></w:r></w:p>'
    xml = ('<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
           'wordprocessingml/2006/main"><w:body>' + para * (xml_bytes // len(para)) + '</w:body></w:document>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('word/document.xml', xml)


def single_line(path, size):
    unit = ('lorem ipsum ' + NEEDLE + ' dolor sit amet ').encode()
    chunk = unit * (1 << 16)
    left = size
    with open(path, 'wb') as f:
        while left >= len(chunk):
            f.write(chunk)
            left -= len(chunk)
        f.write((unit * (left // len(unit) + 1))[:left])


def main():
    # An option is answered before anything is written, never taken for the
    # folder.
    parser = argparse.ArgumentParser(description='Writes the inputs of the big-text benchmark.')
    parser.add_argument('folder', help='where the inputs go (about 1.2 GB)')
    out = parser.parse_args().folder
    makers = {
        'repeat100k.ods': lambda p: ods(p, NEEDLE + 'a' * (100 * 1024 - len(NEEDLE)), 16384, 1024),
        'repeatshort.ods': lambda p: ods(p, NEEDLE, 16384, 1048576),
        'big.epub': lambda p: epub(p, 250 * 1000 * 1000, 4),
        'big.docx': lambda p: docx(p, 250 * 1000 * 1000),
        'line100m.txt': lambda p: single_line(p, 100 * 1000 * 1000),
        'line1000m.txt': lambda p: single_line(p, 1000 * 1024 * 1024),
    }
    for name, make in makers.items():
        folder = os.path.join(out, name.replace('.', '-'))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            make(path)
        print('%-16s %12d bytes' % (name, os.path.getsize(path)))


if __name__ == '__main__':
    main()
