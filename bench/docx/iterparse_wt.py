# The reference: collect the text of every w:t element of a document.xml read
# from standard input, as a streaming parser does it.
import sys
import xml.etree.ElementTree as ET

W_T = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}t"
parts = []
for _, element in ET.iterparse(sys.stdin.buffer, events=("end",)):
    if element.tag == W_T:
        parts.append(element.text or "")
    element.clear()
print(sum(len(p) for p in parts))
