#!/usr/bin/env bash
# The sample exported to TMJ, loaded by Phaser 3 (from npm, pinned in
# tests/consumers/package.json) in headless Chromium: its canvas must be our
# render pixel for pixel, and it must read the cell objects with their
# properties. Skipped (status 77) unless Chromium and the npm packages are
# installed (scripts/install-deps --consumers).
#   phaser_consumer_test.sh GRIDLOOM_CONVERT SOURCE_DIR
set -euo pipefail
convert=$1 src=$2
phaser=$src/tests/consumers/node_modules/phaser/dist/phaser.min.js
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ] || [ ! -f "$phaser" ]; then
  echo "chromium or Phaser (tests/consumers) is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cp "$src/data/sample.mp" "$src/data/sample.tl" "$src/data/default.pl" "$phaser" "$work/"
cd "$work"
"$convert" export sample.mp sample.tl default.pl --to tmj -o map.tmj >/dev/null
"$convert" render sample.mp sample.tl default.pl -o ours.png >/dev/null

# The page loads the map and its sheet, draws every tile layer on a canvas the
# map's size and writes what it saw into the page, which Chromium dumps.
cat >index.html <<'HTML'
<!DOCTYPE html>
<html><body><pre id="out">loading</pre>
<script src="phaser.min.js"></script>
<script>
const out = document.getElementById("out");
window.addEventListener("error", e => { out.textContent = "error: " + e.message; });
const warn = console.warn;
console.warn = (...args) => { out.textContent = "warning: " + args.join(" "); warn(...args); };
fetch("map.tmj").then(r => r.json()).then(tmj => {
  const w = tmj.width * tmj.tilewidth, h = tmj.height * tmj.tileheight;
  new Phaser.Game({
    type: Phaser.CANVAS, width: w, height: h, pixelArt: true, banner: false,
    backgroundColor: "#000000", audio: { noAudio: true },
    scene: {
      preload() {
        this.load.tilemapTiledJSON("map", "map.tmj");
        this.load.image("sheet", "sample.png");
      },
      create() {
        const m = this.make.tilemap({ key: "map" });
        const set = m.addTilesetImage(m.tilesets[0].name, "sheet");
        for (const l of m.layers) m.createLayer(l.name, set, 0, 0);
        const cells = m.getObjectLayer("cells");
        this.game.events.once("postrender", () => {
          const objects = cells ? cells.objects.map(o => ({
            x: o.x, y: o.y,
            props: Object.fromEntries((o.properties || []).map(p => [p.name, p.value]))
          })) : null;
          out.textContent = JSON.stringify({
            png: this.game.canvas.toDataURL("image/png"), objects, layers: m.layers.length
          });
        });
      }
    }
  });
});
</script></body></html>
HTML

port_file=$work/port
python3 - "$port_file" <<'PY' &
import http.server, socketserver, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
with socketserver.TCPServer(("127.0.0.1", 0), Quiet) as s:
    open(sys.argv[1], "w").write(str(s.server_address[1]))
    s.serve_forever()
PY
server=$!
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")

# A page still loading when Chromium dumps it (a busy machine) gets one more try.
for try in 1 2; do
  "$browser" --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run \
    --user-data-dir="$work/profile" --virtual-time-budget=20000 \
    --run-all-compositor-stages-before-draw \
    --dump-dom "http://127.0.0.1:$port/index.html" >dom.html 2>chromium.log || {
    cat chromium.log
    exit 1
  }
  grep -q '<pre id="out">loading</pre>' dom.html || break
done
python3 - <<'PY'
import base64, html, json, re, sys
dom = open("dom.html").read()
m = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
text = html.unescape(m.group(1)) if m else ""
if not text.startswith("{"):
    sys.exit("Phaser drew nothing: " + text[:300])
seen = json.loads(text)
open("phaser.png", "wb").write(base64.b64decode(seen["png"].split(",", 1)[1]))
tmj = json.load(open("map.tmj"))
want = {}
for l in tmj["layers"]:
    if l["type"] == "objectgroup":
        for o in l["objects"]:
            want[(o["x"], o["y"])] = {p["name"]: p["value"] for p in o["properties"]}
got = {(o["x"], o["y"]): o["props"] for o in seen["objects"] or []}
assert got == want, ("cell objects differ", got, want)
print("phaser: %d layers, %d cell objects read" % (seen["layers"], len(got)))
PY
differ=$(compare -metric AE phaser.png ours.png null: 2>&1) || true
[ "$differ" = 0 ] || { echo "Phaser's canvas: $differ pixels differ from our render"; exit 1; }
echo "phaser: its canvas is our render"
