# A PNG's pixels as RGB triples, for the RetroArch tests' looks at its
# screenshots: 8-bit RGB or RGBA, or a palette of 1 to 8 bits (the headless
# host's). Python's own library has no PNG reader.
import struct, sys, zlib
def pixels(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, palette = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR': w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
        if kind == b'PLTE': palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        if kind == b'IDAT': idat += body
        pos += 12 + n
    bpp = {2: 3, 6: 4, 3: 1}[ctype]
    assert depth == 8 or ctype == 3, (path, depth)
    if ctype == 3 and depth < 8: bpp = 1
    raw = zlib.decompress(idat)
    stride = (w * bpp) if depth == 8 else (w * depth + 7) // 8
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    out = []
    for line in rows:
        if ctype == 3:
            per = 8 // depth
            for x in range(w):
                v = (line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)
                out.append(bytes(palette[v]))
        else:
            out.extend(bytes(line[x:x + 3]) for x in range(0, w * bpp, bpp))
    return w, h, out
