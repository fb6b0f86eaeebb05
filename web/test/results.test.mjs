// The page's figures against gxeplan-table's CSV, bit for bit: the data-value of every
// cell is the very text the CSV holds, over grids of the three solves, every design, test
// and tail, rows without a result, and numbers written in both notations. The downloads
// are the CSV itself and the JSON read back. gxeplan-table runs with glibc's plain maths
// (support.mjs says why); at a GWAS level the critical value itself differs (see the last
// test).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { closePage, csvOf, kCalculatorDesign, launch, openPage, queryOf, table, tableOf } from './support.mjs';

const calc = kCalculatorDesign;
// Each opened as a shared link; together a few hundred rows.
const kGrids = {
  'power of the calculator design over cases and RORs': { ...calc, ror: '1.5,2,2.5', ncases: '100:1000:50' },
  'power of every test and tail': {
    ...calc,
    ror: '0.5,2',
    ncases: '300',
    test: 'wald-null,wald,lrt,case-only',
    tail: 'upper,lower,both',
  },
  'sample size over controls per case and RORs': { ...calc, c: '0.5,1,2', ror: '1.5:3:0.5', power: '0.8,0.9' },
  'detectable ROR, both directions': { ...calc, ncases: '200:1000:200', power: '0.8,0.9', tail: 'upper,lower' },
  'the HWE genotype models with a binary exposure': {
    genotype: 'dominant,recessive,additive',
    maf: '0.1,0.3',
    exposure: 'binary',
    'exposure-prev': '0.3',
    'or-ge': '1,1.5',
    c: '1',
    'or-e': '1.5',
    'or-g': '1.3',
    ror: '2',
    ncases: '400',
  },
  'a normal exposure with the Wald and likelihood-ratio tests': {
    genotype: 'additive',
    maf: '0.2',
    exposure: 'normal',
    'or-ge': '1.2',
    c: '2',
    'or-e': '1.3',
    'or-g': '1.2',
    ror: '1.2:1.6:0.1',
    ncases: '500',
    test: 'wald,lrt',
  },
  'sample size over quantiles at three levels': { ...calc, k: '2:10:2', ror: '2', power: '0.8', alpha: '0.01,0.05,0.1' },
  'the two-sided flag and a drifting range': { ...calc, probg: '0.1:0.3:0.1', ror: '1.8', ncases: '250', 'two-sided': true },
  'rows without a result: not computable, too large, unreachable': {
    k: '4',
    probg: '1e-300,0.3',
    c: '1',
    'or-e': '1e300,1.5',
    'or-g': '2',
    ror: '1.0001,1.001',
    power: '0.8',
  },
  'unreachable detectable RORs': { ...calc, ncases: '2,5,10', power: '0.99' },
  'fractional and huge controls: reals in fixed and scientific notation': {
    ...calc,
    c: '0.3,1.7,1e5',
    ror: '2',
    ncases: '2,333,1e6',
  },
  'scans: every procedure over SNPs and levels, rows their screening refuses': {
    genotype: 'additive',
    maf: '0.2',
    exposure: 'binary',
    'exposure-prev': '0.3',
    c: '1',
    'or-e': '1.3',
    'or-g': '1.2',
    ror: '1.5',
    ncases: '3000',
    snps: '1e4,1e6',
    screen: 'none,marginal,correlation,chisq,cocktail',
    'alpha-screen': '1e-4,1e-2',
    test: 'wald,eb',
  },
  'sample size of scans allowed to inflate, and a common disease': {
    ...calc,
    'ge-independence': 'population',
    prevalence: '0.1',
    ror: '2',
    power: '0.8',
    snps: '1e5',
    screen: 'chisq',
    'alpha-screen': '1e-3',
    test: 'wald,case-only',
    'allow-inflated': true,
  },
};

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

describe('every cell carries the CSV value of gxeplan-table', () => {
  for (const [name, options] of Object.entries(kGrids)) {
    test(name, async () => {
      const page = await openPage(browser, queryOf(options));
      const shown = await tableOf(page);
      const expected = csvOf(options);
      assert.deepEqual(shown.header, expected.header);
      assert.equal(shown.rows.length, expected.rows.length);
      shown.rows.forEach((row, n) => assert.deepEqual(row, expected.rows[n], `row ${n + 1}`));
      assert.deepEqual(page.problems(), []);
      await closePage(page);
    });
  }
});

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return readFile(await download.path(), 'utf8');
}

test('the CSV download is gxeplan-table --format csv byte for byte', async () => {
  for (const options of [kGrids['sample size over controls per case and RORs'], kGrids['rows without a result: not computable, too large, unreachable']]) {
    const page = await openPage(browser, queryOf(options));
    assert.equal(await downloaded(page, '#download-csv'), table(options, '--format', 'csv'));
    await closePage(page);
  }
});

test('the JSON download is gxeplan-table --format json byte for byte, its whole reals kept real', async () => {
  for (const options of [kGrids['fractional and huge controls: reals in fixed and scientific notation'], kGrids['rows without a result: not computable, too large, unreachable']]) {
    const page = await openPage(browser, queryOf(options));
    const text = await downloaded(page, '#download-json');
    assert.equal(text, table(options, '--format', 'json'));
    await closePage(page);
  }
  // c = 1 as 1.0, a million controls as 1000000.0 (not 1e+06).
  const page = await openPage(browser, queryOf(kGrids['fractional and huge controls: reals in fixed and scientific notation']));
  const text = await downloaded(page, '#download-json');
  assert.match(text, /"or_g":2\.0,/);
  await closePage(page);
});

test('the form filled by hand gives the rows of the same options', async () => {
  const page = await openPage(browser);
  const options = { ...calc, ror: '2', ncases: '250,500', alpha: '0.01' };
  for (const input of await page.$$('#fields input[type="text"]')) await input.fill('');
  for (const [name, value] of Object.entries(options)) await page.fill(`#field-${name}`, value);
  await page.click('#compute');
  await page.waitForFunction(() => document.querySelectorAll('#table-body tr').length === 2);
  await page.waitForFunction(() => !document.body.classList.contains('running'));
  const shown = await tableOf(page);
  assert.deepEqual(shown, csvOf(options));
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('a grid longer than a page of the table shows it page by page', async () => {
  const options = { ...calc, ror: '1.1:2:0.1', ncases: '100:1000:10' }; // 10 × 91 rows
  const page = await openPage(browser, queryOf(options));
  const expected = csvOf(options);
  const first = await tableOf(page);
  assert.equal(first.rows.length, 500);
  await page.click('#next');
  const second = await tableOf(page);
  assert.deepEqual([...first.rows, ...second.rows], expected.rows);
  assert.equal(await page.textContent('#page-text'), 'Rows 501 to 910 of 910');
  assert.ok(await page.isDisabled('#next'));
  await closePage(page);
});

// Boost.Math computes the normal quantile of a double in long double: the 80-bit extended
// format natively, IEEE quadruple precision in WebAssembly. At 5e-8 the two round to
// doubles one ulp apart (5.4513104378454793 natively, 5.4513104378454784 in the page, the
// double nearest to the true 5.45131043784547850...), and the figures that depend on it
// move in their last digits; nowhere else but in such figures may the page differ.
test('at a GWAS level the figures differ from the native ones in their last digits only', async () => {
  const options = { ...calc, ror: '2,3', power: '0.8', alpha: '5e-8' };
  const page = await openPage(browser, queryOf(options));
  const shown = await tableOf(page);
  const expected = csvOf(options);
  const power = expected.header.indexOf('power');
  let differing = 0;
  shown.rows.forEach((row, n) => {
    row.forEach((value, i) => {
      if (i !== power) assert.equal(value, expected.rows[n][i], `row ${n + 1}, ${expected.header[i]}`);
    });
    const relative = Math.abs(Number(row[power]) - Number(expected.rows[n][power])) / Number(expected.rows[n][power]);
    assert.ok(relative < 1e-13, `row ${n + 1}: ${row[power]} against ${expected.rows[n][power]}`);
    if (row[power] !== expected.rows[n][power]) differing += 1;
  });
  // The cause is still there: were the page to agree here, this test would say nothing.
  assert.ok(differing > 0);
  await closePage(page);
});
