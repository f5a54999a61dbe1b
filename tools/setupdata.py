#!/usr/bin/env python3
"""Compiles a setup data source (.vsd) into the setup data blob: the payload of the freeform
section of the driver's own firmware file, that is the subtype GUID followed by SETUP_DATA (the
header, the title string ids, the page list, the control area, the variable list, the form-set
package sizes, the special-variable list and the form-set key list). The source format is
described at the top of board/forms/setup.vsd.

    setupdata.py --source setup.vsd --output setup.bin [--strings resources/strings]
    setupdata.py --dump setup.bin

The records are built from the model classes below (SetupData, Page, Control, Variable,
FormsetKey), so that a forms compiler can add pages and controls before packing.
"""

from __future__ import annotations

import argparse
import struct
from dataclasses import dataclass, field
from pathlib import Path

import strings
from vemo_build import (
    LineReader,
    parse_number,
    ByteReader,
    RecordLayout,
    FormatError,
    SourceError,
    align,
    format_guid,
    is_guid_text,
    pad_to,
    parse_guid,
    run_tool,
    ucs2z,
)

SETUP_DATA_SECTION_GUID = parse_guid("FE612B72-203C-47B1-8560-A66D946EB371")

# SETUP_DATA_HEADER: the static form set's GUID, then the offsets of the tables.
HEADER_FORMSET_GUID = 0x14
HEADER_TABLE_OFFSETS = 0x28
HEADER_SIZE = 0x44
TABLES = ("titles", "pages", "controls", "variables", "package_sizes", "specials", "keys")
TABLE_ALIGNMENT = 8

TITLE_SLOTS = {"line": 4, "version": 5}  # entries at bytes 8 and 10 of the title string-id table
TITLE_COUNT = 6

# The stored records, field by field.
PAGE_HEADER = RecordLayout(
    [
        ("hii_handle", "Q"),  # 0x00
        ("key", "H"),  # 0x08
        ("form_id", "H"),  # 0x0A
        ("frame_title", "H"),  # 0x0C
        ("title", "H"),  # 0x0E
        ("number", "H"),  # 0x10
        ("parent", "H"),  # 0x12
        ("flags", "I"),  # 0x14
        (None, "I"),  # 0x18
        ("control_count", "I"),  # 0x1C
    ]
)
CONTROL_HEADER = RecordLayout(
    [
        ("hii_handle", "Q"),  # 0x00
        ("variable", "I"),  # 0x08
        ("question_id", "H"),  # 0x0C
        ("device_path_string", "H"),  # 0x0E
        ("extra_count", "B"),  # 0x10
        (None, "B"),  # 0x11
        ("destination_question", "H"),  # 0x12
        ("type", "H"),  # 0x14
        ("page", "H"),  # 0x16
        ("destination_page", "H"),  # 0x18
        (None, "H"),  # 0x1A
        ("flags", "I"),  # 0x1C
        ("help", "H"),  # 0x20
        (None, "H"),  # 0x22
        ("skipped_opcodes", "H"),  # 0x24
        (None, "H"),  # 0x26
        ("opcode", "Q"),  # 0x28
        ("condition", "Q"),  # 0x30
        ("value_size", "H"),  # 0x38
        ("record_value_size", "H"),  # 0x3A
        ("prompt", "H"),  # 0x3C
        (None, "H"),  # 0x3E
    ]
)
VARIABLE_RECORD = RecordLayout(
    [
        ("guid", "16s"),  # 0x00
        ("name", "80s"),  # 0x10
        ("attributes", "I"),  # 0x60
        ("varstore_id", "I"),  # 0x64
        ("flags", "I"),  # 0x68
        ("name_value_string", "H"),  # 0x6C
        (None, "H"),  # 0x6E
        ("hii_handle", "Q"),  # 0x70
        ("size", "H"),  # 0x78
        (None, "6s"),  # 0x7A
    ]
)
FORMSET_KEY = RecordLayout([("guid", "16s"), ("class_", "H"), ("subclass", "H")])
PACKAGE_SIZE_SLOT = RecordLayout([("package_size", "I"), (None, "I")])
assert (PAGE_HEADER.size, CONTROL_HEADER.size, VARIABLE_RECORD.size, FORMSET_KEY.size) == (32, 64, 128, 20)
RECORD_ALIGNMENT = 8
VARIABLE_NAME_CHARS = 39  # and the terminator, in 80 bytes
NO_PAGE = 0xFFFF
CONTROL_TYPE_BITS = 0x0FFF

# The variable list must hold the fixed indexes of the setup core, the last of which is DriverOrder.
LAST_FIXED_VARIABLE_INDEX = 23

VARIABLE_ATTRIBUTES = {"NV": 0x1, "BS": 0x2, "RT": 0x4}
VARIABLE_FLAGS = {"never-written": 0x02, "cache-only": 0x04, "efi": 0x1000, "name-value": 0x2000}
PAGE_FLAGS = {"top-level": 0x01, "modal": 0x10, "special": 0x20, "form-map": 0x40}


# ---------------------------------------------------------------------------------------------
# The model


@dataclass
class Variable:
    """SETUP_VARIABLE: a variable of the variable list (its position is its index)."""

    name: str
    guid: bytes
    size: int = 0
    attributes: int = 0
    varstore_id: int = 0
    flags: int = 0
    name_value_string: int = 0
    hii_handle: int = 0

    def pack(self) -> bytes:
        if len(self.name) > VARIABLE_NAME_CHARS:
            raise ValueError(f"variable name '{self.name}' is longer than {VARIABLE_NAME_CHARS} characters")
        return VARIABLE_RECORD.pack(**{**vars(self), "name": ucs2z(self.name)})

    @classmethod
    def unpack(cls, data: bytes) -> "Variable":
        fields = VARIABLE_RECORD.unpack(data)
        return cls(**{**fields, "name": fields["name"].decode("utf-16-le").split("\0", 1)[0]})


@dataclass
class FormsetKey:
    """FORMSET_KEY, with the forms-package length its compiled pages were built from (keys 1 and up)."""

    guid: bytes
    class_: int = 0
    subclass: int = 0
    package_size: int = 0

    def pack(self) -> bytes:
        return FORMSET_KEY.pack(guid=self.guid, class_=self.class_, subclass=self.subclass)

    @classmethod
    def unpack(cls, data: bytes) -> "FormsetKey":
        return cls(**FORMSET_KEY.unpack(data))


@dataclass
class Control:
    """SETUP_CONTROL. In the static control area the opcode and condition are offsets into the form
    set's forms package, which the setup core relocates."""

    type: int = 0
    hii_handle: int = 0
    variable: int = 0
    question_id: int = 0
    device_path_string: int = 0
    destination_question: int = 0
    page: int = 0
    destination_page: int = NO_PAGE
    flags: int = 0
    help: int = 0
    skipped_opcodes: int = 0
    opcode: int = 0
    condition: int = 0
    prompt: int = 0
    manufacturing_default: bytes = b""
    standard_default: bytes = b""
    extra_defaults: list[tuple[int, bytes]] = field(default_factory=list)
    DEFAULTS = ("manufacturing_default", "standard_default", "extra_defaults")  # stored after the header

    def value_size(self) -> int:
        sizes = {len(self.manufacturing_default), len(self.standard_default)}
        sizes |= {len(value) for _, value in self.extra_defaults}
        if len(sizes) != 1:
            raise ValueError("every default of a control has the same size")
        return sizes.pop()

    def pack(self) -> bytes:
        size = self.value_size()
        if self.type & ~CONTROL_TYPE_BITS or len(self.extra_defaults) > 0xFF:
            raise ValueError(f"control type 0x{self.type:X} or {len(self.extra_defaults)} extra defaults do not fit")
        fields = {name: value for name, value in vars(self).items() if name not in self.DEFAULTS}
        header = CONTROL_HEADER.pack(
            **fields, extra_count=len(self.extra_defaults), value_size=size, record_value_size=size
        )
        extras = b"".join(struct.pack("<H", default_id) + value for default_id, value in self.extra_defaults)
        return header + self.manufacturing_default + self.standard_default + extras

    @classmethod
    def unpack(cls, record: ByteReader) -> "Control":
        fields = CONTROL_HEADER.unpack(record.take(CONTROL_HEADER.size))
        size, copy, extra_count = fields.pop("value_size"), fields.pop("record_value_size"), fields.pop("extra_count")
        if copy != size:
            raise FormatError(f"{record.what}: the two value sizes differ ({size}, {copy})")
        manufacturing, standard = record.take(size), record.take(size)
        extras = [(record.u16(), record.take(size)) for _ in range(extra_count)]
        return cls(**fields, manufacturing_default=manufacturing, standard_default=standard, extra_defaults=extras)


# The first record of the control area: what a page without controls is given a copy of.
PLACEHOLDER_CONTROL = Control()


@dataclass
class Page:
    """SETUP_PAGE with its controls, in order."""

    number: int
    key: int = 0
    form_id: int = 0
    title: int = 0
    parent: int = 0
    flags: int = 0
    frame_title: int = 0
    hii_handle: int = 0
    controls: list[Control] = field(default_factory=list)

    def pack(self, control_offsets: list[int]) -> bytes:
        fields = {name: value for name, value in vars(self).items() if name != "controls"}
        header = PAGE_HEADER.pack(**fields, control_count=len(control_offsets))
        return header + struct.pack(f"<{len(control_offsets)}I", *control_offsets)


@dataclass
class SetupData:
    formset: bytes = bytes(16)
    titles: list[int] = field(default_factory=lambda: [0] * TITLE_COUNT)
    pages: list[Page] = field(default_factory=list)
    variables: list[Variable] = field(default_factory=list)
    specials: list[Variable] = field(default_factory=list)
    keys: list[FormsetKey] = field(default_factory=list)


# ---------------------------------------------------------------------------------------------
# Packing


def offset_list_block(records: list[bytes]) -> bytes:
    """OFFSET_LIST (count, then offsets relative to the list itself) followed by the records."""
    offsets, body = [], bytearray()
    table_size = align(4 + 4 * len(records), RECORD_ALIGNMENT)
    for record in records:
        pad_to(body, RECORD_ALIGNMENT)
        offsets.append(table_size + len(body))
        body += record
    head = struct.pack(f"<I{len(records)}I", len(records), *offsets)
    return head.ljust(table_size, b"\0") + bytes(body)


def control_area(pages: list[Page]) -> tuple[bytes, list[list[int]]]:
    """The control records (the placeholder first) and each page's offsets into them."""
    area = bytearray(PLACEHOLDER_CONTROL.pack())
    offsets = []
    for page in pages:
        page_offsets = []
        for control in page.controls:
            pad_to(area, RECORD_ALIGNMENT)
            page_offsets.append(len(area))
            area += control.pack()
        offsets.append(page_offsets)
    return bytes(area), offsets


def package_size_area(keys: list[FormsetKey]) -> bytes:
    return b"".join(PACKAGE_SIZE_SLOT.pack(package_size=key.package_size) for key in keys[1:])


def pack_setup_data(data: SetupData) -> bytes:
    """SETUP_DATA: the header, then each table 8-byte aligned in the header's order. The package
    size area ends where the special-variable list begins, as its size is read from the two."""
    controls, control_offsets = control_area(data.pages)
    tables = {
        "titles": struct.pack(f"<{TITLE_COUNT}H", *data.titles),
        "pages": offset_list_block([page.pack(offsets) for page, offsets in zip(data.pages, control_offsets)]),
        "controls": controls,
        "variables": offset_list_block([variable.pack() for variable in data.variables]),
        "package_sizes": package_size_area(data.keys),
        "specials": offset_list_block([variable.pack() for variable in data.specials]),
        "keys": offset_list_block([key.pack() for key in data.keys]),
    }
    blob = bytearray(HEADER_SIZE)
    blob[HEADER_FORMSET_GUID : HEADER_FORMSET_GUID + 16] = data.formset
    for index, name in enumerate(TABLES):
        pad_to(blob, TABLE_ALIGNMENT)
        struct.pack_into("<I", blob, HEADER_TABLE_OFFSETS + 4 * index, len(blob))
        blob += tables[name]
    return bytes(blob)


def section_payload(data: SetupData) -> bytes:
    return SETUP_DATA_SECTION_GUID + pack_setup_data(data)


# ---------------------------------------------------------------------------------------------
# Reading a blob back


def read_offset_list(reader: ByteReader, start: int) -> list[int]:
    """The absolute offsets of an OFFSET_LIST's entries."""
    table = reader.at(start, f"{reader.what}: offset list at 0x{start:X}")
    count = table.u32()
    table.need(4 * count)
    return [start + table.u32() for _ in range(count)]


def read_page(reader: ByteReader, offset: int, controls_start: int) -> Page:
    record = reader.at(offset, f"{reader.what}: page at 0x{offset:X}")
    fields = PAGE_HEADER.unpack(record.take(PAGE_HEADER.size))
    count = fields.pop("control_count")
    record.need(4 * count)
    offsets = [controls_start + record.u32() for _ in range(count)]
    controls = [Control.unpack(reader.at(at, f"{reader.what}: control at 0x{at:X}")) for at in offsets]
    return Page(**fields, controls=controls)


def read_setup_data(payload: bytes, what: str = "setup data") -> SetupData:
    """Parses a section payload (subtype GUID and SETUP_DATA), checking every offset and length."""
    if payload[:16] != SETUP_DATA_SECTION_GUID:
        raise FormatError(f"{what}: does not begin with the setup data GUID {format_guid(SETUP_DATA_SECTION_GUID)}")
    reader = ByteReader(payload[16:], 0, what)
    formset = reader.at(HEADER_FORMSET_GUID).guid()
    offsets = dict(zip(TABLES, reader.at(HEADER_TABLE_OFFSETS).unpack(f"{len(TABLES)}I")))
    titles = list(reader.at(offsets["titles"], f"{what}: titles").unpack(f"{TITLE_COUNT}H"))
    pages = [read_page(reader, at, offsets["controls"]) for at in read_offset_list(reader, offsets["pages"])]
    variables = [read_variable(reader, at) for at in read_offset_list(reader, offsets["variables"])]
    specials = [read_variable(reader, at) for at in read_offset_list(reader, offsets["specials"])]
    keys = [read_key(reader, at) for at in read_offset_list(reader, offsets["keys"])]
    read_package_sizes(reader, offsets, keys)
    return SetupData(formset, titles, pages, variables, specials, keys)


def read_variable(reader: ByteReader, offset: int) -> Variable:
    return Variable.unpack(reader.at(offset, f"{reader.what}: variable at 0x{offset:X}").take(VARIABLE_RECORD.size))


def read_key(reader: ByteReader, offset: int) -> FormsetKey:
    return FormsetKey.unpack(reader.at(offset, f"{reader.what}: key at 0x{offset:X}").take(FORMSET_KEY.size))


def read_package_sizes(reader: ByteReader, offsets: dict[str, int], keys: list[FormsetKey]) -> None:
    size = offsets["specials"] - offsets["package_sizes"]
    if size != PACKAGE_SIZE_SLOT.size * max(len(keys) - 1, 0):
        raise FormatError(f"{reader.what}: the package size area of {size} bytes does not fit {len(keys)} keys")
    area = reader.at(offsets["package_sizes"], f"{reader.what}: package sizes")
    for key in keys[1:]:
        key.package_size = PACKAGE_SIZE_SLOT.unpack(area.take(PACKAGE_SIZE_SLOT.size))["package_size"]


# ---------------------------------------------------------------------------------------------
# The source


def names_of(value: int, names: dict[str, int]) -> str:
    words = [name for name, bit in names.items() if value & bit]
    rest = value & ~sum(names.values())
    return "|".join(words + ([f"0x{rest:X}"] if rest else [])) or "0"


class SourceReader(LineReader):
    """Reads a .vsd source; every error names its file and line."""

    def __init__(self, path: Path, string_ids: dict[str, int] | None):
        super().__init__(path, string_ids)
        self.data = SetupData()
        self.formset_line = 0
        self.page_lines: list[int] = []

    def position(self, text: str, expected: int, what: str) -> None:
        if self.number(text, 16, what) != expected:
            raise self.fail(f"{what} {text}: expected {expected} ({what}s run from 0 without gaps)")

    # Declarations

    def declare_guid(self, words: list[str]) -> None:
        if len(words) != 3 or words[1] != "=":
            raise self.fail("expected: guid NAME = XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX")
        name, value = words[0], words[2]
        if name in self.guids:
            raise self.fail(f"guid {name} is given twice")
        if not is_guid_text(value):
            raise self.fail(f"'{value}' is not a GUID")
        self.guids[name] = parse_guid(value)

    def declare_formset(self, words: list[str]) -> None:
        if len(words) != 1:
            raise self.fail("expected: formset GUID")
        if self.formset_line:
            raise self.fail(f"the form set is already given at line {self.formset_line}")
        self.data.formset, self.formset_line = self.guid(words[0]), self.line

    def declare_title(self, words: list[str]) -> None:
        if len(words) != 3 or words[0] not in TITLE_SLOTS or words[1] != "=":
            raise self.fail(f"expected: title {'|'.join(TITLE_SLOTS)} = STRING")
        self.data.titles[TITLE_SLOTS[words[0]]] = self.string_id(words[2], "title")

    def variable_record(self, name: str, words: list[str]) -> Variable:
        values = self.fields(words, {"guid", "size", "attributes", "flags", "varstore"}, {"guid"})
        if len(name) > VARIABLE_NAME_CHARS or not name.isascii():
            raise self.fail(f"variable name '{name}' is not ASCII of at most {VARIABLE_NAME_CHARS} characters")
        return Variable(
            name,
            self.guid(values["guid"]),
            size=self.number(values.get("size", "0"), 16, "size"),
            attributes=self.bits(values.get("attributes", "0"), VARIABLE_ATTRIBUTES, "attribute"),
            flags=self.bits(values.get("flags", "0"), VARIABLE_FLAGS, "flag"),
            varstore_id=self.number(values.get("varstore", "0"), 32, "varstore"),
        )

    def declare_variable(self, words: list[str]) -> None:
        if len(words) < 2:
            raise self.fail("expected: variable INDEX NAME guid=GUID ...")
        self.position(words[0], len(self.data.variables), "variable index")
        self.data.variables.append(self.variable_record(words[1], words[2:]))

    def declare_special(self, words: list[str]) -> None:
        if not words:
            raise self.fail("expected: special NAME guid=GUID ...")
        self.data.specials.append(self.variable_record(words[0], words[1:]))

    def declare_key(self, words: list[str]) -> None:
        if not words:
            raise self.fail("expected: key INDEX guid=GUID ...")
        self.position(words[0], len(self.data.keys), "key index")
        values = self.fields(words[1:], {"guid", "class", "subclass", "package-size"}, {"guid"})
        if "package-size" in values and not self.data.keys:
            raise self.fail("key 0 has no package size (the sizes belong to keys 1 and up)")
        self.data.keys.append(
            FormsetKey(
                self.guid(values["guid"]),
                self.number(values.get("class", "0"), 16, "class"),
                self.number(values.get("subclass", "0"), 16, "subclass"),
                self.number(values.get("package-size", "0"), 32, "package size"),
            )
        )

    def declare_page(self, words: list[str]) -> None:
        if not words:
            raise self.fail("expected: page NUMBER key=K form=ID title=STRING ...")
        number = len(self.data.pages)
        self.position(words[0], number, "page number")
        allowed = {"key", "form", "title", "parent", "flags", "frame-title"}
        values = self.fields(words[1:], allowed, {"key", "form", "title"})
        self.data.pages.append(
            Page(
                number,
                key=self.number(values["key"], 16, "key"),
                form_id=self.number(values["form"], 16, "form"),
                title=self.string_id(values["title"], "title"),
                parent=self.number(values.get("parent", "0"), 16, "parent"),
                flags=self.bits(values.get("flags", "0"), PAGE_FLAGS, "page flag"),
                frame_title=self.string_id(values.get("frame-title", "0"), "frame title"),
            )
        )
        self.page_lines.append(self.line)

    DECLARATIONS = {
        "guid": declare_guid,
        "formset": declare_formset,
        "title": declare_title,
        "variable": declare_variable,
        "special": declare_special,
        "key": declare_key,
        "page": declare_page,
    }

    # The whole file

    def read(self) -> SetupData:
        try:
            lines = self.path.read_text(encoding="utf-8").splitlines()
        except (OSError, UnicodeDecodeError) as error:
            raise SourceError(self.path, None, f"cannot read: {error}") from None
        for self.line, text in enumerate(lines, start=1):
            words = text.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] not in self.DECLARATIONS:
                raise self.fail(f"unknown declaration '{words[0]}' ({', '.join(self.DECLARATIONS)})")
            self.DECLARATIONS[words[0]](self, words[1:])
        self.check_whole()
        return self.data

    def check_whole(self) -> None:
        data = self.data
        if not self.formset_line:
            raise self.fail("no formset line (the static form set's GUID)", 0)
        if len(data.variables) <= LAST_FIXED_VARIABLE_INDEX:
            raise self.fail(f"the variable list must hold the fixed indexes 0 to {LAST_FIXED_VARIABLE_INDEX}", 0)
        if not data.pages:
            raise self.fail("no page 0 (the root page)", 0)
        for page, line in zip(data.pages, self.page_lines):
            if page.key >= len(data.keys):
                raise self.fail(f"page {page.number}: key {page.key} is not declared", line)
            if page.parent >= len(data.pages):
                raise self.fail(f"page {page.number}: parent {page.parent} is not a page", line)


def read_source(path: Path, strings_directory: Path | None = None) -> SetupData:
    string_ids = None
    if strings_directory is not None:
        master = strings.read_string_file(strings_directory / f"{strings.MASTER_LANGUAGE}.str", is_master=True)
        string_ids = strings.assign_ids(master)
    return SourceReader(path, string_ids).read()


# ---------------------------------------------------------------------------------------------
# Dump


def describe_variable(index: int, variable: Variable) -> str:
    attributes = names_of(variable.attributes, VARIABLE_ATTRIBUTES)
    flags = names_of(variable.flags, VARIABLE_FLAGS)
    return (
        f"  {index:3} {variable.name:<20} {format_guid(variable.guid)} size {variable.size:<4} "
        f"attributes {attributes:<8} flags {flags} varstore 0x{variable.varstore_id:X}"
    )


def describe_control(offset_index: int, control: Control) -> str:
    return (
        f"      control {offset_index}: type {control.type} variable {control.variable} "
        f"question 0x{control.question_id:X} prompt 0x{control.prompt:04X} help 0x{control.help:04X} "
        f"flags 0x{control.flags:X} opcode 0x{control.opcode:X} condition 0x{control.condition:X} "
        f"defaults {control.standard_default.hex() or '-'}/{control.manufacturing_default.hex() or '-'} "
        f"extra {len(control.extra_defaults)}"
    )


def dump(data: SetupData) -> str:
    lines = [f"form set {format_guid(data.formset)}", "titles " + " ".join(f"0x{t:04X}" for t in data.titles)]
    lines.append(f"variables ({len(data.variables)})")
    lines += [describe_variable(index, variable) for index, variable in enumerate(data.variables)]
    lines.append(f"special variables ({len(data.specials)})")
    lines += [describe_variable(index, variable) for index, variable in enumerate(data.specials)]
    lines.append(f"form-set keys ({len(data.keys)})")
    for index, key in enumerate(data.keys):
        lines.append(
            f"  {index:3} {format_guid(key.guid)} class {key.class_} subclass {key.subclass} "
            f"package size {key.package_size}"
        )
    lines.append(f"pages ({len(data.pages)})")
    for page in data.pages:
        lines.append(
            f"  {page.number:3} key {page.key} form 0x{page.form_id:04X} title 0x{page.title:04X} "
            f"parent {page.parent} flags {names_of(page.flags, PAGE_FLAGS)} controls {len(page.controls)}"
        )
        lines += [describe_control(index, control) for index, control in enumerate(page.controls)]
    return "\n".join(lines)


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, help="the .vsd source")
    parser.add_argument("--output", type=Path, help="the section payload to write")
    parser.add_argument("--strings", type=Path, help="the string sources, for STR_ names")
    parser.add_argument("--dump", type=Path, metavar="BLOB", help="check a section payload and print it")
    options = parser.parse_args(arguments)
    if options.dump:
        print(dump(read_setup_data(options.dump.read_bytes(), str(options.dump))))
        return 0
    if not (options.source and options.output):
        parser.error("--source and --output are needed together")
    payload = section_payload(read_source(options.source, options.strings))
    options.output.parent.mkdir(parents=True, exist_ok=True)
    options.output.write_bytes(payload)
    return 0


if __name__ == "__main__":
    run_tool(main)
