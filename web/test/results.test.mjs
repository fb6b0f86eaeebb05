// The page's figures against gxeplan-table's CSV, bit for bit: the data-value of every
// cell is the very text the CSV holds, over grids of the three solves, every design, test,
// approximation and tail, the defaults and the calculator's test named, rows without a
// result and rows a test cannot take, and numbers written in both notations. The downloads
// are the CSV itself and the JSON read back. gxeplan-table runs with glibc's plain maths
// (support.mjs says why).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { advance, closePage, csvOf, gatedWorkers, kCalculatorDesign, launch, openPage, queryOf, table, tableOf } from './support.mjs';

const calc = kCalculatorDesign;
// Each opened as a shared link; together a few hundred rows.
const kGrids = {
  'power of the calculator design over cases and RORs': { ...calc, ror: '1.5,2,2.5', ncases: '100:1000:50' },
  'power of every test and tail': {
    ...calc,
    ror: '0.5,2',
    ncases: '300',
    test: 'wald-null,wald,lrt,case-only,score,joint',
    tail: 'upper,lower,both',
  },
  'the score and joint tests under both approximations': {
    ...calc,
    'or-g': '1,2',
    ror: '0.7,2',
    ncases: '300,3000',
    test: 'score,joint',
    approximation: 'local,fixed',
  },
  "the calculator's test named: wald-null, the upper tail, local": {
    ...calc,
    ror: '1.5,2',
    power: '0.8,0.9',
    test: 'wald-null',
    tail: 'upper',
    approximation: 'local',
  },
  'detectable ROR of the score, joint and case-only tests': {
    ...calc,
    ncases: '300,1000',
    power: '0.8',
    test: 'score,joint,case-only',
    approximation: 'local,fixed',
  },
  'rows a test cannot take: case-only with or-ge 2, joint with one tail': {
    genotype: 'additive',
    maf: '0.2',
    exposure: 'binary',
    'exposure-prev': '0.3',
    'or-ge': '1,2',
    c: '1',
    'or-e': '1.5',
    'or-g': '1.2',
    ror: '1.5',
    ncases: '400',
    test: 'case-only,joint,wald',
    tail: 'upper,both',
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
  // Where Boost's functions and the C library's erfc, sin and cos once rounded otherwise.
  'GWAS levels: sample size and the joint test': { ...calc, ror: '2,3', power: '0.8', alpha: '5e-8,1e-6', test: 'wald,joint' },
  'the codominant 2-df tests over quantiles': {
    genotype: 'codominant',
    maf: '0.3',
    k: '4',
    c: '1',
    'or-e': '1.5',
    'or-g': '2',
    ror: '1.5,2.5',
    ncases: '100,400,1000',
    test: 'wald,lrt,score',
    approximation: 'local,fixed',
  },
  'a misclassified binary exposure, differential too': {
    probg: '0.3',
    exposure: 'binary',
    'exposure-prev': '0.3',
    'exposure-sensitivity': '0.8,1',
    'exposure-specificity': '0.9',
    'exposure-sensitivity-cases': '0.9',
    c: '1',
    'or-e': '1.5',
    'or-g': '1.5',
    ror: '2',
    ncases: '800',
    test: 'wald,lrt,score,case-only',
  },
  'sample size of an exposure measured with classical error': {
    genotype: 'additive',
    maf: '0.3',
    exposure: 'normal',
    'exposure-reliability': '0.5,0.8',
    c: '1',
    'or-e': '1.5',
    'or-g': '1.2',
    ror: '1.3',
    power: '0.8',
  },
  'quantiles cut from a measure with error': { ...calc, 'exposure-reliability': '0.6,0.9', ror: '2', ncases: '700' },
  'a proxy SNP, a misspecified coding and the codominant analysis': {
    genotype: 'additive,codominant',
    maf: '0.3',
    exposure: 'binary',
    'exposure-prev': '0.3',
    'genotype-r2': '0.6,1',
    'true-genotype': 'analysed,recessive',
    c: '1',
    'or-e': '1.5',
    'or-g': '1.2',
    ncases: '1000',
    power: '0.8',
    test: 'wald,lrt',
  },
  'power of a quantitative trait, every test and tail': {
    outcome: 'quantitative',
    genotype: 'additive',
    maf: '0.3',
    exposure: 'binary',
    'exposure-prev': '0.4',
    'or-ge': '1,2',
    'beta-g': '0.1',
    'beta-ge': '-0.2,0.3',
    nsubjects: '50,400,5000',
    test: 'wald,lrt,score,joint,case-only',
    tail: 'upper,lower,both',
    approximation: 'fixed,local',
  },
  'subjects of a quantitative trait over quantiles': {
    outcome: 'quantitative',
    k: '3,5',
    probg: '0.2',
    'sd-residual': '1,2.5',
    'beta-ge': '0.1,0.00001',
    power: '0.8',
    test: 'wald,joint',
  },
  'detectable beta-ge of a normal exposure, both directions': {
    outcome: 'quantitative',
    genotype: 'dominant',
    maf: '0.1',
    exposure: 'normal',
    'or-ge': '1.5',
    nsubjects: '100,100000',
    power: '0.8,0.95',
    test: 'wald,score',
    tail: 'upper,lower,both',
  },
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

// Every row of the table, page by page (a page holds 100).
async function allRowsOf(page) {
  const first = await tableOf(page);
  const rows = [...first.rows];
  while (!(await page.isDisabled('#next'))) {
    await page.click('#next');
    // The Worker writes the page asked for a moment later (aria-rowindex counts the header).
    await page.waitForFunction((index) => document.querySelector('#table-body tr')?.getAttribute('aria-rowindex') === String(index), rows.length + 2);
    rows.push(...(await tableOf(page)).rows);
  }
  return { header: first.header, rows };
}

describe('every cell carries the CSV value of gxeplan-table', () => {
  for (const [name, options] of Object.entries(kGrids)) {
    test(name, async () => {
      const page = await openPage(browser, queryOf(options));
      const expected = csvOf(options);
      const shown = await allRowsOf(page);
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
  // Every text the form shows emptied; those of other designs are hidden, the seed is off.
  for (const input of await page.locator('#fields input[type="text"]:visible:enabled').all()) await input.fill('');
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
  const rows = [];
  for (;;) {
    const shown = await tableOf(page);
    assert.equal(shown.rows.length, Math.min(100, expected.rows.length - rows.length));
    rows.push(...shown.rows);
    if (await page.isDisabled('#next')) break;
    await page.click('#next');
    // The Worker writes the text of a page asked for, which comes a moment later: the
    // table's first row is then the next one (aria-rowindex counts the header's row).
    await page.waitForFunction((index) => document.querySelector('#table-body tr')?.getAttribute('aria-rowindex') === String(index), rows.length + 2);
  }
  assert.deepEqual(rows, expected.rows);
  assert.equal(await page.textContent('#page-text'), 'Rows 901 to 910 of 910');
  await page.click('#previous');
  await page.waitForFunction(() => document.querySelector('#table-body tr')?.getAttribute('aria-rowindex') === '802');
  assert.deepEqual((await tableOf(page)).rows, expected.rows.slice(800, 900));
  await closePage(page);
});

// A run without simulation is stopped by its Worker between two ranges of rows: the
// Worker stays, and writes the text of every row done as the pages are turned. Held once
// it has posted 300 rows (support.mjs), the run is cancelled under way whatever the speed.
test('Cancel stops a long grid between its ranges and keeps every row done', async () => {
  const options = { ...calc, ror: '1.5,2,2.5,3', ncases: '100:2500000:100' };
  const page = await openPage(browser, queryOf(options), { wait: false, holdAfter: { type: 'progress', rows: 300 } });
  await page.waitForFunction(() => Number(document.getElementById('progress').value) >= 300);
  await page.click('#cancel');
  await advance(page, null);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Cancelled'));
  const done = Number(/^Cancelled after ([\d,]+) of 100,000 rows; the rows done are shown\.$/.exec(await page.textContent('#status'))[1].replace(/,/g, ''));
  assert.ok(done >= 300, `${done} rows`);
  assert.equal((await gatedWorkers(page))[0].terminated, false);
  assert.equal(await page.isHidden('#downloads'), true);
  const expected = csvOf(options);
  assert.deepEqual((await tableOf(page)).rows, expected.rows.slice(0, 100));
  await page.click('#next');
  await page.waitForFunction(() => document.querySelector('#table-body tr')?.getAttribute('aria-rowindex') === '102');
  assert.deepEqual((await tableOf(page)).rows, expected.rows.slice(100, 200));
  assert.equal(await page.textContent('#page-text'), `Rows 101 to 200 of ${done.toLocaleString('en')}`);
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});
