// The form lives in the page's link with gxeplan-table's option names: a design computed
// writes its link, and opening a link fills the form and computes at once. The page works
// from the keyboard alone.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { closePage, csvOf, formOf, kCalculatorDesign, launch, openPage, setForm, table, tableOf, waitForRun } from './support.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

test("the issue's link computes at once, with the CLI's figures", async () => {
  const query = '?k=4&probg=0.3&c=1&or-e=1.5&or-g=2&ror=2&ncases=250,500';
  const page = await openPage(browser, query);
  const options = { ...kCalculatorDesign, ror: '2', ncases: '250,500' };
  assert.deepEqual(await formOf(page), options);
  assert.deepEqual(await tableOf(page), csvOf(options));
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('a design computed writes its link, and the link gives back the form and the rows', async () => {
  const page = await openPage(browser);
  const options = {
    genotype: 'dominant,recessive',
    maf: '0.1:0.3:0.1',
    exposure: 'normal',
    'or-ge': '1.25',
    c: '2',
    'or-e': '1.4',
    'or-g': '1.2',
    ror: '1.5',
    power: '0.8',
    test: 'wald-null,lrt',
    'two-sided': true,
    alpha: '0.01',
  };
  await setForm(page, options);
  await page.click('#compute');
  await waitForRun(page);
  const link = page.url();
  // In the order of gxeplan-table's parameters; commas and colons as typed.
  assert.equal(
    new URL(link).search,
    '?genotype=dominant,recessive&exposure=normal&maf=0.1:0.3:0.1&or-ge=1.25&c=2&or-e=1.4&or-g=1.2&ror=1.5&power=0.8&alpha=0.01&test=wald-null,lrt&two-sided',
  );
  assert.equal(await page.getAttribute('#share', 'href'), link);
  const rows = await tableOf(page);
  assert.deepEqual(rows, csvOf(options));

  const again = await openPage(browser, new URL(link).search);
  assert.deepEqual(await formOf(again), options);
  assert.deepEqual(await tableOf(again), rows);
  assert.deepEqual([...page.problems(), ...again.problems()], []);
  await closePage(page);
  await closePage(again);
});

test('a link with blanks and escapes reads as the form would', async () => {
  const page = await openPage(browser, '?k=%204%20&probg=0.3&c=1&or-e=1.5&or-g=2&ror=1.5%2C2&ncases=300&alpha=');
  const options = { ...kCalculatorDesign, ror: '1.5,2', ncases: '300' };
  assert.deepEqual(await formOf(page), options);
  assert.deepEqual(await tableOf(page), csvOf(options));
  assert.equal(new URL(page.url()).search, '?k=%204%20&probg=0.3&c=1&or-e=1.5&or-g=2&ror=1.5%2C2&ncases=300&alpha=');
  await closePage(page);
});

// The element that has the focus, named by its id.
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

test('the keyboard alone reaches every field and button, computes and downloads', async () => {
  const page = await openPage(browser);
  // The controls the form shows: those of the other designs are hidden.
  const inputs = await page.$$eval('#fields input, #fields select', (all) =>
    all.filter((control) => control.checkVisibility() && !control.disabled).map((control) => control.id),
  );
  const reached = [];
  for (let n = 0; n < 120 && !reached.includes('download-csv'); n += 1) {
    await page.keyboard.press('Tab');
    reached.push(await focused(page));
  }
  // Every field in the order of the form, then the buttons and the results.
  assert.deepEqual(reached.filter((id) => inputs.includes(id)), inputs);
  for (const id of ['compute', 'share', 'download-csv']) assert.ok(reached.includes(id), id);

  // Back to the ROR's field, a new value typed, Enter to compute.
  await page.focus('#field-c');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'field-ror');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  await waitForRun(page);
  const options = { k: '4', probg: '0.3', c: '1', 'or-e': '1.5', 'or-g': '2', ror: '3', ncases: '100:1000:50' };
  assert.deepEqual(await tableOf(page), csvOf(options));

  // The two-sided flag is a checkbox: Space ticks it.
  await page.focus('#field-two-sided');
  await page.keyboard.press('Space');
  await page.keyboard.press('Enter');
  await waitForRun(page);
  assert.deepEqual(await tableOf(page), csvOf({ ...options, 'two-sided': true }));

  await page.focus('#download-csv');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  assert.equal(await readFile(await download.path(), 'utf8'), table({ ...options, 'two-sided': true }, '--format', 'csv'));

  // The arrow keys choose the exposure; the field of its design comes with a value to
  // plan with, and the number of quantiles goes.
  await page.focus('#field-exposure');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.inputValue('#field-exposure'), 'binary');
  assert.equal(await page.isHidden('#field-k-box'), true);
  await page.focus('#field-ror');
  await page.keyboard.press('Enter');
  await waitForRun(page);
  const { k, ...binary } = { ...options, exposure: 'binary', 'exposure-prev': '0.3', 'two-sided': true };
  assert.equal(k, '4');
  assert.deepEqual(await tableOf(page), csvOf(binary));
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});
