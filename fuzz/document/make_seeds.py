#!/usr/bin/env python3
"""Writes the seeds of fuzz_document from the stored forms the document tests commit: the page
items (framework/tests/document/pageitems/data) behind the target's mode byte 0 and their type
name as a stored class identifier (typed: tag 16, version word, length byte, bytes), the churns
(framework/tests/document/churn/data) behind mode byte 1, without the test churn's own field."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "framework", "tests", "document")
DATA = os.path.join(TESTS, "pageitems", "data")
CLASS_ID, VERSION = 16, 17


def class_id(name):
    return struct.pack("<HHIB", CLASS_ID, VERSION, 0x3000000, len(name)) + name.encode()


def main():
    out = os.path.join(HERE, "seeds")
    os.makedirs(out, exist_ok=True)
    items = {"cpoly": "CPoly", "dbsegment": "DBSegmentPageItem", "group-invalid": "Group", "group-valid": "Group"}
    for stem, name in items.items():
        with open(os.path.join(DATA, stem + ".bin"), "rb") as f:
            stored = f.read()
        with open(os.path.join(out, "item-" + stem), "wb") as f:
            f.write(b"\x00" + class_id(name) + stored)
    for stem in ("churn-names", "churn-embedded"):
        with open(os.path.join(TESTS, "churn", "data", stem + ".bin"), "rb") as f:
            stored = f.read()[:-6]  # the test churn's uint32 and its tag
        with open(os.path.join(out, stem), "wb") as f:
            f.write(b"\x01" + stored)


if __name__ == "__main__":
    main()
