// How long the page takes for a grid of 100,000 rows, from Compute to its table and chart
// shown, beside gxeplan-table writing the same rows as CSV on one thread: printed, never
// compared with anything, as a machine's speed is no fault of the page's.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';

import { argsOf, closePage, kPlainMaths, kTable, launch, openPage, queryOf } from './support.mjs';

const kGrid = { k: '4', probg: '0.3', c: '1', 'or-e': '1.5', 'or-g': '2', ror: '1.5,2,2.5,3', ncases: '100:2500000:100' };
const kRuns = 3;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

// The best of the runs, in seconds.
const best = (times) => Math.min(...times);

function tableSeconds() {
  const times = [];
  for (let n = 0; n < kRuns; n += 1) {
    const started = process.hrtime.bigint();
    const run = spawnSync(kTable, [...argsOf(kGrid), '--threads', '1', '--format', 'csv'], { env: kPlainMaths, maxBuffer: 1 << 28 });
    times.push(Number(process.hrtime.bigint() - started) / 1e9);
    assert.equal(run.status, 0, String(run.stderr));
  }
  return best(times);
}

// From the click on Compute to the frame after the run's end, timed in the page: the
// solving in the Worker, the table's first page and the chart.
async function pageSeconds(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const status = document.getElementById('status');
        const started = performance.now();
        const observer = new MutationObserver(() => {
          if (document.body.classList.contains('running') || !/ solved /.test(status.textContent)) return;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve({ seconds: (performance.now() - started) / 1000, status: status.textContent }), 0));
        });
        observer.observe(document.body, { attributes: true, subtree: true, childList: true, characterData: true });
        document.getElementById('compute').click();
      }),
  );
}

test('a grid of 100,000 rows in the page and in gxeplan-table (printed, not compared)', async () => {
  const page = await openPage(browser, queryOf(kGrid));
  const times = [];
  let status = '';
  for (let n = 0; n < kRuns; n += 1) {
    const run = await pageSeconds(page);
    times.push(run.seconds);
    status = run.status;
  }
  assert.match(status, /^100,000 rows solved for the power in /);
  assert.equal(await page.locator('#chart svg').count(), 1);
  const cli = tableSeconds();
  const shown = best(times);
  console.log(
    `100,000 rows: the page ${shown.toFixed(2)} s (${status.replace(/^.* in /, 'solved in ')}), gxeplan-table --threads 1 ${cli.toFixed(2)} s: ${(shown / cli).toFixed(1)} times as long`,
  );
  assert.deepEqual(page.problems(), []);
  await closePage(page);
});
