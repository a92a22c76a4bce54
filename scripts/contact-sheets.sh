#!/usr/bin/env bash
# Redraws the contact sheets of the default data set under docs/ (they are
# committed so that the README shows them). Run after changing assets/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target game-data marupeko-pack >/dev/null
export QT_QPA_PLATFORM=offscreen
pack=build/tools/pack/marupeko-pack
for f in sapolu.ycd kirande.ycd haikei.ymd; do
  "$pack" sheet "build/game-data/$f" "docs/contact-${f%.*}.png"
done
# The title picture, as PNG so that it shows on any page.
python3 - <<'PY' 2>/dev/null || echo "docs/title.png not updated (needs python3)"
import struct, zlib
data = open('build/game-data/title.bmp', 'rb').read()
off, w, h = struct.unpack_from('<I', data, 10)[0], *struct.unpack_from('<ii', data, 18)
stride = (w * 3 + 3) & ~3
rows = []
for y in range(abs(h)):
    src = data[off + (abs(h) - 1 - y if h > 0 else y) * stride:][:w * 3]
    rows.append(b'\0' + bytes(b for i in range(0, w * 3, 3) for b in (src[i + 2], src[i + 1], src[i])))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, abs(h), 8, 2, 0, 0, 0)) \
    + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
open('docs/title.png', 'wb').write(png)
PY
