// The form as a planner edits it: a select or checkboxes for every named parameter, with
// the names gxeplan-table takes; only the fields of the design chosen shown, those the
// planning tool would refuse hidden; and the opening example edited into other designs
// one change at a time, each change computed without a refusal and giving the rows of
// gxeplan-table for what the form then shows.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';

import { argsOf, closePage, csvOf, formOf, kPlainMaths, kTable, launch, openPage, tableOf, waitForRun } from './support.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// A design gxeplan-table plans, to which a test adds an option.
const kBase = { k: '4', probg: '0.3', c: '1', 'or-e': '1.5', 'or-g': '2', ror: '2', ncases: '500' };

// gxeplan-table on the options: its status and its message.
function run(options) {
  const result = spawnSync(kTable, argsOf(options), { encoding: 'utf8', env: kPlainMaths });
  return { status: result.status, message: result.stderr.trim().replace(/^gxeplan-table: /, '') };
}

// The page's fields by the way they are asked: {name: 'text' | 'flag' | 'name' | 'names'}.
async function fieldKinds(page) {
  return page.$$eval('#fields .field', (boxes) =>
    Object.fromEntries(boxes.map((box) => [box.id.replace(/^field-/, '').replace(/-box$/, ''), [...box.classList].find((c) => c !== 'field')])),
  );
}

async function choicesOf(page, name) {
  return page.$$eval(`#field-${name} option, #field-${name} input[type="checkbox"]`, (all) => all.map((control) => control.value));
}

// Computes what the form shows, which must plan without a refusal, with gxeplan-table's
// rows; returns the options.
async function computes(page) {
  const options = formOf(page);
  await page.click('#compute');
  await waitForRun(page);
  const given = await options;
  const messages = await page.$$eval('.error:not([hidden])', (all) => all.map((element) => element.textContent));
  assert.deepEqual(messages, [], JSON.stringify(given));
  assert.match(await page.textContent('#status'), / solved /);
  // The table's first page.
  const expected = csvOf(given);
  assert.deepEqual(await tableOf(page), { ...expected, rows: expected.rows.slice(0, 100) }, JSON.stringify(given));
  return given;
}

// The one name ticked among a field's checkboxes.
async function tickAlone(page, name, value) {
  await page.check(`#field-${name}-${value}`);
  for (const box of await page.$$(`#field-${name} input:checked`)) {
    if ((await box.getAttribute('value')) !== value) await box.uncheck();
  }
}

test("every named parameter is chosen from gxeplan-table's names, one or a list", async () => {
  const page = await openPage(browser);
  const kinds = await fieldKinds(page);
  // The options whose values are names: gxeplan-table lists them when a name is none, for
  // a design of an allele frequency, which takes every one of them.
  const { probg, ...rest } = kBase;
  const base = { ...rest, genotype: 'additive', maf: probg };
  const named = Object.keys(kinds).filter((name) => {
    const { message } = run({ ...base, [name]: 'no-such-name' });
    return message.startsWith(`--${name}: 'no-such-name' is not one of `);
  });
  assert.ok(['genotype', 'exposure', 'test', 'tail'].every((name) => named.includes(name)), named.join(', '));
  for (const name of named) {
    const listed = run({ ...base, [name]: 'no-such-name' }).message.replace(/^.* is not one of /, '').split(', ');
    assert.deepEqual(await choicesOf(page, name), listed, name);
    // One value (a select) where gxeplan-table refuses a list, checkboxes where it takes one.
    const single = run({ ...base, [name]: `${listed[0]},${listed[0]}` }).message === `--${name} takes one value`;
    assert.equal(kinds[name], single ? 'name' : 'names', name);
  }
  for (const [name, kind] of Object.entries(kinds)) if (!named.includes(name)) assert.ok(kind === 'text' || kind === 'flag', name);
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

// For every genotype model and exposure kind chosen in the form, the design's fields it
// hides are those gxeplan-table refuses beside that design, naming them, and those it
// shows are taken.
test('the fields shown are those the design takes', async () => {
  const page = await openPage(browser);
  const models = await choicesOf(page, 'genotype');
  const kinds = await choicesOf(page, 'exposure');
  const designFields = await page.$$eval('#fields > fieldset:nth-child(-n+2) .field.text', (boxes) => boxes.map((box) => box.id.replace(/^field-/, '').replace(/-box$/, '')));
  assert.deepEqual(designFields.sort(), [
    'exposure-prev',
    'exposure-reliability',
    'exposure-sensitivity',
    'exposure-sensitivity-cases',
    'exposure-specificity',
    'exposure-specificity-cases',
    'genotype-r2',
    'k',
    'maf',
    'or-ge',
    'prevalence',
    'probg',
  ]);
  for (const model of models) {
    for (const kind of kinds) {
      await tickAlone(page, 'genotype', model);
      await page.selectOption('#field-exposure', kind);
      const given = await computes(page);
      for (const name of designFields) {
        const hidden = await page.isHidden(`#field-${name}-box`);
        const value = name === 'k' ? '4' : '0.4';
        const other = run({ ...given, [name]: value });
        if (hidden) {
          assert.equal(other.status, 2, `${model} ${kind}: --${name} is refused`);
          assert.ok(other.message.startsWith(`--${name} `), other.message);
        } else {
          assert.equal(other.status, 0, `${model} ${kind}: --${name}: ${other.message}`);
        }
      }
    }
  }
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('the opening example edited into a binary-exposure additive design, each step planned', async () => {
  const page = await openPage(browser);
  assert.equal(await page.isVisible('#field-k'), true);
  assert.equal(await page.isVisible('#field-exposure-prev'), false);

  // A binary exposure: the number of quantiles goes, its prevalence comes with a value.
  await page.selectOption('#field-exposure', 'binary');
  assert.equal(await page.isHidden('#field-k-box'), true);
  assert.equal(await page.inputValue('#field-exposure-prev'), '0.3');
  assert.equal(await page.inputValue('#field-or-ge'), '');
  let given = await computes(page);
  assert.equal(given.exposure, 'binary');
  assert.equal(given.k, undefined);

  // The additive model: the carrier is unticked, and the carrier prevalence moves into
  // the allele frequency.
  await page.check('#field-genotype-additive');
  assert.equal(await page.isChecked('#field-genotype-carrier'), false);
  assert.equal(await page.isHidden('#field-probg-box'), true);
  assert.equal(await page.inputValue('#field-maf'), '0.3');
  given = await computes(page);
  assert.deepEqual([given.genotype, given.maf, given.probg], ['additive', '0.3', undefined]);

  // An association among controls, and two models at once.
  await page.fill('#field-or-ge', '1.2');
  await page.check('#field-genotype-dominant');
  given = await computes(page);
  assert.deepEqual([given.genotype, given['or-ge']], ['dominant,additive', '1.2']);

  // The carrier ticked alone again: its prevalence is back as it was.
  await page.check('#field-genotype-carrier');
  assert.equal(await page.isChecked('#field-genotype-dominant'), false);
  assert.equal(await page.isChecked('#field-genotype-additive'), false);
  assert.equal(await page.inputValue('#field-probg'), '0.3');
  // The last name ticked cannot be unticked: the carrier is the default, one at least.
  await page.uncheck('#field-genotype-carrier').catch(() => {});
  assert.equal(await page.isChecked('#field-genotype-carrier'), true);
  await computes(page);
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('the opening example edited into a normal-exposure design and back, each step planned', async () => {
  const page = await openPage(browser);
  await page.selectOption('#field-exposure', 'normal');
  assert.equal(await page.isHidden('#field-k-box'), true);
  assert.equal(await page.isHidden('#field-exposure-prev-box'), true);
  assert.equal(await page.isVisible('#field-or-ge'), true);
  let given = await computes(page);
  assert.deepEqual([given.exposure, given.k, given['exposure-prev']], ['normal', undefined, undefined]);
  await page.fill('#field-or-ge', '1.3');
  await page.check('#field-test-lrt');
  await computes(page);

  // Back to quantiles: the association among controls goes, the quantiles are back.
  await page.selectOption('#field-exposure', 'quantiles');
  assert.equal(await page.inputValue('#field-k'), '4');
  assert.equal(await page.isHidden('#field-or-ge-box'), true);
  given = await computes(page);
  assert.equal(given['or-ge'], undefined);
  assert.ok(given.test.split(',').includes('lrt'), given.test);
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('the seed waits for a number of studies to simulate', async () => {
  const page = await openPage(browser);
  assert.equal(await page.isDisabled('#field-seed'), true);
  await page.fill('#field-simulate', '200');
  assert.equal(await page.isEnabled('#field-seed'), true);
  await page.fill('#field-seed', '9');
  await page.fill('#field-ncases', '300');
  await page.fill('#field-ror', '2');
  const given = await computes(page);
  assert.deepEqual([given.simulate, given.seed], ['200', '9']);
  await page.fill('#field-simulate', '');
  assert.equal(await page.isDisabled('#field-seed'), true);
  assert.equal((await computes(page)).seed, undefined);
  await closePage(page);
});
