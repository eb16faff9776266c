// The page around the programs: it moves keys, lines, bytes and files between the
// browser and the programs' WebAssembly modules, and shows what they write. What the
// programs do is all in their own code.
import { Input, readFiles, run, start } from './runtime.js';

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

const sameBytes = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);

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
  const image = $('drell-plot-image');
  if (image.src) URL.revokeObjectURL(image.src);
  image.src = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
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
    const type = document.createElement('button');
    type.type = 'button';
    type.textContent = `Type "${name}"`;
    type.addEventListener('click', () => {
      for (const ch of name) pushKey(ch);
      $('assocmem-screen').focus();
    });
    const forget = document.createElement('button');
    forget.type = 'button';
    forget.textContent = 'Forget';
    forget.setAttribute('aria-label', `Forget ${name}`);
    forget.addEventListener('click', () => {
      keepFile(name, null);
      delete am.added[name];
      listFiles();
    });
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
  $('assocmem-pick').addEventListener('change', (event) => addFiles(event.target.files));
  const drop = $('assocmem-drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    addFiles(event.dataTransfer.files);
  });
  listFiles();
}

// ---- for automation: window.classicNets

const runnable = ['drell', 'assocmem'];

function automation() {
  return {
    run(program, args = [], options = {}) {
      if (!runnable.includes(program)) {
        return Promise.reject(new Error(`${program} is not in the page yet`));
      }
      return run(program, args, options);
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
}
