#!/usr/bin/env python3
"""Compiles a forms source (.vfs) into what the board publishes and what setup reads back:

  - an HII package list holding the form set's IFR forms package and the string packages, for the
    board driver to publish (UEFI 2.10 chapters 33.3.8 and 33.3.6);
  - the setup data blob: the tables of a setup data source (.vsd) with the compiled pages and
    controls of the form set added, and the forms package's length recorded for its key;
  - the default stores StdDefaults and MfgDefaults, variable stores in NVAR records holding every
    variable's standard (DefaultId 0) and manufacturing (DefaultId 1) defaults.

    forms.py --source setup.vfs --setup-data setup.vsd --strings resources/strings
             --package-list forms.hpk --blob setup.bin --std-defaults std.nvar --mfg-defaults mfg.nvar
    forms.py --source card.vfs --strings card/strings --package-list card.hpk --list-guid GUID
    forms.py --dump-ifr forms.hpk

Without --setup-data only the package list is made: the forms of a driver that setup does not
compile into its setup data.

The source format is described at the top of board/forms/setup.vfs.
"""

from __future__ import annotations

import argparse
import re
import struct
from dataclasses import dataclass, field
from pathlib import Path

import setupdata
import strings
from setupdata import Control, FormsetKey, Page, SetupData, Variable
from vemo_build import ByteReader, FormatError, LineReader, SourceError, format_guid, is_guid_text, parse_guid, run_tool

# ---------------------------------------------------------------------------------------------
# IFR (UEFI 2.10 section 33.3.8)

OP = {
    "FORM": 0x01,
    "SUBTITLE": 0x02,
    "TEXT": 0x03,
    "ONE_OF": 0x05,
    "CHECKBOX": 0x06,
    "NUMERIC": 0x07,
    "PASSWORD": 0x08,
    "ONE_OF_OPTION": 0x09,
    "SUPPRESS_IF": 0x0A,
    "LOCKED": 0x0B,
    "ACTION": 0x0C,
    "RESET_BUTTON": 0x0D,
    "FORM_SET": 0x0E,
    "REF": 0x0F,
    "NO_SUBMIT_IF": 0x10,
    "INCONSISTENT_IF": 0x11,
    "EQ_ID_VAL": 0x12,
    "EQ_ID_ID": 0x13,
    "EQ_ID_VAL_LIST": 0x14,
    "AND": 0x15,
    "OR": 0x16,
    "NOT": 0x17,
    "GRAY_OUT_IF": 0x19,
    "DATE": 0x1A,
    "TIME": 0x1B,
    "STRING": 0x1C,
    "DISABLE_IF": 0x1E,
    "ORDERED_LIST": 0x23,
    "VARSTORE": 0x24,
    "VARSTORE_NAME_VALUE": 0x25,
    "VARSTORE_EFI": 0x26,
    "END": 0x29,
    "EQUAL": 0x2F,
    "NOT_EQUAL": 0x30,
    "GREATER_THAN": 0x31,
    "GREATER_EQUAL": 0x32,
    "LESS_THAN": 0x33,
    "LESS_EQUAL": 0x34,
    "QUESTION_REF1": 0x40,
    "UINT8": 0x42,
    "UINT16": 0x43,
    "UINT32": 0x44,
    "UINT64": 0x45,
    "TRUE": 0x46,
    "FALSE": 0x47,
    "DEFAULT": 0x5B,
    "DEFAULTSTORE": 0x5C,
    "GUID": 0x5F,
}
OPCODE_NAMES = {value: name for name, value in OP.items()}
SCOPE_BIT = 0x80
EFI_HII_PACKAGE_FORMS = 0x02

# EFI_IFR_TYPE_* of option and default values.
TYPE_NUM = {1: 0x00, 2: 0x01, 4: 0x02, 8: 0x03}
TYPE_BUFFER = 0x0B
TYPE_SIZES = {0x00: 1, 0x01: 2, 0x02: 4, 0x03: 8, 0x04: 1, 0x05: 3, 0x06: 4, 0x07: 2}

QUESTION_FLAGS = {"read-only": 0x01, "callback": 0x04, "reset-required": 0x10, "reconnect-required": 0x40}
OPTION_DEFAULT, OPTION_DEFAULT_MFG = 0x10, 0x20
CHECKBOX_DEFAULT, CHECKBOX_DEFAULT_MFG = 0x01, 0x02
NUMERIC_DISPLAY_DECIMAL = 0x10
STORAGE_FLAGS = {"normal": 0x00, "rtc": 0x10, "wakeup": 0x20}  # DATE and TIME Flags bits 4-5
DEFAULT_STANDARD, DEFAULT_MANUFACTURING = 0x0000, 0x0001
DEFAULT_STORES = {"standard": DEFAULT_STANDARD, "manufacturing": DEFAULT_MANUFACTURING}
EXTEND_CLASS, EXTEND_SUBCLASS = 3, 4

PLATFORM_SETUP_CLASS = parse_guid("93039971-8545-4B04-B45E-32EB8326040E")
# The board's own GUID for the class and subclass marks of its form set.
BOARD_EXTENSION_GUID = parse_guid("5B2D8E71-4C0A-4F36-9E1B-7D3A64C2F895")
PACKAGE_LIST_GUID = parse_guid("E3A6C1B2-58D4-4B77-8F2E-91C0D4A7B365")

VARIABLE_ATTRIBUTES = {"NV": 0x1, "BS": 0x2, "RT": 0x4}

# ---------------------------------------------------------------------------------------------
# NVAR records (the default stores)

NVAR_SIGNATURE = b"NVAR"
NVAR_VALID, NVAR_GUID_INLINE, NVAR_ASCII_NAME = 0x80, 0x04, 0x02
NVAR_NO_NEXT = 0xFFFFFF
NVAR_HEADER = 10


def nvar_record(name: str, guid: bytes, data: bytes) -> bytes:
    body = guid + name.encode("ascii") + b"\0" + data
    size = NVAR_HEADER + len(body)
    head = NVAR_SIGNATURE + struct.pack("<H", size) + NVAR_NO_NEXT.to_bytes(3, "little")
    return head + bytes([NVAR_VALID | NVAR_GUID_INLINE | NVAR_ASCII_NAME]) + body


def read_nvar_store(image: bytes) -> dict[tuple[str, bytes], bytes]:
    """The variables of a store written by nvar_record, by (name, GUID)."""
    reader, found = ByteReader(image, 0, "NVAR store"), {}
    while reader.remaining():
        start = reader.offset
        if reader.take(4) != NVAR_SIGNATURE:
            raise FormatError(f"NVAR store: no record signature at 0x{start:X}")
        size, _, attributes = reader.u16(), reader.u24(), reader.u8()
        if attributes != NVAR_VALID | NVAR_GUID_INLINE | NVAR_ASCII_NAME:
            raise FormatError(f"NVAR store: record at 0x{start:X} has attributes 0x{attributes:02X}")
        body = reader.take(size - NVAR_HEADER)
        name, _, data = body[16:].partition(b"\0")
        found[(name.decode("ascii"), body[:16])] = data
    return found


# ---------------------------------------------------------------------------------------------
# The model of a source


@dataclass
class Field:
    name: str
    offset: int  # a buffer or EFI store: the byte offset; a name/value store: the name's string id
    width: int


@dataclass
class VarStore:
    kind: str  # buffer, efi, namevalue
    name: str
    guid: bytes
    varstore_id: int
    size: int = 0
    attributes: int = 0
    fields: dict[str, Field] = field(default_factory=dict)
    line: int = 0


@dataclass
class Expr:
    """An expression in postfix order: IFR operands come before their operator."""

    kind: str  # const, ref, eq, op, not, in
    value: object = None
    args: list["Expr"] = field(default_factory=list)


@dataclass
class Statement:
    kind: str
    line: int
    words: dict[str, str] = field(default_factory=dict)
    storage: tuple[VarStore, Field] | None = None
    options: list[tuple[int, int, set[str]]] = field(default_factory=list)  # (text, value, marks)
    condition: Expr | None = None
    body: list["Statement"] = field(default_factory=list)
    question_id: int = 0


@dataclass
class Form:
    form_id: int
    title: int
    line: int
    body: list[Statement] = field(default_factory=list)


@dataclass
class FormSet:
    guid: bytes = bytes(16)
    title: int = 0
    help: int = 0
    class_: int = 0
    subclass: int = 0
    stores: dict[str, VarStore] = field(default_factory=dict)
    default_stores: list[tuple[int, int]] = field(default_factory=list)  # (name string, DefaultId)
    forms: list[Form] = field(default_factory=list)


# ---------------------------------------------------------------------------------------------
# Reading a source

TOKEN = re.compile(r"\s*(==|!=|<=|>=|<|>|\(|\)|\{|\}|,|[A-Za-z_][A-Za-z0-9_.]*|0[xX][0-9A-Fa-f]+|\d+)")
COMPARISONS = {
    "==": "EQUAL",
    "!=": "NOT_EQUAL",
    "<": "LESS_THAN",
    "<=": "LESS_EQUAL",
    ">": "GREATER_THAN",
    ">=": "GREATER_EQUAL",
}
CONDITIONS = {"suppressif": "SUPPRESS_IF", "grayoutif": "GRAY_OUT_IF", "disableif": "DISABLE_IF"}
QUESTIONS = {"oneof", "checkbox", "numeric", "string", "password", "date", "time", "orderedlist", "action"}
STATEMENTS = QUESTIONS | {"subtitle", "text", "goto", "resetbutton", "locked"} | set(CONDITIONS)
FIRST_QUESTION_ID = 0x1000
NUMBER_FIELDS = {"form", "id", "min", "max", "step", "mfg"}


class SourceReader(LineReader):
    def __init__(self, path: Path, string_ids: dict[str, int]):
        super().__init__(path, string_ids)
        self.formset = FormSet()
        self.formset_line = 0

    def read(self) -> FormSet:
        try:
            text = self.path.read_text(encoding="utf-8")
        except (OSError, UnicodeDecodeError) as error:
            raise SourceError(self.path, None, f"cannot read: {error}") from None
        self.lines = [(number, line.split("#", 1)[0].strip()) for number, line in enumerate(text.splitlines(), 1)]
        self.lines = [(number, line) for number, line in self.lines if line]
        self.position = 0
        while self.position < len(self.lines):
            words = self.next_line()
            handlers = {
                "guid": self.declare_guid,
                "formset": self.declare_formset,
                "defaultstore": self.declare_default_store,
                "varstore": self.declare_varstore,
                "form": self.declare_form,
            }
            if words[0] not in handlers:
                raise self.fail(f"unknown declaration '{words[0]}' ({', '.join(handlers)})")
            handlers[words[0]](words[1:])
        self.check_whole()
        return self.formset

    def next_line(self) -> list[str]:
        self.line, text = self.lines[self.position]
        self.position += 1
        return text.split()

    def block(self, opener: str, handle) -> None:
        """Calls handle(words) for every line up to the 'end' that closes the block."""
        start = self.line
        while self.position < len(self.lines):
            words = self.next_line()
            if words == ["end"]:
                return
            handle(words)
        raise self.fail(f"the {opener} opened here has no 'end'", start)

    def declare_guid(self, words: list[str]) -> None:
        if len(words) != 3 or words[1] != "=" or not is_guid_text(words[2]):
            raise self.fail("expected: guid NAME = XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX")
        if words[0] in self.guids:
            raise self.fail(f"guid {words[0]} is given twice")
        self.guids[words[0]] = parse_guid(words[2])

    def declare_formset(self, words: list[str]) -> None:
        if self.formset_line:
            raise self.fail(f"the form set is already given at line {self.formset_line}")
        values = self.fields(words, {"guid", "title", "help", "class", "subclass"}, {"guid", "title", "help"})
        formset = self.formset
        formset.guid, self.formset_line = self.guid(values["guid"]), self.line
        formset.title = self.string_id(values["title"], "title")
        formset.help = self.string_id(values["help"], "help")
        formset.class_ = self.number(values.get("class", "0"), 16, "class")
        formset.subclass = self.number(values.get("subclass", "0"), 16, "subclass")

    def declare_default_store(self, words: list[str]) -> None:
        if len(words) != 2 or words[0] not in DEFAULT_STORES:
            raise self.fail("expected: defaultstore standard|manufacturing STRING")
        self.formset.default_stores.append((self.string_id(words[1], "name"), DEFAULT_STORES[words[0]]))

    def declare_varstore(self, words: list[str]) -> None:
        if len(words) < 2 or words[0] not in ("buffer", "efi", "namevalue"):
            raise self.fail("expected: varstore buffer|efi|namevalue NAME guid=GUID id=N ...")
        kind, name = words[0], words[1]
        if name in self.formset.stores:
            raise self.fail(f"varstore {name} is given twice")
        allowed = (
            {"guid", "id"} | ({"size"} if kind != "namevalue" else set()) | ({"attributes"} if kind == "efi" else set())
        )
        values = self.fields(words[2:], allowed, allowed - {"attributes"})
        store = VarStore(
            kind,
            name,
            self.guid(values["guid"]),
            self.number(values["id"], 16, "id"),
            size=self.number(values.get("size", "0"), 16, "size"),
            attributes=self.bits(values.get("attributes", "NV|BS|RT"), VARIABLE_ATTRIBUTES, "attribute"),
            line=self.line,
        )
        if not store.varstore_id or any(s.varstore_id == store.varstore_id for s in self.formset.stores.values()):
            raise self.fail(f"varstore id {store.varstore_id} is 0 or already used")
        self.formset.stores[name] = store
        self.block(f"varstore {name}", lambda field_words: self.declare_field(store, field_words))

    def declare_field(self, store: VarStore, words: list[str]) -> None:
        if len(words) != 4 or words[0] != "field":
            raise self.fail("expected: field NAME OFFSET WIDTH (a name/value store: field NAME STRING WIDTH)")
        name, width = words[1], self.number(words[3], 16, "width")
        if name in store.fields:
            raise self.fail(f"field {name} is given twice in {store.name}")
        offset = self.string_id(words[2], "name") if store.kind == "namevalue" else self.number(words[2], 16, "offset")
        if width not in (1, 2, 3, 4, 8) and width > 0xFF:
            raise self.fail(f"width {width} is not a value width")
        if store.kind != "namevalue" and offset + width > store.size:
            raise self.fail(f"field {name} at {offset} with width {width} runs past the {store.size}-byte {store.name}")
        store.fields[name] = Field(name, offset, width)

    def declare_form(self, words: list[str]) -> None:
        if not words:
            raise self.fail("expected: form FORMID title=STRING")
        form_id = self.number(words[0], 16, "FormId")
        values = self.fields(words[1:], {"title"}, {"title"})
        if any(form.form_id == form_id for form in self.formset.forms):
            raise self.fail(f"form 0x{form_id:04X} is given twice")
        form = Form(form_id, self.string_id(values["title"], "title"), self.line)
        self.formset.forms.append(form)
        self.block(f"form 0x{form_id:04X}", lambda statement_words: form.body.append(self.statement(statement_words)))

    # Statements

    def storage(self, text: str) -> tuple[VarStore, Field]:
        store_name, dot, field_name = text.partition(".")
        store = self.formset.stores.get(store_name)
        if not dot or store is None or field_name not in store.fields:
            raise self.fail(f"'{text}' is not a field of a varstore (STORE.FIELD)")
        return store, store.fields[field_name]

    STATEMENT_FIELDS = {
        "subtitle": ({"prompt"}, {"prompt"}),
        "text": ({"prompt", "help", "value"}, {"prompt"}),
        "goto": ({"form", "prompt", "help", "id"}, {"form", "prompt"}),
        "resetbutton": ({"prompt", "help", "store"}, {"prompt", "store"}),
        "locked": (set(), set()),
        "oneof": ({"var", "prompt", "help", "flags", "id"}, {"var", "prompt"}),
        "orderedlist": ({"var", "prompt", "help", "flags", "id", "default"}, {"var", "prompt"}),
        "checkbox": ({"var", "prompt", "help", "flags", "id", "default", "mfg"}, {"var", "prompt"}),
        "numeric": (
            {"var", "prompt", "help", "flags", "id", "min", "max", "step", "default", "mfg"},
            {"var", "prompt", "min", "max"},
        ),
        "string": ({"var", "prompt", "help", "flags", "id", "min", "max"}, {"var", "prompt", "max"}),
        "password": ({"var", "prompt", "help", "flags", "id", "min", "max"}, {"var", "prompt", "max"}),
        "date": ({"var", "prompt", "help", "flags", "id", "storage"}, {"prompt"}),
        "time": ({"var", "prompt", "help", "flags", "id", "storage"}, {"prompt"}),
        "action": ({"prompt", "help", "flags", "id"}, {"prompt", "id"}),
    }

    def statement(self, words: list[str]) -> Statement:
        kind = words[0]
        if kind in CONDITIONS:
            statement = Statement(kind, self.line, condition=self.expression(" ".join(words[1:])))
            self.block(kind, lambda inner: statement.body.append(self.statement(inner)))
            return statement
        if kind not in self.STATEMENT_FIELDS:
            raise self.fail(f"unknown statement '{kind}' ({', '.join(sorted(STATEMENTS))})")
        allowed, required = self.STATEMENT_FIELDS[kind]
        statement = Statement(kind, self.line, self.fields(words[1:], allowed, required))
        for key in NUMBER_FIELDS & statement.words.keys():
            self.number(statement.words[key], 64, key)
        for value in statement.words.get("default", "").split(",") if kind == "orderedlist" else []:
            self.number(value, 16, "default")
        if "var" in statement.words:
            statement.storage = self.storage(statement.words["var"])
        if "flags" in statement.words:
            self.bits(statement.words["flags"], QUESTION_FLAGS, "question flag")
        if kind != "orderedlist" and "default" in statement.words:
            self.number(statement.words["default"], 64, "default")
        if kind in ("oneof", "orderedlist"):
            self.block(kind, lambda option_words: statement.options.append(self.option(option_words)))
            if not statement.options:
                raise self.fail(f"{kind} has no options", statement.line)
        return statement

    def option(self, words: list[str]) -> tuple[int, int, set[str]]:
        if len(words) < 3 or words[0] != "option":
            raise self.fail("expected: option STRING VALUE [default] [mfg]")
        marks = set(words[3:])
        if not marks <= {"default", "mfg"}:
            raise self.fail(f"unknown option marks {sorted(marks - {'default', 'mfg'})} (default, mfg)")
        return self.string_id(words[1], "option"), self.number(words[2], 64, "value"), marks

    # Expressions: or < and < not < comparison; operands are numbers, true, false, STORE.FIELD.

    def expression(self, text: str) -> Expr:
        tokens, at = [], 0
        while at < len(text):
            match = TOKEN.match(text, at)
            if not match:
                raise self.fail(f"cannot read the expression at '{text[at:]}'")
            tokens.append(match.group(1))
            at = match.end()
            if not text[at:].strip():
                break
        if not tokens:
            raise self.fail("a condition needs an expression")
        self.tokens = tokens
        result = self.parse_or()
        if self.tokens:
            raise self.fail(f"unexpected '{self.tokens[0]}' in the expression")
        return result

    def take(self, expected: str | None = None) -> str:
        if not self.tokens:
            raise self.fail("the expression ends too early")
        token = self.tokens.pop(0)
        if expected and token != expected:
            raise self.fail(f"expected '{expected}' in the expression, found '{token}'")
        return token

    def parse_or(self) -> Expr:
        left = self.parse_and()
        while self.tokens[:1] == ["or"]:
            self.take()
            left = Expr("op", "OR", [left, self.parse_and()])
        return left

    def parse_and(self) -> Expr:
        left = self.parse_not()
        while self.tokens[:1] == ["and"]:
            self.take()
            left = Expr("op", "AND", [left, self.parse_not()])
        return left

    def parse_not(self) -> Expr:
        if self.tokens[:1] == ["not"]:
            self.take()
            return Expr("not", args=[self.parse_not()])
        left = self.operand()
        if self.tokens[:1] == ["in"]:
            self.take()
            self.take("{")
            values = [self.number(self.take(), 16, "value")]
            while self.tokens[:1] == [","]:
                self.take()
                values.append(self.number(self.take(), 16, "value"))
            self.take("}")
            if left.kind != "ref":
                raise self.fail("'in' needs a question on its left")
            return Expr("in", values, [left])
        if self.tokens[:1] and self.tokens[0] in COMPARISONS:
            operator = COMPARISONS[self.take()]
            return Expr("op", operator, [left, self.operand()])
        return left

    def operand(self) -> Expr:
        token = self.take()
        if token == "(":
            inner = self.parse_or()
            self.take(")")
            return inner
        if token in ("true", "false"):
            return Expr("const", token == "true")
        if token[0].isdigit():
            return Expr("const", self.number(token, 64, "value"))
        return Expr("ref", self.storage(token))

    def check_whole(self) -> None:
        question_ids: dict[int, int] = {}
        for statement in walk(self.formset):
            if "id" in statement.words:
                question_id = int(statement.words["id"], 0)
                if question_id in question_ids:
                    raise self.fail(
                        f"question id {statement.words['id']} is also used at line " f"{question_ids[question_id]}",
                        statement.line,
                    )
                question_ids[question_id] = statement.line
        if not self.formset_line:
            raise self.fail("no formset line", 0)
        if not self.formset.forms:
            raise self.fail("the form set has no form", 0)
        form_ids = {form.form_id for form in self.formset.forms}
        for statement in walk(self.formset):
            if statement.kind == "goto" and self.number(statement.words["form"], 16, "form") not in form_ids:
                raise self.fail(
                    f"goto names form {statement.words['form']}, which is not in the form set", statement.line
                )


def walk(formset: FormSet):
    def inner(statements):
        for statement in statements:
            yield statement
            yield from inner(statement.body)

    for form in formset.forms:
        yield from inner(form.body)


def read_source(path: Path, string_ids: dict[str, int]) -> FormSet:
    return SourceReader(path, string_ids).read()


# ---------------------------------------------------------------------------------------------
# Emitting IFR


def opcode(name: str, payload: bytes = b"", scope: bool = False) -> bytes:
    length = 2 + len(payload)
    if length > 0x7F:
        raise ValueError(f"{name} of {length} bytes does not fit an IFR opcode")
    return bytes([OP[name], length | (SCOPE_BIT if scope else 0)]) + payload


END = opcode("END")


class Emitter:
    def __init__(self, formset: FormSet, path: Path):
        self.formset = formset
        self.path = path
        self.questions: dict[tuple[str, str], int] = {}
        self.assign_question_ids()

    def fail(self, line: int, message: str) -> SourceError:
        return SourceError(self.path, line, message)

    def assign_question_ids(self) -> None:
        used = {int(s.words["id"], 0) for s in walk(self.formset) if "id" in s.words}
        next_id = FIRST_QUESTION_ID
        for statement in walk(self.formset):
            if statement.kind not in QUESTIONS and statement.kind != "goto":
                continue
            if "id" in statement.words:
                statement.question_id = int(statement.words["id"], 0)
            else:
                while next_id in used:
                    next_id += 1
                statement.question_id = next_id
                used.add(next_id)
            if statement.storage:
                self.questions.setdefault((statement.storage[0].name, statement.storage[1].name), statement.question_id)

    def question_of(self, expression: Expr, line: int) -> int:
        store, fld = expression.value
        key = (store.name, fld.name)
        if key not in self.questions:
            raise self.fail(line, f"{store.name}.{fld.name} is tested but no question of the form set stores it")
        return self.questions[key]

    # Expressions

    def expression(self, expression: Expr, line: int) -> bytes:
        kind = expression.kind
        if kind == "const":
            value = expression.value
            if isinstance(value, bool):
                return opcode("TRUE" if value else "FALSE")
            width = next(w for w in (1, 2, 4, 8) if value < 1 << (8 * w))
            return opcode({1: "UINT8", 2: "UINT16", 4: "UINT32", 8: "UINT64"}[width], value.to_bytes(width, "little"))
        if kind == "ref":
            return opcode("QUESTION_REF1", struct.pack("<H", self.question_of(expression, line)))
        if kind == "not":
            return self.expression(expression.args[0], line) + opcode("NOT")
        if kind == "in":
            values = expression.value
            payload = struct.pack(
                f"<HH{len(values)}H", self.question_of(expression.args[0], line), len(values), *values
            )
            return opcode("EQ_ID_VAL_LIST", payload)
        left, right = expression.args
        if expression.value == "EQUAL" and left.kind == "ref" and right.kind == "ref":
            return opcode("EQ_ID_ID", struct.pack("<HH", self.question_of(left, line), self.question_of(right, line)))
        if (
            expression.value == "EQUAL"
            and left.kind == "ref"
            and right.kind == "const"
            and not isinstance(right.value, bool)
            and right.value <= 0xFFFF
        ):
            return opcode("EQ_ID_VAL", struct.pack("<HH", self.question_of(left, line), right.value))
        return self.expression(left, line) + self.expression(right, line) + opcode(expression.value)

    # Statements

    def header(self, statement: Statement) -> bytes:
        """EFI_IFR_QUESTION_HEADER: prompt, help, QuestionId, VarStoreId, VarStoreInfo, flags."""
        words = statement.words
        store, fld = statement.storage if statement.storage else (None, None)
        flags = 0
        for word in words.get("flags", "").split("|") if "flags" in words else []:
            flags |= QUESTION_FLAGS[word]
        return struct.pack(
            "<HHHHHB",
            self.sid(words["prompt"]),
            self.sid(words.get("help")),
            statement.question_id,
            store.varstore_id if store else 0,
            fld.offset if fld else 0,
            flags,
        )

    def defaults(self, statement: Statement, width: int, standard: int | None, manufacturing: int | None) -> bytes:
        out = b""
        for default_id, value in ((DEFAULT_STANDARD, standard), (DEFAULT_MANUFACTURING, manufacturing)):
            if value is not None:
                if value >= 1 << (8 * width):
                    raise self.fail(statement.line, f"default {value} does not fit the {width}-byte field")
                out += opcode(
                    "DEFAULT", struct.pack("<HB", default_id, TYPE_NUM[width]) + value.to_bytes(width, "little")
                )
        return out

    def statement(self, statement: Statement) -> bytes:
        words, kind = statement.words, statement.kind
        if kind in CONDITIONS:
            inner = b"".join(self.statement(s) for s in statement.body)
            return (
                opcode(CONDITIONS[kind], scope=True)
                + self.expression(statement.condition, statement.line)
                + inner
                + END
            )
        if kind == "subtitle":
            return opcode("SUBTITLE", struct.pack("<HHB", self.sid(words["prompt"]), 0, 0))
        if kind == "text":
            return opcode(
                "TEXT",
                struct.pack(
                    "<HHH", self.sid(words["prompt"]), self.sid(words.get("help")), self.sid(words.get("value"))
                ),
            )
        if kind == "locked":
            return opcode("LOCKED")
        if kind == "goto":
            return opcode("REF", self.header(statement) + struct.pack("<H", int(words["form"], 0)))
        if kind == "resetbutton":
            store = {"standard": DEFAULT_STANDARD, "manufacturing": DEFAULT_MANUFACTURING}.get(words["store"])
            if store is None:
                raise self.fail(statement.line, "store= is standard or manufacturing")
            return opcode(
                "RESET_BUTTON", struct.pack("<HHH", self.sid(words["prompt"]), self.sid(words.get("help")), store)
            )
        return getattr(self, "question_" + kind)(statement)

    def width_of(self, statement: Statement, widths=(1, 2, 4, 8)) -> int:
        width = statement.storage[1].width
        if width not in widths:
            raise self.fail(statement.line, f"{statement.kind} cannot store a {width}-byte field")
        return width

    def question_oneof(self, statement: Statement) -> bytes:
        width = self.width_of(statement)
        size = TYPE_NUM[width]
        values = [value for _, value, _ in statement.options]
        if max(values) >= 1 << (8 * width):
            raise self.fail(statement.line, f"option value {max(values)} does not fit the {width}-byte field")
        body = opcode(
            "ONE_OF",
            self.header(statement)
            + bytes([size])
            + b"".join(v.to_bytes(width, "little") for v in (min(values), max(values), 0)),
            scope=True,
        )
        mfg_mark = "mfg" if any("mfg" in marks for _, _, marks in statement.options) else "default"
        for text, value, marks in statement.options:
            flags = (OPTION_DEFAULT if "default" in marks else 0) | (OPTION_DEFAULT_MFG if mfg_mark in marks else 0)
            body += opcode("ONE_OF_OPTION", struct.pack("<HBB", text, flags, size) + value.to_bytes(width, "little"))
        return body + END

    def question_orderedlist(self, statement: Statement) -> bytes:
        width = statement.storage[1].width
        element = 2 if width % 2 == 0 else 1
        containers = width // element
        body = opcode("ORDERED_LIST", self.header(statement) + bytes([containers, 0]), scope=True)
        for text, value, _ in statement.options:
            body += opcode(
                "ONE_OF_OPTION", struct.pack("<HBB", text, 0, TYPE_NUM[element]) + value.to_bytes(element, "little")
            )
        if "default" in statement.words:
            order = [int(v, 0) for v in statement.words["default"].split(",")]
            if len(order) > containers:
                raise self.fail(statement.line, f"the default order has more than {containers} entries")
            data = b"".join(v.to_bytes(element, "little") for v in order).ljust(width, b"\0")
            body += opcode("DEFAULT", struct.pack("<HB", DEFAULT_STANDARD, TYPE_BUFFER) + data)
        return body + END

    def question_checkbox(self, statement: Statement) -> bytes:
        self.width_of(statement, (1,))
        standard, mfg = int(statement.words.get("default", "0"), 0), int(
            statement.words.get("mfg", statement.words.get("default", "0")), 0
        )
        flags = (CHECKBOX_DEFAULT if standard else 0) | (CHECKBOX_DEFAULT_MFG if mfg else 0)
        return opcode("CHECKBOX", self.header(statement) + bytes([flags]))

    def question_numeric(self, statement: Statement) -> bytes:
        width = self.width_of(statement)
        words = statement.words
        low, high, step = (int(words.get(k, "0"), 0) for k in ("min", "max", "step"))
        if low > high or high >= 1 << (8 * width):
            raise self.fail(statement.line, f"the range {low}..{high} is empty or does not fit {width} bytes")
        standard = int(words["default"], 0) if "default" in words else None
        mfg = int(words["mfg"], 0) if "mfg" in words else standard
        for value in (standard, mfg):
            if value is not None and not low <= value <= high:
                raise self.fail(statement.line, f"default {value} lies outside {low}..{high}")
        range_bytes = b"".join(v.to_bytes(width, "little") for v in (low, high, step))
        head = opcode(
            "NUMERIC",
            self.header(statement) + bytes([TYPE_NUM[width] | NUMERIC_DISPLAY_DECIMAL]) + range_bytes,
            scope=True,
        )
        return head + self.defaults(statement, width, standard, mfg) + END

    def question_string(self, statement: Statement) -> bytes:
        low, high = int(statement.words.get("min", "0"), 0), int(statement.words["max"], 0)
        if statement.storage[1].width < 2 * high:
            raise self.fail(statement.line, f"{high} characters do not fit the {statement.storage[1].width}-byte field")
        return opcode("STRING", self.header(statement) + bytes([low, high, 0]))

    def question_password(self, statement: Statement) -> bytes:
        low, high = int(statement.words.get("min", "0"), 0), int(statement.words["max"], 0)
        if statement.storage[1].width < 2 * high:
            raise self.fail(statement.line, f"{high} characters do not fit the {statement.storage[1].width}-byte field")
        return opcode("PASSWORD", self.header(statement) + struct.pack("<HH", low, high))

    def question_date(self, statement: Statement) -> bytes:
        storage = statement.words.get("storage", "normal" if statement.storage else "rtc")
        if storage not in STORAGE_FLAGS:
            raise self.fail(statement.line, f"storage= is one of {', '.join(STORAGE_FLAGS)}")
        if (storage == "normal") != bool(statement.storage):
            raise self.fail(statement.line, "a date or time in a variable has var= and no storage=, else no var=")
        if statement.storage:
            self.width_of(statement, (4,) if statement.kind == "date" else (3,))
        return opcode(
            "DATE" if statement.kind == "date" else "TIME", self.header(statement) + bytes([STORAGE_FLAGS[storage]])
        )

    question_time = question_date

    def question_action(self, statement: Statement) -> bytes:
        return opcode("ACTION", self.header(statement) + struct.pack("<H", 0))

    # The form set

    def varstore(self, store: VarStore) -> bytes:
        name = store.name.encode("ascii") + b"\0"
        if store.kind == "buffer":
            return opcode("VARSTORE", store.guid + struct.pack("<HH", store.varstore_id, store.size) + name)
        if store.kind == "efi":
            return opcode(
                "VARSTORE_EFI",
                struct.pack("<H", store.varstore_id)
                + store.guid
                + struct.pack("<IH", store.attributes, store.size)
                + name,
            )
        return opcode("VARSTORE_NAME_VALUE", struct.pack("<H", store.varstore_id) + store.guid)

    def forms_package(self, string_ids: dict[str, int]) -> bytes:
        self.string_ids = string_ids
        formset = self.formset
        body = opcode(
            "FORM_SET",
            formset.guid + struct.pack("<HHB", formset.title, formset.help, 1) + PLATFORM_SETUP_CLASS,
            scope=True,
        )
        body += opcode("GUID", BOARD_EXTENSION_GUID + struct.pack("<BH", EXTEND_CLASS, formset.class_))
        body += opcode("GUID", BOARD_EXTENSION_GUID + struct.pack("<BH", EXTEND_SUBCLASS, formset.subclass))
        for name, default_id in formset.default_stores:
            body += opcode("DEFAULTSTORE", struct.pack("<HH", name, default_id))
        for store in formset.stores.values():
            body += self.varstore(store)
        for form in formset.forms:
            body += opcode("FORM", struct.pack("<HH", form.form_id, form.title), scope=True)
            body += b"".join(self.statement(s) for s in form.body) + END
        body += END
        return strings.package_header(4 + len(body), EFI_HII_PACKAGE_FORMS) + body

    def sid(self, text: str | None) -> int:
        if text is None:
            return 0
        return self.string_ids[text] if text.startswith("STR_") else int(text, 0)


def compile_forms(formset: FormSet, path: Path, string_ids: dict[str, int]) -> bytes:
    emitter = Emitter(formset, path)
    for statement in walk(formset):
        for key in ("prompt", "help", "value"):
            text = statement.words.get(key)
            if text is not None and text.startswith("STR_") and text not in string_ids:
                raise SourceError(path, statement.line, f"{key} {text} is not a string of the string sources")
    return emitter.forms_package(string_ids)


# ---------------------------------------------------------------------------------------------
# Reading IFR back


@dataclass
class Op:
    offset: int  # from the start of the forms package
    code: int
    data: bytes  # the whole opcode, header included
    scope: bool
    depth: int

    @property
    def name(self) -> str:
        return OPCODE_NAMES.get(self.code, f"0x{self.code:02X}")

    def u8(self, at: int) -> int:
        return self.data[at]

    def u16(self, at: int) -> int:
        return struct.unpack_from("<H", self.data, at)[0]


def read_forms_package(package: bytes) -> list[Op]:
    """Every opcode of a forms package, checking lengths, scopes and that they close."""
    reader = ByteReader(package, 0, "forms package")
    header = reader.u32()
    length, package_type = header & 0xFFFFFF, header >> 24
    if package_type != EFI_HII_PACKAGE_FORMS or length != len(package):
        raise FormatError(f"forms package: type {package_type} or length {length} of {len(package)} bytes is wrong")
    ops, depth = [], 0
    while reader.remaining():
        start = reader.offset
        code, size = reader.u8(), reader.u8()
        if size & 0x7F < 2:
            raise FormatError(f"forms package: opcode 0x{code:02X} at 0x{start:X} is shorter than its header")
        data = package[start : start + (size & 0x7F)]
        reader.offset = start
        reader.take(size & 0x7F)
        if code == OP["END"]:
            depth -= 1
            if depth < 0:
                raise FormatError(f"forms package: END at 0x{start:X} closes no scope")
        ops.append(Op(start, code, data, bool(size & SCOPE_BIT), depth))
        if size & SCOPE_BIT:
            depth += 1
    if depth:
        raise FormatError(f"forms package: {depth} scopes are not closed")
    return ops


def read_package_list(data: bytes) -> tuple[bytes, list[bytes]]:
    """The forms packages of a package list (with the list GUID)."""
    reader = ByteReader(data, 0, "package list")
    guid, length = reader.guid(), reader.u32()
    if length != len(data):
        raise FormatError(f"package list: length {length} of {len(data)} bytes")
    forms = []
    while reader.remaining():
        start = reader.offset
        header = reader.u32()
        size, package_type = header & 0xFFFFFF, header >> 24
        if size < 4:
            raise FormatError(f"package list: package at 0x{start:X} is shorter than its header")
        reader.offset = start
        package = reader.take(size)
        if package_type == EFI_HII_PACKAGE_FORMS:
            forms.append(package)
        if package_type == strings.EFI_HII_PACKAGE_END:
            break
    return guid, forms


def dump_ifr(package: bytes) -> str:
    return "\n".join(
        f"{op.offset:06X} {'  ' * op.depth}{op.name} {op.data[2:].hex()}" for op in read_forms_package(package)
    )


# ---------------------------------------------------------------------------------------------
# The compiled pages: the records that the setup core's form walk gives for this forms package


CONTROL_TYPES = {
    "REF": 1,
    "TEXT": 3,
    "DATE": 4,
    "TIME": 5,
    "ONE_OF": 6,
    "SUBTITLE": 8,
    "CHECKBOX": 10,
    "NUMERIC": 11,
    "PASSWORD": 13,
    "ORDERED_LIST": 15,
    "STRING": 19,
    "ACTION": 27,
    "RESET_BUTTON": 28,
    "LOCKED": 0,
}
CONDITION_OPENERS = {OP["SUPPRESS_IF"], OP["GRAY_OUT_IF"], OP["DISABLE_IF"]}
QUESTION_OPCODES = {
    OP[n]
    for n in ("ONE_OF", "CHECKBOX", "NUMERIC", "PASSWORD", "ACTION", "REF", "DATE", "TIME", "STRING", "ORDERED_LIST")
}
CF_DISPLAYABLE, CF_RESET_REQUIRED, CF_READ_ONLY, CF_CALLBACK = 0x1, 0x08, 0x10, 0x20
DATE_TIME_RTC_TICKS = 5
MFG_DEFAULT_ID = 0x20  # the setup core's manufacturing slot; other ids land in the extra defaults only


def scope_end(ops: list[Op], index: int) -> int:
    """The index of the END that closes the scope opened by ops[index]."""
    depth = ops[index].depth
    for at in range(index + 1, len(ops)):
        if ops[at].code == OP["END"] and ops[at].depth == depth:
            return at
    raise FormatError(f"opcode at 0x{ops[index].offset:X} is not closed")


def form_graph(ops: list[Op], first_page: int) -> dict[int, tuple[int, int]]:
    """FormId -> (parent page, page): forms in order; a REF gives its target the parent of its form."""
    graph: dict[int, list[int]] = {}
    root, page = None, first_page - 1
    for op in ops:
        if op.code == OP["FORM"]:
            page += 1
            form_id = op.u16(2)
            if root is None:
                root = form_id
            entry = graph.setdefault(form_id, [0 if form_id == root else first_page, page])
            entry[1] = page
        elif op.code == OP["REF"]:
            target = op.u16(13)
            if target == root:
                continue
            entry = graph.setdefault(target, [page, 0])
            if entry[1] != page:
                entry[0] = page
    by_page = {entry[1]: form_id for form_id, entry in graph.items()}
    for form_id, entry in graph.items():  # cut loops: a chain that returns to itself hangs off the first page
        seen, current = {entry[1]}, entry[0]
        while current and current != first_page:
            if current in seen:
                entry[0] = first_page
                break
            seen.add(current)
            current = graph[by_page[current]][0] if current in by_page else 0
    return {form_id: (parent, number) for form_id, (parent, number) in graph.items()}


def typed_value(type_code: int, value: bytes) -> bytes:
    return value[: TYPE_SIZES.get(type_code, len(value))]


class RecordCompiler:
    """Builds SETUP_PAGE and SETUP_CONTROL records from the forms package the way the setup core's
    IFR parse would. A stored control holds its opcode as an offset into the forms package and its
    condition start as the distance from that opcode (from the package start when it has none);
    0 stands for no condition, as no condition begins at the opcode it encloses."""

    def __init__(self, ops: list[Op], data: SetupData, formset: FormSet, key: int, texts: dict[int, str]):
        self.ops = ops
        self.data = data
        self.formset = formset
        self.key = key
        self.texts = texts
        self.varstore_map: dict[int, int] = {}
        self.source_variables = len(data.variables)

    def variable_index(self, store: VarStore) -> int:
        kind_flags = {
            "buffer": 0,
            "efi": setupdata.VARIABLE_FLAGS["efi"],
            "namevalue": setupdata.VARIABLE_FLAGS["name-value"],
        }
        for index, variable in enumerate(self.data.variables):
            if variable.guid == store.guid and (store.kind == "namevalue" or variable.name == store.name):
                break
        else:
            self.data.variables.append(
                Variable(store.name if store.kind != "namevalue" else "", store.guid, attributes=store.attributes)
            )
            index = len(self.data.variables) - 1
        variable = self.data.variables[index]
        variable.varstore_id = store.varstore_id
        if index < self.source_variables:
            return index  # a variable of the setup data source keeps the size and flags it is read by
        if store.kind == "namevalue":
            variable.name = ""
            variable.flags = kind_flags["namevalue"]
        else:
            variable.size = store.size
            variable.flags |= kind_flags[store.kind]
        return index

    def lookup(self, varstore_id: int, name_string: int, width: int) -> int:
        index = self.varstore_map.get(varstore_id, 0)
        variable = self.data.variables[index]
        if not variable.flags & setupdata.VARIABLE_FLAGS["name-value"]:
            return index
        name = self.texts.get(name_string, "")
        if variable.name:
            copy = Variable(
                name,
                variable.guid,
                size=width,
                varstore_id=variable.varstore_id,
                flags=variable.flags,
                name_value_string=name_string,
            )
            self.data.variables.append(copy)
            return len(self.data.variables) - 1
        variable.name, variable.size, variable.name_value_string = name, width, name_string
        return index

    def storage_width(self, op: Op) -> int:
        store = next(s for s in self.formset.stores.values() if s.varstore_id == op.u16(8))
        return next(f.width for f in store.fields.values() if f.offset == op.u16(10))

    def pages(self) -> list[Page]:
        for store in self.formset.stores.values():
            self.varstore_map[store.varstore_id] = self.variable_index(store)
        first = len(self.data.pages)
        graph = form_graph(self.ops, first)
        pages = []
        index = 0
        while index < len(self.ops):
            op = self.ops[index]
            if op.code == OP["FORM"]:
                page = Page(
                    number=first + len(pages),
                    key=self.key,
                    form_id=op.u16(2),
                    title=op.u16(4),
                    parent=graph[op.u16(2)][0],
                )
                page.controls = self.form_body(index, page.number, graph)
                pages.append(page)
                index = scope_end(self.ops, index)
            index += 1
        return pages

    def form_body(self, form_index: int, page_number: int, graph) -> list[Control]:
        controls, end = [], scope_end(self.ops, form_index)
        chain_start, nesting, locked, skipped = None, 0, False, 0
        index = form_index + 1
        while index < end:
            op = self.ops[index]
            if op.code in CONDITION_OPENERS:
                if nesting == 0:
                    chain_start = op
                nesting += 1
                index += 1
                continue
            if op.code == OP["END"]:
                closed = self.opener_of(index)
                if closed.code in CONDITION_OPENERS:
                    nesting -= 1
                    if nesting == 0:
                        chain_start = None
                index += 1
                continue
            if op.code == OP["LOCKED"]:
                locked = True
            if op.name not in CONTROL_TYPES:
                index += 1
                continue
            control = self.control(op, index, page_number, graph, chain_start, locked)
            control.skipped_opcodes = skipped
            controls.append(control)
            if op.scope and control.type and op.code != OP["SUBTITLE"]:
                close = scope_end(self.ops, index)
                skipped += close - index
                index = close
            index += 1
        return controls

    def opener_of(self, end_index: int) -> Op:
        depth = self.ops[end_index].depth
        for at in range(end_index - 1, -1, -1):
            if self.ops[at].depth == depth and self.ops[at].scope:
                return self.ops[at]
        raise FormatError("END without opener")

    def control(self, op: Op, index: int, page_number: int, graph, chain_start: Op | None, locked: bool) -> Control:
        control = Control(type=CONTROL_TYPES[op.name], page=page_number, flags=CF_DISPLAYABLE, opcode=op.offset)
        if chain_start is not None:
            control.condition = (chain_start.offset - op.offset) & 0xFFFFFFFFFFFFFFFF
        if op.name in ("SUBTITLE", "TEXT") or op.code in QUESTION_OPCODES:
            control.prompt = op.u16(2)
        if op.name == "TEXT" or op.code in QUESTION_OPCODES:
            control.help = op.u16(4)
        if op.code in QUESTION_OPCODES:
            control.question_id = op.u16(6)
        if op.name == "RESET_BUTTON":
            control.question_id = op.u16(6)
        if op.name == "REF":
            control.destination_page = graph.get(op.u16(13), (0, 0))[1]
        self.storage(op, index, control)
        if locked:
            control.flags |= CF_READ_ONLY
        return control

    def storage(self, op: Op, index: int, control: Control) -> None:
        """The variable, flags and defaults that the walk over the question's scope reads."""
        size, standard, manufacturing, extras, qflags, ticks = 0, bytes(8), bytes(8), [], 0, 0
        question_size = 0
        if op.code in QUESTION_OPCODES and op.name != "REF":
            qflags = op.u8(12)
            width = self.storage_width(op) if op.u16(8) else 0
            control.variable = self.lookup(op.u16(8), op.u16(10), width) if op.u16(8) else 0
        if op.name == "REF":
            qflags = op.u8(12)
        if op.name in ("ONE_OF", "NUMERIC"):
            question_size = 1 << (op.u8(13) & 0x0F & 0x03)
        if op.name == "ORDERED_LIST":
            question_size = op.u8(13)
        if op.name == "CHECKBOX":
            question_size = 1
            if op.u8(13) & CHECKBOX_DEFAULT:
                standard, size = b"\x01" + bytes(7), 1
            if op.u8(13) & CHECKBOX_DEFAULT_MFG:
                manufacturing, size = b"\x01" + bytes(7), 1
        if op.name in ("DATE", "TIME") and op.u8(13) & 0x30 == STORAGE_FLAGS["rtc"]:
            ticks = DATE_TIME_RTC_TICKS
        inner = self.ops[index + 1 : scope_end(self.ops, index)] if op.scope else []
        for item in inner:
            if item.code == OP["LOCKED"]:
                qflags |= QUESTION_FLAGS["read-only"]
            elif item.code == OP["ONE_OF_OPTION"]:
                value = typed_value(item.u8(5), item.data[6:])
                if item.u8(4) & OPTION_DEFAULT:
                    standard, size = value.ljust(8, b"\0"), len(value)
                if item.u8(4) & OPTION_DEFAULT_MFG:
                    manufacturing, size = value.ljust(8, b"\0"), len(value)
            elif item.code == OP["DEFAULT"]:
                default_id, type_code = item.u16(2), item.u8(4)
                value = item.data[5:] if type_code == TYPE_BUFFER else typed_value(type_code, item.data[5:])
                size = len(value)
                if default_id == DEFAULT_STANDARD:
                    standard = value.ljust(max(8, size), b"\0")
                elif default_id == MFG_DEFAULT_ID:
                    manufacturing = value.ljust(max(8, size), b"\0")
                extras.append((default_id, value))
                if question_size:
                    size = question_size
        control.flags |= (CF_RESET_REQUIRED if qflags & 0x10 else 0) | (CF_READ_ONLY if qflags & 0x01 else 0)
        control.flags |= (CF_CALLBACK if qflags & 0x04 else 0) | ticks << 8
        control.standard_default = standard[:size].ljust(size, b"\0")
        control.manufacturing_default = manufacturing[:size].ljust(size, b"\0")
        control.extra_defaults = [(default_id, value[:size].ljust(size, b"\0")) for default_id, value in extras]


def add_compiled_pages(data: SetupData, formset: FormSet, package: bytes, texts: dict[int, str]) -> None:
    """Adds the form set's key (with the package length), its varstores and its pages to the blob."""
    key = FormsetKey(formset.guid, formset.class_, formset.subclass, package_size=len(package))
    data.keys.append(key)
    compiler = RecordCompiler(read_forms_package(package), data, formset, len(data.keys) - 1, texts)
    data.pages += compiler.pages()


# ---------------------------------------------------------------------------------------------
# Default stores


def default_images(formset: FormSet, texts: dict[int, str]) -> tuple[bytes, bytes]:
    """NVAR stores of every variable that holds a question with a default: standard, manufacturing."""
    images = {DEFAULT_STANDARD: {}, DEFAULT_MANUFACTURING: {}}

    def put(store: VarStore, fld: Field, default_id: int, value: bytes) -> None:
        if store.kind == "namevalue":
            key = (texts.get(fld.offset, ""), store.guid)
            buffer = images[default_id].setdefault(key, bytearray(fld.width))
            buffer[:] = value[: fld.width].ljust(fld.width, b"\0")
            return
        key = (store.name, store.guid)
        buffer = images[default_id].setdefault(key, bytearray(store.size))
        buffer[fld.offset : fld.offset + fld.width] = value[: fld.width].ljust(fld.width, b"\0")

    for statement in walk(formset):
        if not statement.storage:
            continue
        store, fld = statement.storage
        words = statement.words
        values: dict[int, int | bytes] = {}
        if statement.kind == "oneof":
            for _, value, marks in statement.options:
                if "default" in marks:
                    values[DEFAULT_STANDARD] = value
                if "mfg" in marks:
                    values[DEFAULT_MANUFACTURING] = value
        elif statement.kind in ("checkbox", "numeric") and "default" in words:
            values[DEFAULT_STANDARD] = int(words["default"], 0)
            values[DEFAULT_MANUFACTURING] = int(words.get("mfg", words["default"]), 0)
        elif statement.kind == "orderedlist" and "default" in words:
            element = 2 if fld.width % 2 == 0 else 1
            values[DEFAULT_STANDARD] = b"".join(
                int(v, 0).to_bytes(element, "little") for v in words["default"].split(",")
            )
        if DEFAULT_STANDARD in values and DEFAULT_MANUFACTURING not in values:
            values[DEFAULT_MANUFACTURING] = values[DEFAULT_STANDARD]
        for default_id, value in values.items():
            data = value if isinstance(value, bytes) else value.to_bytes(fld.width, "little")
            put(store, fld, default_id, data)
    return tuple(
        b"".join(nvar_record(name, guid, bytes(buffer)) for (name, guid), buffer in images[default_id].items())
        for default_id in (DEFAULT_STANDARD, DEFAULT_MANUFACTURING)
    )


# ---------------------------------------------------------------------------------------------
# The tool


def master_texts(directory: Path) -> tuple[dict[str, int], dict[int, str]]:
    master = strings.read_string_file(directory / f"{strings.MASTER_LANGUAGE}.str", is_master=True)
    ids = strings.assign_ids(master)
    return ids, {ids[entry.name]: entry.text for entry in master.entries}


def build_package_list(source: Path, strings_directory: Path, list_guid: bytes) -> bytes:
    """The package list of a form set that the setup data does not know: its forms and strings."""
    string_ids, _ = master_texts(strings_directory)
    package = compile_forms(read_source(source, string_ids), source, string_ids)
    _, string_list = strings.compile_strings(strings_directory, strict=False)
    string_packages = string_list[strings.PACKAGE_LIST_HEADER_SIZE : -strings.PACKAGE_HEADER_SIZE]
    return strings.package_list(list_guid, [package, string_packages])


def build(source: Path, setup_source: Path, strings_directory: Path) -> dict[str, bytes]:
    string_ids, texts = master_texts(strings_directory)
    formset = read_source(source, string_ids)
    package = compile_forms(formset, source, string_ids)
    data = setupdata.read_source(setup_source, strings_directory)
    add_compiled_pages(data, formset, package, texts)
    _, string_list = strings.compile_strings(strings_directory, strict=False)
    string_packages = string_list[strings.PACKAGE_LIST_HEADER_SIZE : -strings.PACKAGE_HEADER_SIZE]
    std, mfg = default_images(formset, texts)
    return {
        "package_list": strings.package_list(PACKAGE_LIST_GUID, [package, string_packages]),
        "blob": setupdata.section_payload(data),
        "std_defaults": std,
        "mfg_defaults": mfg,
    }


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, help="the forms source (.vfs)")
    parser.add_argument("--setup-data", type=Path, help="the setup data source (.vsd)")
    parser.add_argument("--strings", type=Path, help="the string sources")
    for name in ("package-list", "blob", "std-defaults", "mfg-defaults"):
        parser.add_argument(f"--{name}", type=Path)
    parser.add_argument("--list-guid", help="the package list's GUID, when no setup data is given")
    parser.add_argument(
        "--dump-ifr", type=Path, metavar="PACKAGE_LIST", help="check a package list's forms and print them"
    )
    options = parser.parse_args(arguments)
    if options.dump_ifr:
        guid, forms = read_package_list(options.dump_ifr.read_bytes())
        print(f"package list {format_guid(guid)}")
        for package in forms:
            print(dump_ifr(package))
        return 0
    if options.source and options.strings and options.package_list and not options.setup_data:
        if not options.list_guid or not is_guid_text(options.list_guid):
            parser.error("a package list without setup data needs --list-guid")
        package_list = build_package_list(options.source, options.strings, parse_guid(options.list_guid))
        options.package_list.parent.mkdir(parents=True, exist_ok=True)
        options.package_list.write_bytes(package_list)
        return 0
    outputs = {
        "package_list": options.package_list,
        "blob": options.blob,
        "std_defaults": options.std_defaults,
        "mfg_defaults": options.mfg_defaults,
    }
    if not (options.source and options.setup_data and options.strings) or None in outputs.values():
        parser.error("give --source, --setup-data, --strings and all four outputs")
    results = build(options.source, options.setup_data, options.strings)
    for name, path in outputs.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(results[name])
    return 0


if __name__ == "__main__":
    run_tool(main)
