// No request leaves the page: a whole session asks for nothing but the page's own file and
// the blob: of its Worker, and the page's Content Security Policy refuses any other, from
// the page and from its Worker alike, before the browser sends it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { closePage, kCalculatorDesign, kPage, kPageUrl, launch, openPage, queryOf, waitForRun } from './support.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

test('a session asks for the page file and its Worker alone', async () => {
  const page = await openPage(browser, queryOf({ ...kCalculatorDesign, ror: '2', ncases: '250,500', simulate: '500' }));
  await Promise.all([page.waitForEvent('download'), page.click('#download-json')]);
  await page.fill('#field-ncases', '300');
  await page.click('#compute');
  await waitForRun(page);
  assert.deepEqual(page.problems(), []);
  const requests = page.requests();
  assert.ok(requests.every((url) => url.startsWith(kPageUrl) || url.startsWith('blob:null/')), requests.join('\n'));
});

test("the page's policy refuses every request, from the page and from its Worker", async () => {
  const page = await openPage(browser, '?k=4');
  const attempt = (where) =>
    where.evaluate(() =>
      fetch('http://127.0.0.1:9/gxeplan').then(
        () => 'sent',
        () => 'refused',
      ),
    );
  assert.equal(await attempt(page), 'refused');
  assert.equal(page.workers().length, 1);
  assert.equal(await attempt(page.workers()[0]), 'refused');
  const failed = [];
  page.context().on('requestfailed', (request) => failed.push([request.url(), request.failure().errorText]));
  const violated = await page.evaluate(
    () =>
      new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective), { once: true });
        const image = document.createElement('img');
        image.alt = '';
        image.src = 'http://127.0.0.1:9/pixel.png';
        document.body.append(image);
      }),
  );
  assert.equal(violated, 'img-src');
  // Refused by the policy in the browser, never sent: the test's own guard, which refuses
  // whatever reaches the network, saw none of them.
  assert.deepEqual(failed, [['http://127.0.0.1:9/pixel.png', 'csp']]);
  assert.ok(page.problems().every((problem) => !problem.startsWith('request refused')), page.problems().join('\n'));
  await closePage(page);
});

test('the file names nothing outside itself to load', () => {
  const html = readFileSync(kPage, 'utf8');
  assert.doesNotMatch(html, /\b(?:src|href)\s*=\s*["']?(?:https?:)?\/\//i);
  assert.doesNotMatch(html, /@import|url\(\s*["']?(?:https?:)?\/\//i);
  assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; /);
});
