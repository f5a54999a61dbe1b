"""The forms compiler: the IFR it emits read back, the compiled pages and controls, the default
stores, expressions, and source errors with their file and line."""

import struct

import pytest
from conftest import REPO, run_cli

import forms
import setupdata
from vemo_build import SourceError, parse_guid

BOARD_FORMS = REPO / "board/forms/setup.vfs"
BOARD_SETUP = REPO / "board/forms/setup.vsd"
STRINGS = REPO / "resources/strings"
SETUP_CORE = parse_guid("7B59104A-C00D-4158-87FF-F04D6396A915")
SETUP_VARIABLE = parse_guid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9")
IDS = {"STR_A": 0x10, "STR_B": 0x11, "STR_C": 0x12, "STR_NAME": 0x13}

HEAD = """guid Store = 11111111-2222-3333-4444-555555555555
formset guid=Store title=STR_A help=STR_B class=1
defaultstore standard STR_A
defaultstore manufacturing STR_B
varstore buffer Conf guid=Store id=1 size=8
  field Mode 0 1
  field Level 2 2
  field Flag 4 1
end
varstore namevalue Nv guid=66666666-7777-8888-9999-AAAAAAAAAAAA id=2
  field Speed STR_NAME 2
end
"""


@pytest.fixture(scope="module")
def board():
    return forms.build(BOARD_FORMS, BOARD_SETUP, STRINGS)


def board_ops(board) -> list:
    _, packages = forms.read_package_list(board["package_list"])
    assert len(packages) == 1
    return forms.read_forms_package(packages[0])


def compile_text(write, body: str, ids=IDS):
    path = write({"t.vfs": HEAD + body}) / "t.vfs"
    formset = forms.read_source(path, ids)
    return formset, forms.read_forms_package(forms.compile_forms(formset, path, ids))


def test_board_ifr_reads_back_with_the_form_set_and_forms_that_setup_relies_on(board):
    ops = board_ops(board)
    formset = ops[0]
    assert formset.name == "FORM_SET" and formset.data[2:18] == SETUP_CORE
    assert formset.data[23:39] == forms.PLATFORM_SETUP_CLASS
    assert ops[-1].name == "END" and ops[-1].depth == 0
    form_ids = {op.u16(2) for op in ops if op.name == "FORM"}
    assert {0x2711, 0x2713, 0x2714, 0x2719, 0x271A, 0x271D, 0x271F, 0x2721, 0x2722} <= form_ids
    classes = {(op.u8(18), op.u16(19)) for op in ops if op.name == "GUID"}
    assert classes == {(3, 1), (4, 0)}
    kinds = {op.name for op in ops}
    for name in (
        "SUBTITLE",
        "TEXT",
        "REF",
        "ONE_OF",
        "CHECKBOX",
        "NUMERIC",
        "STRING",
        "PASSWORD",
        "DATE",
        "TIME",
        "ORDERED_LIST",
        "ACTION",
        "RESET_BUTTON",
        "SUPPRESS_IF",
        "GRAY_OUT_IF",
        "DISABLE_IF",
        "DEFAULTSTORE",
    ):
        assert name in kinds, name
    setup = next(op for op in ops if op.name == "VARSTORE_EFI" and op.data[26:32] == b"Setup\0")
    assert setup.data[4:20] == SETUP_VARIABLE and struct.unpack_from("<H", setup.data, 24)[0] == 439


def test_board_blob_records_the_package_length_and_one_page_per_form(board):
    data = setupdata.read_setup_data(board["blob"])
    _, packages = forms.read_package_list(board["package_list"])
    key = data.keys[1]
    assert (key.guid, key.class_, key.subclass, key.package_size) == (SETUP_CORE, 1, 0, len(packages[0]))
    ops = board_ops(board)
    pages = data.pages[1:]
    assert [page.form_id for page in pages] == [op.u16(2) for op in ops if op.name == "FORM"]
    by_form = {page.form_id: page for page in pages}
    root = by_form[0x2711].number
    assert by_form[0x2711].parent == 0 and by_form[0x2714].parent == root
    assert by_form[0x2731].parent == by_form[0x271A].number  # SATA hangs under Advanced
    links = {control.destination_page for control in by_form[0x2711].controls}
    assert links == {by_form[f].number for f in (0x2713, 0x2714, 0x2719, 0x271A, 0x271D, 0x271F, 0x2721, 0x2722)}


def test_board_controls_point_at_their_opcodes_and_conditions(board):
    data = setupdata.read_setup_data(board["blob"])
    ops = {op.offset: op for op in board_ops(board)}
    sata = next(page for page in data.pages if page.form_id == 0x2731)
    mode = next(control for control in sata.controls if control.type == 6)
    assert ops[mode.opcode].name == "ONE_OF"
    condition = (mode.opcode + mode.condition) & 0xFFFFFFFFFFFFFFFF
    assert ops[condition].name == "SUPPRESS_IF"
    assert mode.flags & forms.CF_RESET_REQUIRED
    assert (mode.standard_default, mode.manufacturing_default, mode.variable) == (b"\0", b"\0", 0)
    states = next(page for page in data.pages if page.form_id == 0x2730).controls[2]
    assert (states.standard_default, states.manufacturing_default) == (b"\0", b"\x02")  # an option marked mfg
    handoff = next(page for page in data.pages if page.form_id == 0x2732).controls[1]
    assert handoff.manufacturing_default == handoff.standard_default == b"\x01"  # no mfg mark: the default
    controller = sata.controls[0]
    assert controller.condition == 0 and controller.standard_default == b"\x01"


def test_board_default_stores_hold_standard_and_manufacturing_values(board):
    fields = {
        name: (offset, width)
        for name, offset, width in [
            ("DramVoltage", 166, 2),
            ("CpuCStates", 81, 1),
            ("Virtualization", 82, 1),
            ("SataController", 64, 1),
        ]
    }
    std = forms.read_nvar_store(board["std_defaults"])
    mfg = forms.read_nvar_store(board["mfg_defaults"])
    setup_std, setup_mfg = std[("Setup", SETUP_VARIABLE)], mfg[("Setup", SETUP_VARIABLE)]
    assert len(setup_std) == len(setup_mfg) == 439

    def value(image, name):
        offset, width = fields[name]
        return int.from_bytes(image[offset : offset + width], "little")

    assert [value(setup_std, n) for n in fields] == [1200, 0, 0, 1]
    assert [value(setup_mfg, n) for n in fields] == [1350, 2, 1, 1]
    assert std[("Timeout", parse_guid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C"))] == (10).to_bytes(2, "little")


@pytest.mark.parametrize(
    "expression, expected",
    [
        ("Conf.Mode == 3", "12 06 0010 0300"),
        ("not Conf.Mode == 3", "12 06 0010 0300 17 02"),
        ("Conf.Mode in {1, 2}", "14 0a 0010 0200 0100 0200"),
        ("Conf.Mode == Conf.Level", "13 06 0010 0110"),
        ("Conf.Level > 300", "40 04 0110 43 04 2c01 31 02"),
        ("Conf.Mode == 1 and (Conf.Level < 2 or true)", "12 06 0010 0100 40 04 0110 42 03 02 33 02 46 02 16 02 15 02"),
    ],
)
def test_expressions_compile_to_postfix_ifr(write, expression, expected):
    _, ops = compile_text(
        write,
        f"""form 1 title=STR_A
  oneof var=Conf.Mode prompt=STR_A
    option STR_B 1 default
  end
  numeric var=Conf.Level prompt=STR_C min=0 max=1000
  suppressif {expression}
    text prompt=STR_C
  end
end
""",
    )
    start = next(i for i, op in enumerate(ops) if op.name == "SUPPRESS_IF")
    end = next(i for i, op in enumerate(ops) if op.name == "TEXT")
    assert b"".join(op.data for op in ops[start + 1 : end]).hex() == expected.replace(" ", "")


def test_questions_emit_their_ifr_layouts_and_defaults(write):
    _, ops = compile_text(
        write,
        """form 1 title=STR_A
  numeric var=Conf.Level prompt=STR_A help=STR_B min=10 max=500 step=5 default=20 mfg=30 flags=callback|reset-required
  checkbox var=Conf.Flag prompt=STR_C default=1 mfg=0
  numeric var=Nv.Speed prompt=STR_C min=0 max=9
  locked
  text prompt=STR_B
end
""",
    )
    numeric = next(op for op in ops if op.name == "NUMERIC")
    assert struct.unpack_from("<HHHHHBB3H", numeric.data, 2) == (0x10, 0x11, 0x1000, 1, 2, 0x14, 0x11, 10, 500, 5)
    assert numeric.scope
    defaults = [op.data[2:] for op in ops if op.name == "DEFAULT"]
    assert defaults == [bytes.fromhex("0000011400"), bytes.fromhex("0100011e00")]
    checkbox = next(op for op in ops if op.name == "CHECKBOX")
    assert checkbox.u8(13) == forms.CHECKBOX_DEFAULT and not checkbox.scope
    name_value = [op for op in ops if op.name == "NUMERIC"][1]
    assert (name_value.u16(8), name_value.u16(10)) == (2, IDS["STR_NAME"])


def test_compiled_controls_follow_the_setup_cores_walk(write):
    formset, ops = compile_text(
        write,
        """form 1 title=STR_A
  goto form=2 prompt=STR_B
end
form 2 title=STR_B
  numeric var=Conf.Level prompt=STR_A min=0 max=500 default=20 mfg=30
  numeric var=Nv.Speed prompt=STR_C min=0 max=9
  locked
  checkbox var=Conf.Flag prompt=STR_C default=1 mfg=1
end
""",
    )
    data = setupdata.read_source(BOARD_SETUP, STRINGS)
    before = len(data.variables)
    package = forms.compile_forms(formset, write({}) / "t.vfs", IDS)
    forms.add_compiled_pages(data, formset, package, {IDS["STR_NAME"]: "SpeedTarget"})
    first, second = data.pages[-2:]
    assert (second.parent, first.controls[0].destination_page) == (first.number, second.number)
    level, speed, lock, flag = second.controls
    assert lock.type == 0  # a LOCKED opcode still makes a record
    # DefaultId 1 lands among the extra defaults only; the manufacturing slot takes DefaultId 0x20.
    assert (level.standard_default, level.manufacturing_default) == (b"\x14\x00", b"\x00\x00")
    assert level.extra_defaults == [(0, b"\x14\x00"), (1, b"\x1e\x00")]
    assert level.skipped_opcodes == 0 and speed.skipped_opcodes == 3
    assert flag.flags & forms.CF_READ_ONLY and not speed.flags & forms.CF_READ_ONLY
    variables = data.variables[before:]
    assert [(v.name, v.size, v.flags) for v in variables] == [("Conf", 8, 0), ("SpeedTarget", 2, 0x2000)]
    assert speed.variable == before + 1


ERRORS = [
    ("form 1 title=STR_A\n  wibble prompt=STR_A\nend\n", 14, "unknown statement 'wibble'"),
    ("form 1 title=STR_A\n  text prompt=STR_A\n", 13, "has no 'end'"),
    ("form 1 title=STR_A\n  text prompt=STR_NOPE\nend\n", 14, "STR_NOPE is not a string"),
    ("form 1 title=STR_A\n  checkbox var=Conf.Nope prompt=STR_A\nend\n", 14, "'Conf.Nope' is not a field"),
    ("form 1 title=STR_A\n  numeric var=Conf.Level prompt=STR_A min=0 max=9 default=10\nend\n", 14, "outside 0..9"),
    ("form 1 title=STR_A\n  goto form=7 prompt=STR_A\nend\n", 14, "form 7, which is not in the form set"),
    ("form 1 title=STR_A\n  suppressif Conf.Mode ==\n  end\nend\n", 14, "ends too early"),
    ("form 1 title=STR_A\n  suppressif Conf.Flag == 1\n  end\nend\n", 14, "no question of the form set stores it"),
    ("form 1 title=STR_A\n  oneof var=Conf.Mode prompt=STR_A\n  end\nend\n", 14, "oneof has no options"),
    ("form 1 title=STR_A\n  oneof var=Conf.Mode prompt=STR_A\n    option STR_B 300\n  end\nend\n", 14, "does not fit"),
    ("varstore buffer Big guid=Store id=9 size=4\n  field Wide 2 4\nend\n", 14, "runs past the 4-byte Big"),
    ("form 1 title=STR_A bogus=1\nend\n", 13, "unknown field 'bogus'"),
    ("form 1 title=STR_A\n  date prompt=STR_A storage=normal\nend\n", 14, "a date or time in a variable"),
    ("form 1 title=STR_A\n  time var=Conf.Level prompt=STR_A\nend\n", 14, "cannot store a 2-byte field"),
    ("form 1 title=STR_A\n  checkbox var=Conf.Flag prompt=STR_A default=yes\nend\n", 14, "'yes' is not a number"),
    ("form 1 title=STR_A\n  action prompt=STR_A id=5\n  action prompt=STR_B id=5\nend\n", 15, "also used at line 14"),
]


@pytest.mark.parametrize("body, line, message", ERRORS)
def test_source_errors_name_file_and_line(write, body, line, message):
    path = write({"t.vfs": HEAD + body}) / "t.vfs"
    with pytest.raises(SourceError) as caught:
        formset = forms.read_source(path, IDS)
        forms.compile_forms(formset, path, IDS)
    assert (caught.value.path, caught.value.line) == (str(path), line)
    assert message in caught.value.message


def test_command_line_writes_the_four_outputs_and_reports_errors(tmp_path, write):
    outputs = {name: tmp_path / f"out.{name}" for name in ("package-list", "blob", "std-defaults", "mfg-defaults")}
    arguments = ["--source", BOARD_FORMS, "--setup-data", BOARD_SETUP, "--strings", STRINGS]
    result = run_cli("forms.py", *arguments, *[x for name, path in outputs.items() for x in (f"--{name}", path)])
    assert result.returncode == 0, result.stderr
    assert all(path.stat().st_size for path in outputs.values())
    dump = run_cli("forms.py", "--dump-ifr", outputs["package-list"])
    assert dump.returncode == 0 and "FORM_SET" in dump.stdout and "ORDERED_LIST" in dump.stdout
    broken = write({"bad.vfs": "formset guid=Nope title=1 help=2\n"}) / "bad.vfs"
    arguments[1] = broken
    result = run_cli("forms.py", *arguments, *[x for name, path in outputs.items() for x in (f"--{name}", path)])
    assert result.returncode == 1 and f"{broken}:1:" in result.stderr


def test_a_drivers_own_forms_compile_to_a_package_list_of_their_own(tmp_path):
    card = REPO / "board/forms2"
    output = tmp_path / "card.hpk"
    guid = "3C9E5A17-2B64-4D0F-8E31-A7C5D2B906E4"
    arguments = ["--source", card / "expansion.vfs", "--strings", card / "strings", "--package-list", output]
    result = run_cli("forms.py", *arguments)
    assert result.returncode != 0 and "--list-guid" in result.stderr
    result = run_cli("forms.py", *arguments, "--list-guid", guid)
    assert result.returncode == 0, result.stderr
    list_guid, packages = forms.read_package_list(output.read_bytes())
    assert list_guid == parse_guid(guid) and len(packages) == 1
    names = [op.name for op in forms.read_forms_package(packages[0])]
    assert names.count("FORM") == 2
    assert {"VARSTORE", "VARSTORE_EFI", "VARSTORE_NAME_VALUE", "SUPPRESS_IF", "GRAY_OUT_IF"} <= set(names)
