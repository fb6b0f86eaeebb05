// The page for every reader: axe-core finds no violation of WCAG 2.1 A and AA or of its
// best practices, with results and a chart, with a message shown, and at a phone's width,
// where nothing runs off the side of the page, the results come first and the table shows
// the columns that matter with the others in a row of details.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';

import { closePage, kCalculatorDesign, launch, openPage, queryOf } from './support.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const calc = kCalculatorDesign;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// The violations axe-core finds, each with the elements it names. The page's policy lets
// no script in; the audit is evaluated through the browser's debugging protocol, which it
// does not govern.
async function violations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(async () =>
    // eslint-disable-next-line no-undef
    axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] } }),
  );
  // The audit ran: it checked the page against dozens of rules.
  assert.ok(result.passes.length > 30, `axe-core passed only ${result.passes.length} rules`);
  return result.violations.map((v) => ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.target.join(' ')) }));
}

test('no violation with results, a chart and notes', async () => {
  const page = await openPage(browser, queryOf({ ...calc, probg: '0.1', ror: '0.8,2,3', ncases: '50:1000:50', tail: 'upper' }));
  assert.equal(await page.locator('#chart svg').count(), 1);
  assert.equal(await page.locator('#notes li').count(), 1);
  assert.deepEqual(await violations(page), []);
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('no violation with a message beside its field, nor while a simulation runs', async () => {
  const page = await openPage(browser, queryOf({ ...calc, probg: '1.5', ror: '2', ncases: '500' }));
  assert.equal(await page.isVisible('#field-probg-error'), true);
  assert.deepEqual(await violations(page), []);
  await closePage(page);

  // Beside a group of checkboxes, and beside a select.
  for (const [name, value] of [['test', 'no-such-test'], ['exposure', 'ordinal']]) {
    const named = await openPage(browser, queryOf({ ...calc, [name]: value, ror: '2', ncases: '500' }));
    assert.equal(await named.isVisible(`#field-${name}-error`), true);
    assert.deepEqual(await violations(named), []);
    await closePage(named);
  }

  // Held within its first row (support.mjs), the run stays under way for the audit.
  const running = await openPage(browser, queryOf({ ...calc, ror: '2', ncases: '500:5000:500', simulate: '3000' }), {
    wait: false,
    holdAfter: { type: 'progress', within: true },
  });
  await running.waitForFunction(() => Number(document.getElementById('progress').value) > 0);
  assert.equal(await running.evaluate(() => document.body.classList.contains('running') && !document.getElementById('results').hidden), true);
  assert.deepEqual(await violations(running), []);
  await closePage(running);
});

test("at a phone's width the results and the chart come first, and the table fits with its details", async () => {
  const options = { ...calc, ror: '1.5,2,2.5', ncases: '100:1000:50', power: '0.8' };
  const page = await openPage(browser, queryOf(options), { viewport: { width: 390, height: 844 } });
  const layout = await page.evaluate(() => {
    const box = document.querySelector('.table-box');
    const svg = document.querySelector('#chart svg');
    const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
    const follows = (a, b) => Boolean(document.querySelector(a).compareDocumentPosition(document.querySelector(b)) & Node.DOCUMENT_POSITION_FOLLOWING);
    const smallest = Math.min(
      ...[...document.querySelectorAll('#chart text')].map((t) => parseFloat(getComputedStyle(t).fontSize) * (svg.getBoundingClientRect().width / svg.viewBox.baseVal.width)),
    );
    const visible = (cell) => cell.checkVisibility();
    return {
      page: document.documentElement.scrollWidth,
      view: document.documentElement.clientWidth,
      tableFits: box.scrollWidth <= box.clientWidth,
      columns: [...document.querySelectorAll('#table-head th[data-column]')].filter(visible).map((th) => th.textContent),
      // Above the form on the screen, and before it for the keyboard and a screen reader.
      resultsFirst: top('#results') < top('#planner') && top('#chart') < top('#planner') && follows('#results', '#planner'),
      chartWidth: svg.getBoundingClientRect().width,
      smallest,
      inputs: Math.max(...[...document.querySelectorAll('#fields input[type="text"], #fields select')].map((i) => i.getBoundingClientRect().right)),
    };
  });
  assert.ok(layout.page <= layout.view, `the page is ${layout.page} pixels wide in ${layout.view}`);
  assert.equal(layout.resultsFirst, true);
  // The parameters that vary, the answer and the status; the rest under each row.
  assert.deepEqual(layout.columns, ['ror', 'ncases', 'power', 'status']);
  assert.equal(layout.tableFits, true);
  assert.ok(layout.chartWidth <= layout.view);
  assert.ok(layout.smallest >= 11, `chart text of ${layout.smallest} pixels`);
  assert.ok(layout.inputs <= layout.view);

  // A row's details: the other columns with their text, opened and closed by its button.
  const button = page.locator('#table-body tr:first-child .details-button');
  assert.equal(await button.getAttribute('aria-expanded'), 'false');
  await button.click();
  assert.equal(await button.getAttribute('aria-expanded'), 'true');
  const details = await page.$$eval('#table-body tr.details dt, #table-body tr.details dd', (all) => all.map((e) => e.textContent));
  const header = (await page.$$eval('#table-head th[data-column]', (all) => all.map((th) => th.textContent))).filter((name) => !layout.columns.includes(name));
  assert.deepEqual(details.filter((_, n) => n % 2 === 0), header);
  assert.equal(details[1 + 2 * header.indexOf('k')], '4');
  assert.equal(await page.evaluate(() => document.querySelector('.table-box').scrollWidth <= document.querySelector('.table-box').clientWidth), true);
  assert.deepEqual(await violations(page), []);
  await button.click();
  assert.equal(await page.locator('#table-body tr.details').count(), 0);

  // The button that leads to the form, and the form at a desktop's width back in its place.
  await page.click('#to-form');
  assert.equal(await page.evaluate(() => document.getElementById('planner').contains(document.activeElement)), true);
  await page.setViewportSize({ width: 1280, height: 900 });
  assert.equal(await page.evaluate(() => Boolean(document.getElementById('planner').compareDocumentPosition(document.getElementById('results')) & Node.DOCUMENT_POSITION_FOLLOWING)), true);
  assert.equal(await page.isVisible('#to-form'), false);
  assert.equal(await page.locator('#table-head th[data-column]:visible').count(), layout.columns.length + header.length);
  await closePage(page);
});
