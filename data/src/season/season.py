"""The season generator: the game's levels from one table per concern.

build_content.py imports this module and asks it for three lists:
  files()     (output, bytes): the level scripts, "Scripts/basicSetting.lua",
              "Scripts/scoreData.ini" and the floor's sprite definitions
  pictures()  rows for the picture builder (output, template, width, height,
              frames, parameters), as in pictures.tsv
  voices()    (output, voice, pitch, line): each dater voice line, spoken by
              espeak-ng and made into MP3

Every script it writes assigns each global it sets from scratch: one Lua state
serves a whole run, so a level must never inherit the previous one's values.
Random choices (need timetables) come from the engine's own generator with a
fixed seed, so the output is the same on every Python version.
"""

# ---------------------------------------------------------------------------
# Tables

BASIC = {"hostSpeed1": 200, "hostSpeed2": 260, "hostSpeed3": 340}

# Venues 0-7 in the order of the level select's venue tab. Until each venue
# has its own look, every entry shows the bookstore.
VENUES = [
    # (name, background, table cloth, table trim, wood, chair seat)
    ("Bookstore", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Restaurant", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Ballroom", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Bowling Alley", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Disco", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Casino", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Sports Bar", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
    ("Tiki Hut", "GamePhase/venue_bookstore.png", "#f8bbd0", "#ec407a", "#8d5a3b", "#c2185b"),
]

# Refreshments of the level select: (name, item file, main colour, second colour).
DRINKS = [
    ("Tea", "GamePhase/drink_tea.xni", "#c8893a", "#fff8e1"),
    ("Lemonade", "GamePhase/drink_lemonade.xni", "#fff176", "#aed581"),
    ("Cocoa", "GamePhase/drink_cocoa.xni", "#6d4c41", "#ffffff"),
    ("Punch", "GamePhase/drink_punch.xni", "#e53935", "#ffb74d"),
    ("Cola", "GamePhase/drink_cola.xni", "#4e342e", "#e0e0e0"),
    ("Milkshake", "GamePhase/drink_milkshake.xni", "#f8bbd0", "#e91e63"),
    ("Iced Coffee", "GamePhase/drink_icedcoffee.xni", "#a1887f", "#ffffff"),
    ("Sparkling Water", "GamePhase/drink_water.xni", "#b3e5fc", "#4fc3f7"),
]

# Music of the level select: (name, file). Floor music plays when the file exists.
MUSIC = [
    ("Swing", "MUSIC/floor_1.mp3"), ("Bossa", "MUSIC/floor_1.mp3"), ("Waltz", "MUSIC/floor_1.mp3"),
    ("Lounge", "MUSIC/floor_1.mp3"), ("Disco", "MUSIC/floor_1.mp3"), ("Jazz", "MUSIC/floor_1.mp3"),
    ("Rock", "MUSIC/floor_1.mp3"), ("Island", "MUSIC/floor_1.mp3"),
]

# Food and gift items: (file, main colour, second colour, kind 0 food / 2 gift).
ITEMS = [
    ("GamePhase/food_t1.xni", "#ffb74d", "#81c784", 0),
    ("GamePhase/gift_t1.xni", "#ba68c8", "#ffd54f", 2),
]

# Voice sets: voTag -> (espeak-ng voice, pitch, the twelve lines in order:
# 01 drink served, 02 food served, 03 game starts, 04 game won, 05 need,
# 06 sits down, 07 stands up, 08 (unused), 09 joke, 10 (unused), 11 impatient,
# 12 full chemistry).
VOICES = {
    "GamePhase/Voice/f1_": ("en+f3", 62, [
        "Oh, thank you!", "That looks lovely.", "Ooh, a game!", "We did it!", "Excuse me?",
        "Hello there.", "Bye for now.", "Hmm.", "Ha ha, good one!", "Well.", "I'm still waiting...",
        "I think I like you."]),
    "GamePhase/Voice/m1_": ("en+m3", 38, [
        "Cheers!", "Smells great.", "Let's play!", "Yes! We won!", "Over here, please.",
        "Hi, nice to meet you.", "See you later.", "Right.", "Ha! That's funny.", "Okay.",
        "Is anybody there?", "Wow, what a night."]),
}

# Dater types 0-14 male, 15-29 female: (sprite number, hair, skin, top, accent).
LOOKS = {
    0: ("#4e342e", "#f1c8a5", "#1e88e5", "#ffca28"),
    1: ("#212121", "#c68c62", "#43a047", "#e53935"),
    2: ("#f9a825", "#f6d2b5", "#5e35b1", "#26c6da"),
    15: ("#6d2d1b", "#f3c9a8", "#e91e63", "#fff59d"),
    16: ("#fdd835", "#f8d9c0", "#00897b", "#f48fb1"),
    17: ("#3e2723", "#a86f4c", "#8e24aa", "#ffb300"),
}

# The daters of the season: name -> (type, voTag, patience in ms, hair colour,
# favourite colour, interests 1-15).
DATERS = {
    "Ruby": (15, "GamePhase/Voice/f1_", 40000, 1, 3, [2, 5, 9]),
    "Hazel": (16, "GamePhase/Voice/f1_", 36000, 2, 5, [1, 7, 11]),
    "Iris": (17, "GamePhase/Voice/f1_", 38000, 3, 1, [4, 9, 13]),
    "Oscar": (0, "GamePhase/Voice/m1_", 38000, 1, 2, [2, 7, 13]),
    "Felix": (1, "GamePhase/Voice/m1_", 36000, 3, 4, [5, 11, 4]),
    "Milo": (2, "GamePhase/Voice/m1_", 40000, 2, 6, [9, 1, 3]),
}

# The levels: one row each.
LEVELS = [
    {
        "map": 1, "level": 1, "totalTime": 60000, "passScore": 600, "highScore": 1200,
        "food": "GamePhase/food_t1.xni", "gift": "GamePhase/gift_t1.xni",
        "tables": [(210, 300), (560, 300), (390, 470)],
        "seated": ["Ruby", "Hazel", "Iris"], "guests": ["Oscar", "Felix", "Milo"],
        # Wants a dater may raise (food, drink, gift, mood): no conversation games.
        "wants": [0, 1, 2, 4], "needsPerRound": 2,
        "preferred": (0, 2, 1),
        "summary": "A quiet evening among the bookshelves: three tables, three rounds. Keep everyone fed, "
                   "watered and happy!",
        "upgradeIdx": -1,
    },
]

# Points of each scoring event: [Happy] ms per dater, [Chemistry], [ChemGrowth] factor, [Score] points.
SCORE_EVENTS = ["GameRight", "GameWrong", "GotDrink", "GotFood", "GotJoke", "GotGift", "GotCleared",
                "SetMood1", "SetMood2", "SetMood3", "Waiting", "MakeMatch"]
SCORES = {
    "Happy": [8000, -3000, 6000, 8000, 4000, 10000, 3000, 2000, 3000, 4000, 0, 0],
    "Chemistry": [150, -50, 60, 80, 50, 120, 30, 20, 30, 40, 0, 0],
    "ChemGrowth": [0.3, -0.2, 0.15, 0.2, 0.1, 0.25, 0.1, 0.05, 0.08, 0.1, 0.05, 0],
    "Score": [150, 0, 50, 75, 40, 100, 25, 10, 20, 30, 0, 200],
}

# ---------------------------------------------------------------------------
# The engine's random generator (the same numbers as the game's own)

class Lcg:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def range(self, a, b):
        return a + self.next() % (b - a + 1)


# ---------------------------------------------------------------------------
# Writers

def lua_value(value, indent=""):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    if isinstance(value, str):
        return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
    if isinstance(value, list):
        return "{ " + ", ".join(lua_value(v, indent) for v in value) + " }"
    if isinstance(value, dict):
        inner = indent + "  "
        items = ",\n".join(f"{inner}{k} = {lua_value(v, inner)}" for k, v in value.items())
        return "{\n" + items + "\n" + indent + "}"
    raise TypeError(value)


def basic_setting():
    return "-- Settings every level shares.\nbasicSetting = " + lua_value(BASIC) + "\n"


def timetable(rng, level):
    """Times (level clock, ms) and wants of a dater's needs: needsPerRound in each round."""
    times, needs = [], []
    rounds = len(level["tables"])
    total = level["totalTime"]
    for r in range(rounds):
        start = r * total
        slots = sorted(rng.range(5000, total - 12000) for _ in range(level["needsPerRound"]))
        for at in slots:
            times.append(start + at)
            needs.append(level["wants"][rng.range(0, len(level["wants"]) - 1)])
    while len(times) < 10:
        times.append(999999)
        needs.append(4)
    return times[:10], needs[:10]


def dater_record(rng, level, name, table=None):
    kind, vo_tag, patience, hair, fav, interests = DATERS[name]
    times, needs = timetable(rng, level)
    record = {"name": name, "voTag": vo_tag, "type": kind, "happiness": patience, "hairColor": hair,
              "favColor": fav, "interests": interests, "times": times, "needs": needs}
    if table is not None:
        record["tableIdx"] = table
    return record


def game_script(level):
    rng = Lcg(level["map"] * 1000 + level["level"])
    setting = {"map": level["map"], "level": level["level"], "totalTime": level["totalTime"],
               "revealLevel": 1000, "hostMaxQueue": 10, "snackTime": 999999,
               "passScore": level["passScore"], "highScore": level["highScore"], "maxChemistry": 1000,
               "foodFile": level["food"], "giftFile": level["gift"], "usePodium": 0}
    objects = {
        "availableTables": [{"type": 0, "x": x, "y": y} for x, y in level["tables"]],
        "availableCandles": [],
        "gameList": [],
        "gameQueue": [],
        "seatedList": [dater_record(rng, level, n, i + 1) for i, n in enumerate(level["seated"])],
        "guestList": [dater_record(rng, level, n) for n in level["guests"]],
        "upgradeIdx": level["upgradeIdx"],
    }
    return (f"-- Level {level['map']}-{level['level']}: written by the season generator.\n"
            f"levelSetting = {lua_value(setting)}\n"
            f"gameObject = {lua_value(objects)}\n"
            f"levelSummary = {lua_value(level['summary'])}\n"
            "TutorialSteps = nil\n"
            "function onTrigger() end\n")


def selection_script(level):
    venue, drink, music = level["preferred"]
    return (f"-- What the level select offers for level {level['map']}-{level['level']}; [1] is never read.\n"
            f"levelSelection = {lua_value([[venue], [drink], [music]])}\n"
            f"VenueEntries = {lua_value([[i, v[1], v[0]] for i, v in enumerate(VENUES)])}\n"
            f"DrinkEntries = {lua_value([[i, d[1], d[0]] for i, d in enumerate(DRINKS)])}\n"
            f"MusicEntries = {lua_value([[i, m[1], m[0]] for i, m in enumerate(MUSIC)])}\n")


def score_data():
    lines = ["; Points of each scoring event, written by the season generator."]
    for section, values in SCORES.items():
        lines.append(f"\n[{section}]")
        lines.extend(f"{key}={value}" for key, value in zip(SCORE_EVENTS, values))
    return "\n".join(lines) + "\n"


def xni(name, states):
    """A state-sprite definition with one still picture per state."""
    lines = ["[ElkSprite]", f"Name={name}", f"NumStates={len(states)}"]
    for i, picture in enumerate(states):
        lines += ["", f"[State{i:03d}]", f"FileName={picture}", "NumFrames=1"]
    return "\n".join(lines) + "\n"


# Dater looks by state: 0 happy, 1 (as 0), 2 content, 3 sad, 4 asking, 5 busy,
# 6 eating, 7 drinking, 8 in love, 9 standing.
POSES = [
    "smile=0.6; eye=1; blush=0; love=0; ask=0; busy=0; eat=0; drink=0",
    "smile=0.6; eye=1; blush=0; love=0; ask=0; busy=0; eat=0; drink=0",
    "smile=1; eye=1; blush=0.5; love=0; ask=0; busy=0; eat=0; drink=0",
    "smile=-0.8; eye=0.6; blush=0; love=0; ask=0; busy=0; eat=0; drink=0",
    "smile=0; eye=1; blush=0; love=0; ask=1; busy=0; eat=0; drink=0",
    "smile=0.4; eye=1; blush=0; love=0; ask=0; busy=1; eat=0; drink=0",
    "smile=0.8; eye=0.8; blush=0; love=0; ask=0; busy=0; eat=1; drink=0",
    "smile=0.8; eye=0.8; blush=0; love=0; ask=0; busy=0; eat=0; drink=1",
    "smile=1; eye=0.5; blush=1; love=1; ask=0; busy=0; eat=0; drink=0",
    "smile=0.2; eye=1; blush=0; love=0; ask=0; busy=0; eat=0; drink=0",
]


def dater_sprite_name(kind):
    return f"male{kind + 1:02d}" if kind < 15 else f"fem{kind - 14:02d}"


def files():
    out = [("Scripts/basicSetting.lua", basic_setting()), ("Scripts/scoreData.ini", score_data())]
    for level in LEVELS:
        m, l = level["map"], level["level"]
        out.append((f"Scripts/game{m}_{l}.lua", game_script(level)))
        out.append((f"Scripts/selection{m}_{l}.lua", selection_script(level)))
    for kind in sorted(LOOKS):
        name = dater_sprite_name(kind)
        out.append((f"GamePhase/{name}.xni", xni(name, [f"GamePhase/{name}_{s}.png" for s in range(10)])))
    venues = [f"GamePhase/table_{i}.png" for i in range(len(VENUES))]
    out.append(("GamePhase/game_table.xni", xni("game_table", venues)))
    out.append(("GamePhase/game_chairs.xni", xni("game_chairs", [f"GamePhase/chairs_{i}.png" for i in range(8)])))
    out.append(("GamePhase/marks.xni", xni("marks", [f"GamePhase/mark_{i + 1}.png" for i in range(9)])))
    out.append(("GamePhase/zipBlur.xni", xni("zipBlur", [f"GamePhase/zipBlur_{i}.png" for i in range(3)])))
    out.append(("GamePhase/selectScore_Mark.xni",
                xni("selectScore_Mark", ["GamePhase/selectScore_right.png", "GamePhase/selectScore_wrong.png"])))
    for file, *_ in ITEMS + [(d[1],) for d in DRINKS]:
        stem = file[:-4]
        out.append((file, xni(stem.split("/")[-1], [f"{stem}_{s}.png" for s in range(4)])))
    return [(path, text.encode("utf-8")) for path, text in out]


def pictures():
    rows = []
    for kind, (hair, skin, top, accent) in sorted(LOOKS.items()):
        name = dater_sprite_name(kind)
        template = "dater_male.svg" if kind < 15 else "dater_female.svg"
        for state, pose in enumerate(POSES):
            rows.append((f"GamePhase/{name}_{state}.png", template, 80, 140, 1,
                         f"hair={hair}; skin={skin}; top={top}; accent={accent}; {pose}"))
    for i, (_, _, cloth, trim, wood, seat) in enumerate(VENUES):
        rows.append((f"GamePhase/table_{i}.png", "floor_table.svg", 150, 100, 1,
                     f"cloth={cloth}; trim={trim}; wood={wood}"))
        rows.append((f"GamePhase/chairs_{i}.png", "floor_chairs.svg", 170, 120, 1, f"wood={wood}; seat={seat}"))
    for n in range(1, 10):
        rows.append((f"GamePhase/mark_{n}.png", "table_mark.svg", 22, 22, 1, f"label={n}"))
    for state, tilt in enumerate((0, -30, 30)):
        rows.append((f"GamePhase/zipBlur_{state}.png", "zip_blur.svg", 120, 60, 1, f"tilt={tilt}"))
    backgrounds = sorted({v[1] for v in VENUES})
    for background in backgrounds:
        rows.append((background, "venue_" + background.split("_", 1)[1][:-4] + ".svg", 800, 600, 1, ""))
    rows.append(("GamePhase/selectScore_bg.png", "select_score.svg", 800, 600, 1, ""))
    rows.append(("GamePhase/selectScore_right.png", "select_mark.svg", 40, 40, 1, "right=1; ring=#43a047"))
    rows.append(("GamePhase/selectScore_wrong.png", "select_mark.svg", 40, 40, 1, "right=0; ring=#e53935"))
    rows.append(("GamePhase/chemIcon.png", "chem_icon.svg", 44, 44, 1, ""))
    rows.append(("GamePhase/upgrade_alert.png", "upgrade_alert.svg", 220, 165, 1, ""))
    # Item states: 0 at the counter, 1 dirty dishes, 2 full on the table, 3 empty on the table.
    for file, main, second, kind in ITEMS + [(d[1], d[2], d[3], 1) for d in DRINKS]:
        stem = file[:-4]
        shape = {0: "plate=1; glass=0; box=0", 1: "plate=0; glass=1; box=0", 2: "plate=0; glass=0; box=1"}[kind]
        for state, full in enumerate((1, 0, 1, 0)):
            rows.append((f"{stem}_{state}.png", "floor_item.svg", 40, 40, 1,
                         f"main={main}; second={second}; full={full}; {shape}"))
    return rows


def voices():
    out = []
    for tag, (voice, pitch, lines) in sorted(VOICES.items()):
        for n, line in enumerate(lines, 1):
            out.append((f"{tag}{n:02d}.mp3", voice, pitch, line))
    return out
