"""The font cutter: the cut fonts hold every character of every language's strings, and a face
that lacks one is refused."""

from pathlib import Path

import pytest
from conftest import REPO, run_cli
from fontTools import subset
from fontTools.ttLib import TTFont

import fonts
import strings

FACE = Path("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
SAMPLES = {
    "Latin": "Einstellungen speichern, Sécurité, Configuración",
    "Cyrillic": "Утилита настройки",
    "Simplified Chinese": "设置实用程序",
    "Traditional Chinese": "設定公用程式",
    "Japanese": "セットアップユーティリティ",
}

needs_face = pytest.mark.skipif(not FACE.exists(), reason="fonts-wqy-microhei is not installed")


@needs_face
@pytest.mark.parametrize("index", [0, 1], ids=["sans", "mono"])
def test_cut_font_covers_every_language_of_the_strings(tmp_path, index):
    output = tmp_path / "cut.ttf"
    fonts.cut(FACE, index, REPO / "resources/strings", output)

    cmap = TTFont(str(output)).getBestCmap()
    master, translations = strings.read_sources(REPO / "resources/strings")
    assert len(translations) == 7
    for source in [master, *translations]:
        text = "".join(entry.text for entry in source.entries)
        lacking = {c for c in text if ord(c) >= 0x20 and ord(c) not in cmap}
        assert not lacking, f"{source.language}: {sorted(lacking)}"
    for script, sample in SAMPLES.items():
        assert all(ord(c) in cmap for c in sample if c != " "), script
    # Far smaller than the face: only what is needed is kept.
    assert output.stat().st_size < FACE.stat().st_size // 10


def latin_face(path, last):
    """The face cut down to the characters from the space to last."""
    options = subset.Options()
    options.font_number = 0
    font = subset.load_font(str(FACE), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=range(0x20, last + 1))
    subsetter.subset(font)
    subset.save_font(font, str(path), options)
    return path


@needs_face
def test_face_without_a_character_of_the_strings_is_refused(tmp_path, write):
    latin_only = latin_face(tmp_path / "latin.ttf", 0x17F)
    source = write({"strs/en-US.str": '@languages en-US ja-JP\nSTR_A = "Setup"\n',
                    "strs/ja-JP.str": 'STR_A = "設定"\n'}) / "strs"

    result = run_cli("fonts.py", "--face", latin_only, "--strings", source, "--output", tmp_path / "out.ttf")

    assert result.returncode == 1
    assert "no glyph for U+5B9A U+8A2D" in result.stderr
    assert not (tmp_path / "out.ttf").exists()
    assert run_cli("fonts.py", "--strings", source, "--check", latin_only).returncode == 1


@needs_face
def test_face_without_latin_1_or_extended_a_is_refused(tmp_path, write):
    # Other drivers' forms write in these blocks, whatever the driver's own strings hold.
    ascii_only = latin_face(tmp_path / "ascii.ttf", 0x7E)
    source = write({"strs/en-US.str": '@languages en-US\nSTR_A = "Setup"\n'}) / "strs"

    result = run_cli("fonts.py", "--face", ascii_only, "--strings", source, "--output", tmp_path / "out.ttf")

    assert result.returncode == 1
    assert "no glyph for U+00A0 U+00A1" in result.stderr
    assert "U+017F" in result.stderr
    assert run_cli("fonts.py", "--strings", source, "--check", ascii_only).returncode == 1
    assert run_cli("fonts.py", "--strings", source, "--check", latin_face(tmp_path / "l.ttf", 0x17F)).returncode == 0
