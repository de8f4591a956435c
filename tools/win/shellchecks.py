"""What the checks of the shell's output share: a check's line, and the pictures they compare
read as 8-bit RGB PPM files."""
import pathlib


def check(holds, what):
    print(("[  OK  ] " if holds else "[ FAIL ] ") + what)
    return 0 if holds else 1


def read_ppm(path):
    """Width, height and the RGB bytes of a binary PPM file (maximum 255)."""
    data = pathlib.Path(path).read_bytes()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P6" and fields[3] == b"255", path
    return int(fields[1]), int(fields[2]), data[at + 1:]
