// The README's pictures of the page: each program in headless Chromium, one PNG each.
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
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => window.classicNets && document.getElementById('vk-command').value, { timeout });
  const shot = async (id, name) => {
    const section = await page.$(`#${id}`);
    await section.screenshot({ path: join(out, `${name}.png`) });
  };

  // drell: one Learn and a Run, the picture beside the dialogue.
  await page.waitForFunction(() => document.getElementById('drell-output').textContent.endsWith('=> '), { timeout });
  await page.focus('#drell-line');
  for (const line of ['L', '', 'R', '1 1 1 0 0 0']) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  await shot('drell', 'drell');

  // assocmem: the Edit/Run screen with a pattern drawn.
  await page.evaluate(() => classicNets.assocmem.start([], { download: false }));
  const waitScreen = (text) =>
    page.waitForFunction((text) => classicNets.assocmem.screen().includes(text), { timeout }, text);
  await waitScreen('Press any key');
  await page.evaluate(() => classicNets.assocmem.keys('x'));
  await waitScreen('USING THE BAM');
  await page.evaluate(() => classicNets.assocmem.keys('Enter'));
  await waitScreen('Edit/Run BAM Menu');
  await page.evaluate(() => classicNets.assocmem.keys('Escape'));
  await waitScreen('Enter your choice:');
  await page.evaluate(() => classicNets.assocmem.keys('5'));
  await waitScreen('Vector A');
  await page.evaluate(() => classicNets.assocmem.keys(...'Right Right + Down + Down + Left + b + Up + Right Right +'.split(' ')));
  await new Promise((resolve) => setTimeout(resolve, 500));
  await shot('assocmem', 'assocmem');

  // varnok-data: small IDX files picked and converted.
  const scratch = mkdtempSync(join(tmpdir(), 'classic-nets-shots-'));
  const be32 = (n) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  const images = [0, 0, 8, 3, ...be32(100), ...be32(8), ...be32(8)];
  for (let i = 0; i < 100; ++i) for (let k = 0; k < 64; ++k) images.push(((i % 10) * 25 + k * 3) % 256);
  const labels = [0, 0, 8, 1, ...be32(100)];
  for (let i = 0; i < 100; ++i) labels.push(i % 10);
  writeFileSync(join(scratch, 'images.idx'), Buffer.from(images));
  writeFileSync(join(scratch, 'labels.idx'), Buffer.from(labels));
  const picker = await page.$('#varnok-pick');
  await picker.uploadFile(join(scratch, 'images.idx'), join(scratch, 'labels.idx'));
  await page.waitForFunction(() => 'labels.idx' in classicNets.varnok.files(), { timeout });
  rmSync(scratch, { recursive: true, force: true });
  await page.select('#vd-input', 'images.idx');
  await page.select('#vd-labels', 'labels.idx');
  await page.type('#vd-pool', '2');
  await page.click('#vd-run');
  await page.waitForFunction(() => document.getElementById('vk-status').textContent.includes('exit status'), { timeout });
  await page.$eval('#vk-command', (e) => (e.value = 'varnok-data check data.pat'));
  await page.click('#vk-run');
  await page.waitForFunction(() => document.getElementById('vk-status').textContent.includes('exit status'), { timeout });
  await shot('varnok', 'varnok-data');

  // varnok: the digits trained and recognised, from the controls.
  await page.select('#vk-log', '1');
  await page.click('#vk-run');
  await page.waitForFunction(() => document.getElementById('vk-status').textContent.includes('exit status'), { timeout });
  await shot('varnok', 'varnok');
} finally {
  await browser.close();
  server.close();
}
