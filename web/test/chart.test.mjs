// The chart: the one gxeplan-table --plot draws, laid out by the shared C++ chart and
// written as SVG with real text: one curve per value of the parameter that tells them
// apart, each with its own marker; the axes' labels; the target power, the line at ROR 1
// and sparse points; the refusals of --plot as a note. Its downloads are --plot's own
// files: the SVG byte for byte, the PNG of --plot's pixels. The test also takes the
// picture of the page in docs/web.md.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { closePage, kCalculatorDesign, launch, openPage, queryOf, refusal, table } from './support.mjs';

const calc = kCalculatorDesign;

let browser;
let scratch;
before(async () => {
  browser = await launch();
  scratch = mkdtempSync(join(tmpdir(), 'gxeplan-chart-'));
});
after(async () => {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
});

// What the chart shows, as a reader (or a screen reader) gets it.
async function chartOf(page) {
  return page.evaluate(() => {
    const text = (selector) => [...document.querySelectorAll(selector)].map((e) => e.textContent);
    const svg = document.querySelector('#chart svg');
    return {
      title: text('#chart-title')[0],
      subtitle: text('#chart text.subtitle').join(' '),
      curves: [...document.querySelectorAll('#chart path.curve')].map((path) => ({
        name: path.dataset.name,
        drawn: path.getAttribute('d') !== null && path.getTotalLength() > 0,
      })),
      // Each curve's markers by their outline: circles, or paths of 4 (square, diamond) or
      // 3 (triangles) corners.
      markers: [...document.querySelectorAll('#chart g.series')].map((series) =>
        [...new Set([...series.querySelectorAll('.markers > *')].map((m) => (m.tagName === 'circle' ? 'circle' : `${m.getAttribute('d').split('L').length}-gon`)))],
      ),
      x: text('#chart .x-title').join(' '),
      y: text('#chart .y-title').join(' '),
      xTicks: text('#chart .x-tick'),
      subscripts: text('#chart .axis-title tspan.sub'),
      legend: text('#chart .legend-entry'),
      legendTitle: text('#chart .legend-heading')[0] ?? null,
      target: document.querySelectorAll('#chart line.target-line').length,
      reference: document.querySelectorAll('#chart line.reference-line').length,
      sparse: document.querySelectorAll('#chart .sparse-bands rect').length,
      hollow: document.querySelectorAll('#chart .markers .sparse').length,
      label: svg && svg.getAttribute('aria-labelledby'),
      description: text('#chart-desc')[0],
      message: document.getElementById('chart-message').hidden ? null : document.getElementById('chart-message').textContent,
    };
  });
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return readFileSync(await download.path());
}

test('a power chart: one curve per ROR with its own marker, the target power, hollow sparse points', async () => {
  const options = { ...calc, probg: '0.1', ror: '2,2.5,3', ncases: '50:2000:50', power: '0.8' };
  const page = await openPage(browser, queryOf(options));
  const chart = await chartOf(page);
  assert.equal(chart.title, 'Power of the test for gene-environment interaction');
  assert.equal(
    chart.subtitle,
    'exposure quantiles = 4, carrier prevalence = 0.1, controls per case = 1, ORE|G=0 = 1.5, ORG|E=0 = 2; two-sided Wald test (fixed alternative); size 0.05',
  );
  assert.deepEqual(chart.curves, ['2', '2.5', '3'].map((name) => ({ name, drawn: true })));
  assert.deepEqual(chart.markers, [['circle'], ['4-gon'], ['3-gon']]);
  assert.equal(chart.x, 'Number of cases');
  assert.equal(chart.y, 'Power');
  assert.equal(chart.legendTitle, 'RORE|G');
  // The note on sparse cells wrapped at the legend's share of the width, as --plot wraps it.
  assert.deepEqual(chart.legend, ['2', '2.5', '3', 'Target power 0.8', 'Expected count < 5 in', 'some cell']);
  assert.equal(chart.target, 2); // the line and its key
  assert.ok(chart.sparse > 0 && chart.hollow > 0);
  assert.equal(chart.label, 'chart-title chart-desc');
  assert.match(chart.description, /one curve for each ROR E\|G: 2, 2\.5, 3\. The table below holds every value\.$/);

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

// Only the test varies in a sample-size plan: the curves' lone points stand at the target
// power, on an axis of 0 to 1 (the page drew 0.0 to 1.8, --plot 0.3 to 1.3).
test('a lone target power stands on an axis of 0 to 1, as in --plot', async () => {
  const options = { ...calc, ror: '2', power: '0.8', test: 'wald-null,wald,lrt' };
  const page = await openPage(browser, queryOf(options));
  const chart = await chartOf(page);
  assert.equal(chart.x, 'Target power');
  assert.deepEqual(chart.xTicks, ['0.0', '0.1', '0.2', '0.3', '0.4', '0.5', '0.6', '0.7', '0.8', '0.9', '1.0']);
  assert.deepEqual(chart.markers, [['circle'], ['4-gon'], ['3-gon']]);
  await closePage(page);
});

// The download is the file gxeplan-table --plot writes for the same plan, byte for byte; the
// PNG is that SVG drawn at --plot's PNG pixels; a PDF the page cannot make says why.
test("the chart's downloads are --plot's SVG byte for byte and a PNG of its pixels", async () => {
  const plans = [
    { ...calc, probg: '0.1', ror: '2,2.5,3', ncases: '50:2000:50', power: '0.8' },
    { ...calc, ror: '2', power: '0.8', test: 'wald-null,wald,lrt' },
    { ...calc, ncases: '200:2000:200', power: '0.8,0.9' },
  ];
  for (const [n, options] of plans.entries()) {
    const page = await openPage(browser, queryOf(options));
    const svg = await downloaded(page, '#download-svg');
    const path = join(scratch, `plot-${n}.svg`);
    table(options, '--plot', path, '--output', join(scratch, `table-${n}.txt`));
    assert.equal(svg.toString('utf8'), readFileSync(path, 'utf8'), `plan ${n}`);
    const png = await downloaded(page, '#download-png');
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [2500, 1625]);
    const note = await page.textContent('#chart .chart-pdf-note');
    assert.match(note, /No PDF/);
    assert.match(note, /--plot chart\.pdf/);
    assert.deepEqual(page.problems(), []);
    await closePage(page);
  }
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
