// Every validity message of gxeplan-table, word for word, beside the field of the option
// it names (or above the buttons when it names none, or a field the form does not show),
// with the field marked invalid and nothing computed, whether the form or a link gave the
// options; and the notes and the page's own refusals.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { argsOf, closePage, kCalculatorDesign, kPlainMaths, kTable, launch, openPage, queryOf, refusal, setForm, waitForRun } from './support.mjs';

const calc = kCalculatorDesign;
const power = { ...calc, ror: '2', ncases: '500' };
// The chart's target power is refused by gxeplan-table only when it draws a chart, which
// the page always does; the file named is never written, as nothing is on a refusal.
const kChart = ['--plot', join(tmpdir(), 'gxeplan-never-written.svg')];

// {options, field, link}: field is the option whose field shows the message, or null for
// a message above the buttons; link, that the options come by a link, as the form cannot
// give them: a name it has no choice for, or a field of a design other than the one
// chosen, which the form does not show (its message then stands above the buttons).
const kCases = [
  { options: { c: '1' }, field: 'k' },
  { options: { k: '4' }, field: 'probg' },
  { options: { k: '4', probg: '0.3' }, field: 'c' },
  { options: { k: '4', probg: '0.3', c: '1' }, field: 'or-e' },
  { options: { k: '4', probg: '0.3', c: '1', 'or-e': '1.5' }, field: 'or-g' },
  { options: calc, field: null },
  { options: { ...calc, power: '0.8' }, field: null },
  { options: { ...power, genotype: 'dominant' }, field: null, link: true },
  { options: { ...power, probg: undefined, genotype: 'recessive' }, field: 'maf' },
  { options: { ...power, maf: '0.2' }, field: null, link: true },
  { options: { ...power, genotype: 'carrier,dominant' }, field: 'genotype', link: true },
  { options: { ...power, genotype: 'overdominant' }, field: 'genotype', link: true },
  { options: { ...power, exposure: 'binary' }, field: null, link: true },
  { options: { ...power, k: undefined, exposure: 'binary' }, field: 'exposure-prev' },
  { options: { ...power, 'exposure-prev': '0.3' }, field: null, link: true },
  { options: { ...power, exposure: 'binary,normal' }, field: 'exposure', link: true },
  { options: { ...power, exposure: 'ordinal' }, field: 'exposure', link: true },
  { options: { ...power, 'or-ge': '1.5' }, field: null, link: true },
  { options: { ...power, probg: '1.5' }, field: 'probg' },
  { options: { ...power, probg: '0.1,,0.2' }, field: 'probg' },
  { options: { ...power, probg: 'abc' }, field: 'probg' },
  { options: { ...power, c: '1e400' }, field: 'c' },
  { options: { ...power, ncases: '100:50:10' }, field: 'ncases' },
  { options: { ...power, ncases: '100:200:0' }, field: 'ncases' },
  { options: { ...power, ncases: '100:200' }, field: 'ncases' },
  { options: { ...power, ncases: '2.5' }, field: 'ncases' },
  { options: { ...power, ncases: '1' }, field: 'ncases' },
  { options: { ...power, k: '1' }, field: 'k' },
  { options: { ...power, 'or-e': '0' }, field: 'or-e' },
  { options: { ...power, ror: '-2' }, field: 'ror' },
  { options: { ...calc, ror: '2', power: '1' }, field: 'power' },
  { options: { ...power, alpha: '1' }, field: 'alpha' },
  { options: { ...power, ror: '1:2:0.5', ncases: '1:10000000:1' }, field: null },
  { options: { ...power, test: 'efficient-score' }, field: 'test', link: true },
  { options: { ...power, tail: 'sideways' }, field: 'tail', link: true },
  { options: { ...power, approximation: 'exact' }, field: 'approximation', link: true },
  // A name is shown escaped and cut, as any value is.
  { options: { ...power, test: 'w'.repeat(100000) }, field: 'test', link: true },
  { options: { ...power, genotype: 'dominant,rec\x1b[31m' }, field: 'genotype', link: true },
  // The form leaves the default tail off the options it gives.
  { options: { ...power, tail: 'both', 'two-sided': true }, field: 'two-sided', link: true },
  {
    options: { ...power, probg: undefined, genotype: 'additive', maf: '0.2', test: 'joint', tail: 'upper' },
    field: 'test',
  },
  {
    options: { ...power, k: undefined, exposure: 'binary', 'exposure-prev': '0.3', 'or-ge': '1.5', test: 'case-only' },
    field: 'test',
  },
  { options: { ...power, simulate: '0' }, field: 'simulate' },
  { options: { ...power, simulate: '10,20' }, field: 'simulate' },
  // The form leaves the seed off without studies to simulate.
  { options: { ...power, seed: '7' }, field: null, link: true },
  { options: { ...power, 'simulate-size': true }, field: 'simulate-size' },
  { options: { ...power, simulate: '100', seed: '-1' }, field: 'seed' },
  { options: { ...power, simulate: '100', seed: '18446744073709551616' }, field: 'seed' },
  { options: { ...power, power: '0.8,0.9' }, field: 'power', more: kChart },
];

function defined(options) {
  return Object.fromEntries(Object.entries(options).filter(([, value]) => value !== undefined));
}

// Fills the form with the options alone and computes.
async function submit(page, options) {
  await setForm(page, options);
  await page.click('#compute');
  await waitForRun(page);
}

async function shownMessages(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.error')]
      .filter((element) => !element.hidden)
      .map((element) => ({ id: element.id, text: element.textContent })),
  );
}

let browser;
let page;
before(async () => {
  browser = await launch();
  page = await openPage(browser, '?k=4');
});
after(async () => {
  await closePage(page);
  await browser.close();
});

describe("gxeplan-table's messages beside their fields", () => {
  for (const { options: given, field, more = [], link = false } of kCases) {
    const options = defined(given);
    const expected = refusal(options, ...more);
    test(expected, async () => {
      const shown = link ? await openPage(browser, queryOf(options)) : page;
      if (!link) await submit(page, options);
      const where = field ? `field-${field}-error` : 'form-error';
      assert.deepEqual(await shownMessages(shown), [{ id: where, text: expected }]);
      assert.equal(await shown.isHidden('#results'), true);
      if (field) {
        const input = shown.locator(`#field-${field}`);
        assert.equal(await input.getAttribute('aria-invalid'), 'true');
        assert.ok((await input.getAttribute('aria-describedby')).split(' ').includes(where));
      }
      assert.deepEqual(shown.problems(), []);
      if (link) await closePage(shown);
    });
  }
});

test('a message goes when its fault is mended', async () => {
  await submit(page, { ...power, probg: '1.5' });
  await submit(page, power);
  assert.deepEqual(await shownMessages(page), []);
  assert.equal(await page.locator('#field-probg').getAttribute('aria-invalid'), null);
  assert.equal(await page.isVisible('#results'), true);
});

test("gxeplan-table's note on a tail pointing away from the ROR is shown above the results", async () => {
  const options = { ...calc, ror: '0.5', ncases: '500', tail: 'upper' };
  const run = spawnSync(kTable, argsOf(options), { encoding: 'utf8', env: kPlainMaths });
  assert.equal(run.status, 0);
  assert.notEqual(run.stderr, '');
  await submit(page, options);
  const notes = await page.$$eval('#notes li', (items) => items.map((item) => item.textContent));
  assert.deepEqual(notes, [run.stderr.trim().replace(/^gxeplan-table: /, '')]);
});

// Rows that are not drawn for their size: too many controls for a binomial draw, too many
// subjects of a normal exposure to draw one by one.
test("gxeplan-table's notes on rows it did not simulate are shown above the results", async () => {
  const options = {
    exposure: 'normal',
    probg: '0.3',
    c: '1e20,1',
    'or-e': '1.5',
    'or-g': '2',
    ror: '2',
    ncases: '100,100000000',
    simulate: '10',
  };
  const run = spawnSync(kTable, argsOf(options), { encoding: 'utf8', env: kPlainMaths });
  assert.equal(run.status, 0);
  const expected = run.stderr.trim().split('\n').map((line) => line.replace(/^gxeplan-table: /, ''));
  assert.equal(expected.length, 2);
  await submit(page, options);
  const notes = await page.$$eval('#notes li', (items) => items.map((item) => item.textContent));
  assert.deepEqual(notes, expected);
});

test("the page's own refusals: an option it does not have, and a grid beyond its rows", async () => {
  const other = await openPage(browser, `${queryOf(power)}&plot=chart.svg&threads=2`);
  assert.deepEqual(await shownMessages(other), [
    { id: 'form-error', text: 'The link has options the planner does not have: plot, threads' },
  ]);
  assert.equal(await other.isHidden('#results'), true);
  await closePage(other);

  await submit(page, { ...power, ror: '1.5,2', ncases: '2:1000001:1' });
  assert.deepEqual(await shownMessages(page), [
    {
      id: 'form-error',
      text: 'The grid has 2,000,000 rows; the page shows at most 1,000,000: give fewer values, or write the table with gxeplan-table',
    },
  ]);
});
