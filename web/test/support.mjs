// What the page's tests share: Debian's Chromium driven by playwright-core, the page
// opened from its file with every request but the file itself refused and recorded, the
// console watched for errors, and gxeplan-table run for the figures the page must show.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const kPage = resolve(process.env.GXEPLAN_PAGE ?? `${root}/build/web/index.html`);
export const kTable = resolve(process.env.GXEPLAN_TABLE ?? `${root}/build/release/gxeplan-table`);
export const kPageUrl = pathToFileURL(kPage).href;
const kChromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
// Every wait here is for an event of the page, whatever the machine's speed; one this long
// (the slowest run of these tests takes seconds) is a hang, and fails its test rather than
// holding the run of the tests.
export const kHangTimeout = 10 * 60 * 1000;

for (const [what, path] of [['the page (make web)', kPage], ['gxeplan-table (make build)', kTable], ['Chromium', kChromium]]) {
  if (!existsSync(path)) throw new Error(`${what} is missing: ${path}`);
}

export async function launch() {
  // Chromium refuses its sandbox to root, as CI runs.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: kChromium, args });
}

// A page whose requests are all recorded; any but the page's own file and the blob: of its
// Worker is refused, so that a request meant to leave the page fails the test rather than
// the network. page.problems() lists console errors, uncaught errors and refused requests.
//
// With holdAfter, the page's Workers are gated (see installGate): a test catches a run
// under way by holding it there, not by hoping that the machine is slow enough.
export async function openPage(browser, query = '', { viewport = { width: 1280, height: 900 }, wait = true, holdAfter = null } = {}) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  context.setDefaultTimeout(kHangTimeout);
  if (holdAfter) await context.addInitScript(installGate, holdAfter);
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  const allowed = (url) => url === kPageUrl || url.startsWith(`${kPageUrl}?`) || url.startsWith('blob:');
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (allowed(url)) return route.continue();
    problems.push(`request refused: ${url}`);
    return route.abort();
  });
  context.on('request', (request) => {
    requests.push(request.url());
    if (!allowed(request.url())) problems.push(`request: ${request.url()}`);
  });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.problems = () => problems;
  page.requests = () => requests;
  await page.goto(kPageUrl + query);
  if (wait) await waitForRun(page);
  return page;
}

export async function closePage(page) {
  await page.context().close();
}

// Waits until the run shown has ended: its results, its refusal or its cancellation.
export async function waitForRun(page) {
  await page.waitForFunction(() => {
    const status = document.getElementById('status').textContent;
    return status !== '' && !status.startsWith('Computing') && !document.body.classList.contains('running');
  });
}

// Run in the page before its scripts: each Worker it makes passes the messages it posts to
// the page until one matches the rule ({type}, and for a progress message {within: true}
// for one within a row, {rows: n} for one of n rows done or more), and holds back every
// later one, while it runs on. The page sees
// a run under way for as long as the test wants; advance() lets it go on.
function installGate(rule) {
  const Real = window.Worker;
  const gate = { rule, workers: [] };
  window.gxeplanGate = gate;
  const matches = (r, data) =>
    r !== null && data.type === r.type && (!r.within || (data.type === 'progress' && data.studies > 0)) && (!r.rows || data.rows >= r.rows);
  window.Worker = class GatedWorker extends Real {
    constructor(...args) {
      super(...args);
      const record = { rule: gate.rule, holding: false, held: [], passed: 0, terminated: false, handler: null };
      record.deliver = (event) => {
        if (record.holding) {
          record.held.push(event);
          return;
        }
        record.passed += 1;
        if (matches(record.rule, event.data)) record.holding = true;
        if (record.handler) record.handler.call(this, event);
      };
      record.advance = (next) => {
        record.rule = next;
        record.holding = false;
        while (record.held.length > 0 && !record.holding) record.deliver(record.held.shift());
      };
      gate.workers.push(record);
      this.gateRecord = record;
      super.addEventListener('message', (event) => record.deliver(event));
    }

    set onmessage(handler) {
      this.gateRecord.handler = handler;
    }

    get onmessage() {
      return this.gateRecord.handler;
    }

    terminate() {
      this.gateRecord.terminated = true;
      super.terminate();
    }
  };
}

// The page's gated Workers, in the order it made them: how many messages each passed and
// holds, and whether the page ended it.
export async function gatedWorkers(page) {
  return page.evaluate(() =>
    window.gxeplanGate.workers.map((w) => ({ passed: w.passed, held: w.held.length, terminated: w.terminated })),
  );
}

// Lets the last Worker made go on to the next message that matches rule (null: to the
// end).
export async function advance(page, rule) {
  await page.evaluate((next) => window.gxeplanGate.workers.at(-1).advance(next), rule);
}

// The Workers made from now on hold at rule (null: at nothing).
export async function holdNewWorkersAt(page, rule) {
  await page.evaluate((next) => {
    window.gxeplanGate.rule = next;
  }, rule);
}

// The results table: its header and each row's data-value attributes (the columns'
// cells, without a row's button and the rows of details a phone opens).
export async function tableOf(page) {
  return page.evaluate(() => ({
    header: [...document.querySelectorAll('#table-head th[data-column]')].map((th) => th.textContent),
    rows: [...document.querySelectorAll('#table-body tr:not(.details)')].map((tr) => [...tr.querySelectorAll('td[data-value]')].map((td) => td.dataset.value)),
  }));
}

// The form set to the options {name: text} alone, flags given as true, as a script would
// set it (no event, so that nothing is moved or started): a text in its input, a name in
// its select, names ticked among the checkboxes. A field the options do not give is
// emptied, or set to its default name.
export async function setForm(page, options) {
  await page.evaluate((given) => {
    for (const box of document.querySelectorAll('#fields .field')) {
      const name = box.id.replace(/^field-/, '').replace(/-box$/, '');
      const control = document.getElementById(`field-${name}`);
      const value = given[name];
      if (box.classList.contains('flag')) {
        control.checked = value === true;
      } else if (box.classList.contains('text')) {
        control.value = value ?? '';
      } else if (box.classList.contains('name')) {
        control.value = value ?? control.dataset.fallback;
      } else {
        const names = (value ?? control.dataset.fallback).split(',');
        for (const b of control.querySelectorAll('input')) b.checked = names.includes(b.value);
      }
    }
  }, options);
}

// What the form gives, as the page reads it: {name: text} of the fields it shows that are
// filled, flags as true, names left out when they are the default alone.
export async function formOf(page) {
  return page.evaluate(() => {
    const out = {};
    for (const box of document.querySelectorAll('#fields .field')) {
      if (box.hidden) continue;
      const name = box.id.replace(/^field-/, '').replace(/-box$/, '');
      const control = document.getElementById(`field-${name}`);
      if (control.disabled) continue;
      if (box.classList.contains('flag')) {
        if (control.checked) out[name] = true;
      } else if (box.classList.contains('text')) {
        if (control.value !== '') out[name] = control.value;
      } else {
        const names = box.classList.contains('name') ? control.value : [...control.querySelectorAll('input:checked')].map((b) => b.value).join(',');
        if (names !== control.dataset.fallback) out[name] = names;
      }
    }
    return out;
  });
}

// The URL query of options {name: text}, flags given as true, as the page's links write it.
export function queryOf(options) {
  const parts = Object.entries(options).map(([name, value]) =>
    value === true ? name : `${name}=${encodeURIComponent(value).replace(/%2C/g, ',').replace(/%3A/g, ':')}`,
  );
  return parts.length ? `?${parts.join('&')}` : '';
}

// The command line of the same options.
export function argsOf(options) {
  return Object.entries(options).flatMap(([name, value]) => (value === true ? [`--${name}`] : [`--${name}`, value]));
}

// glibc picks variants of exp, log and pow that use fused multiply-adds where the processor
// has them, and these round the last bit of some results otherwise than the page's
// WebAssembly, which has no fused multiply-add: the figures are compared with a native run
// that uses the plain variants, as docs/developing.md says.
export const kPlainMaths = {
  ...process.env,
  GLIBC_TUNABLES: [process.env.GLIBC_TUNABLES, 'glibc.cpu.hwcaps=-AVX2,-FMA'].filter(Boolean).join(':'),
};

// gxeplan-table with the options and more arguments: its standard output (it must succeed).
export function table(options, ...more) {
  return execFileSync(kTable, [...argsOf(options), ...more], { encoding: 'utf8', maxBuffer: 1 << 28, env: kPlainMaths });
}

// gxeplan-table's CSV of the options, as {header, rows} of cells.
export function csvOf(options) {
  const lines = table(options, '--format', 'csv').split('\n').filter((line) => line !== '');
  return { header: lines[0].split(','), rows: lines.slice(1).map((line) => line.split(',')) };
}

// gxeplan-table's one-line message for options it refuses, without the program's name.
export function refusal(options, ...more) {
  const run = spawnSync(kTable, [...argsOf(options), ...more], { encoding: 'utf8', env: kPlainMaths });
  assert.equal(run.status, 2, `gxeplan-table ${argsOf(options).join(' ')} should be refused`);
  return run.stderr.trim().replace(/^gxeplan-table: /, '');
}

// The calculator's design, to which a test adds what it needs.
export const kCalculatorDesign = { k: '4', probg: '0.3', c: '1', 'or-e': '1.5', 'or-g': '2' };
