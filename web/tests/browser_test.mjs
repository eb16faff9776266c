// The page in headless Chromium against the console programs' golden files, byte for
// byte: node browser_test.mjs <drell|assocmem|varnok|page> <site dir> <source root>.
// Every case runs on a page of its own origin; any request outside it fails the suite.
import { readdirSync, readFileSync, existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const [suite, site, root] = process.argv.slice(2);
const timeoutMs = 30000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Failure extends Error {}
const fail = (message) => {
  throw new Failure(message);
};

function describeDifference(want, got) {
  const a = want.split('\n');
  const b = got.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) {
      return `first difference on line ${i + 1}:\n  expected ${JSON.stringify(a[i])}\n  shown    ${JSON.stringify(b[i])}`;
    }
  }
  return 'they differ';
}

// ---- the browser and the pages

const profile = mkdtempSync(join(tmpdir(), 'classic-nets-chromium-'));
const flags = [
  '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-default-apps', '--mute-audio',
  `--user-data-dir=${profile}`,
];
if (process.geteuid && process.geteuid() === 0) flags.push('--no-sandbox');
const { server, address } = await serve(site, 0);
// Every path the server was asked for, as it came: the page and its workers alike.
const served = [];
server.on('request', (request) => served.push(new URL(request.url, address).pathname));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM,
  headless: 'shell',
  args: flags,
  userDataDir: profile,
});
const outside = [];
const noteRequest = (url) => {
  if (!url.startsWith(address) && !url.startsWith('data:') && !url.startsWith('blob:')) outside.push(url);
};

// A page of the site at `hash`, `width` px wide; its script errors gathered in page.errors.
async function openPage({ beforeLoad, hash = '', width = 1280, height = 900 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  page.on('request', (request) => noteRequest(request.url()));
  // A worker's requests are seen on its own session.
  page.on('workercreated', (worker) => {
    worker.client.on('Network.requestWillBeSent', (event) => noteRequest(event.request.url));
    worker.client.send('Network.enable').catch(() => {});
  });
  page.on('pageerror', (error) => errors.push(error.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(address + hash, { waitUntil: 'load' });
  await page.waitForFunction(() => window.classicNets, { timeout: timeoutMs });
  page.errors = errors;
  return page;
}

// ---- a student's hands: controls found by their accessible names

async function named(page, name, role = null) {
  const found = await page.$(role ? `aria/${name}[role="${role}"]` : `aria/${name}`);
  if (!found) fail(`no control named "${name}"${role ? ` (${role})` : ''}`);
  return found;
}
const press = async (page, name) => (await named(page, name, 'button')).click();
// Typed into a field as a person does: what it held selected first, then replaced.
async function fill(page, name, text) {
  const field = await named(page, name);
  await field.focus();
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  if (text !== '') await page.keyboard.type(text);
}
const choose = async (page, name, value) => (await named(page, name)).select(value);
const textOf = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
const waitText = (page, id, part, timeout = timeoutMs) =>
  page
    .waitForFunction((id, part) => document.getElementById(id).textContent.includes(part), { timeout }, id, part)
    .catch(async () => fail(`#${id} never said "${part}"; it says "${await textOf(page, id)}"`));

let failed = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok ${name}`);
  } catch (error) {
    failed = 1;
    console.log(`FAILED ${name}: ${error instanceof Failure ? error.message : error.stack}`);
  }
}

// The program in the page on `files` (name -> Buffer) and `stdin` (a Buffer; null: none),
// through classicNets.run: its streams and files as Buffers, and its status.
async function runInPage(page, program, args, files, stdin = null) {
  const got = await page.evaluate(
    async (program, args, files, stdin) => {
      const placed = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Uint8Array.from(b)]));
      const outcome = await classicNets.run(program, args, {
        files: placed,
        stdin: stdin && Uint8Array.from(stdin),
      });
      return {
        stdout: [...outcome.stdoutBytes],
        stderr: [...outcome.stderrBytes],
        status: outcome.status,
        files: Object.fromEntries(Object.entries(outcome.files).map(([n, b]) => [n, [...b]])),
      };
    },
    program,
    args,
    Object.fromEntries(Object.entries(files).map(([n, b]) => [n, [...b]])),
    stdin && [...stdin],
  );
  got.stdout = Buffer.from(got.stdout);
  got.stderr = Buffer.from(got.stderr);
  got.files = Object.fromEntries(Object.entries(got.files).map(([n, b]) => [n, Buffer.from(b)]));
  return got;
}

// ---- drell: every golden dialogue through classicNets.run, and one typed in the pane

const drellGolden = join(root, 'drell/tests/e2e/golden');
const readIf = (path) => (existsSync(path) ? readFileSync(path) : Buffer.alloc(0));

async function drellSuite() {
  const page = await openPage();
  for (const name of readdirSync(drellGolden).sort()) {
    const dir = join(drellGolden, name);
    await check(`drell golden ${name}`, async () => {
      const args = existsSync(join(dir, 'args'))
        ? readFileSync(join(dir, 'args'), 'utf8').split('\n').filter((_, i, all) => i < all.length - 1)
        : [];
      // Standard input closed or a directory reads as at once ended, as it does natively.
      const stdin = existsSync(join(dir, 'stdin')) ? readFileSync(join(dir, 'stdin')) : null;
      const got = await runInPage(page, 'drell', args, {}, stdin);
      const wantOut = readFileSync(join(dir, 'expected.stdout'));
      const wantErr = readIf(join(dir, 'expected.stderr'));
      const wantStatus = Number(readFileSync(join(dir, 'expected.status'), 'utf8'));
      if (!got.stdout.equals(wantOut)) {
        fail(`standard output: ${describeDifference(wantOut.toString('latin1'), got.stdout.toString('latin1'))}`);
      }
      if (!got.stderr.equals(wantErr)) {
        fail(`standard error: ${JSON.stringify(got.stderr.toString('latin1'))}`);
      }
      if (got.status !== wantStatus) fail(`exit status ${got.status}, expected ${wantStatus}`);
      const left = Object.keys(got.files);
      if (left.length) fail(`files left: ${left.join(' ')}`);
    });
  }

  await check('drell dialogue typed in the pane', async () => {
    const dir = join(drellGolden, 'full_session');
    const lines = readFileSync(join(dir, 'stdin'), 'utf8').split('\n').slice(0, -1);
    const shown = () => page.$eval('#drell-output', (e) => e.textContent);
    await page.click('#drell-start');
    let transcript = ''; // what the program wrote, without the echoed lines
    let before = '';
    for (const line of lines) {
      // The prompt without a line end shows before the reply is typed.
      await page
        .waitForFunction(
          (length) => {
            const text = document.getElementById('drell-output').textContent;
            return text.length > length && /(=> |\(y\/n\) )$/.test(text);
          },
          { timeout: timeoutMs },
          before.length,
        )
        .catch(async () => fail(`no prompt before "${line}"; the pane shows:\n${await shown()}`));
      const now = await shown();
      transcript += now.slice(before.length);
      await page.focus('#drell-line');
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
      before = now + line + '\n';
      const echoed = await shown();
      if (!echoed.startsWith(before)) fail(`"${line}" was not echoed after the prompt`);
    }
    await page.waitForFunction(
      () => document.getElementById('drell-status').textContent.includes('exit status 1'),
      { timeout: timeoutMs },
    );
    transcript += (await shown()).slice(before.length);
    const want = readFileSync(join(dir, 'expected.stdout'), 'utf8');
    if (transcript !== want) fail(`the dialogue: ${describeDifference(want, transcript)}`);
    // Its normal end, after Quit, is not worded as a failure.
    const said = await page.$eval('#drell-status', (e) => e.textContent);
    if (!said.startsWith('drell ended after Quit (exit status 1).') || /error|fail/i.test(said)) fail(`the page says "${said}"`);
  });
  await check('drell picture beside the dialogue, redrawn after a Learn', async () => {
    const help = await page.evaluate(() => classicNets.run('drell', ['--help']));
    if (!help.stdout.includes('--plot')) {
      console.log('  skipped: this drell draws no picture (no --plot in its --help)');
      return;
    }
    // What the program itself writes for the same dialogue, run to its end.
    const want = await page.evaluate(async () => {
      const outcome = await classicNets.run('drell', ['--plot=drell.svg'], { stdin: 'L\n\n' });
      return outcome.files['drell.svg'] ? new TextDecoder().decode(outcome.files['drell.svg']) : null;
    });
    if (!want) fail('drell --plot=drell.svg wrote no drell.svg');
    await page.click('#drell-start');
    await page.waitForFunction(() => document.getElementById('drell-output').textContent.endsWith('=> '));
    await page.focus('#drell-line');
    for (const line of ['L', '']) {
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('drell-output').textContent.endsWith('=> '));
    }
    await page.waitForFunction(
      () => document.getElementById('drell-output').textContent.includes('Done'),
      { timeout: timeoutMs },
    );
    await page.waitForFunction(() => !document.getElementById('drell-plot').hidden, { timeout: timeoutMs });
    const shown = await page.$eval('#drell-plot-image', (image) => fetch(image.src).then((r) => r.text()));
    if (shown !== want) fail('the picture shown is not the one drell wrote');
    // A new network has no picture yet: the last one is not shown as its own.
    await page.click('#drell-start');
    const stale = await page.$eval('#drell-plot', (e) => !e.hidden);
    if (stale) fail('the earlier picture is still shown after Start again');
  });
  if (page.errors.length) fail(`script errors: ${page.errors.join('; ')}`);
}

// ---- assocmem: the console program's e2e cases replayed on the page

const amGolden = join(root, 'assocmem/tests/e2e/golden');

function assocmemDriver(page, caseName) {
  const golden = (name) => readFileSync(join(amGolden, caseName, `${name}.txt`), 'utf8');
  const screen = () =>
    page.evaluate(() => {
      const { row, column } = classicNets.assocmem.cursor();
      return `${classicNets.assocmem.screen()}cursor=${row},${column}\n`;
    });
  const driver = {
    // `files`: name -> array of bytes, placed in the working directory after `directories`.
    start: (args = [], files = {}, directories = []) =>
      page.evaluate(
        (args, files, directories) => {
          const bytes = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Uint8Array.from(b)]));
          return classicNets.assocmem.start(args, { download: false, files: bytes, directories });
        },
        args,
        files,
        directories,
      ),
    keys: (...words) => page.evaluate((words) => classicNets.assocmem.keys(...words), words),
    text: (text) => page.evaluate((text) => classicNets.assocmem.type(text), text),
    screen,
    golden,
    async expectScreen(name) {
      const want = golden(name);
      const deadline = Date.now() + timeoutMs;
      let got;
      while ((got = await screen()) !== want) {
        if (Date.now() > deadline) fail(`screen ${caseName}/${name}: ${describeDifference(want, got)}`);
        await sleep(20);
      }
    },
    async waitFor(text) {
      const deadline = Date.now() + timeoutMs;
      while (!(await screen()).includes(text)) {
        if (Date.now() > deadline) fail(`"${text}" never showed; the screen:\n${await screen()}`);
        await sleep(20);
      }
    },
    async expectExit(status) {
      const outcome = await Promise.race([
        page.evaluate(() => classicNets.assocmem.ended().then((o) => ({ status: o.status, stderr: o.stderr }))),
        sleep(timeoutMs).then(() => fail('the program did not end')),
      ]);
      if (outcome.status !== status) fail(`exit status ${outcome.status}, expected ${status}`);
      if (outcome.stderr) fail(`standard error: ${outcome.stderr}`);
    },
    async expectFile(name, goldenName) {
      const bytes = await page.evaluate((name) => {
        const file = classicNets.assocmem.files()[name];
        return file ? [...file] : null;
      }, name);
      if (!bytes) fail(`no file ${name}`);
      if (!Buffer.from(bytes).equals(readFileSync(join(amGolden, caseName, goldenName)))) {
        fail(`${name} differs from ${goldenName}`);
      }
    },
    // From a screen of the menu's: back to the menu, and 6 ends the run.
    async quitFromScreen() {
      await driver.keys('Escape');
      await driver.waitFor('Enter your choice:');
      await driver.keys('6');
      await driver.expectExit(0);
    },
    // From the menu: the parameters screen given `entries`, back at the menu.
    async shape(entries, bSize) {
      await driver.keys('1');
      for (const entry of entries) {
        await driver.text(entry);
        await driver.keys('Enter');
      }
      await driver.waitFor(`Total B array size =           ${bSize}`);
      await driver.keys('Escape');
      await driver.waitFor('Enter your choice:');
    },
    // From the menu: a matrix file loaded, its name given by `typeName`, then recalled from
    // A with its first cell set (save_and_load's last steps).
    async loadAndRecall(typeName) {
      await driver.keys('3');
      await typeName();
      await driver.keys('Enter');
      await driver.waitFor('Enter your choice:');
      await driver.keys('5');
      await driver.waitFor('Vector A');
      await driver.keys('+', '4');
      await driver.expectScreen('loaded_recall');
    },
    async toMenu() {
      await driver.waitFor('Press any key to continue:');
      await driver.keys('x');
      await driver.waitFor('USING THE BAM DEMONSTRATION PROGRAM');
      await driver.keys('Enter');
      await driver.waitFor('Edit/Run BAM Menu');
      await driver.keys('Escape');
      await driver.waitFor('Enter your choice:');
    },
  };
  return driver;
}

// Every screen shown from now on, one entry a change, with the time it came.
const recordScreens = (page) =>
  page.evaluate(() => {
    window.shownScreens = [];
    const record = () => {
      const { row, column } = classicNets.assocmem.cursor();
      const text = `${classicNets.assocmem.screen()}cursor=${row},${column}\n`;
      const last = window.shownScreens[window.shownScreens.length - 1];
      if (!last || last.text !== text) window.shownScreens.push({ text, at: performance.now() });
    };
    new MutationObserver(record).observe(document.getElementById('assocmem-screen'), {
      childList: true, characterData: true, subtree: true,
    });
  });

// From the title: a BAM of A 2 x 1 and B 1 x 1 taught one pair, saved as `name`
// (save_and_load's steps).
async function savePair(am, name) {
  await am.toMenu();
  await am.shape(['1 2', '2 1', '3 1', '4 1'], 1);
  await am.keys('5');
  await am.waitFor('Vector A');
  await am.keys('+', 'b', '+', '1', 'Escape');
  await am.waitFor('Enter your choice:');
  await am.keys('4');
  await am.expectScreen('save_prompt');
  await am.text(name);
  await am.keys('Enter');
  await am.waitFor('Enter your choice:');
}

async function assocmemSuite() {
  const page = await openPage({ hash: '#assocmem' });
  const cases = {
    async startup_screens(am) {
      await am.start();
      await am.expectScreen('title');
      await am.keys('x');
      await am.expectScreen('help_page_1');
      await am.keys('Enter');
      await am.expectScreen('help_page_2');
      await am.keys('Escape');
      await am.expectScreen('main_menu');
      await am.keys('0', '7', '9', 'q', 'Enter', 'Up'); // ignored: the menu stays as it is
      await sleep(300);
      await am.expectScreen('main_menu');
      await am.keys('6');
      await am.expectExit(0);
    },
    async edit_run(am) {
      await am.start();
      await am.toMenu();
      await am.keys('5');
      await am.expectScreen('edit_default');
      await am.keys(...'Right Right + Down + Down + Left + b + Up + Right Right +'.split(' '));
      await am.expectScreen('edit_drawn');
      await am.keys('1', '6');
      await am.expectScreen('edit_b_zeroed');
      await am.keys('4');
      await am.expectScreen('edit_recalled');
      await am.keys('Escape');
      await am.expectScreen('main_menu');
      await am.keys('5');
      await am.expectScreen('edit_revisited');
      await am.keys('Escape');
      await am.waitFor('Enter your choice:');
      await am.keys('Escape');
      await am.expectExit(0);
    },
    async edit_run_small(am) {
      await am.start();
      await am.toMenu();
      await am.shape(['1 5', '2 3', '3 2', '4 4'], 8);
      await am.keys('5');
      await am.expectScreen('edit_small');
      await am.keys('8', 'b', 'Down', 'Down', '+', 'Right');
      await am.expectScreen('edit_small_complemented');
      await am.keys('7');
      await am.expectScreen('edit_small_zeroed');
      await am.quitFromScreen();
    },
    async parameters_screen(am) {
      await am.start();
      await am.toMenu();
      await am.keys('1');
      await am.expectScreen('parameters');
      await am.text('2 17');
      await am.keys('Enter');
      await am.expectScreen('parameters_rejected');
      await am.text('1 13');
      await am.keys('Enter');
      await am.expectScreen('parameters_accepted');
      await am.keys('Escape');
      await am.expectScreen('parameters_too_large');
      await am.text('1 12');
      await am.keys('Enter');
      await am.waitFor('Total A array size =           144');
      await am.keys('Escape');
      await am.expectScreen('main_menu');
      await am.keys('6');
      await am.expectExit(0);
    },
    async watch_run(am) {
      const noisyPair = async () => {
        await am.toMenu();
        await am.keys('5');
        await am.waitFor('Vector A');
        await am.keys(...'Right Right + Down + Down + Left + b + Up + Right Right + 1'.split(' '));
        await am.keys(...'- Left + a Right Right -'.split(' '));
      };
      const frames = ['run_start', 'run_b_recalled', 'run_a_recalled', 'run_end'];
      // Paced as in the console: each frame of the run shown, in order, for 125 ms.
      await am.start();
      await noisyPair();
      await am.expectScreen('run_start');
      await recordScreens(page);
      const started = await page.evaluate(() => performance.now());
      await am.keys('4');
      await am.expectScreen('run_end');
      const seen = await page.evaluate(() => window.shownScreens);
      let found = 1;
      for (const shown of seen) if (found < frames.length && shown.text === am.golden(frames[found])) ++found;
      if (found !== frames.length) fail(`the run did not show ${frames[found]}`);
      const runMs = seen[seen.length - 1].at - started;
      if (runMs < 500 || runMs > 3000) fail(`the run took ${runMs} ms, not about half a second`);
      await am.quitFromScreen();
      // --delay=0: at once; a key typed during a run acts after it.
      await am.start(['--delay=0']);
      await noisyPair();
      await am.expectScreen('run_start');
      await am.keys('4');
      await am.expectScreen('run_end');
      await am.quitFromScreen();
      await am.start();
      await noisyPair();
      await am.expectScreen('run_start');
      await am.keys('4', 'Right');
      await am.expectScreen('run_end_moved');
      await am.quitFromScreen();
    },
    async save_and_load(am) {
      await page.evaluate(() => localStorage.clear());
      await am.start();
      await savePair(am, 'pair.bam');
      await am.expectFile('pair.bam', 'pair.bam');
      await am.keys('2', '1');
      await am.waitFor('Current BAM parameter values');
      await am.text('1 12');
      await am.keys('Enter');
      await am.keys('Escape');
      await am.waitFor('Enter your choice:');
      await am.loadAndRecall(() => am.text('pair.bam'));
      await am.quitFromScreen();
    },
    async quit_with_escape(am) {
      await am.start();
      await am.toMenu();
      await am.keys('Escape');
      await am.expectExit(0);
      await am.expectScreen('menu_left');
    },
    async quit_with_ctrl_c(am) {
      await am.start();
      await am.toMenu();
      await am.keys('C-c');
      await am.expectExit(1);
      await am.expectScreen('menu_left');
    },
    async command_line(am) {
      const help = await page.evaluate(() => classicNets.run('assocmem', ['--help']).then((o) => o));
      const want = readFileSync(join(amGolden, 'command_line', 'help.txt'), 'utf8');
      if (help.stdout !== want || help.status !== 0 || help.stderr) fail(`--help: ${JSON.stringify(help)}`);
      const refused = await page.evaluate(() => classicNets.run('assocmem', ['--delay=2s']));
      const message =
        "assocmem: --delay needs a whole number of milliseconds from 0 to 60000, not '2s' (see assocmem --help)\n";
      if (refused.status !== 1 || refused.stderr !== message || refused.stdout) {
        fail(`--delay=2s: ${JSON.stringify(refused)}`);
      }
      void am;
    },
  };
  for (const [name, body] of Object.entries(cases)) {
    await check(`assocmem golden ${name}`, () => body(assocmemDriver(page, name)));
  }

  // bad_input's rows that need no terminal or system trick: what the program took from a
  // file (saved again and compared), or the screen refusing it, each in a fresh run with
  // A of 2 x 1 and B of 1 x 1.
  const bytes = (text) => [...Buffer.from(text, 'latin1')];
  const longName = 'n'.repeat(300);
  const badInput = [
    ['refused', 'empty', ''],
    ['refused', 'binary_junk', '\x00\x01\xff\xfe\x80junk 2 1 1 1'],
    ['refused', 'nan_header', 'nan 1 1 1\n5\n6'],
    ['refused', 'pattern_file', 'hdr 1 2 1\n1\n0\n1\n'],
    ['refused', 'infinity_cell', '2 1 1 1\ninfinity\n3'],
    ['taken', 'beyond_16_bits', '2 1 1 1\r\n40000\r\n-99999999999999999999'],
    ['taken', 'long_line', `2 1 1 1 ${' '.repeat(1000000)}5 6`],
    ['taken', 'long_number', `2 1 1 1 ${'9'.repeat(100000)} 3`],
    ['refused', 'cut_in_a_cell', '2 1 1 1\r\n7\r\n-'],
    ['refused', 'cut_after_cell', '2 1 1 1\r\n7'],
    ['refused', 'cut_in_header', '1 1'],
    ['taken', 'header_alone', '1 2 1 1'],
    ['refused', 'huge_header', '99999999999999999999 1 1 1\n1'],
    ['refused', 'negative_width', '2 1 -1 1\n1 2'],
    ['refused', 'too_tall', '1 17 1 1'],
    ['refused', 'too_many_cells', '2 1 13 12'],
    ['unopened', 'directory', 'a directory', 'input'],
    ['unopened', 'missing', null, 'input'],
    ['unopened', 'long_name', null, longName],
  ];
  const freshRun = async (am, files, directories = []) => {
    await page.evaluate(() => localStorage.clear()); // no kept file of an earlier case
    await am.start([], files, directories);
    await am.toMenu();
    await am.shape(['1 2', '2 1', '3 1', '4 1'], 1);
  };
  const saveAs = async (am, name) => {
    await am.keys('4');
    await am.text(name);
    await am.keys('Enter');
    await am.waitFor('Enter your choice:');
  };
  for (const [kind, name, content, typed = 'input'] of badInput) {
    await check(`assocmem golden bad_input ${name}`, async () => {
      const am = assocmemDriver(page, 'bad_input');
      if (content === 'a directory') await freshRun(am, {}, ['input']);
      else await freshRun(am, content === null ? {} : { input: bytes(content) });
      await am.keys('3');
      await am.text(typed);
      await am.keys('Enter');
      if (kind === 'taken') {
        await am.waitFor('Enter your choice:');
        await saveAs(am, 'out.bam');
        await am.expectFile('out.bam', `${name}.bam`);
      } else if (kind === 'refused') {
        await am.expectScreen(name);
        await am.keys('Enter');
        await am.waitFor('Enter your choice:');
        await saveAs(am, 'out.bam');
        await am.expectFile('out.bam', 'kept.bam');
      } else {
        await am.expectScreen(name);
        await am.keys('x');
        await am.waitFor('you wish to restore:');
        await am.keys('C-c');
        await am.expectExit(130);
        return;
      }
      await am.keys('6');
      await am.expectExit(0);
    });
  }
  await check('assocmem golden bad_input save_long_name', async () => {
    const am = assocmemDriver(page, 'bad_input');
    await freshRun(am, {});
    await am.keys('4');
    await am.text(longName);
    await am.keys('Enter');
    await am.expectScreen('save_long_name');
    const files = await page.evaluate(() => Object.keys(classicNets.assocmem.files()));
    if (files.length) fail(`files left: ${files.join(' ')}`);
  });
  await check('assocmem golden bad_input save_to_directory', async () => {
    const am = assocmemDriver(page, 'bad_input');
    await freshRun(am, { 'out.bam/inside': bytes('keep\n') }, ['out.bam']);
    await am.keys('4');
    await am.text('out.bam');
    await am.keys('Enter');
    await am.expectScreen('save_to_directory');
    const left = await page.evaluate(() => Object.keys(classicNets.assocmem.files()));
    if (left.length) fail(`files left beside the directory: ${left.join(' ')}`);
  });
  await check('assocmem golden bad_input save_replaces', async () => {
    const am = assocmemDriver(page, 'bad_input');
    await freshRun(am, { 'out.bam': bytes('x'.repeat(5000)) });
    await saveAs(am, 'out.bam');
    await am.expectFile('out.bam', 'kept.bam');
    const files = await page.evaluate(() => Object.keys(classicNets.assocmem.files()));
    if (files.join() !== 'out.bam') fail(`files: ${files.join(' ')}`);
  });

  await check('assocmem save kept in the browser across a reload, and downloaded', async () => {
    const am = assocmemDriver(page, 'save_and_load');
    await page.evaluate(() => {
      window.downloads = [];
      HTMLAnchorElement.prototype.click = function () {
        if (this.download) window.downloads.push(this.download);
      };
    });
    await page.evaluate(() => classicNets.assocmem.start([], { download: true }));
    await savePair(am, 'kept.bam');
    const downloads = await page.evaluate(() => window.downloads);
    if (downloads.join() !== 'kept.bam') fail(`downloads: ${downloads.join()}`);
    const said = await textOf(page, 'assocmem-status');
    if (!/^Saved kept\.bam \(\d+ bytes\): downloaded, and kept in this browser\.$/.test(said)) fail(`the page says "${said}"`);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.classicNets);
    const listed = await page.$$eval('#assocmem-file-list button', (b) => b.map((e) => e.textContent));
    if (!listed.includes('Type "kept.bam"')) fail(`after a reload the list offers ${listed.join(', ')}`);
    await am.start();
    await am.expectFile('kept.bam', 'pair.bam');
    // Loaded by typing its name, from the button that offers it.
    await am.toMenu();
    await am.loadAndRecall(() => page.click('#assocmem-file-list li button'));
    await press(page, 'Forget kept.bam');
    await waitText(page, 'assocmem-status', 'kept.bam is no longer kept in this browser.');
  });

  await check('assocmem loads a file the user picked', async () => {
    const am = assocmemDriver(page, 'save_and_load');
    await page.evaluate(() => localStorage.clear());
    await am.start();
    const picker = await page.$('#assocmem-pick');
    await picker.uploadFile(join(amGolden, 'save_and_load', 'pair.bam'));
    await page.waitForFunction(() =>
      [...document.querySelectorAll('#assocmem-file-list button')].some((b) => b.textContent === 'Type "pair.bam"'));
    await am.expectFile('pair.bam', 'pair.bam');
    await am.toMenu();
    await am.loadAndRecall(() => am.text('pair.bam'));
  });

  await check('assocmem refusing its --delay says why on the page', async () => {
    await fill(page, 'Pause after each frame of a run (--delay, ms)', '70000');
    await press(page, 'Start again');
    const want =
      "assocmem ended with exit status 1. It wrote: assocmem: --delay needs a whole number of milliseconds from 0 to 60000, not '70000' (see assocmem --help)";
    await page
      .waitForFunction((want) => document.getElementById('assocmem-status').textContent === want, { timeout: timeoutMs }, want)
      .catch(async () => fail(`the page says "${await page.$eval('#assocmem-status', (e) => e.textContent)}"`));
    // A change of the field starts it again at once, as the program reads it at its start.
    await fill(page, 'Pause after each frame of a run (--delay, ms)', '0');
    await page.keyboard.press('Tab');
    await waitText(page, 'assocmem-status', 'assocmem started again with --delay=0 --plot=assocmem.svg.');
    const args = await page.$eval('#assocmem-args', (e) => e.value);
    if (args !== '--delay=0 --plot=assocmem.svg') fail(`the arguments read "${args}"`);
    if (!(await page.evaluate(() => location.hash)).startsWith('#assocmem=--delay%3D0')) fail('the address was not written');
    await fill(page, 'Pause after each frame of a run (--delay, ms)', '125');
    await page.keyboard.press('Tab');
  });

  await check("assocmem's picture shown after each run, redrawn, and gone for a new start", async () => {
    const am = assocmemDriver(page, 'watch_run');
    await press(page, 'Start again');
    await am.toMenu();
    await am.keys('5');
    await am.waitFor('Vector A');
    if (!(await page.$eval('#assocmem-plot', (e) => e.hidden))) fail('a picture before any run');
    await am.keys(...'Right Right + Down + Down + Left + b + Up + Right Right + 1'.split(' '));
    await am.keys('4');
    await page.waitForFunction(() => !document.getElementById('assocmem-plot').hidden, { timeout: timeoutMs });
    const picture = () => page.evaluate(async () => {
      const shown = await (await fetch(document.getElementById('assocmem-plot-image').src)).text();
      const file = classicNets.assocmem.files()['assocmem.svg'];
      return { shown, file: file ? new TextDecoder().decode(file) : null };
    });
    const first = await picture();
    if (!first.file || first.shown !== first.file) fail('the picture shown is not the one assocmem drew');
    await am.keys('7', '4');
    await page.waitForFunction((before) => document.getElementById('assocmem-plot-image').src !== before,
      { timeout: timeoutMs }, await page.$eval('#assocmem-plot-image', (e) => e.src));
    const second = await picture();
    if (second.shown !== second.file || second.shown === first.shown) fail('the picture was not redrawn after the second run');
    // The memory cleared from the menu: its picture is of the empty matrix.
    const beforeClear = await page.$eval('#assocmem-plot-image', (e) => e.src);
    await am.keys('Escape');
    await am.waitFor('Enter your choice:');
    await am.keys('2');
    await page.waitForFunction((before) => document.getElementById('assocmem-plot-image').src !== before,
      { timeout: timeoutMs }, beforeClear).catch(() => fail('the picture was not redrawn after Clear'));
    await press(page, 'Start again');
    if (!(await page.$eval('#assocmem-plot', (e) => e.hidden))) fail("the last run's picture is still shown after Start again");
  });

  await check('assocmem keys typed on the screen pane', async () => {
    const am = assocmemDriver(page, 'edit_run');
    await am.start();
    await page.focus('#assocmem-screen');
    await am.waitFor('Press any key to continue:');
    await page.keyboard.press('x');
    await am.waitFor('USING THE BAM DEMONSTRATION PROGRAM');
    await page.keyboard.press('Enter');
    await am.waitFor('Edit/Run BAM Menu');
    await page.keyboard.press('Escape');
    await am.waitFor('Enter your choice:');
    await page.keyboard.press('5');
    await am.expectScreen('edit_default');
    for (const key of 'ArrowRight ArrowRight + ArrowDown + ArrowDown + ArrowLeft + b + ArrowUp + ArrowRight ArrowRight +'.split(' ')) {
      await page.keyboard.press(key);
    }
    await am.expectScreen('edit_drawn');
  });
  if (page.errors.length) fail(`script errors: ${page.errors.join('; ')}`);
}

// ---- varnok and varnok-data: golden cases and real work, page against console

const varnokGolden = join(root, 'varnok/tests/e2e/golden');
const examples = join(root, 'varnok/examples');
const maskSeconds = (text) => text.replace(/training completed in -?[0-9]+ seconds\./g, 'training completed in N seconds.');

// The files of a directory, name -> Buffer (plain files only).
function filesOf(dir) {
  const files = {};
  for (const name of readdirSync(dir)) {
    if (statSync(join(dir, name)).isFile()) files[name] = readFileSync(join(dir, name));
  }
  return files;
}

// The console program on `files` in a fresh directory: its streams, status and files after.
function runNative(binary, args, files) {
  const dir = mkdtempSync(join(tmpdir(), 'classic-nets-native-'));
  try {
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
    const done = spawnSync(binary, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 });
    return { stdout: done.stdout, stderr: done.stderr, status: done.status, files: filesOf(dir) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Streams (training seconds masked), status and every file written, byte for byte.
function expectSame(want, got) {
  for (const stream of ['stdout', 'stderr']) {
    const a = maskSeconds(want[stream].toString('latin1'));
    const b = maskSeconds(got[stream].toString('latin1'));
    if (a !== b) fail(`${stream}: ${describeDifference(a, b)}`);
  }
  if (got.status !== want.status) fail(`exit status ${got.status}, expected ${want.status}`);
  if (want.files) {
    const names = (files) => Object.keys(files).sort().join(' ');
    if (names(got.files) !== names(want.files)) fail(`files ${names(got.files)}, expected ${names(want.files)}`);
    for (const [name, bytes] of Object.entries(want.files)) {
      if (!got.files[name].equals(bytes)) fail(`${name} differs from the console program's`);
    }
  }
}

// Small IDX files: `count` images of rows x columns, pixel k of image i (i * 7 + k) % 256.
function idxPair(count, rows, columns) {
  const be32 = (n) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  const images = [0, 0, 8, 3, ...be32(count), ...be32(rows), ...be32(columns)];
  for (let i = 0; i < count; ++i) for (let k = 0; k < rows * columns; ++k) images.push((i * 7 + k) % 256);
  const labels = [0, 0, 8, 1, ...be32(count)];
  for (let i = 0; i < count; ++i) labels.push(i % 10);
  return { 'i.idx': Buffer.from(images), 'l.idx': Buffer.from(labels) };
}

async function varnokSuite() {
  const varnokBin = process.env.VARNOK_BIN;
  const dataBin = process.env.VARNOK_DATA_BIN;
  if (!varnokBin || !dataBin) fail('VARNOK_BIN and VARNOK_DATA_BIN name the console programs');
  const page = await openPage();
  const exampleFiles = {};
  for (const name of ['digits.pat', 'distorted.pat']) exampleFiles[name] = readFileSync(join(examples, name));

  for (const name of readdirSync(varnokGolden).sort()) {
    const dir = join(varnokGolden, name);
    await check(`varnok golden ${name}`, async () => {
      const args = readFileSync(join(dir, 'args'), 'utf8').split('\n').slice(0, -1);
      const files = { ...exampleFiles };
      for (const [file, bytes] of Object.entries(filesOf(dir))) {
        if (file !== 'args' && !file.startsWith('expected.')) files[file] = bytes;
      }
      const golden = {
        stdout: readFileSync(join(dir, 'expected.stdout')),
        stderr: readIf(join(dir, 'expected.stderr')),
        status: Number(readFileSync(join(dir, 'expected.status'), 'utf8')),
      };
      const got = await runInPage(page, 'varnok', args, files);
      expectSame(golden, got);
      expectSame(runNative(varnokBin, args, files), got);
    });
  }

  // Real work and data sets, each run by the console program and in the page.
  const model = runNative(varnokBin, ['-t7', '-a', '--save-model=m.txt', 'digits'], exampleFiles).files['m.txt'];
  const idx = idxPair(40, 8, 6);
  const csv = Buffer.from('3,0,1,2,3\n1,4,5,6,7\n0,8,9,10,11\n');
  const libsvm = Buffer.from('1 1:0.5 4:2\n0 2:1.25\n1 3:-1e-3 1:7\n');
  const cases = [
    ['varnok', 'train, save, predict', ['-t7', '-a', '-qdistorted', '--save-model=m.txt', '--predictions=p.txt', '-l3', 'digits'], exampleFiles],
    ['varnok', 'fractional, start over', ['-t5', '-f1.5', '-r2', '-o', '-l2', '--max-passes=6', 'digits.pat'], exampleFiles],
    ['varnok', 'a saved model loaded, scored', ['--load-model=m.txt', '--max-passes=1', '-t7', '-a', '--score=digits.pat', '-qdistorted', 'digits'], { ...exampleFiles, 'm.txt': model }],
    ['varnok', 'a gzip-compressed pattern file', ['-t7', '-a', '-qdistorted', 'digits.pat.gz'],
      { 'digits.pat.gz': gzipSync(exampleFiles['digits.pat']), 'distorted.pat': exampleFiles['distorted.pat'] }],
    ['varnok', 'the learning curve and the templates', ['-t7', '-a', '--plot=curve.svg', '--templates=t.svg', 'digits'], exampleFiles],
    ['varnok', 'quiet, threads asked for', ['-t7', '-i2', '--quiet', '--threads=4', 'digits'], exampleFiles],
    ['varnok-data', 'from-idx pooled', ['from-idx', 'i.idx', 'l.idx', '--pool=2', '--labels=labels.txt', '--output=d.pat'], idx],
    ['varnok-data', 'from-idx gzip-compressed', ['from-idx', 'i.idx.gz', 'l.idx.gz', '--crop=1', '--count=9'],
      { 'i.idx.gz': gzipSync(idx['i.idx']), 'l.idx.gz': gzipSync(idx['l.idx']) }],
    ['varnok-data', 'from-csv', ['from-csv', 'd.csv', '--rows=2', '--columns=2', '--output=c.pat'], { 'd.csv': csv }],
    ['varnok-data', 'from-libsvm', ['from-libsvm', 'd.svm', '--rows=2', '--columns=2'], { 'd.svm': libsvm }],
    ['varnok-data', 'check', ['check', 'digits.pat'], exampleFiles],
    ['varnok-data', 'check finds a fault', ['check', 'd.csv'], { 'd.csv': csv }],
    ['varnok-data', 'a missing file', ['from-idx', 'nosuch', 'l.idx'], idx],
    ['varnok-data', 'an unknown option', ['from-idx', 'i.idx', 'l.idx', '--pooling=2'], idx],
    ['varnok-data', '--help', ['--help'], {}],
  ];
  for (const [program, name, args, files] of cases) {
    await check(`${program} in the page as in the console: ${name}`, async () => {
      const want = runNative(program === 'varnok' ? varnokBin : dataBin, args, files);
      const got = await runInPage(page, program, args, files);
      // The page hands the program .gz input inflated; the files are otherwise the same.
      expectSame(want, got);
    });
  }

  await check('varnok-data: a .gz file that is no gzip stream is shown as such', async () => {
    const message = await page.evaluate(() =>
      classicNets
        .run('varnok-data', ['check', 'x.gz'], { files: { 'x.gz': Uint8Array.from([0x1f, 0x8b, 8, 0, 1, 2]) } })
        .then(() => 'ran', (e) => e.message));
    if (!message.startsWith('x.gz could not be decompressed: ')) fail(message);
  });

  if (page.errors.length) fail(`script errors: ${page.errors.join('; ')}`);
  await page.close();
  await varnokPageSuite(varnokBin, dataBin, exampleFiles);
}

// The varnok section as a student uses it: its controls, command line, address, runs and Stop.
async function varnokPageSuite(varnokBin, dataBin, exampleFiles) {
  const page = await openPage({ hash: '#varnok' });
  await page.waitForFunction(() => 'digits.pat' in classicNets.varnok.files(), { timeout: timeoutMs });
  const line = () => page.$eval('#vk-command', (e) => e.value);
  const status = () => textOf(page, 'vk-status');
  const runToEnd = async () => {
    await press(page, 'Run');
    await waitText(page, 'vk-status', 'exit status');
  };

  await check('varnok run from the page controls, the command line shown', async () => {
    const first = await line();
    if (first !== 'varnok -a -t7 -qdistorted.pat --plot=curve.svg --templates=templates.svg digits.pat') fail(`the command line reads "${first}"`);
    await choose(page, 'Correction', 'f');
    await fill(page, 'Increment or lambda', '1.5');
    await fill(page, 'TLUs per committee (-t)', '5');
    await choose(page, 'Logging (-l)', '3');
    await fill(page, 'Most passes (--max-passes)', '40');
    const changed = await line();
    const args = ['-f1.5', '-t5', '-qdistorted.pat', '--plot=curve.svg', '--templates=templates.svg', '-l3', '--max-passes=40', 'digits.pat'];
    if (changed !== `varnok ${args.join(' ')}`) fail(`then "${changed}"`);
    await runToEnd();
    const shown = await textOf(page, 'vk-output');
    const want = runNative(varnokBin, args, exampleFiles);
    const both = maskSeconds(want.stdout.toString() + want.stderr.toString());
    if (maskSeconds(shown) !== both) fail(`the pane: ${describeDifference(both, maskSeconds(shown))}`);
    // The pictures beside the output are the program's, and downloadable with its files.
    const pictures = await page.$$eval('#vk-pictures img', (images) =>
      Promise.all(images.map((image) => fetch(image.src).then((r) => r.text()).then((text) => [image.alt, text]))));
    const names = pictures.map(([alt]) => alt).sort().join(', ');
    if (names !== "varnok's picture curve.svg, varnok's picture templates.svg") fail(`pictures shown: ${names}`);
    for (const [alt, text] of pictures) {
      const name = alt.split(' ').pop();
      if (text !== want.files[name].toString()) fail(`${name} shown is not the console's`);
    }
    for (const name of ['curve.svg', 'templates.svg']) await named(page, `Download ${name}`, 'button');
    if (!(await status()).startsWith('varnok ended with exit status 0. It wrote curve.svg')) fail(await status());
    // Focus stays on the button pressed.
    const focused = await page.evaluate(() => document.activeElement.textContent);
    if (focused !== 'Run') fail(`the focus went to "${focused}"`);
    // The training file list offers pattern files, not pictures.
    const offered = await page.$$eval('#vk-file option', (o) => o.map((e) => e.value).join(' '));
    if (offered !== ' digits.pat distorted.pat') fail(`the training files offered: "${offered}"`);
  });

  await check('every correction run to its statistics', async () => {
    const methods = await page.$$eval('#vk-method option', (o) => o.map((e) => [e.value, e.textContent]));
    if (methods.map(([, text]) => text).join(', ') !== '-a absolute, -r fixed increment, -f fractional') {
      fail(`the corrections offered: ${methods.map(([, t]) => t).join(', ')}`);
    }
    for (const [value, amount, word] of [['a', '', '-a'], ['r', '2', '-r2'], ['f', '1.5', '-f1.5']]) {
      await page.$eval('#vk-command', (e) => (e.value = ''));
      await fill(page, 'Command line', 'varnok -t7 --max-passes=200 digits.pat');
      await choose(page, 'Correction', value);
      if (amount) await fill(page, 'Increment or lambda', amount);
      // The correction chosen last goes before the file, as the controls add their words.
      const args = ['-t7', '--max-passes=200', word, 'digits.pat'];
      if ((await line()) !== `varnok ${args.join(' ')}`) fail(`${word}: the line reads "${await line()}"`);
      await runToEnd();
      const shown = maskSeconds(await textOf(page, 'vk-output'));
      const want = runNative(varnokBin, args, exampleFiles);
      const both = maskSeconds(want.stdout.toString() + want.stderr.toString());
      if (shown !== both) fail(`${word}: ${describeDifference(both, shown)}`);
      if (!/number of passes thru file: \d+\n[^]*maximum element magnitude/.test(shown)) fail(`${word}: no statistics`);
    }
  });

  await check('the command line and the controls are one setting', async () => {
    await fill(page, 'Command line', "varnok -r3 -t5 --keep-best --validation digits.pat --frobnicate=7 -i2 'my digits.pat'");
    const shownBy = await page.evaluate(() => ({
      method: document.getElementById('vk-method').value,
      amount: document.getElementById('vk-amount').value,
      tlus: document.getElementById('vk-tlus').value,
      keep: document.getElementById('vk-keep-best').checked,
      validation: document.getElementById('vk-validation').value,
      file: document.getElementById('vk-file').value,
    }));
    const want = { method: 'r', amount: '3', tlus: '5', keep: true, validation: 'digits.pat', file: 'my digits.pat' };
    if (JSON.stringify(shownBy) !== JSON.stringify(want)) fail(`the controls show ${JSON.stringify(shownBy)}`);
    // A control changed: the words it cannot show stay where they were typed.
    await fill(page, 'TLUs per committee (-t)', '9');
    const kept = "varnok -r3 -t9 --keep-best --validation digits.pat --frobnicate=7 -i2 'my digits.pat'";
    if ((await line()) !== kept) fail(`after a control: "${await line()}"`);
    // Every long option a student needs, from its control; the digits' codes as a book.
    const book = `varnok-code-book 1\ncommittees 4\n${[...Array(10).keys()].map((d) => `${d} ${d}\n`).join('')}`;
    const scratch = mkdtempSync(join(tmpdir(), 'classic-nets-book-'));
    writeFileSync(join(scratch, 'digits.codes'), book);
    await (await page.$('#varnok-pick')).uploadFile(join(scratch, 'digits.codes'));
    await page.waitForFunction(() => 'digits.codes' in classicNets.varnok.files(), { timeout: timeoutMs });
    rmSync(scratch, { recursive: true, force: true });
    await fill(page, 'Command line', 'varnok -a -t7 digits.pat');
    const controls = [
      ['Validation file (--validation)', 'select', 'digits.pat', '--validation=digits.pat'],
      ['Validate every (--validate-every)', 'fill', '2', '--validate-every=2'],
      ['Keep the best pass (--keep-best)', 'check', null, '--keep-best'],
      ['Patience (--patience)', 'fill', '4', '--patience=4'],
      ['Shuffle seed (--shuffle)', 'fill', '11', '--shuffle=11'],
      ['Shrinking corrections (--shrink)', 'fill', '3', '--shrink=3'],
      ['Vote margin (--margin)', 'fill', '3', '--margin=3'],
      ['Only known codes (--known-codes)', 'check', null, '--known-codes'],
      ['Score file (--score)', 'select', 'digits.pat', '--score=digits.pat'],
      ['Code book (--code-book)', 'select', 'digits.codes', '--code-book=digits.codes'],
      ['Confusion (--confusion)', 'fill', 'confusion.svg', '--confusion=confusion.svg'],
      ['Quiet (--quiet)', 'check', null, '--quiet'],
      ['Save model (--save-model)', 'fill', 'm.txt', '--save-model=m.txt'],
      ['Predictions (--predictions)', 'fill', 'p.txt', '--predictions=p.txt'],
      ['Remember (-q)', 'select', 'distorted.pat', '-qdistorted.pat'],
      ['Start over on error (-o)', 'check', null, '-o'],
      ['Threads (--threads)', 'fill', '1', '--threads=1'],
    ];
    const words = [];
    for (const [name, how, value, word] of controls) {
      if (how === 'select') await choose(page, name, value);
      else if (how === 'fill') await fill(page, name, value);
      else await (await named(page, name)).click();
      words.push(word);
      const want = `varnok -a -t7 ${words.join(' ')} digits.pat`;
      if ((await line()) !== want) fail(`after "${name}": "${await line()}", expected "${want}"`);
    }
    // A control taken back takes its word away; the run is then the console's, byte for byte
    // (--quiet's progress, rewritten in place in the pane, has a check of its own).
    await (await named(page, 'Quiet (--quiet)')).click();
    if ((await line()).includes('--quiet')) fail(`--quiet stayed: ${await line()}`);
    await runToEnd();
    const args = (await line()).split(' ').slice(1);
    const shown = maskSeconds(await textOf(page, 'vk-output'));
    const native = runNative(varnokBin, args, { ...exampleFiles, 'digits.codes': Buffer.from(book) });
    const both = maskSeconds(native.stdout.toString() + native.stderr.toString());
    if (shown !== both) fail(`the run of every control: ${describeDifference(both, shown)}`);
    if (!shown.includes("confusion matrix (rows: the file's labels")) fail('no confusion matrix in labels');
  });

  await check('the address holds the setup, and a copied link gives it again', async () => {
    await fill(page, 'Command line', 'varnok -f1.5 -t3 --shuffle=5 --plot=c.svg distorted.pat');
    const context = browser.defaultBrowserContext();
    await context.overridePermissions(address, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await press(page, 'Copy link');
    await waitText(page, 'link-status', 'copied');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const want = `${address}#varnok=${encodeURIComponent('varnok -f1.5 -t3 --shuffle=5 --plot=c.svg distorted.pat')}`;
    if (copied !== want) fail(`copied "${copied}", expected "${want}"`);
    const other = await openPage({ hash: copied.slice(address.length) });
    const restored = await other.evaluate(() => ({
      line: document.getElementById('vk-command').value,
      shown: !document.getElementById('varnok').hidden,
      method: document.getElementById('vk-method').value,
      tlus: document.getElementById('vk-tlus').value,
    }));
    if (JSON.stringify(restored) !== JSON.stringify({ line: 'varnok -f1.5 -t3 --shuffle=5 --plot=c.svg distorted.pat', shown: true, method: 'f', tlus: '3' })) {
      fail(`the new page shows ${JSON.stringify(restored)}`);
    }
    // A control changed there writes the address at once.
    await fill(other, 'TLUs per committee (-t)', '4');
    const hash = await other.evaluate(() => location.hash);
    if (hash !== `#varnok=${encodeURIComponent('varnok -f1.5 -t4 --shuffle=5 --plot=c.svg distorted.pat')}`) fail(`the address became ${hash}`);
    // varnok-data's setting, and the other sections, by address too.
    const data = 'varnok-data from-csv d.csv --rows=2 --columns=2';
    await other.goto(`${address}#varnok-data=${encodeURIComponent(data)}`);
    await other.waitForFunction(() => window.classicNets, { timeout: timeoutMs });
    const dataShown = await other.evaluate(() => [document.getElementById('vd-command').value, document.getElementById('varnok-data').open,
      document.getElementById('vd-rows').value]);
    if (dataShown.join('|') !== `${data}|true|2`) fail(`#varnok-data shows ${dataShown.join(' | ')}`);
    await other.goto(`${address}#assocmem=${encodeURIComponent('--delay=0 --plot=assocmem.svg')}`);
    await other.waitForFunction(() => window.classicNets, { timeout: timeoutMs });
    const delay = await other.evaluate(() => [document.getElementById('assocmem').hidden, document.getElementById('assocmem-delay').value]);
    if (delay.join() !== 'false,0') fail(`#assocmem shows ${delay.join()}`);
    if (other.errors.length) fail(`script errors: ${other.errors.join('; ')}`);
    await other.close();
  });

  await check('varnok-data converts, says what it wrote, and varnok trains on it', async () => {
    const scratch = mkdtempSync(join(tmpdir(), 'classic-nets-pick-'));
    const idx = idxPair(40, 8, 6);
    writeFileSync(join(scratch, 'images.idx'), idx['i.idx']);
    writeFileSync(join(scratch, 'labels.idx'), idx['l.idx']);
    writeFileSync(join(scratch, 'd.csv'), '3,0,1,2,3\n');
    await (await page.$('#varnok-pick')).uploadFile(join(scratch, 'images.idx'), join(scratch, 'labels.idx'), join(scratch, 'd.csv'));
    await page.waitForFunction(() => 'd.csv' in classicNets.varnok.files(), { timeout: timeoutMs });
    rmSync(scratch, { recursive: true, force: true });
    await page.click('#varnok-data summary');
    await choose(page, 'Format', 'from-idx');
    const picked = await page.evaluate(() => [document.getElementById('vd-input').value, document.getElementById('vd-labels').value]);
    if (picked.join() !== 'images.idx,labels.idx') fail(`IDX offers ${picked.join()}`);
    await fill(page, 'Pool (--pool)', '2');
    await fill(page, 'Output (--output)', 'small.pat');
    const dataLine = await page.$eval('#vd-command', (e) => e.value);
    // The form's own --output (data.pat at first) renamed where it stands.
    if (dataLine !== 'varnok-data from-idx images.idx labels.idx --output=small.pat --pool=2') fail(`the varnok-data line: ${dataLine}`);
    await press(page, 'Convert');
    await waitText(page, 'vd-status', 'wrote');
    const said = await textOf(page, 'vd-status');
    const want = runNative(dataBin, ['from-idx', 'images.idx', 'labels.idx', '--output=small.pat', '--pool=2'],
      { 'images.idx': idx['i.idx'], 'labels.idx': idx['l.idx'] });
    const size = want.files['small.pat'].length;
    if (said !== `varnok-data wrote small.pat (${size} bytes). It is now varnok's training file.`) fail(said);
    const offered = await page.$$eval('#vk-file option', (o) => o.map((e) => e.value));
    if (offered.includes('d.csv') || offered.includes('images.idx')) fail(`the training files offered: ${offered.join(' ')}`);
    // Run runs varnok on it, not the conversion again.
    if (!(await line()).endsWith(' small.pat')) fail(`varnok's line: ${await line()}`);
    await fill(page, 'Command line', 'varnok -a -t3 --max-passes=3 small.pat');
    await runToEnd();
    if (!(await textOf(page, 'vk-output')).includes('number of passes thru file: 3')) fail('varnok did not train on small.pat');
    // Spread codes: the book written beside the data, offered to varnok's Code book.
    await choose(page, 'Codes (--codes)', 'spread');
    await fill(page, 'Output (--output)', 'spread.pat');
    const spreadLine = await page.$eval('#vd-command', (e) => e.value);
    if (spreadLine !== 'varnok-data from-idx images.idx labels.idx --output=spread.pat --pool=2 --codes=spread') fail(`the varnok-data line: ${spreadLine}`);
    await press(page, 'Convert');
    await waitText(page, 'vd-status', 'wrote');
    const spread = runNative(dataBin, ['from-idx', 'images.idx', 'labels.idx', '--output=spread.pat', '--pool=2', '--codes=spread'],
      { 'images.idx': idx['i.idx'], 'labels.idx': idx['l.idx'] });
    const files = await page.evaluate(() => Object.fromEntries(['spread.pat', 'spread.codes']
      .map((name) => [name, [...(classicNets.varnok.files()[name] || [])]])));
    for (const name of ['spread.pat', 'spread.codes'])
      if (!Buffer.from(files[name]).equals(spread.files[name])) fail(`${name} differs from the console's`);
    const books = await page.$$eval('#vk-book option', (o) => o.map((e) => e.value));
    if (!books.includes('spread.codes')) fail(`the code books offered: ${books.join(' ')}`);
    await choose(page, 'Codes (--codes)', '');
    await page.click('#varnok-data summary');
  });

  await check('a failed run shows no picture of an earlier one', async () => {
    await fill(page, 'Command line', 'varnok -a -t7 --plot=curve.svg digits.pat');
    await runToEnd();
    if (!(await page.$('#vk-pictures img'))) fail('no picture after a run');
    await fill(page, 'Command line', 'varnok -a -t7 --plot=curve.svg nosuch.pat');
    await runToEnd();
    if (!(await status()).includes('exit status 1')) fail(await status());
    if (await page.$('#vk-pictures img')) fail("the earlier run's picture is still shown");
  });

  // A run that prints without end, the console's log at its default level, set as the
  // student of the report set it: the page answers, its heap stays small, Stop ends it.
  await check('a never-ending run at the default log level: the page answers, Stop ends it', async () => {
    await fill(page, 'Command line', 'varnok digits.pat');
    await choose(page, 'Correction', 'f');
    await fill(page, 'Increment or lambda', '0.5');
    await fill(page, 'TLUs per committee (-t)', '7');
    await choose(page, 'Remember (-q)', 'distorted.pat');
    await fill(page, 'Most passes (--max-passes)', '1000000');
    if ((await line()) !== 'varnok -f0.5 -t7 -qdistorted.pat --max-passes=1000000 digits.pat') fail(`the line: ${await line()}`);
    await press(page, 'Run');
    await waitText(page, 'vk-output', 'pass #');
    let slowest = 0;
    let heap = 0;
    let workerHeap = 0;
    const started = Date.now();
    while (Date.now() - started < 12000) {
      const asked = performance.now();
      await page.evaluate(() => 0);
      slowest = Math.max(slowest, performance.now() - asked);
      await sleep(100);
      if (Date.now() - started > 11000 && !heap) {
        heap = (await page.metrics()).JSHeapUsedSize;
        for (const worker of page.workers()) workerHeap = Math.max(workerHeap, (await worker.client.send('Runtime.getHeapUsage')).usedSize);
      }
    }
    const shownLines = (await textOf(page, 'vk-output')).split('\n').length;
    const note = await textOf(page, 'vk-left-out');
    console.log(`  12 s: slowest round trip ${slowest.toFixed(0)} ms, script heap ${(heap / 1e6).toFixed(1)} MB (worker ${(workerHeap / 1e6).toFixed(1)} MB), ${note}`);
    if (slowest >= 100) fail(`a round trip took ${slowest.toFixed(0)} ms`);
    if (heap >= 300e6 || workerHeap >= 300e6) fail(`the script heap reached ${heap} bytes (the worker's ${workerHeap})`);
    if (shownLines > 2001) fail(`the pane holds ${shownLines} lines`);
    if (!/^[\d,]+ earlier lines are left out here/.test(note)) fail(`the pane says "${note}"`);
    if (await status() !== 'varnok is running.') fail(`it ended by itself: ${await status()}`);
    await press(page, 'Stop (as Ctrl-C)');
    const asked = Date.now();
    await waitText(page, 'vk-status', 'exit status');
    const took = Date.now() - asked;
    console.log(`  Stop ended it in ${took} ms`);
    if (took > 1000) fail(`Stop took ${took} ms`);
    if ((await status()) !== 'varnok ended with exit status 0.') fail(await status());
    const shown = await textOf(page, 'vk-output');
    if (!/\nnumber of passes thru file: \d+\n/.test(shown) || !shown.includes('Now in the Recognition Phase:')) {
      fail(`the work was not kept:\n${shown.slice(-1500)}`);
    }
    const focused = await page.evaluate(() => document.activeElement.id);
    if (focused !== 'vk-stop') fail(`the focus went to "${focused}"`);
    // The whole output, downloaded: more than the pane shows, ending as it does.
    const whole = await page.evaluate(async () => {
      let blob = null;
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        blob = this.href;
      };
      document.getElementById('vk-download-output').click();
      HTMLAnchorElement.prototype.click = click;
      const bytes = await (await fetch(blob)).blob();
      const tail = await bytes.slice(bytes.size - 2000).text();
      return { size: bytes.size, tail };
    });
    if (whole.size < 10 * shown.length || !shown.endsWith(whole.tail)) fail(`the download holds ${whole.size} bytes`);
  });

  await check('--quiet: the progress line rewritten in place, Stop within a second', async () => {
    await fill(page, 'Command line', 'varnok -f0.5 -t7 --quiet --max-passes=1000000 digits.pat');
    await press(page, 'Run');
    await waitText(page, 'vk-output', 'pass ');
    await sleep(2000);
    const shown = await textOf(page, 'vk-output');
    const progress = shown.split('\n').filter((l) => /pass \d+: missed/.test(l));
    if (progress.length !== 1) fail(`${progress.length} progress lines shown:\n${shown.slice(0, 1500)}`);
    await press(page, 'Stop (as Ctrl-C)');
    const asked = Date.now();
    await waitText(page, 'vk-status', 'exit status');
    if (Date.now() - asked > 1000) fail(`Stop took ${Date.now() - asked} ms`);
    const after = await textOf(page, 'vk-output');
    if (!after.includes('training stopped by SIGINT')) fail(`no stopped line:\n${after.slice(-1500)}`);
  });

  await check('varnok Stop ends a long pass, the work kept', async () => {
    let text = 'hdr 1 1 8\n';
    let seed = 7;
    const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) % 10);
    for (let r = 0; r < 60000; ++r) {
      for (let k = 0; k < 8; ++k) text += `${next()} `;
      text += `${r % 2}\n`;
    }
    // A file picked as the user would: written out, chosen, read by the browser.
    const pick = async (name, content) => {
      const scratch = mkdtempSync(join(tmpdir(), 'classic-nets-pick-'));
      writeFileSync(join(scratch, name), content);
      await (await page.$('#varnok-pick')).uploadFile(join(scratch, name));
      await page.waitForFunction((name) => name in classicNets.varnok.files(), { timeout: timeoutMs }, name);
      rmSync(scratch, { recursive: true, force: true });
    };
    // Waits for the pictures shown to change.
    const drawn = () => page.$eval('#vk-pictures', (e) => [...e.querySelectorAll('img')].map((i) => i.src).join());
    const redrawn = async () => {
      const before = await drawn();
      await page.waitForFunction((before) => {
        const src = [...document.querySelectorAll('#vk-pictures img')].map((i) => i.src).join();
        return src && src !== before;
      }, { timeout: timeoutMs }, before);
    };
    await pick('long.pat', text);
    await fill(page, 'Command line', 'varnok -t32767 -a --quiet -qdistorted long.pat');
    await press(page, 'Run');
    await waitText(page, 'vk-output', 'initializing');
    await sleep(300);
    await press(page, 'Stop (as Ctrl-C)');
    const stoppedAt = Date.now();
    await waitText(page, 'vk-status', 'exit status');
    const took = Date.now() - stoppedAt;
    const shown = await textOf(page, 'vk-output');
    if ((await status()) !== 'varnok ended with exit status 0.') fail(await status());
    if (!/\ntraining stopped by SIGINT before a clean pass: the last pass, cut short, missed [0-9]+ of [0-9]+ records\n/.test(shown)) {
      fail(`no stopped line in:\n${shown.slice(-2000)}`);
    }
    if (!shown.includes('number of passes thru file: 1\n')) fail('not one pass');
    if (!shown.includes('Now in the Recognition Phase:')) fail('no recognition after the stop');
    console.log(`  Stop cut a pass short in ${took} ms`);
    if (took > 1000) fail(`answered the stop in ${took} ms`);

    // Passes that never come out clean: the learning curve and the templates are redrawn
    // while they go on.
    await fill(page, 'Command line', 'varnok -t3 -a --quiet --plot=live.svg --templates=weights.svg long.pat');
    await press(page, 'Run');
    await page.waitForFunction(() => document.querySelectorAll('#vk-pictures img').length === 2, { timeout: timeoutMs });
    await redrawn();
    const templates = () => page.$eval('#vk-pictures img[alt$="weights.svg"]', (i) => i.src);
    const before = await templates();
    await page.waitForFunction((before) => document.querySelector('#vk-pictures img[alt$="weights.svg"]').src !== before,
      { timeout: timeoutMs }, before).catch(() => fail('the templates were not redrawn while it trained'));
    if ((await status()).includes('exit status')) fail('it ended by itself');
    await press(page, 'Stop (as Ctrl-C)');
    await waitText(page, 'vk-status', 'exit status 0');

    // Two committees on two threads: the passes after the first go committee by committee,
    // where the page has no threads, on its one, and Stop acts there too.
    await fill(page, 'Command line', 'varnok -t3 -a --threads=2 --quiet --plot=two.svg two.pat');
    await pick('two.pat', text.replace('hdr 1 1 8\n', 'hdr 2 1 8\n'));
    await press(page, 'Run');
    await page.waitForFunction(() => document.querySelector('#vk-pictures img'), { timeout: timeoutMs });
    await redrawn();
    await redrawn();
    await press(page, 'Stop (as Ctrl-C)');
    await waitText(page, 'vk-status', 'exit status');
    if (!(await status()).startsWith('varnok ended with exit status 0.')) fail(`two committees: ${await status()}`);
    const twoShown = await textOf(page, 'vk-output');
    if (!/\ntraining stopped by SIGINT before a clean pass/.test(twoShown)) fail(`two committees, no stopped line in:\n${twoShown.slice(-2000)}`);
  });

  await check("varnok's worker and WebAssembly loaded once for every run", async () => {
    const count = (path) => served.filter((p) => p === path).length;
    console.log(`  varnok.wasm served ${count('/varnok.wasm')} times, varnok-data.wasm ${count('/varnok-data.wasm')}, the worker ${count('/training_worker.js')}`);
    // Once for the page of the golden cases, once for this one: dozens of runs between them.
    for (const path of ['/varnok.wasm', '/varnok-data.wasm', '/training_worker.js']) {
      if (count(path) !== 2) fail(`${path} served ${count(path)} times`);
    }
  });

  await check('Stop pressed again ends the run at once, and the next run starts afresh', async () => {
    await fill(page, 'Command line', 'varnok -t32767 -a --quiet long.pat');
    await press(page, 'Run');
    await waitText(page, 'vk-output', 'initializing');
    await press(page, 'Stop (as Ctrl-C)');
    await press(page, 'End at once (loses the work)');
    await waitText(page, 'vk-status', 'did not end');
    if ((await status()) !== 'varnok did not end: ended at once by the second Stop') fail(await status());
    if (await page.$eval('#failure', (e) => !e.hidden)) fail('an end asked for is shown as a failure');
    await fill(page, 'Command line', 'varnok -a -t7 digits.pat');
    await runToEnd();
    if (!(await status()).startsWith('varnok ended with exit status 0.')) fail(`the next run: ${await status()}`);
  });
  if (page.errors.length) fail(`script errors: ${page.errors.join('; ')}`);
}

// ---- the page itself

function siteBytes(dir) {
  let total = 0;
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    const info = statSync(path);
    total += info.isDirectory() ? siteBytes(path) : info.size;
  }
  return total;
}

async function pageSuite() {
  await check('the site is under 5 MB', async () => {
    const bytes = siteBytes(site);
    console.log(`  the site holds ${bytes} bytes`);
    if (bytes >= 5 * 1024 * 1024) fail(`the site holds ${bytes} bytes`);
  });
  await check('the page starts both programs with no script error', async () => {
    const page = await openPage();
    await page.waitForFunction(
      () => document.getElementById('drell-output').textContent.endsWith('Quit) => '),
      { timeout: timeoutMs },
    );
    await page.waitForFunction(
      () => document.getElementById('assocmem-screen').textContent.includes('Press any key'),
      { timeout: timeoutMs },
    );
    if (page.errors.length) fail(`script errors: ${page.errors.join('; ')}`);
    await page.close();
  });
  await check('without WebAssembly the page says so', async () => {
    const page = await openPage({ beforeLoad: () => delete window.WebAssembly });
    const shown = await page.$eval('#failure', (e) => (e.hidden ? '' : e.textContent));
    if (!shown.startsWith('This browser cannot run WebAssembly')) fail(`the page shows "${shown}"`);
    await page.close();
  });
  await check('a program that cannot be loaded is shown as failed', async () => {
    const page = await browser.newPage();
    await page.setRequestInterception(true);
    page.on('request', (request) =>
      request.url().endsWith('/drell.wasm') ? request.respond({ status: 404, body: 'gone' }) : request.continue());
    await page.goto(address, { waitUntil: 'load' });
    await page
      .waitForFunction(() => document.getElementById('failure').textContent.startsWith('drell could not run: '), {
        timeout: timeoutMs,
      })
      .catch(async () => fail(`the page shows "${await page.$eval('#failure', (e) => e.textContent)}"`));
    await page.close();
  });
  await check('the keyboard reaches every control of each section', async () => {
    const page = await openPage();
    const wanted = {
      drell: ['drell-start', 'drell-end', 'drell-line', 'copy-link'],
      assocmem: ['assocmem-delay', 'assocmem-args', 'assocmem-start', 'assocmem-screen', 'assocmem-pick'],
      varnok: ['vk-file', 'vk-method', 'vk-tlus', 'vk-quiet', 'vk-command', 'vk-run', 'vk-stop', 'vk-terminal', 'varnok-pick'],
    };
    for (const [section, ids] of Object.entries(wanted)) {
      await (await named(page, `${section} ${{ drell: 'back-propagation', assocmem: 'associative memory', varnok: 'committees of TLUs' }[section]}`, 'link')).click();
      await page.waitForFunction((section) => !document.getElementById(section).hidden, {}, section);
      const reached = new Set();
      for (let i = 0; i < 150 && reached.size < ids.length; ++i) {
        await page.keyboard.press('Tab');
        const id = await page.evaluate(() => document.activeElement && document.activeElement.id);
        if (ids.includes(id)) reached.add(id);
      }
      const missed = ids.filter((id) => !reached.has(id));
      if (missed.length) fail(`${section}: Tab never reached ${missed.join(', ')}`);
    }
    const labels = await page.evaluate(() =>
      ['drell-output', 'assocmem-screen', 'vk-output'].map((id) => document.getElementById(id).getAttribute('aria-label')));
    if (labels.some((label) => !label)) fail('a terminal pane has no name for screen readers');
    const unnamed = await page.evaluate(() =>
      [...document.querySelectorAll('input, select')].filter((e) => e.type !== 'hidden' && !e.labels.length && !e.getAttribute('aria-label')).map((e) => e.id));
    if (unnamed.length) fail(`inputs without a label: ${unnamed.join(', ')}`);
    await page.close();
  });

  await check('drell has the focus at load, its caret after the prompt', async () => {
    const page = await openPage();
    await page.waitForFunction(() => document.getElementById('drell-output').textContent.endsWith('Quit) => '), { timeout: timeoutMs });
    const where = await page.evaluate(() => {
      const output = document.getElementById('drell-output');
      const range = document.createRange();
      const text = output.lastChild;
      range.setStart(text, text.length - 3);
      range.setEnd(text, text.length - 1);
      const prompt = range.getBoundingClientRect();
      const line = document.getElementById('drell-line').getBoundingClientRect();
      return { focused: document.activeElement.id, promptRight: prompt.right, promptTop: prompt.top, lineLeft: line.left, lineTop: line.top, lineBottom: line.bottom };
    });
    if (where.focused !== 'drell-line') fail(`the focus is on "${where.focused}"`);
    if (where.lineTop > where.promptTop + 4 || where.lineBottom < where.promptTop || where.lineLeft < where.promptRight) {
      fail(`the reply line is not after the prompt: ${JSON.stringify(where)}`);
    }
    await page.close();
  });

  // Each section with its work under way: drell after a Learn, assocmem's screen, varnok
  // after a run with its pictures.
  const busy = async (width, section) => {
    const page = await openPage({ width, hash: `#${section}` });
    if (section === 'drell') {
      await page.waitForFunction(() => document.getElementById('drell-output').textContent.endsWith('=> '), { timeout: timeoutMs });
      await press(page, 'Set up step 2: Teach it: Learn');
      await page.waitForFunction(() => !document.getElementById('drell-plot').hidden, { timeout: timeoutMs });
    } else if (section === 'assocmem') {
      // A pair learnt, A damaged, B cleared, then run: the picture comes.
      await press(page, 'Set up step 4: Recall from a damaged A');
      await page.waitForFunction(() => classicNets.assocmem.screen().includes('Vector A'), { timeout: timeoutMs });
      await sleep(500);
      await page.evaluate(() => classicNets.assocmem.keys('4'));
      await page.waitForFunction(() => !document.getElementById('assocmem-plot').hidden, { timeout: timeoutMs });
    } else {
      await page.waitForFunction(() => 'digits.pat' in classicNets.varnok.files(), { timeout: timeoutMs });
      await press(page, 'Run');
      await waitText(page, 'vk-status', 'exit status');
    }
    return page;
  };
  await check('no sideways scrolling at 390 px, the pictures full width', async () => {
    for (const section of ['drell', 'assocmem', 'varnok']) {
      const page = await busy(390, section);
      const sizes = await page.evaluate((section) => ({
        page: document.documentElement.scrollWidth,
        screen: document.getElementById('assocmem-screen').getBoundingClientRect().right,
        pictures: [...document.querySelectorAll(`#${section} .pictures img`)].map((i) => i.getBoundingClientRect().width),
      }), section);
      if (sizes.page > 390) fail(`${section}: the page is ${sizes.page} px wide`);
      if (section === 'assocmem' && sizes.screen > 390) fail(`assocmem's screen reaches ${sizes.screen} px`);
      if (!sizes.pictures.length) fail(`${section}: no picture`);
      for (const width of sizes.pictures) if (width < 340) fail(`${section}: a picture ${width} px wide`);
      if (page.errors.length) fail(`script errors: ${page.errors.join('; ')}`);
      await page.close();
    }
  });
  await check('at 1280 px the pictures stand beside the output', async () => {
    for (const [section, pane] of [['drell', 'drell-terminal'], ['varnok', 'vk-terminal']]) {
      const page = await busy(1280, section);
      const place = await page.evaluate((section, pane) => ({
        pane: document.getElementById(pane).getBoundingClientRect().toJSON(),
        picture: document.querySelector(`#${section} .pictures img`).getBoundingClientRect().toJSON(),
      }), section, pane);
      if (place.picture.left < place.pane.right || place.picture.top > place.pane.bottom) {
        fail(`${section}: the picture is not beside the output: ${JSON.stringify(place)}`);
      }
      await page.close();
    }
  });

  await check('a lesson of four to eight steps beside each program, each step linkable', async () => {
    const page = await openPage();
    const steps = await page.evaluate(() =>
      ['drell', 'assocmem', 'varnok'].map((section) => [...document.querySelectorAll(`#${section} [data-lesson-step]`)].map((step) => ({
        n: step.dataset.lessonStep,
        title: step.querySelector('h4').textContent,
        text: step.querySelector('p').textContent.length,
        button: step.querySelector('button').getAttribute('aria-label'),
      }))));
    steps.forEach((list, i) => {
      if (list.length < 4 || list.length > 8) fail(`section ${i}: ${list.length} steps`);
      list.forEach((step, k) => {
        if (step.n !== String(k + 1) || step.text < 80 || step.button !== `Set up step ${k + 1}: ${step.title}`) fail(`a step: ${JSON.stringify(step)}`);
      });
    });
    // A step's button sets it up and the address names it.
    await (await named(page, 'varnok committees of TLUs', 'link')).click();
    await page.waitForFunction(() => 'digits.pat' in classicNets.varnok.files() && !document.getElementById('varnok').hidden, { timeout: timeoutMs });
    await press(page, 'Set up step 3: Committees vote');
    const line = await page.$eval('#vk-command', (e) => e.value);
    if (line !== 'varnok -a -t1 --plot=curve.svg --templates=templates.svg digits.pat') fail(`step 3 set "${line}"`);
    const hash = await page.evaluate(() => location.hash);
    if (!hash.endsWith('&step=3') || !hash.startsWith('#varnok=')) fail(`the address: ${hash}`);
    const focused = await page.evaluate(() => document.activeElement.id);
    if (focused !== 'vk-run') fail(`after the step the focus is on "${focused}"`);
    await page.close();
    // A teacher's link to a step.
    const linked = await openPage({ hash: '#varnok&step=4' });
    const four = await linked.evaluate(() => [document.getElementById('vk-command').value, document.getElementById('varnok-step-4').classList.contains('current')]);
    if (four.join() !== 'varnok -f1.5 -t7 --max-passes=300 --plot=curve.svg --templates=templates.svg digits.pat,true') fail(`#varnok&step=4 gives ${four.join()}`);
    await linked.goto(`${address}#drell&step=2`);
    await linked.waitForFunction(() => window.classicNets, { timeout: timeoutMs });
    await waitText(linked, 'drell-output', 'I feel pretty smart, now.');
    await linked.goto(`${address}#assocmem&step=2`);
    await linked.waitForFunction(() => window.classicNets, { timeout: timeoutMs });
    await linked.waitForFunction(() => classicNets.assocmem.screen().includes('Vector A') && classicNets.assocmem.cursor().column === 58,
      { timeout: timeoutMs }).catch(async () => fail(`assocmem step 2 shows:\n${await linked.evaluate(() => classicNets.assocmem.screen())}`));
    if (linked.errors.length) fail(`script errors: ${linked.errors.join('; ')}`);
    await linked.close();
  });

  await check('light and dark schemes', async () => {
    const page = await openPage();
    const colours = async () => page.evaluate(() => [getComputedStyle(document.body).backgroundColor, getComputedStyle(document.body).color]);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    const light = await colours();
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    const dark = await colours();
    if (light[0] === dark[0] || light[1] === dark[1]) fail(`light ${light.join(' on ')}, dark ${dark.join(' on ')}`);
    await page.close();
  });
  await check('a program the page does not hold is refused', async () => {
    const page = await openPage();
    const message = await page.evaluate(() =>
      classicNets.run('varnok-tools', []).then(() => 'ran', (e) => e.message));
    if (message !== 'varnok-tools is not in the page') fail(message);
    await page.close();
  });
}

try {
  if (suite === 'drell') await drellSuite();
  else if (suite === 'assocmem') await assocmemSuite();
  else if (suite === 'varnok') await varnokSuite();
  else if (suite === 'page') await pageSuite();
  else fail(`no suite ${suite}`);
} catch (error) {
  failed = 1;
  console.log(`FAILED: ${error.message}`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
if (outside.length) {
  failed = 1;
  console.log(`FAILED: requests outside the page's origin: ${outside.join(' ')}`);
}
process.exit(failed);
