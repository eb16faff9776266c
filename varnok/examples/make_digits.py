#!/usr/bin/env python3
"""Writes the example files: digits.pat (the digits 0-9 on a 5 x 7 dot matrix, three
hand-drawn variants each, for training) and distorted.pat (two copies of every plain digit
with a few dots flipped, for remembering). Run from this directory; the output is fixed."""

# Three drawings of each digit: plain, bold or shifted strokes, and another hand.
GLYPHS = {
    0: [" ### |#   #|#  ##|# # #|##  #|#   #| ### ",
        " ### |#   #|#   #|#   #|#   #|#   #| ### ",
        "#####|#   #|#   #|#   #|#   #|#   #|#####"],
    1: ["  #  | ##  |  #  |  #  |  #  |  #  | ### ",
        "  #  |  #  |  #  |  #  |  #  |  #  |  #  ",
        "   # |  ## | # # |   # |   # |   # |   # "],
    2: [" ### |#   #|    #|   # |  #  | #   |#####",
        " ### |#   #|    #|  ## | #   |#    |#####",
        "#### |    #|    #| ### |#    |#    |#####"],
    3: ["#####|   # |  #  |   # |    #|#   #| ### ",
        " ### |#   #|    #|  ## |    #|#   #| ### ",
        "#### |    #|    #| ### |    #|    #|#### "],
    4: ["   # |  ## | # # |#  # |#####|   # |   # ",
        "#   #|#   #|#   #|#####|    #|    #|    #",
        "  #  | #   |#  # |#####|   # |   # |   # "],
    5: ["#####|#    |#### |    #|    #|#   #| ### ",
        "#####|#    |#    |#### |    #|    #|#### ",
        " ####|#    |###  |   # |    #|   # |###  "],
    6: ["  ## | #   |#    |#### |#   #|#   #| ### ",
        " ### |#    |#    |#### |#   #|#   #| ### ",
        "#    |#    |#    |#####|#   #|#   #|#####"],
    7: ["#####|    #|   # |  #  | #   | #   | #   ",
        "#####|    #|    #|   # |   # |  #  |  #  ",
        "#####|    #|   # | ### |  #  |  #  |  #  "],
    8: [" ### |#   #|#   #| ### |#   #|#   #| ### ",
        "#####|#   #|#   #|#####|#   #|#   #|#####",
        " ### |#   #| # # |  #  | # # |#   #| ### "],
    9: [" ### |#   #|#   #| ####|    #|   # | ##  ",
        " ### |#   #|#   #| ####|    #|    #| ### ",
        "#####|#   #|#   #|#####|    #|    #|    #"],
}
ROWS, COLUMNS = 7, 5


def dots(glyph):
    rows = glyph.split("|")
    assert len(rows) == ROWS and all(len(r) == COLUMNS for r in rows), glyph
    return [[1 if c == "#" else 0 for c in r] for r in rows]


def write_image(out, image):
    for row in image:
        out.write(" ".join(str(v) for v in row) + "\n")


def lcg(state):
    """A fixed generator, so the distortions never depend on the Python version."""
    while True:
        state = (state * 1103515245 + 12345) % 2**31
        yield state >> 8


def main():
    with open("digits.pat", "w") as out:
        out.write(f"hdr 4 {ROWS} {COLUMNS}\n")
        for variant in range(3):
            for digit in range(10):
                write_image(out, dots(GLYPHS[digit][variant]))
                out.write(f"{digit}\n")
    draws = lcg(1986)
    with open("distorted.pat", "w") as out:
        for copy in range(2):
            for digit in range(10):
                image = dots(GLYPHS[digit][0])
                for _ in range(2 + copy):  # two dots flipped, then three
                    cell = next(draws) % (ROWS * COLUMNS)
                    image[cell // COLUMNS][cell % COLUMNS] ^= 1
                write_image(out, image)
                out.write("\n")


if __name__ == "__main__":
    main()
