// Renders every label of a ZPL job to one PNG each:
//   node render.js <job file> <output folder> [width mm] [height mm] [dots per mm]
// Prints the number of labels written. The job's bytes are read one to one
// as characters, as the printer reads them.
// Debian 12's Node.js (18) has no global Web Crypto yet; the renderer's Go
// runtime takes its random numbers from there.
if (!globalThis.crypto) globalThis.crypto = require("node:crypto").webcrypto;
const fs = require("node:fs");
const path = require("node:path");
const { ready } = require("zpl-renderer-js");

async function main() {
  const [job, out, w, h, dpmm] = process.argv.slice(2);
  const zpl = fs.readFileSync(job).toString("latin1");
  const { api } = await ready;
  const labels = await api.zplToBase64MultipleAsync(zpl, Number(w || 101.6), Number(h || 50), Number(dpmm || 8));
  fs.mkdirSync(out, { recursive: true });
  labels.forEach((png, i) => fs.writeFileSync(path.join(out, `label-${i}.png`), Buffer.from(png, "base64")));
  console.log(labels.length);
}

main().then(() => process.exit(0), (e) => { console.error(String(e)); process.exit(1); });
