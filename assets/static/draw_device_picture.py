#!/usr/bin/env python3
"""Draws the device picture shown on the home screen tiles: a front view of a small white cube
with an 8x8 LED display showing a smiling face. Needs ImageMagick's `convert`.

Usage: draw_device_picture.py [output.png]   (default: next to this script)
Run by hand when the picture should change; the build only packages the committed PNG.
"""
import os
import subprocess
import sys

SIZE = 512
FACE = [
    "........",
    ".##..##.",
    ".##..##.",
    "........",
    "#......#",
    ".#....#.",
    "..####..",
    "........",
]
LIT = "#FFC93C"
LIT_GLOW = "rgba(255,201,60,0.35)"
UNLIT = "#2E2B3A"


def led_commands():
    pitch = 30
    radius = 11
    origin_x = 256 - pitch * 3.5
    origin_y = 286 - pitch * 3.5
    glow, dots = [], []
    for row, line in enumerate(FACE):
        for column, cell in enumerate(line):
            x = origin_x + column * pitch
            y = origin_y + row * pitch
            if cell == "#":
                glow.append(f"circle {x},{y} {x + radius + 5},{y}")
                dots.append(("fill", LIT, f"circle {x},{y} {x + radius},{y}"))
            else:
                dots.append(("fill", UNLIT, f"circle {x},{y} {x + radius - 2},{y}"))
    return glow, dots


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "glimmercube_face2_square_full_white.png")
    glow, dots = led_commands()

    command = [
        "convert", "-size", f"{SIZE}x{SIZE}",
        # Soft lavender backdrop.
        "gradient:#F4F0FB-#E4DDF3",
        # Shadow under the cube.
        "(", "-size", f"{SIZE}x{SIZE}", "xc:none", "-fill", "rgba(40,20,80,0.35)",
        "-draw", "roundrectangle 96,130 416,462 48,48", "-blur", "0x18", ")",
        "-geometry", "+0+10", "-composite",
        # Cube body, seen from the front.
        "-fill", "#FFFFFF", "-stroke", "#D3CDE0", "-strokewidth", "3",
        "-draw", "roundrectangle 92,126 420,450 40,40",
        # Slight shading on the lower edge of the front face.
        "-fill", "rgba(120,100,170,0.08)", "-stroke", "none",
        "-draw", "roundrectangle 92,400 420,450 40,40",
        # Display window.
        "-fill", "#1B1926", "-stroke", "#3C3850", "-strokewidth", "4",
        "-draw", "roundrectangle 132,162 380,410 22,22",
        # Glow of the lit pixels.
        "(", "-size", f"{SIZE}x{SIZE}", "xc:none", "-fill", LIT_GLOW, "-stroke", "none",
    ]
    for circle in glow:
        command += ["-draw", circle]
    command += [")", "-blur", "0x1", "-composite", "-stroke", "none"]
    for _, colour, circle in dots:
        command += ["-fill", colour, "-draw", circle]
    command += [
        # A small power light and a glint on the display glass.
        "-fill", "#7C4DFF", "-draw", "circle 256,430 262,430",
        "-fill", "rgba(255,255,255,0.10)",
        "-draw", "polygon 140,170 250,170 140,280",
        "-strip", "PNG32:" + output,
    ]
    subprocess.run(command, check=True)


if __name__ == "__main__":
    main()
