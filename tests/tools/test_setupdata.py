"""The setup data compiler: the blob's layout, the board's variable list, source errors, the reader."""

import struct

import pytest
from conftest import REPO, run_cli

import setupdata
from setupdata import Control, FormsetKey, Page, SetupData, Variable
from vemo_build import FormatError, SourceError, parse_guid

BOARD_SOURCE = REPO / "board/forms/setup.vsd"
STRINGS = REPO / "resources/strings"
GLOBAL = parse_guid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C")
FORMSET = parse_guid("7B59104A-C00D-4158-87FF-F04D6396A915")
OTHER = parse_guid("93039971-8545-4B04-B45E-32EB8326040E")


def sample() -> SetupData:
    """Two pages with controls, two keys, a special variable: every table holds something."""
    one_of = Control(
        type=6,
        hii_handle=0,
        variable=0,
        question_id=0x1001,
        page=1,
        flags=0x21,
        help=0x20,
        opcode=0x40,
        condition=0x30,
        prompt=0x21,
        manufacturing_default=b"\x01\x00",
        standard_default=b"\x02\x00",
        extra_defaults=[(1, b"\x03\x00"), (0x20, b"\x04\x00")],
    )
    link = Control(type=1, destination_page=2, page=1, flags=1, prompt=0x22, opcode=0x80)
    return SetupData(
        formset=FORMSET,
        titles=[0, 0, 0, 0, 3, 4],
        pages=[
            Page(0, key=0, form_id=0, title=3),
            Page(1, key=1, form_id=0x2713, title=0x30, flags=0x01, frame_title=0x31, controls=[one_of, link]),
            Page(2, key=1, form_id=0x2714, title=0x32, parent=1, controls=[Control(type=3, page=2, prompt=0x33)]),
        ],
        variables=[
            Variable("Setup", parse_guid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"), 439, 7, flags=0x1000),
            Variable("BootOrder", GLOBAL, 0, 7, varstore_id=0xF017),
        ],
        specials=[Variable("BootList", OTHER, 4)],
        keys=[FormsetKey(FORMSET), FormsetKey(OTHER, 1, 2, package_size=0x1234)],
    )


def test_blob_layout_matches_the_record_tables():
    payload = setupdata.section_payload(sample())
    assert payload[:16] == parse_guid("FE612B72-203C-47B1-8560-A66D946EB371")
    blob = payload[16:]
    assert blob[0x14:0x24] == FORMSET
    titles, pages, controls, variables, sizes, specials, keys = struct.unpack_from("<7I", blob, 0x28)
    assert struct.unpack_from("<6H", blob, titles) == (0, 0, 0, 0, 3, 4)

    # OFFSET_LIST: a count, then offsets relative to the list itself.
    assert struct.unpack_from("<I", blob, pages)[0] == 3
    page1 = pages + struct.unpack_from("<I", blob, pages + 8)[0]
    key, form, frame_title, title, number, parent, flags, _, count = struct.unpack_from("<HHHHHHIII", blob, page1 + 8)
    assert (key, form, frame_title, title, number, parent, flags, count) == (1, 0x2713, 0x31, 0x30, 1, 0, 1, 2)
    first, second = struct.unpack_from("<2I", blob, page1 + 0x20)

    # The control area starts with the placeholder record; records are 8-byte aligned.
    assert blob[controls : controls + 0x18] == bytes(0x18)
    assert struct.unpack_from("<H", blob, controls + 0x18)[0] == 0xFFFF
    assert first == 64 and second % 8 == 0
    record = controls + first
    assert struct.unpack_from("<I", blob, record + 0x08)[0] == 0
    assert struct.unpack_from("<H", blob, record + 0x0C)[0] == 0x1001
    assert blob[record + 0x10] == 2  # extra defaults
    assert struct.unpack_from("<HH", blob, record + 0x14) == (6, 1)  # type, page
    assert struct.unpack_from("<H", blob, record + 0x18)[0] == 0xFFFF
    assert struct.unpack_from("<IH", blob, record + 0x1C) == (0x21, 0x20)
    assert struct.unpack_from("<QQHHH", blob, record + 0x28) == (0x40, 0x30, 2, 2, 0x21)
    assert blob[record + 0x40 : record + 0x4C] == bytes.fromhex("0100" "0200" "01000300" "20000400")
    assert second == (first + 64 + 12 + 7) // 8 * 8

    # Variable records: 128 bytes, name in UCS-2 at 0x10.
    setup = variables + struct.unpack_from("<I", blob, variables + 4)[0]
    assert blob[setup + 0x10 : setup + 0x1C] == "Setup\0".encode("utf-16-le")
    assert struct.unpack_from("<III", blob, setup + 0x60) == (7, 0, 0x1000)
    assert struct.unpack_from("<H", blob, setup + 0x78)[0] == 439
    boot_order = variables + struct.unpack_from("<I", blob, variables + 8)[0]
    assert struct.unpack_from("<I", blob, boot_order + 0x64)[0] == 0xF017

    # One 8-byte package size slot per key from 1; the area ends where the special list begins.
    assert specials - sizes == 8 and struct.unpack_from("<I", blob, sizes)[0] == 0x1234
    assert struct.unpack_from("<I", blob, specials)[0] == 1
    key1 = keys + struct.unpack_from("<I", blob, keys + 8)[0]
    assert blob[key1 : key1 + 20] == OTHER + struct.pack("<HH", 1, 2)


def test_blob_round_trips_through_the_reader():
    data = sample()
    assert setupdata.read_setup_data(setupdata.section_payload(data)) == data


@pytest.mark.parametrize(
    "corrupt, message",
    [
        (lambda blob: b"\0" * 16 + blob[16:], "does not begin with the setup data GUID"),
        (lambda blob: blob[:-40], "run past the end"),
        (lambda blob: blob[: 16 + 0x2C] + struct.pack("<I", 0xFFFF00) + blob[16 + 0x30 :], "offset list at 0xFFFF00"),
        (lambda blob: blob[: 16 + 0x38] + struct.pack("<I", 0) + blob[16 + 0x3C :], "package size area"),
    ],
)
def test_reader_refuses_damaged_blobs(corrupt, message):
    with pytest.raises(FormatError, match=message):
        setupdata.read_setup_data(corrupt(setupdata.section_payload(sample())))


def test_reader_refuses_a_control_with_two_value_sizes():
    payload = bytearray(setupdata.section_payload(sample()))
    controls = struct.unpack_from("<I", payload, 16 + 0x30)[0]
    struct.pack_into("<H", payload, 16 + controls + 64 + 0x3A, 3)
    with pytest.raises(FormatError, match=r"the two value sizes differ \(2, 3\)"):
        setupdata.read_setup_data(bytes(payload))


# The board's source


@pytest.fixture(scope="module")
def board():
    return setupdata.read_source(BOARD_SOURCE, STRINGS)


def test_board_declares_the_fixed_variable_indexes(board):
    setup_guid = parse_guid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9")
    fixed = {
        0: ("Setup", setup_guid, 439),
        1: ("PlatformLang", GLOBAL, 0),
        2: ("Timeout", GLOBAL, 2),
        5: ("MRVLumeSetup", parse_guid("C811FA38-42C8-4579-A9BB-60E94EDDFB34"), 81),
        6: ("IDESecDev", parse_guid("3DD0DE67-02D7-4129-914A-9F377CC34B0D"), 146),
        7: ("BootOrder", GLOBAL, 0),
        8: ("LegacyDevOrder", parse_guid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652"), 0),
        12: ("BootNowCount", parse_guid("052E6EB0-F240-42C5-8309-45874545C6B4"), 2),
        18: ("DynamicPageCount", parse_guid("B63BF800-F267-4F55-9217-E97FB3B69846"), 8),
        23: ("DriverOrder", GLOBAL, 0),
    }
    assert {
        index: (board.variables[index].name, board.variables[index].guid, board.variables[index].size)
        for index in fixed
    } == fixed
    assert len(board.variables) > setupdata.LAST_FIXED_VARIABLE_INDEX
    # Outside the UEFI index ranges a variable is an HII varstore unless its record says efi.
    assert board.variables[0].flags & 0x1000 and board.variables[18].flags & 0x1000


def test_board_blob_has_the_titles_and_the_root_page(board):
    data = setupdata.read_setup_data(setupdata.section_payload(board))
    assert data == board
    assert data.titles[4:] == [0x0003, 0x0004] and data.formset == FORMSET
    assert [(page.number, page.key, page.parent) for page in data.pages] == [(0, 0, 0)]


HEAD = "guid Core = 7B59104A-C00D-4158-87FF-F04D6396A915\nformset Core\nkey 0 guid=Core\npage 0 key=0 form=0 title=3\n"
VARIABLES = "".join(f"variable {index} V{index} guid=Core\n" for index in range(24))


@pytest.mark.parametrize(
    "text, line, message",
    [
        (HEAD + VARIABLES + "colour red\n", 29, "unknown declaration 'colour'"),
        (HEAD + VARIABLES + "variable 25 Late guid=Core\n", 29, "variable index 25: expected 24"),
        (HEAD + VARIABLES + "variable 24 X guid=Nowhere\n", 29, "'Nowhere' is neither a GUID nor a name"),
        (HEAD + VARIABLES + "variable 24 X size=2\n", 29, "needs guid="),
        (HEAD + VARIABLES + "variable 24 X guid=Core size=70000\n", 29, "size 70000 does not fit in 16 bits"),
        (HEAD + VARIABLES + "variable 24 X guid=Core size=two\n", 29, "size 'two' is not a number"),
        (HEAD + VARIABLES + "variable 24 X guid=Core colour=red\n", 29, "unknown field 'colour'"),
        (HEAD + VARIABLES + "variable 24 X guid=Core size=1 size=2\n", 29, "field 'size' is given twice"),
        (HEAD + VARIABLES + "variable 24 X guid=Core attributes=NV|XX\n", 29, "unknown attribute 'XX'"),
        (HEAD + VARIABLES + "variable 24 X guid=Core flags=efi|shiny\n", 29, "unknown flag 'shiny'"),
        (HEAD + VARIABLES + f"variable 24 {'N' * 40} guid=Core\n", 29, "at most 39 characters"),
        (HEAD + VARIABLES + "guid Core = 7B59104A-C00D-4158-87FF-F04D6396A915\n", 29, "guid Core is given twice"),
        (HEAD + VARIABLES + "guid Bad = 7B59104A-C00D\n", 29, "'7B59104A-C00D' is not a GUID"),
        (HEAD + VARIABLES + "formset Core\n", 29, "already given at line 2"),
        (HEAD + VARIABLES + "title footer = 4\n", 29, "expected: title line|version = STRING"),
        (HEAD + VARIABLES + "title line = STR_SETUP_TITLE\n", 29, "give --strings"),
        (HEAD + VARIABLES + "key 1 guid=Core\nkey 2 guid=Core package-size=x\n", 30, "package size 'x'"),
        (HEAD.replace("guid=Core\n", "guid=Core package-size=1\n") + VARIABLES, 3, "key 0 has no package size"),
        (HEAD + VARIABLES + "page 1 key=3 form=1 title=1\n", 29, "page 1: key 3 is not declared"),
        (HEAD + VARIABLES + "page 1 key=0 form=1 title=1 parent=9\n", 29, "page 1: parent 9 is not a page"),
        (HEAD + VARIABLES + "page 1 key=0 title=1\n", 29, "needs form="),
        (HEAD + VARIABLES + "page 1 key=0 form=1 title=1 flags=sticky\n", 29, "unknown page flag 'sticky'"),
        (HEAD + VARIABLES[: VARIABLES.index("variable 23")], None, "must hold the fixed indexes 0 to 23"),
        (HEAD.replace("formset Core\n", "") + VARIABLES, None, "no formset line"),
        (HEAD.replace("page 0 key=0 form=0 title=3\n", "") + VARIABLES, None, "no page 0 (the root page)"),
    ],
)
def test_source_errors_name_file_and_line(write, text, line, message):
    path = write({"setup.vsd": text}) / "setup.vsd"
    with pytest.raises(SourceError) as error:
        setupdata.read_source(path)
    where = f"{path}:{line}: " if line else f"{path}: "
    assert str(error.value).startswith(where) and message in str(error.value), str(error.value)


def test_string_names_resolve_through_the_string_sources(write):
    path = write({"setup.vsd": HEAD + VARIABLES + "title version = STR_VERSION_LINE\ntitle line = STR_NOPE\n"})
    with pytest.raises(SourceError, match=r"setup\.vsd:30: title STR_NOPE is not a string"):
        setupdata.read_source(path / "setup.vsd", STRINGS)


def test_cli_compiles_and_dumps(tmp_path):
    output = tmp_path / "gen" / "setup.bin"
    result = run_cli("setupdata.py", "--source", BOARD_SOURCE, "--strings", STRINGS, "--output", output)
    assert result.returncode == 0, result.stderr
    dumped = run_cli("setupdata.py", "--dump", output)
    assert dumped.returncode == 0, dumped.stderr
    lines = dumped.stdout.splitlines()
    assert lines[:3] == [
        "form set 7B59104A-C00D-4158-87FF-F04D6396A915",
        "titles 0x0000 0x0000 0x0000 0x0000 0x0003 0x0004",
        "variables (26)",
    ]
    assert lines[3].split()[:6] == ["0", "Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", "size", "439", "attributes"]


def test_cli_reports_a_bad_source_in_one_line(write):
    path = write({"setup.vsd": "formset\n"}) / "setup.vsd"
    result = run_cli("setupdata.py", "--source", path, "--output", path.with_suffix(".bin"))
    assert (result.returncode, result.stderr) == (1, f"error: {path}:1: expected: formset GUID\n")
