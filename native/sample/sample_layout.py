"""Layout of the Vantrel+ sample calculator, shared by the scripts that
write its calculator definition (make_definition.py) and its skin
(make_skin.py)."""

MODEL = "sample"
TITLE = "Vantrel+ Sample"
CLOCK_HZ = 196000  # 3500 instructions per second at 56 cycles a word

# Picture size and the 2 x 2 marker of a colour found nowhere else, which
# tests use to find the picture on the screen.
WIDTH, HEIGHT = 400, 600
MARKER_XY = (2, 2)
MARKER_RGB = (0x12, 0x34, 0x56)

# Display: rectangle in the picture, the digit cells inside it.
DISPLAY = (16, 44, 368, 64)
DIGITS = 15
DIGIT_OFFSET = (4, 12)
DIGIT_SIZE = (24, 40)
DISPLAY_BG = (48, 10, 8)
SEGMENT_RGB = (255, 48, 32)

# Segments a..h of a digit cell (x, y, w, h); h is the decimal point.
SEGMENTS = {
    "a": (5, 2, 13, 3),
    "b": (17, 4, 3, 15),
    "c": (17, 21, 3, 15),
    "d": (5, 35, 13, 3),
    "e": (2, 21, 3, 15),
    "f": (2, 4, 3, 15),
    "g": (5, 18, 13, 3),
    "h": (21, 35, 3, 5),
}

# Characters of the display's character generator and their segments.
CHARACTERS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
    "-": "g", ".": "h",
}

# Keys: user key code (10 x row + column), legend, handler label in
# sample.asm, column and row on the face, and whether it is a function key.
KEYS = [
    (11, "7", "key_7", 0, 0, False), (12, "8", "key_8", 1, 0, False), (13, "9", "key_9", 2, 0, False),
    (21, "4", "key_4", 0, 1, False), (22, "5", "key_5", 1, 1, False), (23, "6", "key_6", 2, 1, False),
    (31, "1", "key_1", 0, 2, False), (32, "2", "key_2", 1, 2, False), (33, "3", "key_3", 2, 2, False),
    (41, "CHS", "key_chs", 0, 3, True), (42, "0", "key_0", 1, 3, False), (43, "CLR", "key_clr", 2, 3, True),
]
KEY_SIZE = (96, 60)
KEY_COLUMNS = (28, 152, 276)
KEY_ROWS = (196, 294, 392, 490)


def key_rect(column, row):
    return (KEY_COLUMNS[column], KEY_ROWS[row], KEY_SIZE[0], KEY_SIZE[1])


# The power switch: switch 0, position 0 OFF (power_off set), 1 ON.
SWITCH = (150, 126, 100, 28)
SWITCH_DEFAULT = 1
SWITCH_LABELS = {0: (104, 130, 40, 20), 1: (256, 130, 40, 20)}  # where "OFF" and "ON" are written
# The rectangle of each position, where a click moves the switch there: its
# label and the outer 30 pixels of the switch on its side (a press between
# them may drag the knob).
SWITCH_POSITION_RECTS = {0: (104, 126, 76, 28), 1: (220, 126, 76, 28)}
