// varnok's 14 x 14 -t31 job on Fashion-MNIST in headless Chromium and natively on one
// thread, side by side; not part of the test run (about a minute):
//   node web/tests/benchmark.mjs <site dir> <varnok> <varnok-data> [passes]
// The data set is Debian's dataset-fashion-mnist; CHROMIUM names the browser
// (chromium-headless-shell by default). Both runs must give the same output.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const [site, varnokGiven, varnokDataGiven, passes = '20'] = process.argv.slice(2);
// The programs run in a directory of their own, so names relative to here are made whole.
const [varnok, varnokData] = [varnokGiven, varnokDataGiven].map((name) => resolve(name));
const data = '/usr/share/datasets/fashion-mnist';
const work = mkdtempSync(join(tmpdir(), 'classic-nets-bench-'));
const args = ['-t31', '-a', `--max-passes=${passes}`, '--quiet', '--threads=1', 'train.pat'];
const seconds = (text) =>
  text.replace(/training completed in -?[0-9]+ seconds\./g, 'training completed in N seconds.')
    .replace(/, [0-9.]+ s\n/g, ', N s\n');

try {
  const converted = spawnSync(varnokData, ['from-idx', `${data}/train-images-idx3-ubyte.gz`,
    `${data}/train-labels-idx1-ubyte.gz`, '--pool=2', '--output=train.pat'], { cwd: work });
  if (converted.status !== 0) throw new Error(`varnok-data: ${converted.stderr}`);
  const pattern = readFileSync(join(work, 'train.pat'));

  let started = performance.now();
  const native = spawnSync(varnok, args, { cwd: work, maxBuffer: 1 << 28 });
  const nativeMs = performance.now() - started;

  const { server, address } = await serve(site, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium-headless-shell',
    headless: 'shell',
    args: process.geteuid && process.geteuid() === 0 ? ['--no-sandbox'] : [],
  });
  const page = await browser.newPage();
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => window.classicNets);
  const inPage = await page.evaluate(async (args, bytes) => {
    const files = { 'train.pat': Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)) };
    const started = performance.now();
    const outcome = await classicNets.run('varnok', args, { files });
    return { ms: performance.now() - started, stdout: outcome.stdout, stderr: outcome.stderr, status: outcome.status };
  }, args, pattern.toString('base64'));
  await browser.close();
  server.close();

  const same = seconds(inPage.stdout) === seconds(native.stdout.toString()) &&
    seconds(inPage.stderr) === seconds(native.stderr.toString()) && inPage.status === native.status;
  console.log(`varnok ${args.join(' ')} (60,000 images of 14 x 14)`);
  console.log('| where | time | ratio |');
  console.log('|---|---|---|');
  console.log(`| console, one thread | ${(nativeMs / 1000).toFixed(2)} s | 1 |`);
  console.log(`| headless Chromium (a Web Worker) | ${(inPage.ms / 1000).toFixed(2)} s | ${(inPage.ms / nativeMs).toFixed(2)} |`);
  console.log(same ? 'the outputs are the same' : 'THE OUTPUTS DIFFER');
  process.exitCode = same ? 0 : 1;
} finally {
  rmSync(work, { recursive: true, force: true });
}
