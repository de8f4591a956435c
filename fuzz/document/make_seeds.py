#!/usr/bin/env python3
"""Writes the seeds of fuzz_document from the stored forms the page-item tests commit
(framework/tests/document/pageitems/data): each behind the target's mode byte and its type name
as a stored class identifier (typed: tag 16, version word, length byte, bytes)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "framework", "tests", "document", "pageitems", "data")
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


if __name__ == "__main__":
    main()
