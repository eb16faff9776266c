// The pictures of the page in doc/page.md: each program at work in headless Chromium, at
// 1280 px and at 390 px (a phone), one PNG each.
//   node web/tests/screenshots.mjs <site dir> <output dir>
// CHROMIUM names the browser (chromium-headless-shell by default).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const [site, out] = process.argv.slice(2);
mkdirSync(out, { recursive: true });
const { server, address } = await serve(site, 0);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium-headless-shell',
  headless: 'shell',
  args: process.geteuid && process.geteuid() === 0 ? ['--no-sandbox'] : [],
});
const timeout = 60000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const scratch = mkdtempSync(join(tmpdir(), 'classic-nets-shots-'));

async function open(hash, width) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => {
    throw new Error(`script error: ${error.message}`);
  });
  await page.setViewport({ width, height: width > 600 ? 900 : 844, deviceScaleFactor: 1 });
  await page.goto(address + hash, { waitUntil: 'load' });
  await page.waitForFunction(() => window.classicNets && 'digits.pat' in classicNets.varnok.files(), { timeout });
  return page;
}
const press = async (page, name) => (await page.$(`aria/${name}[role="button"]`)).click();
const waitFor = (page, body, ...args) => page.waitForFunction(body, { timeout }, ...args);
const shot = async (page, name) => {
  await sleep(300);
  await page.screenshot({ path: join(out, `${name}.png`), fullPage: true });
  await page.close();
};

// Small IDX files to convert: 100 images of 8 x 8, the digits' codes as labels.
const be32 = (n) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const images = [0, 0, 8, 3, ...be32(100), ...be32(8), ...be32(8)];
for (let i = 0; i < 100; ++i) for (let k = 0; k < 64; ++k) images.push(((i % 10) * 25 + k * 3) % 256);
const labels = [0, 0, 8, 1, ...be32(100)];
for (let i = 0; i < 100; ++i) labels.push(i % 10);
writeFileSync(join(scratch, 'images.idx'), Buffer.from(images));
writeFileSync(join(scratch, 'labels.idx'), Buffer.from(labels));

try {
  for (const width of [1280, 390]) {
    // drell: taught, then asked about the Wolf (lesson step 3), the picture beside.
    let page = await open('#drell&step=3', width);
    await waitFor(page, () => document.getElementById('drell-output').textContent.includes('Looks for Woodcutter'));
    await waitFor(page, () => !document.getElementById('drell-plot').hidden);
    await shot(page, `drell-${width}`);

    // assocmem: a pair learnt, A damaged and B cleared, then run: the energy pictured.
    page = await open('#assocmem&step=4', width);
    await waitFor(page, () => classicNets.assocmem.screen().includes('Vector A'));
    await sleep(500);
    await page.evaluate(() => classicNets.assocmem.keys('4'));
    await waitFor(page, () => !document.getElementById('assocmem-plot').hidden);
    await sleep(1000);
    await shot(page, `assocmem-${width}`);

    // varnok: the digits trained and recognised, the learning curve and templates beside.
    page = await open('#varnok&step=5', width);
    await press(page, 'Run');
    await waitFor(page, () => document.getElementById('vk-status').textContent.includes('exit status'));
    await page.$eval('#vk-terminal', (e) => (e.scrollTop = 0));
    await shot(page, `varnok-${width}`);

    // varnok-data: IDX files picked and converted into the training file.
    page = await open(`#varnok-data=${encodeURIComponent('varnok-data from-idx --output=small.pat')}`, width);
    await (await page.$('#varnok-pick')).uploadFile(join(scratch, 'images.idx'), join(scratch, 'labels.idx'));
    await waitFor(page, () => 'labels.idx' in classicNets.varnok.files());
    await page.select('#vd-format', 'from-csv');
    await page.select('#vd-format', 'from-idx');
    await page.type('#vd-pool', '2');
    await press(page, 'Convert');
    await waitFor(page, () => document.getElementById('vd-status').textContent.includes('wrote'));
    await (await page.$('#varnok-data')).scrollIntoView();
    await shot(page, `varnok-data-${width}`);
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
  await browser.close();
  server.close();
}
