#!/usr/bin/env python3
"""Writes the CSF fixtures of this folder from the file format's tables, independently of the
program's own writer. Run it from this folder; the outputs are committed."""

import struct
import zipfile
import zlib
import io

def header(payload, zipped=1, complemented=1, length=None, created_ms=1_700_000_000_123):
    length = len(payload) if length is None else length
    h = b"CorvaneShareFile"                       # 0: magic
    h += b"\x00\x80"                               # 16: header length 128
    h += b"\x10\x02"                               # 18, 19: format bytes
    h += bytes([zipped, complemented])             # 20, 21: flags
    h += struct.pack(">I", length)                 # 22: payload length
    h += b"\x00\xff"                               # 26: fixed 255
    h += struct.pack(">I", zlib.crc32(payload) & 0xffffffff)  # 28: CRC-32 of the payload as stored
    h += b"\x02" + b"\x01\x00\x00" + b"\x00\x10\x00"          # 32, 33, 36
    h += b"\x00\xff\x00\x00\x00"                   # 39: reserved
    h += struct.pack(">I", created_ms & 0xffffffff)  # 44: creation time, low 32 bits
    h += bytes(32)                                 # 48: empty text field
    h += b"\x00\xff\x00\x00" + bytes(44)           # 80: reserved
    assert len(h) == 128
    return h

def complement(data):
    return bytes(255 - b for b in data)

def zip_members(members, comment=b""):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.comment = comment
        for name, content in members:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 1, 8, 30, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, content)
    return buffer.getvalue()

def csf(zip_bytes):
    payload = complement(zip_bytes)
    return header(payload) + payload

def write(name, data):
    with open(name, "wb") as f:
        f.write(data)

# The header of the format's worked example: a 1234-byte payload whose CRC-32 is CB F4 39 26,
# created at 1,700,000,000,123 ms. The CRC field is written directly here.
example = bytearray(header(b"", length=1234))
example[28:32] = bytes.fromhex("CBF43926")
write("header-1234.bin", bytes(example))

document = open("golden.json", "rb").read()
write("golden.csf", csf(zip_members([("csf.data", document)])))
# The same document as plain complemented JSON, without a zip archive.
plain = complement(document)
write("plain-json.csf", header(plain, zipped=0, complemented=1) + plain)

# Hostile and damaged containers.
write("slip-two-members.csf", csf(zip_members([("../../csf.data.d/evil", b'{"x": 1}'),
                                               ("../../../corvane-slip-evil.json", b'{"x": 2}')])))
write("slip-single-member.csf", csf(zip_members([("../../../tmp/corvane-slip.json", document)])))
write("named-among-others.csf", csf(zip_members([("readme.txt", b"not the document"),
                                                ("csf.data", document),
                                                ("zz/other.json", b'{"other": true}')])))
bomb = b'{"a": "' + b"x" * (2 * 1024 * 1024) + b'"}'
write("bomb-2mib.csf", csf(zip_members([("csf.data", bomb)])))
# The member's headers declare 100 bytes; the stream inflates to 2 MiB.
lying = bytearray(zip_members([("csf.data", bomb)]))
for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    at = lying.find(signature)
    lying[at + offset:at + offset + 4] = struct.pack("<I", 100)
write("bomb-lying-size.csf", csf(bytes(lying)))
# The member's headers declare 1000 bytes more than the stream inflates to: a reader that
# stops at the stream's end never reaches the CRC check.
short = bytearray(zip_members([("csf.data", document)]))
for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    at = short.find(signature)
    short[at + offset:at + offset + 4] = struct.pack("<I", len(document) + 1000)
write("short-of-declared.csf", csf(bytes(short)))
archive = zip_members([("csf.data", document)])
write("truncated-zip.csf", csf(archive[: len(archive) // 2]))
write("not-json.csf", csf(zip_members([("csf.data", b"{ this is not json")])))
# A whole archive whose end record carries a comment, so it is longer than 22 bytes.
write("commented-zip.csf", csf(zip_members([("csf.data", document)], comment=b"written elsewhere")))

# Documents whose shape costs far more to parse than their size suggests; the reader refuses
# them by what they hold, before building them. Each is golden.json's Device section with a
# hostile part, so that only the shape is wrong.
device = '"Device": {"Model": 4116, "SerialNum": "EF12345678"}'
def shaped(name, body):
    write(name, csf(zip_members([("csf.data", ("{" + device + ", " + body + "}").encode())])))
# Two million bare numbers as records: values with no object to hold them.
shaped("shape-scalar-flood.csf", '"Records": [' + ",".join(["0"] * 2_000_000) + "]")
# 700,000 empty objects as records: more records than any data set holds.
shaped("shape-empty-records.csf", '"Records": [' + ",".join(["{}"] * 700_000) + "]")
# One record with a million members of the same name.
shaped("shape-member-flood.csf", '"Records": [{' + ",".join(['"P1": 0'] * 1_000_000) + "}]")
# Arrays inside arrays, 100,000 deep.
shaped("shape-deep-nesting.csf", '"Records": ' + "[" * 100_000 + "]" * 100_000)
# A valid document padded with 24 MB of spaces.
shaped("shape-padding.csf", '"Records": []' + " " * (24 * 1024 * 1024))
