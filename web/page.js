// The page around the programs: it moves keys, lines, bytes and files between the
// browser and the programs' WebAssembly modules, and shows what they write. What the
// programs do is all in their own code.
import { Input, readFiles, run, sameBytes, start } from './runtime.js';

const $ = (id) => document.getElementById(id);

function showFailure(message) {
  const box = $('failure');
  box.textContent = message;
  box.hidden = false;
}

/// Output bytes turned into text as they come, appended to `element` at most once a task.
function textSink(element) {
  const decoder = new TextDecoder();
  let pending = [];
  let scheduled = false;
  const flush = () => {
    scheduled = false;
    const text = decoder.decode(new Uint8Array(pending), { stream: true });
    pending = [];
    if (text) element.append(text);
    element.parentElement.scrollTop = element.parentElement.scrollHeight;
  };
  return {
    push(byte) {
      pending.push(byte);
      if (!scheduled) {
        scheduled = true;
        setTimeout(flush, 0);
      }
    },
    flush,
  };
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

/// Files picked with the input `pickId` or dropped on `dropId`, handed to `add`.
function takesFiles(pickId, dropId, add) {
  $(pickId).addEventListener('change', (event) => add(event.target.files));
  const drop = $(dropId);
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    add(event.dataTransfer.files);
  });
}

/// `image` showing the SVG picture `bytes`, in place of what it showed.
function showSvg(image, bytes) {
  if (image.src) URL.revokeObjectURL(image.src);
  image.src = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
}

/// A button reading `text` (named `label` for screen readers, when given) that calls `onClick`.
function button(text, onClick, label = null) {
  const made = document.createElement('button');
  made.type = 'button';
  made.textContent = text;
  if (label !== null) made.setAttribute('aria-label', label);
  made.addEventListener('click', onClick);
  return made;
}

// ---- drell: the dialogue in a terminal pane, its picture beside it

const drell = { session: null, input: null, plotName: null, plotBytes: null };

async function drellPlotOption() {
  // The picture is drawn by the program itself where it offers it.
  const help = await run('drell', ['--help']);
  return help.stdout.includes('--plot') ? 'drell.svg' : null;
}

function refreshDrellPlot(instance) {
  if (!drell.plotName || !instance) return;
  const path = `/work/${drell.plotName}`;
  if (!instance.FS.analyzePath(path).exists) return;
  const bytes = instance.FS.readFile(path);
  if (sameBytes(bytes, drell.plotBytes)) return;
  drell.plotBytes = bytes;
  showSvg($('drell-plot-image'), bytes);
  $('drell-plot').hidden = false;
}

async function startDrell() {
  const output = $('drell-output');
  output.textContent = '';
  $('drell-status').textContent = '';
  $('drell-plot').hidden = true;
  drell.plotBytes = null;
  if (drell.plotName === null) drell.plotName = (await drellPlotOption()) || '';
  const input = new Input(null);
  const sink = textSink(output);
  let instance = null;
  const session = start('drell', drell.plotName ? [`--plot=${drell.plotName}`] : [], {
    input,
    onOutput: (byte) => sink.push(byte),
    hooks: {
      // The program is at a prompt: the picture of the last command is complete.
      inputWaits: () => {
        const waits = input.waits();
        if (waits && session === drell.session) refreshDrellPlot(instance);
        return waits;
      },
    },
  });
  drell.session = session;
  drell.input = input;
  session.module.then((m) => (instance = m)).catch(() => {});
  session.done.then(
    (outcome) => {
      if (session !== drell.session) return;
      sink.flush();
      refreshDrellPlot(instance);
      $('drell-status').textContent = `drell ended with exit status ${outcome.status}.`;
    },
    (error) => session === drell.session && showFailure(`drell could not run: ${error.message}`),
  );
}

function setUpDrell() {
  const line = $('drell-line');
  line.addEventListener('keydown', (event) => {
    if (!drell.input) return;
    if (event.key === 'Enter') {
      // Echoed as a terminal does, then handed to the program.
      $('drell-output').append(`${line.value}\n`);
      drell.input.push(`${line.value}\n`);
      line.value = '';
      event.preventDefault();
    } else if (event.key === 'd' && event.ctrlKey) {
      drell.input.close();
      event.preventDefault();
    }
  });
  $('drell-terminal').addEventListener('click', () => line.focus());
  $('drell-start').addEventListener('click', () => startDrell());
  $('drell-end').addEventListener('click', () => drell.input && drell.input.close());
}

// ---- assocmem: the 80x25 screen on the page's console backend

const storageKey = 'classic-nets.assocmem.files';
const blankScreen = '\n'.repeat(25);

function keptFiles() {
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey) || '{}');
    const files = {};
    for (const [name, text] of Object.entries(kept)) {
      files[name] = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    }
    return files;
  } catch {
    return {};
  }
}

function keepFile(name, bytes) {
  const kept = JSON.parse(localStorage.getItem(storageKey) || '{}');
  if (bytes) kept[name] = btoa(String.fromCharCode(...bytes));
  else delete kept[name];
  try {
    localStorage.setItem(storageKey, JSON.stringify(kept));
  } catch (error) {
    showFailure(`${name} was downloaded but could not be kept in this browser: ${error.message}`);
  }
}

const am = {
  session: null,
  instance: null,
  keys: [],
  waiter: null,
  screen: blankScreen,
  cursor: { row: 0, column: 0 },
  known: {}, // the files of the working directory as last seen
  added: {}, // files picked or dropped during this visit
  download: true,
};

function pushKey(name) {
  am.keys.push(name);
  const waiter = am.waiter;
  am.waiter = null;
  if (waiter) waiter();
}

function drawScreen() {
  const pane = $('assocmem-screen');
  const lines = am.screen.split('\n').slice(0, 25);
  const { row, column } = am.cursor;
  pane.textContent = '';
  lines.forEach((text, r) => {
    const chars = [...text];
    if (r === row && am.cursorShown) {
      while (chars.length <= column) chars.push(' ');
      pane.append(chars.slice(0, column).join(''));
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = chars[column];
      pane.append(cursor, chars.slice(column + 1).join(''));
    } else {
      pane.append(text);
    }
    if (r < 24) pane.append('\n');
  });
}

// A file the program has written or changed: downloaded, and kept in the browser.
function noticeSaves() {
  if (!am.instance) return;
  const files = readFiles(am.instance.FS);
  for (const [name, bytes] of Object.entries(files)) {
    if (sameBytes(bytes, am.known[name])) continue;
    am.known[name] = bytes;
    keepFile(name, bytes);
    if (am.download) download(name, bytes);
    listFiles();
  }
}

function listFiles() {
  const list = $('assocmem-file-list');
  list.textContent = '';
  const names = new Set([...Object.keys(keptFiles()), ...Object.keys(am.added)]);
  for (const name of [...names].sort()) {
    const item = document.createElement('li');
    const type = button(`Type "${name}"`, () => {
      for (const ch of name) pushKey(ch);
      $('assocmem-screen').focus();
    });
    const forget = button(
      'Forget',
      () => {
        keepFile(name, null);
        delete am.added[name];
        listFiles();
      },
      `Forget ${name}`,
    );
    item.append(type, ' ', forget);
    list.append(item);
  }
}

function startAssocmem(args, { download = true, files: given = {}, directories = [] } = {}) {
  am.keys = [];
  am.waiter = null;
  am.screen = blankScreen;
  am.cursor = { row: 0, column: 0 };
  am.download = download;
  am.instance = null;
  $('assocmem-status').textContent = '';
  drawScreen();
  const files = { ...keptFiles(), ...am.added, ...given };
  am.known = { ...files };
  let shown;
  const firstScreen = new Promise((resolve) => (shown = resolve));
  const session = start('assocmem', args, {
    files,
    directories,
    hooks: {
      takeKey: () => (session === am.session && am.keys.length ? am.keys.shift() : null),
      keyArrived: () =>
        session === am.session && am.keys.length
          ? Promise.resolve()
          : new Promise((resolve) => session === am.session && (am.waiter = resolve)),
      showScreen: (text, row, column, cursorShown) => {
        if (session !== am.session) return;
        am.screen = text;
        am.cursor = { row, column };
        am.cursorShown = cursorShown;
        drawScreen();
        noticeSaves();
        shown();
      },
      beep: () => {
        // A visual bell: the screen flashes.
        const pane = $('assocmem-screen');
        pane.classList.add('bell');
        setTimeout(() => pane.classList.remove('bell'), 150);
      },
    },
  });
  am.session = session;
  session.module.then((m) => session === am.session && (am.instance = m)).catch(() => {});
  session.done.then(
    (outcome) => {
      if (session !== am.session) return;
      noticeSaves();
      const said = (outcome.stderr + outcome.stdout).trim();
      $('assocmem-status').textContent =
        `assocmem ended with exit status ${outcome.status}.` + (said ? ` It wrote: ${said}` : '');
      shown();
    },
    (error) => session === am.session && showFailure(`assocmem could not run: ${error.message}`),
  );
  return firstScreen.then(() => undefined);
}

const pageKeys = {
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Escape: 'Escape',
  Enter: 'Enter', Backspace: 'BSpace', Home: 'Home', End: 'End', PageUp: 'PPage',
  PageDown: 'NPage', Insert: 'IC', Delete: 'DC',
};

function addFiles(fileList) {
  for (const file of fileList) {
    file.arrayBuffer().then(
      (buffer) => {
        const bytes = new Uint8Array(buffer);
        am.added[file.name] = bytes;
        if (am.instance) {
          am.instance.FS.writeFile(`/work/${file.name}`, bytes);
          am.known[file.name] = bytes;
        }
        listFiles();
      },
      (error) => showFailure(`${file.name} could not be read: ${error.message}`),
    );
  }
}

function setUpAssocmem() {
  const pane = $('assocmem-screen');
  pane.addEventListener('keydown', (event) => {
    let name = null;
    if (event.ctrlKey && (event.key === 'c' || event.key === 'z')) name = `C-${event.key}`;
    else if (event.key.startsWith('F') && /^F\d+$/.test(event.key)) name = event.key;
    else if (pageKeys[event.key]) name = pageKeys[event.key];
    else if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) name = event.key;
    if (name === null) return; // Tab and the rest keep their use in the page
    event.preventDefault();
    pushKey(name);
  });
  $('assocmem-start').addEventListener('click', () => {
    startAssocmem([`--delay=${$('assocmem-delay').value}`]);
    pane.focus();
  });
  takesFiles('assocmem-pick', 'assocmem-drop', addFiles);
  listFiles();
}

// ---- varnok and varnok-data: options as controls, the run in a Web Worker

const vk = { files: {}, worker: null, pictures: {}, offers: { plot: false, templates: false } };

/// One run in a fresh worker: output streamed to `onOutput(bytes, stream)`, pictures to
/// `onPictures`; resolves to the outcome, rejects with what stopped it.
function runInWorker(program, args, files, { stdin = null, onOutput = () => {}, onPictures = () => {} } = {}) {
  const worker = new Worker(new URL('./training_worker.js', import.meta.url), { type: 'module' });
  vk.worker = worker;
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.output) onOutput(data.output, data.stream);
      else if (data.pictures) onPictures(data.pictures);
      else if (data.done || data.failed) {
        worker.terminate();
        if (vk.worker === worker) vk.worker = null;
        if (data.done) resolve(data.done);
        else reject(new Error(data.failed));
      }
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || 'the worker could not start'));
    };
    worker.postMessage({ run: { program, args, files, stdin } });
  });
}

function stopTraining() {
  if (vk.worker) vk.worker.postMessage({ stop: true });
}

const quoted = (word) => (/^[\w@%+=:,./-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`);

/// A command line split into words as a shell would (quotes and backslashes; no expansions).
function words(line) {
  const out = [];
  let word = null;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (/\s/.test(c)) {
      if (word !== null) out.push(word);
      word = null;
    } else if (c === "'") {
      const end = line.indexOf("'", i + 1);
      if (end < 0) throw new Error('a quote (\') is not closed');
      word = (word || '') + line.slice(i + 1, end);
      i = end;
    } else if (c === '"') {
      let j = i + 1;
      let text = '';
      for (; j < line.length && line[j] !== '"'; ++j) text += line[j] === '\\' ? line[++j] : line[j];
      if (j >= line.length) throw new Error('a quote (") is not closed');
      word = (word || '') + text;
      i = j;
    } else if (c === '\\' && i + 1 < line.length) {
      word = (word || '') + line[++i];
    } else {
      word = (word || '') + c;
    }
  }
  if (word !== null) out.push(word);
  return out;
}

function varnokArgs() {
  const value = (id) => $(id).value.trim();
  const args = [];
  const method = value('vk-method');
  args.push(method === 'a' ? '-a' : `-${method}${value('vk-amount')}`);
  if (value('vk-tlus')) args.push(`-t${value('vk-tlus')}`);
  if (value('vk-radius')) args.push(`-r${value('vk-radius')}`);
  if (value('vk-log')) args.push(`-l${value('vk-log')}`);
  if ($('vk-over').checked) args.push('-o');
  if (value('vk-remember')) args.push(`-q${value('vk-remember')}`);
  if (value('vk-passes')) args.push(`--max-passes=${value('vk-passes')}`);
  if (value('vk-threads')) args.push(`--threads=${value('vk-threads')}`);
  if (value('vk-save')) args.push(`--save-model=${value('vk-save')}`);
  if (value('vk-predictions')) args.push(`--predictions=${value('vk-predictions')}`);
  if (vk.offers.plot && value('vk-plot')) args.push(`--plot=${value('vk-plot')}`);
  if (vk.offers.templates && value('vk-templates')) args.push(`--templates=${value('vk-templates')}`);
  if (value('vk-file')) args.push(value('vk-file'));
  return args;
}

function dataArgs() {
  const value = (id) => $(id).value.trim();
  const command = value('vd-command');
  const args = [command, value('vd-input')];
  if (command === 'from-idx') args.push(value('vd-labels'));
  for (const option of ['rows', 'columns', 'crop', 'pool', 'count']) {
    if (value(`vd-${option}`)) args.push(`--${option}=${value(`vd-${option}`)}`);
  }
  if (value('vd-output')) args.push(`--output=${value('vd-output')}`);
  return args;
}

const showCommand = (program, args) => ($('vk-command').value = [program, ...args].map(quoted).join(' '));

function listVarnokFiles() {
  const names = Object.keys(vk.files).sort();
  const list = $('varnok-file-list');
  list.textContent = '';
  for (const name of names) {
    const item = document.createElement('li');
    const save = button(`Download ${name}`, () => download(name, vk.files[name]));
    const forget = button(
      'Remove',
      () => {
        delete vk.files[name];
        listVarnokFiles();
      },
      `Remove ${name}`,
    );
    item.append(`${name} (${vk.files[name].length} bytes) `, save, ' ', forget);
    list.append(item);
  }
  for (const [id, blank] of [['vk-file', false], ['vk-remember', true], ['vd-input', false], ['vd-labels', false]]) {
    const select = $(id);
    const chosen = select.value;
    select.textContent = '';
    for (const name of blank ? ['', ...names] : names) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name || '(none)';
      select.append(option);
    }
    if ([...select.options].some((o) => o.value === chosen)) select.value = chosen;
  }
}

function showPictures(pictures) {
  for (const [name, bytes] of Object.entries(pictures)) {
    let figure = vk.pictures[name];
    if (!figure) {
      figure = document.createElement('figure');
      const image = document.createElement('img');
      image.alt = `varnok's picture ${name}`;
      const caption = document.createElement('figcaption');
      caption.textContent = name;
      figure.append(image, caption);
      $('vk-pictures').append(figure);
      vk.pictures[name] = figure;
    }
    showSvg(figure.querySelector('img'), bytes);
  }
}

/// Runs the command line of the field: its output in the pane, the files it wrote added.
async function runCommandLine() {
  const status = $('vk-status');
  let program;
  let args;
  try {
    [program, ...args] = words($('vk-command').value);
  } catch (error) {
    status.textContent = `The command line cannot be read: ${error.message}.`;
    return;
  }
  if (program !== 'varnok' && program !== 'varnok-data') {
    status.textContent = 'The command line starts with varnok or varnok-data.';
    return;
  }
  const output = $('vk-output');
  output.textContent = '';
  for (const figure of Object.values(vk.pictures)) figure.remove();
  vk.pictures = {};
  const sink = textSink(output);
  status.textContent = `${program} is running.`;
  $('vk-run').disabled = true;
  $('vd-run').disabled = true;
  $('vk-stop').disabled = program !== 'varnok';
  try {
    const outcome = await runInWorker(program, args, vk.files, {
      onOutput: (bytes) => bytes.forEach((b) => sink.push(b)),
      onPictures: showPictures,
    });
    sink.flush();
    for (const [name, bytes] of Object.entries(outcome.files)) {
      if (!sameBytes(bytes, vk.files[name])) vk.files[name] = bytes;
    }
    listVarnokFiles();
    status.textContent = `${program} ended with exit status ${outcome.status}.`;
  } catch (error) {
    status.textContent = '';
    showFailure(`${program} could not run: ${error.message}`);
  } finally {
    $('vk-run').disabled = false;
    $('vd-run').disabled = false;
    $('vk-stop').disabled = true;
  }
}

function addVarnokFiles(fileList) {
  return Promise.all(
    [...fileList].map((file) =>
      file.arrayBuffer().then(
        (buffer) => {
          vk.files[file.name] = new Uint8Array(buffer);
          listVarnokFiles();
        },
        (error) => showFailure(`${file.name} could not be read: ${error.message}`),
      ),
    ),
  );
}

async function setUpVarnok() {
  for (const name of ['digits.pat', 'distorted.pat']) {
    const response = await fetch(new URL(`./examples/${name}`, import.meta.url));
    if (!response.ok) throw new Error(`the example ${name} could not be loaded (${response.status})`);
    vk.files[name] = new Uint8Array(await response.arrayBuffer());
  }
  listVarnokFiles();
  $('vk-file').value = 'digits.pat';
  $('vk-remember').value = 'distorted.pat';
  // The pictures are drawn by the program itself where it offers them.
  const help = (await run('varnok', ['--help'])).stdout;
  vk.offers = { plot: help.includes('--plot'), templates: help.includes('--templates') };
  $('vk-plot-field').hidden = !vk.offers.plot;
  $('vk-templates-field').hidden = !vk.offers.templates;
  const update = () => showCommand('varnok', varnokArgs());
  for (const control of $('varnok-options').querySelectorAll('input, select')) {
    control.addEventListener('input', update);
    control.addEventListener('change', update);
  }
  update();
  $('vk-command').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') runCommandLine();
  });
  $('vk-run').addEventListener('click', () => runCommandLine());
  $('vk-stop').addEventListener('click', () => stopTraining());
  $('vd-command').addEventListener('change', () => {
    $('vd-labels-field').hidden = $('vd-command').value !== 'from-idx';
  });
  $('vd-run').addEventListener('click', () => {
    showCommand('varnok-data', dataArgs());
    runCommandLine();
  });
  takesFiles('varnok-pick', 'varnok-drop', addVarnokFiles);
}

// ---- for automation: window.classicNets

const runnable = ['drell', 'assocmem', 'varnok', 'varnok-data'];

function automation() {
  return {
    run(program, args = [], options = {}) {
      if (!runnable.includes(program)) {
        return Promise.reject(new Error(`${program} is not in the page`));
      }
      if (program === 'varnok' || program === 'varnok-data') {
        return runInWorker(program, args, options.files || {}, { stdin: options.stdin ?? null });
      }
      return run(program, args, options);
    },
    varnok: {
      /// The page's own run: the command line in its field, as Run does; the outcome after.
      run: () => runCommandLine().then(() => $('vk-status').textContent),
      files: () => ({ ...vk.files }),
      stop: () => stopTraining(),
    },
    assocmem: {
      start: (args = [], options = {}) => startAssocmem(args, options),
      keys(...words) {
        const list = words.length === 1 ? words[0].split(/\s+/) : words;
        for (const word of list) if (word !== '') pushKey(word);
      },
      type(text) {
        for (const ch of text) pushKey(ch);
      },
      screen: () => am.screen,
      cursor: () => ({ ...am.cursor }),
      ended: () => am.session.done,
      files: () => (am.instance ? readFiles(am.instance.FS) : {}),
    },
  };
}

if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  showFailure(
    'This browser cannot run WebAssembly, which the programs need. ' +
      'A current Firefox, Chrome, Edge or Safari can.',
  );
  window.classicNets = { failure: $('failure').textContent };
} else {
  setUpDrell();
  setUpAssocmem();
  window.classicNets = automation();
  startDrell().catch((error) => showFailure(`drell could not run: ${error.message}`));
  startAssocmem([`--delay=${$('assocmem-delay').value}`]);
  setUpVarnok().catch((error) => showFailure(`varnok could not be set up: ${error.message}`));
}
