// The chart: the one gxeplan-table --plot draws, as SVG with real text: one curve per value
// of the parameter that tells them apart, with its name; the axes' labels; the target
// power, the line at ROR 1 and sparse points; the refusals of --plot as a note. The test
// also takes the picture of the page in docs/web.md.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { closePage, kCalculatorDesign, launch, openPage, queryOf, refusal } from './support.mjs';

const calc = kCalculatorDesign;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// What the chart shows, as a reader (or a screen reader) gets it.
async function chartOf(page) {
  return page.evaluate(() => {
    const text = (selector) => [...document.querySelectorAll(selector)].map((e) => e.textContent);
    const svg = document.querySelector('#chart svg');
    return {
      title: text('#chart-title')[0],
      subtitle: text('.chart-subtitle')[0],
      curves: [...document.querySelectorAll('#chart path.curve')].map((path) => ({
        name: path.dataset.name,
        drawn: path.getAttribute('d') !== null && path.getTotalLength() > 0,
      })),
      x: text('#chart .x-label')[0],
      y: text('#chart .y-label')[0],
      subscripts: text('#chart .axis-label tspan[baseline-shift="sub"]'),
      legend: text('#chart .legend-text'),
      legendTitle: text('#chart .legend-title')[0] ?? null,
      target: document.querySelectorAll('#chart line.target').length,
      reference: document.querySelectorAll('#chart line.reference').length,
      sparse: document.querySelectorAll('#chart .sparse-region rect').length,
      hollow: [...document.querySelectorAll('#chart circle')].filter((c) => c.getAttribute('fill') === '#ffffff').length,
      label: svg && svg.getAttribute('aria-labelledby'),
      description: text('#chart-desc')[0],
      message: document.getElementById('chart-message').hidden ? null : document.getElementById('chart-message').textContent,
    };
  });
}

test('a power chart: one curve per ROR, the target power, hollow sparse points', async () => {
  const options = { ...calc, probg: '0.1', ror: '2,2.5,3', ncases: '50:2000:50', power: '0.8' };
  const page = await openPage(browser, queryOf(options));
  const chart = await chartOf(page);
  assert.equal(chart.title, 'Power of the test for gene-environment interaction');
  assert.equal(
    chart.subtitle,
    'exposure quantiles = 4, carrier prevalence = 0.1, controls per case = 1, ORE|G=0 = 1.5, ORG|E=0 = 2; two-sided Wald test (fixed alternative); size 0.05',
  );
  assert.deepEqual(chart.curves, ['2', '2.5', '3'].map((name) => ({ name, drawn: true })));
  assert.equal(chart.x, 'Number of cases');
  assert.equal(chart.y, 'Power');
  assert.equal(chart.legendTitle, 'RORE|G');
  assert.deepEqual(chart.legend, ['2', '2.5', '3', 'Target power 0.8', 'Expected count < 5 in some cell']);
  assert.equal(chart.target, 2); // the line and its key
  assert.ok(chart.sparse > 0 && chart.hollow > 0);
  assert.equal(chart.label, 'chart-title chart-desc');
  assert.match(chart.description, /one curve for each ROR E\|G: 2, 2\.5, 3/);

  // The picture of docs/web.md: the page with this chart, at a desktop width.
  const file = resolve(process.env.GXEPLAN_SCREENSHOT ?? `${dirname(new URL(import.meta.url).pathname)}/../../build/web/web-page.png`);
  mkdirSync(dirname(file), { recursive: true });
  // The chart is drawn again for the new width, once the resizing has settled.
  const drawn = await page.$('#chart svg');
  await page.setViewportSize({ width: 1100, height: 900 });
  await page.waitForFunction((before) => {
    const svg = document.querySelector('#chart svg');
    return svg !== null && svg !== before;
  }, drawn);
  const box = await page.locator('#results').boundingBox();
  await page.screenshot({ path: file, fullPage: true, clip: { x: 0, y: 0, width: 1100, height: Math.ceil(box.y + 820) } });
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});

test('a detectable-ROR chart has its subscripted label and the line of no interaction', async () => {
  const page = await openPage(browser, queryOf({ ...calc, ncases: '200:2000:200', power: '0.8,0.9' }));
  const chart = await chartOf(page);
  assert.equal(chart.title, 'Smallest detectable gene-environment interaction');
  assert.equal(chart.y, 'Smallest detectable RORE|G');
  assert.deepEqual(chart.subscripts, ['E|G']);
  assert.deepEqual(chart.curves.map((c) => c.name), ['0.8', '0.9']);
  assert.equal(chart.legendTitle, 'Target power');
  assert.equal(chart.reference, 1);
  await closePage(page);
});

test('a sample-size chart over one parameter has a single curve and no legend', async () => {
  const page = await openPage(browser, queryOf({ ...calc, ror: '1.5:3:0.25', power: '0.8' }));
  const chart = await chartOf(page);
  assert.equal(chart.y, 'Total sample size (cases and controls)');
  assert.equal(chart.x, 'Ratio of odds ratios RORE|G');
  assert.deepEqual(chart.curves, [{ name: '', drawn: true }]);
  assert.deepEqual(chart.legend, []);
  await closePage(page);
});

test("a grid the chart cannot show gets --plot's reason, and its table all the same", async () => {
  const options = { ...calc, probg: '0.1,0.2', c: '1,2', ror: '2,3', ncases: '500' };
  const page = await openPage(browser, queryOf(options));
  const reason = refusal(options, '--plot', '/tmp/gxeplan-never-written.svg').replace(/^--plot: /, '');
  const chart = await chartOf(page);
  assert.equal(chart.message, `No chart: ${reason}.`);
  assert.equal(chart.curves.length, 0);
  assert.equal(await page.locator('#table-body tr').count(), 8);
  await closePage(page);
});
