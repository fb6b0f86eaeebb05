// --simulate in the page: run in the Worker with a progress bar, giving gxeplan-table's
// figures for the same seed, and stopped by Cancel (or Escape) with the rows done kept.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  advance,
  closePage,
  csvOf,
  gatedWorkers,
  holdNewWorkersAt,
  kCalculatorDesign,
  launch,
  openPage,
  queryOf,
  tableOf,
  waitForRun,
} from './support.mjs';

const calc = kCalculatorDesign;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

test("the simulated columns are gxeplan-table's for the same seed, for every design", async () => {
  const grids = [
    { ...calc, ror: '2', ncases: '250,500', simulate: '3000', seed: '42' },
    { ...calc, ror: '2.5', power: '0.8', simulate: '2000' },
    { ...calc, ncases: '300', power: '0.8', simulate: '2000', seed: '18446744073709551615' },
    { ...calc, ror: '0.5,2', ncases: '400', test: 'wald,lrt,case-only', tail: 'lower,both', simulate: '1000', seed: '11' },
    { ...calc, ror: '1,2', ncases: '60,200', test: 'wald,score,joint', simulate: '500', 'simulate-size': true, seed: '3' },
    {
      genotype: 'dominant,additive',
      maf: '0.25',
      exposure: 'binary',
      'exposure-prev': '0.4',
      'or-ge': '1.3',
      c: '1',
      'or-e': '1.5',
      'or-g': '1.4',
      ror: '2',
      ncases: '400',
      simulate: '2000',
      seed: '7',
    },
    {
      genotype: 'additive',
      maf: '0.2',
      exposure: 'normal',
      c: '1',
      'or-e': '1.3',
      'or-g': '1.2',
      ror: '1.4',
      ncases: '225',
      simulate: '500',
      seed: '3',
    },
  ];
  for (const options of grids) {
    const page = await openPage(browser, queryOf(options));
    assert.deepEqual(await tableOf(page), csvOf(options), JSON.stringify(options));
    assert.deepEqual(page.problems(), []);
    await closePage(page);
  }
});

// Twenty rows of three chunks of studies each, caught under way by holding back what the
// Worker posts (support.mjs), however fast the machine computes them.
const kLong = { ...calc, ror: '2', ncases: '500:2400:100', simulate: '3000', seed: '5' };
const kWithinARow = { type: 'progress', within: true };

test('a long simulation shows its progress, and Cancel stops it with the rows done kept', async () => {
  const page = await openPage(browser, queryOf(kLong), { wait: false, holdAfter: kWithinARow });
  // Progress within the first row, from its chunks of studies, before any row is done.
  await page.waitForFunction(() => Number(document.getElementById('progress').value) > 0);
  assert.equal(await page.getAttribute('#progress', 'max'), '20');
  assert.ok(Number(await page.getAttribute('#progress', 'value')) < 1);
  assert.equal((await tableOf(page)).rows.length, 0);
  await advance(page, { type: 'rows' });
  await page.waitForFunction(() => document.querySelectorAll('#table-body tr').length === 1);
  assert.equal(await page.isEnabled('#cancel'), true);
  await page.click('#cancel');
  assert.match(await page.textContent('#status'), /^Cancelled after 1 of 20 rows/);
  assert.equal(await page.isHidden('#progress-box'), true);
  assert.equal(await page.isDisabled('#cancel'), true);
  assert.equal(await page.isHidden('#downloads'), true);
  // The Worker is ended, and whatever it had posted since is no part of the results.
  assert.equal((await gatedWorkers(page))[0].terminated, true);
  await advance(page, null);
  const kept = await tableOf(page);
  assert.equal(kept.rows.length, 1);
  // The row kept is gxeplan-table's first row: the same row, the same stream.
  assert.deepEqual(kept, csvOf({ ...kLong, ncases: '500' }));

  // A new run after Cancel gets a new Worker.
  await holdNewWorkersAt(page, null);
  await page.fill('#field-simulate', '200');
  await page.fill('#field-ncases', '500,600');
  await page.click('#compute');
  await waitForRun(page);
  assert.deepEqual(await tableOf(page), csvOf({ ...kLong, ncases: '500,600', simulate: '200' }));
  assert.equal((await gatedWorkers(page)).length, 2);
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('Escape cancels from the keyboard, and a new run replaces one under way', async () => {
  const page = await openPage(browser, queryOf(kLong), { wait: false, holdAfter: kWithinARow });
  await page.waitForFunction(() => Number(document.getElementById('progress').value) > 0);
  await page.keyboard.press('Escape');
  assert.match(await page.textContent('#status'), /^Cancelled after 0 of 20 rows/);

  await page.click('#compute');
  await page.waitForFunction(() => Number(document.getElementById('progress').value) > 0);
  // Held under way, the second run is replaced by the third, which runs to its end.
  await holdNewWorkersAt(page, null);
  // The seed first: without studies to simulate its field is off.
  await page.fill('#field-seed', '');
  await page.fill('#field-simulate', '');
  await page.fill('#field-ncases', '500');
  await page.click('#compute');
  await waitForRun(page);
  assert.deepEqual(await tableOf(page), csvOf({ ...calc, ror: '2', ncases: '500' }));
  assert.deepEqual(
    (await gatedWorkers(page)).map((w) => w.terminated),
    [true, true, false],
  );
  await closePage(page);
});
