"""The string compiler: package-list bytes as the HII database takes them, ids, translations, errors."""

import re

import pytest
from conftest import REPO, run_cli

import strings
from vemo_build import SourceError

LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU"]


def test_package_list_bytes_follow_the_hii_layout(write):
    source = write({"en-US.str": '@languages en-US\nSTR_A @0x0001 = "A"\nSTR_B @0x0003 = "B"\n'})
    _, package_list = strings.compile_strings(source, strict=True)

    package = [
        "42000004",  # package header: Length 0x42, Type EFI_HII_PACKAGE_STRINGS
        "34000000",  # HdrSize
        "34000000",  # StringInfoOffset
        "00" * 32,  # LanguageWindow
        "0100",  # LanguageName: string 1
        "656e2d555300",  # Language "en-US"
        "1441000000",  # SIBT_STRING_UCS2 "A" (id 1)
        "210100",  # SIBT_SKIP2 over id 2
        "1442000000",  # SIBT_STRING_UCS2 "B" (id 3)
        "00",  # SIBT_END
    ]
    expected = bytes.fromhex("930f3fa3e2d94e4eb2fb0424c7fc5318" "5a000000" + "".join(package) + "040000df")
    assert package_list == expected


def test_ids_translations_and_fallback_round_trip(write, capsys):
    source = write(
        {
            "en-US.str": "@languages en-US de-DE\n"
            '# a comment\nSTR_NAME @0x0001 = "English"\n'
            'STR_FIXED @0x0010 = "Line one\\r\\n"\n   "line two \\u00e9"\n'
            'STR_AUTO_A = "A %s"\nSTR_AUTO_B = "B"\n',
            "de-DE.str": 'STR_NAME = "Deutsch"\nSTR_AUTO_A = "Ä %s"\nSTR_FIXED = ""\n',
        }
    )
    ids, package_list = strings.compile_strings(source, strict=False)

    assert ids == {"STR_NAME": 0x01, "STR_FIXED": 0x10, "STR_AUTO_A": 0x11, "STR_AUTO_B": 0x12}
    guid, packages = strings.read_package_list(package_list)
    assert guid == strings.PACKAGE_LIST_GUID
    assert [(p.language, p.language_name_id) for p in packages] == [("en-US", 1), ("de-DE", 1)]
    assert packages[0].strings == {1: "English", 0x10: "Line one\r\nline two é", 0x11: "A %s", 0x12: "B"}
    assert packages[1].strings == {1: "Deutsch", 0x10: "", 0x11: "Ä %s", 0x12: "B"}
    assert "de-DE.str: STR_AUTO_B has no translation" in capsys.readouterr().err


def test_strict_refuses_a_missing_translation(write):
    source = write({"en-US.str": '@languages en-US de-DE\nSTR_NAME @1 = "English"\n', "de-DE.str": ""})
    with pytest.raises(SourceError, match="de-DE.str: STR_NAME has no translation"):
        strings.compile_strings(source, strict=True)


MASTER = '@languages en-US de-DE\nSTR_NAME @1 = "English"\nSTR_COUNT = "%d of %s"\n'


@pytest.mark.parametrize(
    "files, where, message",
    [
        ({"en-US.str": MASTER + 'STR_X = "open\n'}, "en-US.str:4", "no closing quote"),
        ({"en-US.str": MASTER + 'STR_X = "a" b\n'}, "en-US.str:4", "after the closing quote"),
        ({"en-US.str": MASTER + 'STR_X = "\\q"\n'}, "en-US.str:4", "unknown escape"),
        ({"en-US.str": MASTER + 'STR_NAME = "again"\n'}, "en-US.str:4", "given twice (first at line 2)"),
        ({"en-US.str": MASTER + 'STR_X @0x0001 = "x"\n'}, "en-US.str:4", "id 0x0001 is also STR_NAME (line 2)"),
        ({"en-US.str": MASTER + 'STR_X @0x10000 = "x"\n'}, "en-US.str:4", "outside 0x0001..0xFFFF"),
        ({"en-US.str": MASTER + 'STR_X @0 = "x"\n'}, "en-US.str:4", "outside 0x0001..0xFFFF"),
        ({"en-US.str": MASTER + 'STR_X = "\U0001F600"\n'}, "en-US.str:4", "does not fit in UCS-2"),
        ({"en-US.str": MASTER + "lower = 1\n"}, "en-US.str:4", 'expected STR_NAME = "text"'),
        ({"en-US.str": '  "orphan"\n'}, "en-US.str:1", "needs a string above it"),
        ({"en-US.str": 'STR_NAME @1 = "x"\n'}, "en-US.str", "no @languages line"),
        ({"en-US.str": '@languages de-DE en-US\nSTR_NAME @1 = "x"\n'}, "en-US.str:1", "first language must be en-US"),
        ({"en-US.str": '@languages en-US de-DE\nSTR_X = "x"\n'}, "en-US.str", "no string has id 1"),
        ({"en-US.str": MASTER.replace("de-DE", "it-IT")}, "en-US.str:1", "it-IT has no file it-IT.str"),
        ({"en-US.str": MASTER, "de-DE.str": "", "it-IT.str": ""}, "it-IT.str", "not on the @languages line"),
        ({"en-US.str": MASTER, "de-DE.str": 'STR_OTHER = "x"\n'}, "de-DE.str:1", "STR_OTHER is not in en-US.str"),
        ({"en-US.str": MASTER, "de-DE.str": 'STR_NAME @2 = "x"\n'}, "de-DE.str:1", "ids are given in en-US.str only"),
        ({"en-US.str": MASTER, "de-DE.str": 'STR_COUNT = "%s von %d"\n'}, "de-DE.str:1", "conversions %d %s"),
        ({"en-US.str": MASTER, "de-DE.str": "@languages de-DE\n"}, "de-DE.str:1", "@languages belongs in en-US.str"),
    ],
)
def test_source_errors_name_file_and_line(write, files, where, message):
    source = write({"de-DE.str": "", **files})
    with pytest.raises(SourceError) as error:
        strings.compile_strings(source, strict=False)
    assert str(error.value).startswith(str(source / where) + ":")
    assert message in str(error.value)


@pytest.mark.parametrize(
    "corrupt, message",
    [
        (lambda data: data[:-1], "PackageLength"),
        (
            lambda data: data[:16] + (len(data) + 4).to_bytes(4, "little") + data[20:] + b"\0" * 4,
            "not the last 4 bytes",
        ),
        (lambda data: data[:23] + b"\x02" + data[24:], "not a string package"),
        (lambda data: data[:72] + b"\x15" + data[73:], "block type 0x15"),
    ],
)
def test_reader_refuses_damaged_package_lists(write, corrupt, message):
    source = write({"en-US.str": '@languages en-US\nSTR_A @1 = "A"\n'})
    _, package_list = strings.compile_strings(source, strict=True)
    with pytest.raises(strings.FormatError, match=message):
        strings.read_package_list(corrupt(package_list))


def test_cli_writes_header_and_package_list(tmp_path):
    header, package_list = tmp_path / "gen" / "string_ids.h", tmp_path / "gen" / "strings.hpk"
    result = run_cli(
        "strings.py",
        "--source",
        REPO / "resources/strings",
        "--header",
        header,
        "--package-list",
        package_list,
        "--strict",
    )
    assert result.returncode == 0, result.stderr
    text = header.read_text()
    assert '#include "uefi/base.h"' in text
    assert "enum StringId : UINT16 {\n  STR_LANGUAGE_NAME = 0x0001," in text
    assert "kVemoStringPackageListGuid =\n    {0xA33F0F93, 0xD9E2, 0x4E4E, {0xB2, 0xFB," in text
    assert run_cli("strings.py", "--dump", package_list).stdout.startswith("package list A33F0F93-")


def test_cli_reports_a_bad_source_in_one_line(write):
    source = write({"en-US.str": '@languages en-US\nSTR_A @1 = "A\n'})
    result = run_cli("strings.py", "--source", source, "--header", source / "h", "--package-list", source / "p")
    assert result.returncode == 1
    assert result.stderr == f"error: {source / 'en-US.str'}:2: the text has no closing quote\n"


# The seed strings: every language complete, and the texts the system relies on.


@pytest.fixture(scope="module")
def seed():
    ids, package_list = strings.compile_strings(REPO / "resources/strings", strict=True)
    return ids, {package.language: package for package in strings.read_package_list(package_list)[1]}


def test_seed_has_the_eight_languages_and_their_own_names(seed):
    _, packages = seed
    assert list(packages) == LANGUAGES
    names = [packages[language].strings[1] for language in LANGUAGES]
    assert names == ["English", "Français", "中文 (繁體)", "中文 (简体)", "日本語", "Deutsch", "Español", "Русский"]


def test_seed_keeps_the_fixed_ids(seed):
    ids, packages = seed
    fixed = {
        "STR_LANGUAGE_NAME": 0x01,
        "STR_SETUP_TITLE": 0x03,
        "STR_VERSION_LINE": 0x04,
        "STR_NO_BOOT_OPTION": 0x12,
        "STR_ENTER_SETUP": 0x53,
        "STR_PROGRESS_BOX_TITLE": 0x76,
        "STR_PROGRESS_BOX_MESSAGE": 0x77,
    }
    assert {name: ids[name] for name in fixed} == fixed
    assert packages["en-US"].strings[0x03] == "Vemo Setup Utility"
    assert packages["en-US"].strings[0x12] == "No option to boot to."
    assert packages["en-US"].strings[0x53] == "Enter Setup"


@pytest.mark.parametrize("language", LANGUAGES)
def test_seed_version_line_keeps_its_digit_positions(seed, language):
    # Setup overwrites characters 8, 10-11, 13-16 and 33-36 of the formatted line with the version.
    line = seed[1][language].strings[0x04] % (2, 0x17, 0x1246, 0x2018)
    digits = "".join(line[i] for i in [8, 10, 11, 13, 14, 15, 16, 33, 34, 35, 36])
    assert digits == "21712462018", line
    assert not re.search(r"\d", line[17:33]), line
