#!/usr/bin/env python3
"""Writes remote configurations drawn at random from each value's range edges and past them.

    scripts/remote_configs.py OUT_DIR COUNT [SEED]

Each file is one remote answer: every key is present with probability 0.8 and takes one value
from its list (the range's ends, values just past them, far past them, the wrong kind). The soak
plays autoplay against each and checks that no state traps the player.
"""
import json
import os
import random
import sys

INT_MAX = 2147483647
ENUMS = {
    "publisher": ["NONE", "QUORIX", "TALVERN", "BRISKEL", "bogus"],
    "vendor": ["NONE", "IRON", "iron", ""],
    "ad_interstitial_display": ["NONE", "STATIC", "DYNAMIC", "x"],
    "ad_interstitial_fetch": ["NONE", "FETCH_STATIC", "FETCH_DYNAMIC", "x"],
    "ad_incentivized_display": ["NONE", "DISPLAY", "CUSTOM", "x"],
    "ad_incentivized_fetch": ["NONE", "FETCH_STATIC", "FETCH_DYNAMIC", "x"],
    "ad_video_display": ["NONE", "DISPLAY", "CUSTOM"],
    "ad_video_fetch": ["NONE", "FETCH_STATIC", "FETCH_DYNAMIC"],
    "ad_banner_display": ["NONE", "STATIC", "STATIC_GAME", "STATIC_FINISH", "STATIC_TUTORIAL", "DYNAMIC", "x"],
    "ad_promotion_display": ["NONE", "DISPLAY", "CUSTOM"],
    "ad_square_display": ["NONE", "DISPLAY", "CUSTOM"],
}
# key: (low, high) of the legitimate range; values are drawn from the edges and past them.
RANGES = {
    "revive_progress": (1, 60),
    "revive_btn_close_delay": (0, 60),
    "fs_retry_count": (0, 100),
    "rw_retry_count": (0, 100),
    "fs_time_delay": (0, 60),
    "rw_time_delay": (0, 60),
    "ad_interstitial_frequency": (0, 1000),
    "ad_square_frequency": (0, 1000),
    "ad_interstitial_before_first": (0, 604800),
    "ad_interstitial_interval": (0, 604800),
    "ad_interstitial_last_rv": (0, 604800),
    "ab_fs_new_logic": (0, 1),
    "swap_song_index": (0, 9),
    "skin_plate_index_begin": (0, 9),
    "theme_color_first": (0, 1),
    "show_next_level": (0, 1),
    "progress_level": (0, 100),
    "total_select_rate": (0, 5),
}


def edges(low, high):
    return [low, high, low - 1, high + 1, -INT_MAX - 1, INT_MAX, 1e30, -1e30, 0.5, str(high), "abc", [high], None]


def songs(rng):
    rows = []
    for i, bpm in enumerate(rng.sample([39, 40, 120, 300, 301, 0, -5], 4)):
        path = rng.choice(["song1.ogg", "song2.ogg", "%2e%2e%2fprefs.db", "../x.ogg", "none.ogg"])
        rows.append({"ID": i + 1, "Name": "R%d" % i, "Path": path, "BMP": bpm,
                     "Starttime": rng.choice([0, 1.2, -1, 4000]), "Duration": rng.choice([0, 60, 3600, INT_MAX])})
    return json.dumps(rows)


def main():
    out, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    os.makedirs(out, exist_ok=True)
    for n in range(count):
        cfg = {}
        for key, names in ENUMS.items():
            if rng.random() < 0.8:
                cfg[key] = rng.choice(names)
        for key, (low, high) in RANGES.items():
            if rng.random() < 0.8:
                cfg[key] = rng.choice(edges(low, high))
        if rng.random() < 0.5:
            cfg["config_songs"] = songs(rng)
        with open(os.path.join(out, "remote%03d.json" % n), "w") as f:
            json.dump(cfg, f)


if __name__ == "__main__":
    main()
