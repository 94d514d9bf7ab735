"""Writes the program's icon (a small calculator, 32 x 32 pixels) as a .ico
file with one 32-bit image.

usage: make_icon.py OUTPUT.ICO
"""

import struct
import sys

SIZE = 32


def pixel(x, y):
    """BGRA of the icon at (x, y), y counted from the top."""
    clear = (0, 0, 0, 0)
    if not (5 <= x < 27 and 1 <= y < 31):
        return clear
    if x in (5, 26) and y in (1, 30):
        return clear  # rounded corners
    if 8 <= x < 24 and 4 <= y < 11:
        return (20, 24, 210, 255) if (y == 7 and 10 <= x < 22) else (12, 10, 48, 255)  # display
    for row in range(4):
        for column in range(3):
            kx, ky = 8 + 6 * column, 14 + 4 * row
            if kx <= x < kx + 4 and ky <= y < ky + 3:
                return (40, 128, 224, 255) if (row == 3 and column != 1) else (200, 212, 216, 255)
    return (52, 46, 44, 255)


def icon():
    rows = b""
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        rows += b"".join(struct.pack("4B", *pixel(x, y)) for x in range(SIZE))
    mask = b"\0" * (SIZE * 4)  # 32 bits a row, all drawn from the alpha
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    image = header + rows + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    return directory + image


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
