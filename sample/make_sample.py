#!/usr/bin/env python3
"""Draws the sample armed suit and writes DEFAULT.bmp and DEFAULT.csv beside this file.

Every sprite is drawn around its own joint, the pixel (0, 0) of its drawing,
which becomes the sprite's rotation centre; the sheet packs the sprites with a
green gap, and the definition file is written in the editor's own layout.
Run it again after changing the art or the numbers: python3 sample/make_sample.py
"""
import math
import os
import struct

SHEET_SIZE = 256
SHEET_GAP = 3
KEY_GREEN = (0, 255, 0)

# Each material: outline, shadow, base, light.
ARMOUR = ((26, 30, 44), (76, 94, 118), (112, 134, 160), (168, 188, 210))
ARMOUR_FAR = ((22, 25, 36), (58, 70, 90), (84, 100, 124), (120, 138, 162))
FRAME = ((24, 26, 32), (52, 56, 66), (78, 82, 94), (112, 116, 128))
FRAME_FAR = ((20, 22, 28), (42, 44, 52), (60, 64, 74), (86, 90, 100))
ACCENT = ((70, 40, 10), (190, 118, 22), (238, 170, 40), (255, 218, 110))
ACCENT_FAR = ((60, 34, 10), (150, 92, 20), (190, 136, 34), (220, 178, 80))
GUNMETAL = ((22, 22, 28), (56, 58, 66), (86, 88, 98), (132, 134, 146))
VISOR = ((60, 10, 16), (150, 20, 30), (220, 44, 44), (255, 150, 130))
LENS = ((10, 50, 70), (20, 130, 170), (60, 210, 240), (190, 250, 255))
HEAT = ((80, 20, 10), (210, 70, 20), (250, 140, 30), (255, 230, 120))
WARHEAD = ((70, 12, 12), (170, 30, 30), (220, 60, 50), (250, 200, 190))
DARK_LINE = (30, 34, 46)
VENT = (40, 44, 56)

# ---- shapes: an inside test on pixel centres and a bounding box ----------------


def polygon(points):
    def inside(x, y):
        crossings = False
        count = len(points)
        for i in range(count):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % count]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                crossings = not crossings
        return crossings or near_edge(points, x, y)

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def near_edge(points, x, y):
    for i in range(len(points)):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
        dx, dy = x2 - x1, y2 - y1
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length))
        if (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= 0.01:
            return True
    return False


def rect(x1, y1, x2, y2):
    """Pixels x1..x2, y1..y2, both ends included."""
    return polygon([(x1, y1), (x2, y1), (x2, y2), (x1, y2)])


def bar(x1, y1, x2, y2, width):
    """A straight limb of the given width from one joint to another."""
    length = math.hypot(x2 - x1, y2 - y1)
    nx, ny = -(y2 - y1) / length * width / 2, (x2 - x1) / length * width / 2
    return polygon([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (x1 - nx, y1 - ny)])


def circle(cx, cy, r):
    def inside(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.3

    return inside, (cx - r, cy - r, cx + r, cy + r)


def turned(shape, degrees, px=0.0, py=0.0):
    """The shape turned clockwise on the screen about (px, py)."""
    inside, (x1, y1, x2, y2) = shape
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def turned_inside(x, y):
        dx, dy = x - px, y - py
        return inside(px + dx * c + dy * s, py - dx * s + dy * c)

    corners = [(x, y) for x in (x1, x2) for y in (y1, y2)]
    xs = [px + (x - px) * c - (y - py) * s for x, y in corners]
    ys = [py + (x - px) * s + (y - py) * c for x, y in corners]
    return turned_inside, (min(xs), min(ys), max(xs), max(ys))


def moved(shape, dx, dy):
    inside, (x1, y1, x2, y2) = shape
    return (lambda x, y: inside(x - dx, y - dy)), (x1 + dx, y1 + dy, x2 + dx, y2 + dy)


# ---- painting onto a sprite: a dict from (x, y) to a colour --------------------


def shape_pixels(shape):
    inside, (x1, y1, x2, y2) = shape
    return {(x, y) for y in range(math.floor(y1) - 1, math.ceil(y2) + 2)
            for x in range(math.floor(x1) - 1, math.ceil(x2) + 2) if inside(x, y)}


def plate(sprite, shape, material):
    """A filled plate: dark outline, light top and left rim, shaded bottom and right rim."""
    outline, shadow, base, light = material
    pixels = shape_pixels(shape)
    for x, y in pixels:
        if any(n not in pixels for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))):
            sprite[(x, y)] = outline
        elif (x, y - 2) not in pixels or (x - 2, y) not in pixels:
            sprite[(x, y)] = light
        elif (x, y + 2) not in pixels or (x + 2, y) not in pixels:
            sprite[(x, y)] = shadow
        else:
            sprite[(x, y)] = base


def fill(sprite, shape, colour):
    for pixel in shape_pixels(shape):
        sprite[pixel] = colour


def line(sprite, x1, y1, x2, y2, colour):
    steps = max(abs(x2 - x1), abs(y2 - y1), 1)
    for i in range(steps + 1):
        sprite[(round(x1 + (x2 - x1) * i / steps), round(y1 + (y2 - y1) * i / steps))] = colour


def dot(sprite, x, y, colour):
    sprite[(x, y)] = colour


# ---- the sprites, each drawn around its joint ----------------------------------


def body(tilt=0, head_drop=0):
    """Torso with its cockpit, drawn around the waist; tilt leans it forward,
    head_drop ducks the cockpit forward and down."""
    sprite = {}

    def place(shape, head):
        if head:
            shape = moved(turned(shape, -3 * head_drop, 0, -18), head_drop, head_drop)
        return turned(shape, tilt)

    def part(shape, material, head=False):
        plate(sprite, place(shape, head), material)

    def mark(shape, colour, head=False):
        fill(sprite, place(shape, head), colour)

    part(polygon([(-8, -1), (7, -1), (8, 3), (5, 7), (-6, 7), (-9, 3)]), FRAME)
    part(rect(-5, -6, 5, 0), FRAME)
    mark(bar(-3, -24, -5, -28, 1), DARK_LINE, head=True)
    part(polygon([(-5, -25), (3, -25), (8, -22), (9, -18), (-6, -17)]), ARMOUR, head=True)
    mark(polygon([(3, -23), (6, -23), (8, -21), (8, -20), (3, -20)]), VISOR[2], head=True)
    mark(rect(4, -22, 5, -22), VISOR[3], head=True)
    mark(rect(-3, -21, 0, -21), DARK_LINE, head=True)
    part(polygon([(-10, -19), (2, -19), (7, -16), (11, -10), (10, -5), (6, -3), (-8, -3), (-10, -8)]), ARMOUR)
    part(polygon([(4, -17), (7, -16), (10, -11), (6, -11)]), ACCENT)
    part(rect(-9, -6, 4, -4), FRAME)
    for x in (-7, -4, -1, 2):
        mark(rect(x, -5, x, -5), VENT)
    mark(rect(-9, -16, -8, -16), DARK_LINE)
    mark(rect(-9, -12, -8, -12), DARK_LINE)
    mark(rect(6, -8, 8, -8), DARK_LINE)
    return sprite


def leg(armour, frame, accent):
    """Standing leg drawn around the hip joint; the sole is its lowest row."""
    sprite = {}
    plate(sprite, polygon([(-3, 0), (4, 0), (4, 7), (-3, 8)]), armour)
    plate(sprite, circle(0, 1, 2.5), frame)
    plate(sprite, circle(1, 8.5, 2.2), frame)
    plate(sprite, polygon([(-4, 9), (2, 7), (5, 9), (5, 15), (-3, 15), (-5, 12)]), armour)
    plate(sprite, polygon([(2, 8), (5, 9), (5, 12), (3, 12)]), accent)
    plate(sprite, rect(-2, 14, 2, 16), frame)
    plate(sprite, polygon([(-5, 16), (4, 15), (8, 17), (8, 18), (-5, 18)]), armour)
    fill(sprite, rect(5, 17, 7, 17), accent[2])
    return sprite


def flying_leg(armour, frame, accent):
    """Leg bent at the knee, as in a jump, drawn around the hip joint."""
    sprite = {}
    plate(sprite, circle(0, 1, 2.5), frame)
    plate(sprite, polygon([(-3, 1), (3, -1), (8, 6), (3, 10)]), armour)
    plate(sprite, polygon([(2, 9), (8, 7), (7, 14), (9, 17), (8, 19), (1, 19), (0, 14)]), armour)
    plate(sprite, polygon([(5, 5), (9, 7), (8, 11), (6, 10)]), accent)
    return sprite


def right_arm():
    """The gun arm reaching forward, drawn around the shoulder; the hand holds (12, 6)."""
    sprite = {}
    plate(sprite, bar(0, 0, 3, 6, 5), FRAME)
    plate(sprite, circle(3, 6, 2.2), FRAME)
    plate(sprite, polygon([(2, 3), (9, 4), (10, 8), (2, 9)]), ARMOUR)
    fill(sprite, rect(4, 7, 8, 7), ACCENT[2])
    plate(sprite, rect(10, 4, 13, 8), FRAME)
    dot(sprite, 11, 6, DARK_LINE)
    return sprite


def shoulder():
    sprite = {}
    plate(sprite, polygon([(-4, -5), (3, -5), (5, -3), (5, 3), (3, 5), (-4, 5), (-5, 3), (-5, -3)]), ARMOUR)
    plate(sprite, rect(-4, 2, 4, 4), ACCENT)
    dot(sprite, 2, -2, DARK_LINE)
    return sprite


def punch():
    """The far arm thrust forward, drawn around its elbow; the piston behind hides in the body."""
    sprite = {}
    plate(sprite, rect(-10, -1, 0, 2), FRAME_FAR)
    plate(sprite, polygon([(-1, -3), (7, -3), (8, 3), (-1, 3)]), ARMOUR_FAR)
    fill(sprite, rect(1, 1, 5, 1), ACCENT_FAR[2])
    plate(sprite, polygon([(7, -4), (12, -4), (14, -2), (14, 3), (12, 5), (7, 5)]), ARMOUR_FAR)
    for y in (-2, 0, 2):
        line(sprite, 11, y, 13, y, DARK_LINE)
    return sprite


def booster():
    """Back pack with its nozzle, drawn around the point where it meets the back."""
    sprite = {}
    plate(sprite, polygon([(-7, 4), (-2, 4), (-1, 8), (-8, 8)]), GUNMETAL)
    plate(sprite, polygon([(-8, -10), (0, -10), (1, -8), (1, 4), (-7, 4), (-9, 0)]), FRAME)
    plate(sprite, rect(-7, -8, -2, -6), ACCENT)
    line(sprite, -6, -2, -2, -2, VENT)
    line(sprite, -6, 0, -2, 0, VENT)
    return sprite


def shield():
    """Tower shield held by the far arm, drawn around its grip."""
    sprite = {}
    plate(sprite, polygon([(-3, -21), (3, -22), (6, -19), (6, 4), (3, 7), (-3, 6)]), ARMOUR)
    plate(sprite, rect(0, -17, 3, 1), ACCENT)
    for y in (-19, 4):
        dot(sprite, 1, y, DARK_LINE)
    return sprite


def turn():
    """The whole suit seen from the front, drawn around its waist."""
    sprite = {}
    for side in (-1, 1):
        plate(sprite, rect(side * 5 - 2, 4, side * 5 + 2, 12), FRAME)
        plate(sprite, polygon([(side * 5 - 4, 12), (side * 5 + 4, 12), (side * 5 + 3, 19), (side * 5 - 3, 19)]),
              ARMOUR)
        plate(sprite, rect(side * 5 - 2, 11, side * 5 + 2, 13), ACCENT)
        plate(sprite, polygon([(side * 5 - 4, 19), (side * 5 + 4, 19), (side * 5 + 5, 23), (side * 5 - 5, 23)]),
              ARMOUR)
    plate(sprite, polygon([(-8, -1), (8, -1), (7, 6), (-7, 6)]), FRAME)
    plate(sprite, rect(-4, -6, 4, 0), FRAME)
    plate(sprite, polygon([(-10, -19), (10, -19), (11, -8), (7, -3), (-7, -3), (-11, -8)]), ARMOUR)
    plate(sprite, polygon([(-5, -15), (5, -15), (4, -8), (-4, -8)]), ACCENT)
    plate(sprite, polygon([(-5, -25), (5, -25), (6, -18), (-6, -18)]), ARMOUR)
    plate(sprite, rect(-4, -23, 4, -21), VISOR)
    plate(sprite, rect(11, -12, 15, -1), FRAME)
    plate(sprite, rect(11, -1, 16, 2), FRAME)
    plate(sprite, rect(-15, -12, -11, -4), FRAME)
    plate(sprite, rect(-17, -5, -10, 2), GUNMETAL)
    plate(sprite, circle(-13.5, -1.5, 2), GUNMETAL)
    dot(sprite, -14, -2, (12, 12, 16))
    dot(sprite, -13, -1, (12, 12, 16))
    for side in (-1, 1):
        plate(sprite, polygon([(side * 9, -21), (side * 16, -21), (side * 17, -15), (side * 15, -11),
                               (side * 9, -11)]), ARMOUR)
        plate(sprite, rect(min(side * 10, side * 15), -14, max(side * 10, side * 15), -12), ACCENT)
    line(sprite, -3, -26, -5, -29, DARK_LINE)
    return sprite


# Guns: drawn around the shoulder, so that each turns with the arm about the same
# point; the grip lies under the hand at (12, 6).


def gun_x():
    sprite = {}
    plate(sprite, rect(5, 4, 17, 8), GUNMETAL)
    plate(sprite, rect(17, 3, 27, 5), GUNMETAL)
    plate(sprite, rect(17, 7, 27, 9), GUNMETAL)
    plate(sprite, rect(8, 2, 13, 4), ACCENT)
    return sprite


def vulcan():
    sprite = {}
    plate(sprite, circle(9, 10, 3.5), ACCENT)
    plate(sprite, rect(6, 2, 17, 9), GUNMETAL)
    plate(sprite, rect(17, 3, 27, 8), GUNMETAL)
    line(sprite, 18, 5, 26, 5, DARK_LINE)
    line(sprite, 18, 6, 26, 6, DARK_LINE)
    plate(sprite, rect(27, 2, 28, 9), FRAME)
    return sprite


def missile_pod():
    sprite = {}
    plate(sprite, polygon([(3, -2), (17, -2), (19, 0), (19, 10), (3, 10)]), ARMOUR)
    for y in (-1, 3, 7):
        plate(sprite, polygon([(19, y), (21, y), (22, y + 1), (21, y + 2), (19, y + 2)]), WARHEAD)
    plate(sprite, rect(5, 0, 15, 1), ACCENT)
    return sprite


def laser():
    sprite = {}
    plate(sprite, polygon([(3, 5), (8, 4), (8, 9), (3, 9)]), GUNMETAL)
    plate(sprite, rect(7, 3, 24, 7), GUNMETAL)
    plate(sprite, rect(24, 4, 30, 6), FRAME)
    plate(sprite, rect(30, 3, 32, 7), LENS)
    fill(sprite, rect(10, 5, 20, 5), LENS[2])
    return sprite


def bazooka():
    sprite = {}
    plate(sprite, rect(-6, 1, 26, 7), ARMOUR)
    plate(sprite, polygon([(25, 0), (28, -1), (28, 9), (25, 8)]), FRAME)
    plate(sprite, rect(6, -2, 10, 1), GUNMETAL)
    plate(sprite, rect(-8, 2, -6, 6), FRAME)
    plate(sprite, rect(12, 3, 21, 4), ACCENT)
    return sprite


def grenade_launcher():
    sprite = {}
    plate(sprite, rect(4, 5, 9, 9), GUNMETAL)
    plate(sprite, circle(11, 3, 4.5), ACCENT)
    fill(sprite, circle(11, 3, 1.2), ACCENT[0])
    plate(sprite, rect(13, 4, 24, 9), GUNMETAL)
    plate(sprite, rect(24, 3, 25, 10), FRAME)
    return sprite


def heat_axe():
    sprite = {}
    plate(sprite, bar(11, 11, 15, -10, 3), FRAME)
    plate(sprite, polygon([(14, -15), (19, -18), (24, -12), (23, -6), (19, -3), (14, -7)]), HEAT)
    plate(sprite, polygon([(14, -14), (18, -15), (18, -7), (14, -8)]), GUNMETAL)
    plate(sprite, circle(15, -12, 1.5), FRAME)
    return sprite


# ---- the suit's numbers ---------------------------------------------------------

SUIT_NAME = "サンプル"
TEXTURE_NAME = "DEFAULT.bmp"
# 重さ, 速度, 最高速度, 最低速度, 出力
PERFORMANCE = (10, 0, 300, 150, 20)
# x, y of the muzzle from the shoulder, weapon type, gun sprite number, hidden
MOUNTS = (
    (30, 5, 0, 0, 0),    # バルカン, vulcan
    (23, 4, 2, 1, 0),    # ミサイル, missile pod
    (33, 5, 3, 2, 0),    # レーザー, laser
    (26, 6, 7, 4, 1),    # グレネード, grenade launcher, hidden
    (24, -11, 13, 5, 0), # ヒートアックス, heat axe
)
# オプションビット, ターンピック, シールドタイプ, オートエイミング, パンチタイプ
OPTIONS = (0, 1, 0, 1, 0)
# base, left arm, left leg, body, booster, right leg, weapon, right arm, right shoulder
BONES = ((-4, -19), (2, -6), (-4, 0), (0, -5), (-8, -12), (3, 0), (0, 0), (0, -13), (0, 0))


def sprites():
    """The twenty sprite slots, in slot order."""
    tilted = body(tilt=12)
    hunched = body(head_drop=2)
    upright = body()
    return [
        right_arm(), upright, leg(ARMOUR_FAR, FRAME_FAR, ACCENT_FAR), leg(ARMOUR, FRAME, ACCENT),
        shoulder(), gun_x(), booster(), shield(),
        flying_leg(ARMOUR_FAR, FRAME_FAR, ACCENT_FAR), flying_leg(ARMOUR, FRAME, ACCENT),
        vulcan(), missile_pod(), laser(), bazooka(), grenade_launcher(), heat_axe(),
        punch(), tilted, hunched, turn(),
    ]


# Sheet order: bodies, legs and arms, back pieces, guns.
SHEET_ORDER = (1, 17, 18, 19, 2, 3, 8, 9, 0, 4, 16, 6, 7, 5, 10, 11, 12, 13, 14, 15)


def pack(sprite_list):
    """Shelf-packs the sprites; returns (x, y, width, height, centre x, centre y) for each slot."""
    rects = [None] * len(sprite_list)
    x = y = SHEET_GAP
    shelf = 0
    for slot in SHEET_ORDER:
        xs = [p[0] for p in sprite_list[slot]]
        ys = [p[1] for p in sprite_list[slot]]
        width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        if x + width + SHEET_GAP > SHEET_SIZE:
            x, y, shelf = SHEET_GAP, y + shelf + SHEET_GAP, 0
        rects[slot] = (x, y, width, height, -min(xs), -min(ys))
        x += width + SHEET_GAP
        shelf = max(shelf, height)
    assert y + shelf <= SHEET_SIZE, "the sprites do not fit the sheet"
    return rects


def sheet_pixels(sprite_list, rects):
    pixels = [[KEY_GREEN] * SHEET_SIZE for _ in range(SHEET_SIZE)]
    for sprite, (left, top, _, _, cx, cy) in zip(sprite_list, rects):
        for (x, y), colour in sprite.items():
            assert colour != KEY_GREEN
            pixels[top + cy + y][left + cx + x] = colour
    return pixels


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(pixels):
        for r, g, b in row:
            image += bytes((b, g, r))
        image += bytes(row_size - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as file:
        file.write(header + info + image)


SPRITE_KEYS = ("腕１", "胴１", "左脚", "右脚", "盾１", "銃Ｘ", "背中", "盾２", "飛脚１", "飛脚２",
               "銃１", "銃２", "銃３", "銃４", "銃５", "銃６", "パンチ", "胴傾１", "胴傾２", "ターン")
OPTION_KEYS = ("オプションビット", "ターンピック", "シールドタイプ", "オートエイミング", "パンチタイプ")
BONE_KEYS = ("ベース", "左腕", "左脚", "胴体", "ブースター", "右脚", "武器", "右腕", "右肩")
PARTS_KEYS = ("ベース座標", "左腕パーツ座標", "左脚座標", "胴座標", "ブースター座標", "右脚座標",
              "右腕パーツ座標", "右肩パーツ座標")


def definition_lines(rects):
    """The 67 lines that the editor's SAVE writes."""
    weight, speed, top_speed, low_speed, power = PERFORMANCE
    lines = [
        "【性能設定】,,,,,",
        f"アームドスーツ名,{SUIT_NAME},,,,",
        f"使用テクスチャ名,{TEXTURE_NAME},,,,",
        f"重さ,{weight},着地時のタイムラグ,,,",
        f"速度,{speed},,,,",
        f"最高速度,{top_speed},ダッシュ時の速度",
        f"最低速度,{low_speed},歩き時の速度",
        f"出力,{power},ダッシュ加速度",
        "",
        "【パーツ設定】,,,,,",
    ]
    lines += [f"{key},0,0,,," for key in PARTS_KEYS]
    lines += ["", "【武器設定】,Ｘ,Ｙ,武器番号,スプライト,隠しフラグ"]
    lines += ["武器設定" + "１２３４５"[i] + "," + ",".join(map(str, mount)) for i, mount in enumerate(MOUNTS)]
    lines += ["", "【スプライト】"]
    lines += [f"スプライト{key}," + ",".join(map(str, rect_values)) + "," for key, rect_values in zip(SPRITE_KEYS, rects)]
    lines += ["", "【その他】"]
    lines += [f"{key},{value}," for key, value in zip(OPTION_KEYS, OPTIONS)]
    lines += ["", "【ボーン設定】"]
    lines += [f"ボーン{key},{x},{y}," for key, (x, y) in zip(BONE_KEYS, BONES)]
    lines += ["", "【設定終了】"]
    assert len(lines) == 67
    return lines


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    sprite_list = sprites()
    rects = pack(sprite_list)
    write_bmp(os.path.join(folder, "DEFAULT.bmp"), sheet_pixels(sprite_list, rects))
    text = "".join(line + "\r\n" for line in definition_lines(rects))
    with open(os.path.join(folder, "DEFAULT.csv"), "wb") as file:
        file.write(text.encode("cp932"))


if __name__ == "__main__":
    main()
