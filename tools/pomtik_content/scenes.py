"""Which picture each episode takes place in.

A scene is a background from the art kit, where the ground is in it (so
Pomtik's feet touch it), an optional colour mood, and the little friends that
fly around. Known episodes are placed by hand; an asset the table does not
know gets a scene drawn from its name, so a new catalog entry still works.
"""

import hashlib

# background art, ground line (fraction of the height where feet stand),
# whether it is wide enough to pan across
BACKGROUNDS = {
    "garden": ("garden_background", 0.93, False),
    "sunny": ("splash_background", 0.95, False),
    "meadow": ("intro_background", 0.92, False),
    "landscape": ("home_landscape", 0.90, True),
}

# colour mixes for the time of day, applied to the still background
MOODS = {
    "day": None,
    "dusk": "colorchannelmixer=rr=1.0:gg=0.8:bb=0.86:rb=0.06",
    "night": "colorchannelmixer=rr=0.28:gg=0.33:bb=0.62:rb=0.05:gb=0.1",
}

SCENES = {
    "ant_dance": ("garden", "day", ["butterfly"]),
    "clap_along": ("sunny", "day", ["bee"]),
    "sun_song": ("meadow", "day", ["cloud_1", "butterfly"]),
    "raindrops": ("landscape", "day", ["cloud_1", "cloud_2", "cloud_1"]),
    "hop_hop": ("sunny", "day", ["butterfly"]),
    "goodnight": ("landscape", "dusk", ["cloud_2"]),
    "rainbow": ("garden", "day", ["butterfly", "bee"]),
    "counting": ("meadow", "day", ["bee"]),
    "ant_train": ("landscape", "day", ["cloud_1"]),
    "leaf_song": ("garden", "day", ["butterfly"]),
    "antennae": ("sunny", "day", ["butterfly", "bee"]),
    "good_morning_bee": ("meadow", "day", ["bee", "bee_hat"]),
    "drum_beat": ("sunny", "day", ["bee"]),
    "garden_circle": ("garden", "day", ["bee"]),
    "bath_song": ("landscape", "day", ["butterfly"]),
    "giant_leaf": ("landscape", "day", ["butterfly"]),
    "lost_crumb": ("landscape", "day", ["bee"]),
    "twig_bridge": ("landscape", "day", ["cloud_2"]),
    "new_friend": ("landscape", "day", ["bee_hat"]),
    "garden_race": ("garden", "day", ["butterfly"]),
    "raindrop_trip": ("landscape", "day", ["cloud_1", "cloud_2"]),
    "sleepy_snail": ("meadow", "day", ["butterfly"]),
    "ant_picnic": ("landscape", "day", ["butterfly", "bee"]),
    "fallen_star": ("landscape", "night", ["stars"]),
}


def scene_for(asset, group):
    if asset in SCENES:
        return SCENES[asset]
    pick = int(hashlib.sha256(asset.encode()).hexdigest()[:8], 16)
    if group == "adventures":
        return ("landscape", "day", [["butterfly"], ["bee"], ["cloud_1", "cloud_2"]][pick % 3])
    backgrounds = ["garden", "sunny", "meadow"]
    friends = [["butterfly"], ["bee"], ["butterfly", "bee"]]
    return (backgrounds[pick % 3], "day", friends[(pick // 3) % 3])


def art_names(asset, group):
    background, _, friends = scene_for(asset, group)
    names = {BACKGROUNDS[background][0]}
    names.update(f for f in friends if f != "stars")
    return sorted(names)
