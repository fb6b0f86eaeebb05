#!/usr/bin/python3
"""Writes plot/font_metrics_table.cpp: the advance widths of DejaVu Sans (Book and Bold)
for the blocks of Unicode a chart's words come from, read from the fonts' own tables
(head: units per em; hhea: ascender, descender and the count of long metrics; hmtx: the
advances; cmap: code points to glyphs), so that a chart is laid out by the same widths
wherever it is drawn: Cairo, a browser, R's graphics.

    tools/font_metrics.py /usr/share/fonts/truetype/dejavu > plot/font_metrics_table.cpp

Only the standard library: the tables are read as Microsoft's OpenType documentation lays them
out (https://learn.microsoft.com/typography/opentype/), cmap's format 4 (the Basic
Multilingual Plane, platform 3 encoding 1).
"""
import struct
import sys

# The blocks a chart's text may come from: Latin (with its extensions and IPA), Greek,
# Cyrillic, general punctuation, super- and subscripts, currency, letterlike symbols,
# number forms, arrows, mathematical operators, geometric shapes, and U+FFFD, which
# stands for a malformed sequence.
BLOCKS = [
    (0x0020, 0x024F),
    (0x0250, 0x02FF),
    (0x0370, 0x03FF),
    (0x0400, 0x04FF),
    (0x2000, 0x206F),
    (0x2070, 0x209F),
    (0x20A0, 0x20CF),
    (0x2100, 0x214F),
    (0x2150, 0x218F),
    (0x2190, 0x21FF),
    (0x2200, 0x22FF),
    (0x25A0, 0x25FF),
    (0xFFFD, 0xFFFD),
]


def tables(data):
    count = struct.unpack('>H', data[4:6])[0]
    out = {}
    for n in range(count):
        tag, _, offset, length = struct.unpack('>4sIII', data[12 + 16 * n:28 + 16 * n])
        out[tag.decode()] = data[offset:offset + length]
    return out


def cmap4(cmap):
    count = struct.unpack('>H', cmap[2:4])[0]
    for n in range(count):
        platform, encoding, offset = struct.unpack('>HHI', cmap[4 + 8 * n:12 + 8 * n])
        if platform == 3 and encoding == 1:
            break
    else:
        sys.exit('font_metrics.py: no Unicode BMP cmap')
    sub = cmap[offset:]
    assert struct.unpack('>H', sub[0:2])[0] == 4
    segments = struct.unpack('>H', sub[6:8])[0] // 2
    ends = struct.unpack('>%dH' % segments, sub[14:14 + 2 * segments])
    at = 16 + 2 * segments
    starts = struct.unpack('>%dH' % segments, sub[at:at + 2 * segments])
    deltas = struct.unpack('>%dh' % segments, sub[at + 2 * segments:at + 4 * segments])
    range_at = at + 4 * segments
    ranges = struct.unpack('>%dH' % segments, sub[range_at:range_at + 2 * segments])
    glyphs = {}
    for s in range(segments):
        for code in range(starts[s], ends[s] + 1):
            if code == 0xFFFF:
                continue
            if ranges[s] == 0:
                glyph = (code + deltas[s]) & 0xFFFF
            else:
                where = range_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                glyph = struct.unpack('>H', sub[where:where + 2])[0]
                if glyph != 0:
                    glyph = (glyph + deltas[s]) & 0xFFFF
            if glyph != 0:
                glyphs[code] = glyph
    return glyphs


def metrics(path):
    data = open(path, 'rb').read()
    t = tables(data)
    units = struct.unpack('>H', t['head'][18:20])[0]
    ascender, descender = struct.unpack('>hh', t['hhea'][4:8])
    long_metrics = struct.unpack('>H', t['hhea'][34:36])[0]
    advances = [struct.unpack('>H', t['hmtx'][4 * n:4 * n + 2])[0] for n in range(long_metrics)]
    glyphs = cmap4(t['cmap'])

    # None for a code point the face has no glyph for (written as kNoGlyph).
    def advance(code):
        if code not in glyphs:
            return None
        g = glyphs[code]
        return advances[min(g, long_metrics - 1)]

    return units, ascender, descender, advance


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/fonts/truetype/dejavu'
    book = metrics(folder + '/DejaVuSans.ttf')
    bold = metrics(folder + '/DejaVuSans-Bold.ttf')
    assert book[0] == bold[0]
    print('// Written by tools/font_metrics.py from DejaVu Sans (DejaVuSans.ttf,')
    print('// DejaVuSans-Bold.ttf): do not edit.')
    print('// clang-format off')
    print('#include "engine/fp_contract_off.h"  // first: no fused multiply-add below')
    print()
    print('#include "plot/font_metrics.h"')
    print()
    print('namespace gxeplan::plot {')
    print()
    print('const FontTable kDejaVuSans = {')
    print('    %d, %d, %d, %d, %d,' % (book[0], book[1], -book[2], bold[1], -bold[2]))
    print('    {{')
    offset = 0
    for first, last in BLOCKS:
        print('        {0x%04X, 0x%04X, %d},' % (first, last, offset))
        offset += last - first + 1
    print('    }},')
    for name, font in (('book', book), ('bold', bold)):
        print('    // %s' % name)
        print('    {{')
        values = [font[3](code) for first, last in BLOCKS for code in range(first, last + 1)]
        values = [0xFFFF if v is None else v for v in values]
        for n in range(0, len(values), 16):
            print('        ' + ', '.join('%d' % v for v in values[n:n + 16]) + ',')
        print('    }},')
    print('};')
    print()
    total = sum(last - first + 1 for first, last in BLOCKS)
    print('static_assert(kFontBlocks == %d && kFontCodes == %d);' % (len(BLOCKS), total))
    print()
    print('}  // namespace gxeplan::plot')
    print('// clang-format on')


if __name__ == '__main__':
    main()
