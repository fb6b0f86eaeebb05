// Writes the planner page: one index.html that holds everything it runs. The Worker's
// script (the Emscripten module, its WebAssembly inlined as base64, and src/worker.js) is
// bundled first and carried as a string by the page's script, which starts it from a
// blob: URL; the page's script and styles are inlined, and the page's Content Security
// Policy allows exactly those two by their hashes, a Worker from blob:, images from blob:
// (the chart's PNG is its SVG drawn into a canvas), and WebAssembly, and nothing else: no
// request can leave the page.
//
//   node web/build.mjs --module build/web/web/planner.js --fields build/web/fields.json \
//       --out build/web/index.html [--version 1.0.0]
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));

let esbuild;
try {
  esbuild = await import('esbuild');
} catch {
  console.error('web/build.mjs: esbuild is missing: run `npm ci` in web/ (make web does)');
  process.exit(1);
}

const { values } = parseArgs({
  options: {
    module: { type: 'string' },
    fields: { type: 'string' },
    out: { type: 'string' },
    version: { type: 'string', default: '' },
  },
});
if (!values.module || !values.fields || !values.out) {
  console.error('usage: node web/build.mjs --module PLANNER.js --fields FIELDS.json --out INDEX.html [--version V]');
  process.exit(2);
}

// A bare name that the bundle resolves to a file, or to a module made of a string.
function provide(name, contents) {
  const filter = new RegExp(`^${name}$`);
  return {
    name,
    setup(build) {
      build.onResolve({ filter }, () =>
        typeof contents === 'string' ? { path: name, namespace: name } : { path: contents.file },
      );
      build.onLoad({ filter: /.*/, namespace: name }, () => ({ contents, loader: 'text' }));
    },
  };
}

const common = {
  bundle: true,
  write: false,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  legalComments: 'none',
  logLevel: 'warning',
  // The module's code for Node.js and for a page is never reached in a Worker.
  define: { 'process.env.NODE_ENV': '"production"' },
};

const worker = await esbuild.build({
  ...common,
  entryPoints: [join(here, 'src/worker.js')],
  plugins: [provide('gxeplan-planner-module', { file: resolve(values.module) })],
});
const page = await esbuild.build({
  ...common,
  entryPoints: [join(here, 'src/main.js')],
  plugins: [
    provide('gxeplan-worker-source', worker.outputFiles[0].text),
    provide('gxeplan-fields', { file: resolve(values.fields) }),
  ],
});

// Inside an inline <script>, "</script" and "<!--" would end or upset the script; JavaScript
// reads "<\/script" and "<\!--" in a string as the same text.
let script = page.outputFiles[0].text.trim();
script = script.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '<\\!--');
const style = readFileSync(join(here, 'src/page.css'), 'utf8').trim();

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'worker-src blob:',
  // The chart's PNG: its SVG drawn into a canvas from a blob: of the page's own making.
  'img-src blob:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const template = readFileSync(join(here, 'src/index.html'), 'utf8');
const pieces = { POLICY: policy, STYLE: style, SCRIPT: script, VERSION: values.version };
const html = template.replace(/@(POLICY|STYLE|SCRIPT|VERSION)@/g, (_, key) => pieces[key]);
writeFileSync(values.out, html);
console.log(`web/build.mjs: wrote ${values.out} (${Math.round(html.length / 1024)} KiB)`);
