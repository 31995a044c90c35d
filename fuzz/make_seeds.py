#!/usr/bin/env python3
"""Writes the seed files of corpus/mlg_exports and corpus/value_parse.

The ini_layer target's seeds are the INI probe files in
tests/posix/data/ini-probe/corpus, used where they are. Run from anywhere:
python3 fuzz/make_seeds.py. The files are checked in; rerun only to change
the seeds.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def be16(v):
    return struct.pack(">H", v)


def be32(v):
    return struct.pack(">I", v)


def record(number, text, aux=0, length=None):
    units = text.encode("utf-16-le", "surrogatepass")
    n = len(units) // 2 if length is None else length
    return be16(aux) + be16(number) + be16(n) + units


def mlg(blocks, bound=None, magic=b"QV", languages=None, counts=None, offsets=None):
    """blocks: list of lists of record bytes, at positions 0, 1, ..."""
    bound = len(blocks) - 1 if bound is None else bound
    head = magic + b"\0\0\0\0" + be16(bound)
    at = len(head) + 4 * len(blocks)
    table, body = b"", b""
    for i, recs in enumerate(blocks):
        off = at + len(body)
        if offsets and i in offsets:
            off = offsets[i]
        table += be32(off)
        lang = languages[i] if languages and i in languages else i
        count = counts[i] if counts and i in counts else len(recs)
        body += be16(lang) + be32(count) + b"".join(recs)
    return head + table + body


def selector(default=0, action=5, fault=0):
    """default: index into 0, 1, 2, 3, 4, 9, 65535, -1; action: 0-3 set that
    position's ID, 4 an unknown ID, 5-7 keep the default; fault: 1 allocation,
    2 short read."""
    return bytes([default | action << 3 | fault << 6])


EXAMPLE = mlg([
    [record(7, "No"), record(3, "Yes", aux=258)],
    [record(3, "Ja"), record(7, "Nein"), record(9, "Größe")],
])
assert len(EXAMPLE) == 90

FOUR = mlg([
    [record(1, "One"), record(2, "Two"), record(40000, "x" * 400)],
    [record(1, "Odin"), record(2, "Dva \u0414\u0432\u0430")],
    [record(1, "Ichi \u4e00"), record(2, "ASCII only")],
    [record(1, "Gr\u00f6\u00dfe \U0001F600"), record(2, "lone \ud800 high"), record(3, "")],
])

TEN = mlg([[record(5, "block %d" % i)] for i in range(10)])

MLG_SEEDS = {
    "example_position0": selector(0) + EXAMPLE,
    "example_position1": selector(1) + EXAMPLE,
    "example_set_position1": selector(0, action=1) + EXAMPLE,
    "example_position2_above_bound": selector(2) + EXAMPLE,
    "example_position_minus1": selector(7) + EXAMPLE,
    "example_unknown_id": selector(1, action=4) + EXAMPLE,
    "example_alloc_fault": selector(1, fault=1) + EXAMPLE,
    "example_short_read": selector(1, fault=2) + EXAMPLE,
    "magic_lower_case": selector(0) + b"qv" + EXAMPLE[2:],
    "bound0_position1": selector(1) + mlg([[record(1, "a")], [record(1, "b")]], bound=0),
    "block_language_mismatch": selector(1) + mlg([[record(1, "a")], [record(1, "b")]], languages={1: 0}),
    "count_huge": selector(0) + mlg([[record(1, "a")]], counts={0: 0xFFFFFFFF}),
    "count_zero": selector(0) + mlg([[]]),
    "text_past_end": selector(0) + mlg([[record(1, "abc"), record(2, "de", length=200)]]),
    "offset_past_end": selector(0) + mlg([[record(1, "a")]], offsets={0: 0x7FFFFFF0}),
    "empty_file": selector(0),
    "seven_bytes": selector(0) + b"QV\0\0\0\0\0",
    "duplicates_descending": selector(0) + mlg([[
        record(9, "nine"), record(7, "seven b"), record(7, "seven a"), record(3, "zero\0inside"),
        record(1, "", aux=65535), record(65535, "last"), record(0, "first"),
    ]]),
    "four_blocks_set2": selector(0, action=2) + FOUR,
    "four_blocks_set3_bound": selector(0, action=3) + FOUR,
    "four_blocks_default1_long": selector(1) + FOUR,
    "ten_blocks_default9_unlisted": selector(5) + TEN,
    "default65535_no_entry": selector(6) + mlg([[record(1, "a")]], bound=65535),
}

VALUE_SEEDS = [
    "  a  b  ", "x y  z", "\tx\t", '"ab"', 'a"b', 'a \t"b', " ", "\t", '"', "a",
    "Deutsch // de", "  Deutsch  //  de ", "//x", "x//", "a/b", "a///b", '"a//b"',
    "0x1F", "0X1f", "0x409", "1033", "  12 // note", "0x1F // note", "0x10 // 0X20",
    "0x10 0X10", "0x", "0xG1", "0x 1F", "0x123456789", "0xFFFFFFFF", "12 0x5", '"0x10"',
    "-42", "12abc", "1 2", "abc", "//5", "2147483647", "2147483648", "-2147483648",
    "-2147483649", "99999999999999999999", "+7", "+-7", "\n\r\x0b\x0c 5", "00000000002147483647",
]


def main():
    out = os.path.join(HERE, "corpus", "mlg_exports")
    os.makedirs(out, exist_ok=True)
    for name, data in MLG_SEEDS.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)
    out = os.path.join(HERE, "corpus", "value_parse")
    os.makedirs(out, exist_ok=True)
    for i, text in enumerate(VALUE_SEEDS):
        with open(os.path.join(out, "value%02d.txt" % i), "wb") as f:
            f.write(text.encode("ascii"))
    # Wide seeds (first byte 0xFF, then UTF-16LE): full-width digits, a
    # no-break space, an unpaired surrogate.
    for i, text in enumerate(["\uff11\uff12", "\u00a012", "0x\ud8001", "\u3000-7"]):
        with open(os.path.join(out, "wide%02d.bin" % i), "wb") as f:
            f.write(b"\xff" + text.encode("utf-16-le", "surrogatepass"))


if __name__ == "__main__":
    main()
