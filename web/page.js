// The page around the programs: it moves keys, lines, bytes and files between the
// browser and the programs' WebAssembly modules, and shows what they write. What the
// programs do is all in their own code. Each program's setting is one object (its command
// line as words); the controls, the command line field and the address are views of it.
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

const tailLines = 2000; // lines an output pane keeps
const wholeBytes = 1 << 30; // of the whole output, kept for its download (Blobs take memory or disk)
const drawMs = 250; // a pane is drawn at most this often

/// An output pane as a terminal shows it, for output without end: the last `tailLines`
/// lines, a carriage return rewriting its line, drawn a few times a second; the whole
/// output kept outside the script heap (as Blobs) for its download.
class OutputPane {
  constructor(pre, note, downloadButton, name) {
    Object.assign(this, { pre, note, downloadButton, name });
    downloadButton.addEventListener('click', () => download(this.name, this.whole()));
    this.clear();
  }
  clear() {
    this.lines = [];
    this.line = ''; // the line being written
    this.column = 0;
    this.leftOut = 0;
    this.decoder = new TextDecoder();
    this.parts = []; // Blobs of the whole output
    this.pending = []; // bytes not yet in a Blob
    this.pendingBytes = 0;
    this.total = 0;
    clearTimeout(this.timer);
    this.timer = null;
    this.draw();
  }
  push(bytes) {
    if (this.total < wholeBytes) {
      const kept = this.total + bytes.length <= wholeBytes ? bytes : bytes.subarray(0, wholeBytes - this.total);
      this.pending.push(kept);
      this.pendingBytes += kept.length;
      if (this.pendingBytes >= 1 << 22) this.seal();
    }
    this.total += bytes.length;
    this.take(this.decoder.decode(bytes, { stream: true }));
    if (!this.timer) this.timer = setTimeout(() => this.draw(), drawMs);
  }
  seal() {
    if (this.pending.length) this.parts.push(new Blob(this.pending));
    this.pending = [];
    this.pendingBytes = 0;
  }
  whole() {
    this.seal();
    return new Blob(this.parts, { type: 'text/plain' });
  }
  take(text) {
    // Lines that the ones after them push out of the tail are only counted.
    let at = text.length;
    let found = 0;
    while (found <= tailLines && at > 0) {
      at = text.lastIndexOf('\n', at - 1);
      if (at < 0) break;
      ++found;
    }
    if (found > tailLines && at >= 0) {
      let dropped = this.lines.length;
      for (let i = text.indexOf('\n'); i >= 0 && i <= at; i = text.indexOf('\n', i + 1)) ++dropped;
      this.leftOut += dropped;
      this.lines = [];
      this.line = '';
      this.column = 0;
      text = text.slice(at + 1);
    }
    const pieces = text.split(/([\r\n])/);
    for (const piece of pieces) {
      if (piece === '\n') {
        this.lines.push(this.line);
        this.line = '';
        this.column = 0;
      } else if (piece === '\r') {
        this.column = 0;
      } else if (piece) {
        const end = this.column + piece.length;
        this.line = this.line.slice(0, this.column) + piece + this.line.slice(end);
        this.column = end;
      }
    }
    if (this.lines.length > 2 * tailLines) {
      const excess = this.lines.length - tailLines;
      this.lines.splice(0, excess);
      this.leftOut += excess;
    }
  }
  /// Draws what came.
  draw() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.lines.length > tailLines) {
      const excess = this.lines.length - tailLines;
      this.lines.splice(0, excess);
      this.leftOut += excess;
    }
    const box = this.pre.classList.contains('terminal') ? this.pre : this.pre.parentElement; // what scrolls
    const atEnd = box.scrollHeight - box.scrollTop - box.clientHeight < 40;
    this.pre.textContent = (this.lines.length ? `${this.lines.join('\n')}\n` : '') + this.line;
    if (atEnd) box.scrollTop = box.scrollHeight;
    this.note.textContent = this.leftOut
      ? `${this.leftOut.toLocaleString('en')} earlier lines are left out here (the pane keeps the last ${tailLines.toLocaleString('en')}).`
      : '';
    this.downloadButton.hidden = this.total === 0;
    this.downloadButton.textContent =
      this.total > wholeBytes ? 'Download the first GB of the output' : this.leftOut ? 'Download the whole output' : 'Download the output';
  }
}

function download(name, bytes) {
  const blob = bytes instanceof Blob ? bytes : new Blob([bytes], { type: 'application/octet-stream' });
  const url = URL.createObjectURL(blob);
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

/// A button that can be pressed only at times, and keeps the focus when it cannot be.
function setUsable(element, usable) {
  element.setAttribute('aria-disabled', usable ? 'false' : 'true');
}
const usable = (element) => element.getAttribute('aria-disabled') !== 'true';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- command lines: words, and the setting they hold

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

/// One program's setting: its arguments as items, each the words of one option. An item
/// with a key is one the controls show; one without is kept as it was typed. `options`:
/// {key, short: '-t' | RegExp, long: 'name' (takes a value), flag: 'name'}; `positional`:
/// the keys of the words without a dash, in order; `optionsFirst`: options go before them.
class Setting {
  constructor(program, options, positional = [], optionsFirst = true) {
    Object.assign(this, { program, options, positional, optionsFirst });
    this.items = [];
    this.listeners = [];
  }
  matches(option, word) {
    if (option.short instanceof RegExp) return option.short.test(word);
    if (option.short) return word.startsWith(option.short) && !word.startsWith('--');
    if (option.long) return word === `--${option.long}` || word.startsWith(`--${option.long}=`);
    return word === `--${option.flag}`;
  }
  /// The arguments (no program name) read into items.
  read(args) {
    const items = [];
    const claimed = new Set();
    let nextPositional = 0;
    for (let i = 0; i < args.length; ++i) {
      const word = args[i];
      let key = null;
      const taken = [word];
      if (!word.startsWith('-') || word === '-') {
        const candidate = this.positional[nextPositional];
        if (candidate && !claimed.has(candidate)) {
          key = candidate;
          ++nextPositional;
        }
      } else {
        const option = this.options.find((o) => !claimed.has(o.key) && this.matches(o, word));
        if (option) {
          key = option.key;
          // --name value, the value the next word
          if (option.long && word === `--${option.long}` && i + 1 < args.length) taken.push(args[++i]);
        }
      }
      if (key) claimed.add(key);
      items.push({ key, words: taken });
    }
    this.items = items;
  }
  args() {
    return this.items.flatMap((item) => item.words);
  }
  line() {
    return [this.program, ...this.args()].map(quoted).join(' ');
  }
  /// Reads a whole command line; throws when it cannot be read or names another program.
  readLine(line) {
    const [program, ...args] = words(line);
    if (program !== this.program) throw new Error(`the line starts with ${this.program}`);
    this.read(args);
  }
  /// The value of `key`: the text after the option's letter or '=', true for a flag, null.
  get(key) {
    const item = this.items.find((i) => i.key === key);
    if (!item || !item.words.length) return null;
    const option = this.options.find((o) => o.key === key);
    const [word, next] = item.words;
    if (!option) return word;
    if (option.flag) return true;
    if (option.long) return next !== undefined ? next : word.slice(option.long.length + 3);
    return typeof option.short === 'string' ? word.slice(option.short.length) : word;
  }
  /// `key` given as `word` (one word), or taken away when `word` is null.
  set(key, word) {
    const at = this.items.findIndex((i) => i.key === key);
    if (word === null) {
      // Its place kept, for a word typed again in the same control.
      if (at >= 0) this.items[at] = { key, words: [] };
      return;
    }
    if (at >= 0) {
      this.items[at] = { key, words: [word] };
      return;
    }
    const item = { key, words: [word] };
    const rank = this.positional.indexOf(key);
    const positions = this.items.map((i) => this.positional.indexOf(i.key));
    if (rank >= 0) {
      // after the positional words before it
      let place = this.optionsFirst ? this.items.length : 0;
      positions.forEach((r, n) => {
        if (r >= 0 && r < rank) place = n + 1;
        if (r > rank && this.optionsFirst && n < place) place = n;
      });
      this.items.splice(place, 0, item);
    } else if (this.optionsFirst) {
      const first = positions.findIndex((r) => r >= 0);
      this.items.splice(first < 0 ? this.items.length : first, 0, item);
    } else {
      this.items.push(item);
    }
  }
  changed(source) {
    for (const listener of this.listeners) listener(source);
  }
}

/// Controls bound to a setting: each `{id, key, kind, prefix}`, kind 'value' (the control's
/// text, written after `prefix`) or 'flag' (a checkbox, written as `prefix`). A control's change writes the setting; a change
/// of the setting from elsewhere writes every control.
function bindControls(setting, table, onChange) {
  const write = (source) => {
    for (const { id, key, kind } of table) {
      const control = $(id);
      if (control === source) continue;
      const value = setting.get(key);
      if (kind === 'flag') control.checked = value !== null;
      else showValue(control, value === null ? '' : value);
    }
  };
  for (const entry of table) {
    const control = $(entry.id);
    const changed = () => {
      const { key, kind, prefix } = entry;
      if (kind === 'flag') setting.set(key, control.checked ? prefix : null);
      else {
        const value = control.value.trim();
        setting.set(key, value === '' ? null : `${prefix}${value}`);
      }
      onChange(control);
    };
    control.addEventListener(control.tagName === 'SELECT' || control.type === 'checkbox' ? 'change' : 'input', changed);
  }
  return write;
}

/// `value` shown in a control; a select that does not offer it gets it as an option.
function showValue(control, value) {
  if (control.tagName === 'SELECT' && ![...control.options].some((o) => o.value === value)) {
    const option = document.createElement('option');
    option.value = value;
    option.textContent = `${value} (not in the files)`;
    option.dataset.extra = '';
    control.append(option);
  }
  if (control.value !== value) control.value = value;
}

/// A select offering `names` (and a blank choice first when `blank` names it).
/// The setting's value is shown after, by its controls.
function offer(select, names, blank = null) {
  select.textContent = '';
  for (const name of blank !== null ? ['', ...names] : names) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name || blank;
    select.append(option);
  }
}

// ---- the address: the section shown and its setting

const sections = ['drell', 'assocmem', 'varnok'];
const address = { section: 'drell', step: null, writers: {}, opened: false };

/// '#varnok=<line>&step=3' -> {name, value, step}
function readAddress(hash) {
  const text = hash.replace(/^#/, '');
  const stepAt = text.search(/&step=\d+$/);
  const head = stepAt >= 0 ? text.slice(0, stepAt) : text;
  const step = stepAt >= 0 ? Number(text.slice(stepAt + 6)) : null;
  const equals = head.indexOf('=');
  const name = equals >= 0 ? head.slice(0, equals) : head;
  let value = null;
  if (equals >= 0) {
    try {
      value = decodeURIComponent(head.slice(equals + 1));
    } catch {
      value = null;
    }
  }
  return { name, value, step };
}

/// The address written from the section shown and its setting.
function writeAddress() {
  if (!address.opened) return; // the address is read first
  const writer = address.writers[address.name || address.section];
  let hash = `#${address.name || address.section}`;
  const value = writer ? writer() : null;
  if (value !== null) hash += `=${encodeURIComponent(value)}`;
  if (address.step !== null) hash += `&step=${address.step}`;
  if (location.hash !== hash) history.replaceState(null, '', hash);
}

function showSection(section, name = section) {
  address.section = section;
  address.name = name;
  for (const id of sections) {
    $(id).hidden = id !== section;
    const tab = $(`tab-${id}`);
    if (id === section) tab.setAttribute('aria-current', 'page');
    else tab.removeAttribute('aria-current');
  }
}

// ---- lessons: each step a button that sets it up

const lessons = {};

function setUpLessons() {
  for (const section of sections) {
    for (const step of $(section).querySelectorAll('[data-lesson-step]')) {
      const n = Number(step.dataset.lessonStep);
      const title = step.querySelector('h4').textContent;
      const set = button(`Set up step ${n}`, () => takeStep(section, n), `Set up step ${n}: ${title}`);
      set.className = 'step-button';
      step.append(set);
    }
  }
}

function takeStep(section, n) {
  const step = $(`${section}-step-${n}`);
  if (!step || !lessons[section] || !lessons[section][n - 1]) return;
  for (const other of $(section).querySelectorAll('[data-lesson-step]')) other.classList.toggle('current', other === step);
  address.step = n;
  lessons[section][n - 1]();
  writeAddress();
}

// ---- drell: the dialogue in a terminal pane, its picture beside it

const drell = { session: null, input: null, plotBytes: null, typed: [], lastLine: '', sink: null };
const drellPlot = 'drell.svg';

function refreshDrellPlot(instance) {
  if (!instance) return;
  const path = `/work/${drellPlot}`;
  if (!instance.FS.analyzePath(path).exists) return;
  const bytes = instance.FS.readFile(path);
  if (sameBytes(bytes, drell.plotBytes)) return;
  drell.plotBytes = bytes;
  showSvg($('drell-plot-image'), bytes);
  $('drell-plot').hidden = false;
  $('drell-no-plot').hidden = true;
}

/// A line given to drell as if typed: echoed as a terminal does, then handed over.
function drellLine(text) {
  if (drell.sink) drell.sink.flush();
  $('drell-output').append(`${text}\n`);
  drell.lastLine = text;
  drell.input.push(`${text}\n`);
}

function startDrell(lines = []) {
  const output = $('drell-output');
  output.textContent = '';
  $('drell-status').textContent = '';
  $('drell-plot').hidden = true;
  $('drell-no-plot').hidden = false;
  drell.plotBytes = null;
  drell.typed = [...lines];
  drell.lastLine = '';
  const input = new Input(null);
  const sink = textSink(output);
  let instance = null;
  const session = start('drell', [`--plot=${drellPlot}`], {
    input,
    onOutput: (byte) => sink.push(byte),
    hooks: {
      // The program is at a prompt: the picture of the last command is complete, and a
      // line a lesson step types is given now.
      inputWaits: () => {
        const waits = input.waits();
        if (waits && session === drell.session) {
          refreshDrellPlot(instance);
          if (drell.typed.length) {
            drellLine(drell.typed.shift());
            return false;
          }
        }
        return waits;
      },
    },
  });
  drell.session = session;
  drell.input = input;
  drell.sink = sink;
  // Lines a step types may run a whole Learn before the instance is handed over.
  session.module.then((m) => {
    instance = m;
    if (session === drell.session) refreshDrellPlot(m);
  }).catch(() => {});
  session.done.then(
    (outcome) => {
      if (session !== drell.session) return;
      sink.flush();
      refreshDrellPlot(instance);
      const quit = /^q/i.test(drell.lastLine.trim()) && !input.closed;
      $('drell-status').textContent =
        `drell ended${quit ? ' after Quit' : ''} (exit status ${outcome.status}). Start again for a new network.`;
    },
    (error) => session === drell.session && showFailure(`drell could not run: ${error.message}`),
  );
  return session;
}

function fitDrellLine() {
  const line = $('drell-line');
  line.style.width = `${Math.max(2, line.value.length + 2)}ch`;
}

function setUpDrell() {
  const line = $('drell-line');
  line.addEventListener('keydown', (event) => {
    if (!drell.input) return;
    if (event.key === 'Enter') {
      drellLine(line.value);
      line.value = '';
      fitDrellLine();
      event.preventDefault();
    } else if (event.key === 'd' && event.ctrlKey) {
      drell.input.close();
      event.preventDefault();
    }
  });
  line.addEventListener('input', fitDrellLine);
  fitDrellLine();
  $('drell-terminal').addEventListener('click', () => line.focus());
  $('drell-start').addEventListener('click', () => startDrell());
  $('drell-end').addEventListener('click', () => drell.input && drell.input.close());
  const restart = (lines) => () => {
    startDrell(lines);
    line.focus();
  };
  const learnt = ['L', ''];
  lessons.drell = [
    restart(['R']),
    restart(learnt),
    restart([...learnt, 'R', 'y', 'y', 'y', 'n', 'n', 'n']),
    restart([...learnt, 'R', 'n', 'y', 'n', 'y', 'y', 'n']),
    restart([...learnt, 'R', 'y', 'n', 'n', 'y', 'n', 'y']),
    restart(['L', '20']),
  ];
  address.writers.drell = () => null;
}

// ---- assocmem: the 80x25 screen on the page's console backend

const storageKey = 'classic-nets.assocmem.files';
const blankScreen = '\n'.repeat(25);
const amPlot = 'assocmem.svg';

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
  if (bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode(...bytes.subarray(i, i + 4096));
    kept[name] = btoa(text);
  } else delete kept[name];
  try {
    localStorage.setItem(storageKey, JSON.stringify(kept));
    return true;
  } catch (error) {
    showFailure(`${name} was downloaded but could not be kept in this browser: ${error.message}`);
    return false;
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
  plotBytes: null,
  setting: new Setting('assocmem', [
    { key: 'delay', long: 'delay' },
    { key: 'plot', long: 'plot' },
  ]),
};
am.setting.read(['--delay=125', `--plot=${amPlot}`]);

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

function showAssocmemPlot(bytes) {
  am.plotBytes = bytes;
  showSvg($('assocmem-plot-image'), bytes);
  $('assocmem-plot').hidden = false;
  $('assocmem-no-plot').hidden = true;
}

// A file the program has written or changed: its picture shown; a matrix downloaded and
// kept in the browser, and said so.
function noticeSaves() {
  if (!am.instance) return;
  const files = readFiles(am.instance.FS);
  const plot = am.setting.get('plot');
  for (const [name, bytes] of Object.entries(files)) {
    if (sameBytes(bytes, am.known[name])) continue;
    am.known[name] = bytes;
    if (name === plot) {
      showAssocmemPlot(bytes);
      continue;
    }
    const kept = keepFile(name, bytes);
    if (am.download) download(name, bytes);
    $('assocmem-status').textContent =
      `Saved ${name} (${bytes.length} bytes): ${am.download ? 'downloaded, and ' : ''}${kept ? 'kept in this browser' : 'not kept'}.`;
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
        $('assocmem-status').textContent = `${name} is no longer kept in this browser.`;
        $('assocmem-file-list').querySelector('button')?.focus() || $('assocmem-pick').focus();
      },
      `Forget ${name}`,
    );
    item.append(type, ' ', forget);
    list.append(item);
  }
}

function startAssocmem(args = am.setting.args(), { download = true, files: given = {}, directories = [] } = {}) {
  am.keys = [];
  am.waiter = null;
  am.screen = blankScreen;
  am.cursor = { row: 0, column: 0 };
  am.download = download;
  am.instance = null;
  am.plotBytes = null;
  $('assocmem-plot').hidden = true;
  $('assocmem-no-plot').hidden = false;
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
        (outcome.status === 0 ? 'assocmem has ended; Start again to go on.' : `assocmem ended with exit status ${outcome.status}.`) +
        (said ? ` It wrote: ${said}` : '');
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
        $('assocmem-status').textContent = `${file.name} added: choose 3 in the main menu to load it.`;
      },
      (error) => showFailure(`${file.name} could not be read: ${error.message}`),
    );
  }
}

/// Keys typed once the screen shows `text`, as a person would after reading it.
async function keysAfter(session, text, ...keys) {
  while (session === am.session && !am.screen.includes(text)) await sleep(30);
  if (session !== am.session) throw new Error('started again');
  for (const key of keys) pushKey(key);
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
  const setting = am.setting;
  const writeControls = bindControls(setting, [{ id: 'assocmem-delay', key: 'delay', kind: 'value', prefix: '--delay=' }], (source) => {
    setting.changed(source);
  });
  const argsField = $('assocmem-args');
  const argsText = () => setting.args().map(quoted).join(' ');
  setting.listeners.push((source) => {
    writeControls(source);
    if (source !== argsField) argsField.value = argsText();
    writeAddress();
  });
  argsField.addEventListener('input', () => {
    try {
      setting.read(words(argsField.value));
      setting.changed(argsField);
    } catch (error) {
      $('assocmem-status').textContent = `The arguments cannot be read: ${error.message}.`;
    }
  });
  // The program reads its arguments when it starts: a change starts it again.
  const restart = () => {
    startAssocmem();
    $('assocmem-status').textContent = `assocmem started again with ${setting.args().join(' ') || 'no arguments'}.`;
  };
  $('assocmem-delay').addEventListener('change', restart);
  argsField.addEventListener('change', restart);
  $('assocmem-start').addEventListener('click', () => {
    startAssocmem();
    pane.focus();
  });
  takesFiles('assocmem-pick', 'assocmem-drop', addFiles);
  listFiles();
  address.writers.assocmem = argsText;
  setting.changed(null);

  const toEdit = async (s) => {
    await keysAfter(s, 'Press any key', 'x');
    await keysAfter(s, 'USING THE BAM', 'Enter');
    await keysAfter(s, 'Edit/Run BAM Menu', 'Escape');
    await keysAfter(s, 'Enter your choice:', '5');
    await keysAfter(s, 'Vector A');
  };
  const drawPair = (s) => keysAfter(s, 'Vector A', ...'Right Right + Down + Down + Left + b + Up + Right Right +'.split(' '));
  const step = (body) => () => {
    startAssocmem();
    const s = am.session;
    pane.focus();
    body(s).catch(() => {});
  };
  lessons.assocmem = [
    step(toEdit),
    step(async (s) => {
      await toEdit(s);
      await drawPair(s);
    }),
    step(async (s) => {
      await toEdit(s);
      await drawPair(s);
      pushKey('1');
    }),
    step(async (s) => {
      await toEdit(s);
      await drawPair(s);
      for (const key of ['1', '2', '6']) pushKey(key);
    }),
    step(async (s) => {
      await toEdit(s);
      await drawPair(s);
      pushKey('1');
      for (const key of '7 Left Left + Down Down + b Down + Down +'.split(' ')) pushKey(key);
    }),
    step(async (s) => {
      await toEdit(s);
      await drawPair(s);
      for (const key of ['1', 'Escape']) pushKey(key);
      await keysAfter(s, 'Enter your choice:', '4');
    }),
  ];
}

// ---- varnok and varnok-data: options as controls, the runs in one Web Worker

const vk = {
  files: {},
  pictures: {},
  running: null, // {id, program, stopped}
  setting: new Setting('varnok', [
    { key: 'method', short: /^-[arf]/ },
    { key: 'tlus', short: '-t' },
    { key: 'over', short: '-o' },
    { key: 'log', short: '-l' },
    { key: 'remember', short: '-q' },
    ...['max-passes', 'shuffle', 'shrink', 'margin', 'threads', 'validation', 'validate-every', 'patience', 'score',
      'class-names', 'code-book', 'plot', 'templates', 'confusion', 'save-model', 'load-model', 'predictions']
      .map((name) => ({ key: name, long: name })),
    ...['keep-best', 'known-codes', 'quiet'].map((name) => ({ key: name, flag: name })),
  ], ['file'], true),
  data: new Setting('varnok-data', [
    ...['rows', 'columns', 'crop', 'pool', 'count', 'output', 'codes'].map((name) => ({ key: name, long: name })),
  ], ['format', 'input', 'labels'], false),
};

// The one worker, loaded once and kept: its runs in turn, each with an id.
const worker = { instance: null, runs: new Map(), next: 1, queue: Promise.resolve() };

function theWorker() {
  if (!worker.instance) {
    const made = new Worker(new URL('./training_worker.js', import.meta.url), { type: 'module' });
    made.onmessage = ({ data }) => {
      const handlers = worker.runs.get(data.id);
      if (!handlers) return;
      if (data.output) handlers.onOutput(data.output);
      else if (data.pictures) handlers.onPictures(data.pictures);
      else if (data.done || data.failed) {
        worker.runs.delete(data.id);
        if (data.done) handlers.resolve(data.done);
        else handlers.reject(new Error(data.failed));
      }
    };
    made.onerror = (event) => {
      event.preventDefault();
      endWorker(event.message || 'the worker could not start');
    };
    worker.instance = made;
  }
  return worker.instance;
}

/// The worker ended at once, its runs failed with `why`; the next run starts another.
function endWorker(why) {
  if (worker.instance) worker.instance.terminate();
  worker.instance = null;
  for (const handlers of worker.runs.values()) handlers.reject(new Error(why));
  worker.runs.clear();
}

/// One run in the worker: its output to `onOutput([{stream, bytes}])`, pictures to
/// `onPictures`; `pane`: shown in a pane (a terminal), no whole copy of the streams.
/// Resolves to the outcome; `id` is the run's, for Stop.
function runInWorker(program, args, files, { stdin = null, pane = false, onOutput = () => {}, onPictures = () => {}, onStart = () => {} } = {}) {
  const id = worker.next++;
  const started = worker.queue.then(
    () =>
      new Promise((resolve, reject) => {
        worker.runs.set(id, { onOutput, onPictures, resolve, reject });
        onStart(id);
        theWorker().postMessage({ run: { id, program, args, files, stdin, pane } });
      }),
  );
  worker.queue = started.catch(() => {});
  return started;
}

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
        $('vk-status').textContent = `${name} removed.`;
        $('varnok-pick').focus();
      },
      `Remove ${name}`,
    );
    item.append(`${name} (${vk.files[name].length} bytes) `, save, ' ', forget);
    list.append(item);
  }
  // Each list offers the files of its kind, by name.
  const lower = (name) => name.toLowerCase().replace(/\.gz$/, '');
  const other = /\.(svg|csv|idx|svm|libsvm|txt|json|png|codes)$|ubyte$|idx\d-ubyte$/;
  const patterns = names.filter((n) => !other.test(lower(n)));
  for (const id of ['vk-file', 'vk-remember', 'vk-validation', 'vk-score']) offer($(id), patterns, '(none)');
  const texts = names.filter((n) => lower(n).endsWith('.txt'));
  offer($('vk-names'), texts, '(none)');
  offer($('vk-book'), names.filter((n) => lower(n).endsWith('.codes')), '(none)');
  offer($('vk-load'), texts, '(none)');
  const format = $('vd-format').value;
  const isIdx = (n) => /idx|ubyte/.test(lower(n));
  const inputs = names.filter((n) =>
    format === 'from-idx' ? isIdx(n) && !/label/.test(n) : format === 'from-csv' ? lower(n).endsWith('.csv') : /\.(svm|libsvm|txt)$/.test(lower(n)));
  offer($('vd-input'), inputs, '(add a file)');
  offer($('vd-labels'), names.filter((n) => isIdx(n) && /label/.test(n)), '(add a file)');
  vk.setting.changed(null);
  vk.data.changed(null);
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
  $('vk-no-pictures').hidden = Object.keys(vk.pictures).length > 0;
}

function clearPictures() {
  for (const figure of Object.values(vk.pictures)) figure.remove();
  vk.pictures = {};
  $('vk-no-pictures').hidden = false;
}

const vkPane = { pane: null, data: null };

/// Runs `setting`'s command line: its output in its pane, the files it wrote added.
async function runSetting(setting, statusId, pane) {
  const status = $(statusId);
  if (vk.running) {
    status.textContent = `${vk.running.program} is still running; Stop it first.`;
    return status.textContent;
  }
  const program = setting.program;
  const args = setting.args();
  pane.clear();
  // A screen reader hears the pane once the run has ended, not at every redraw.
  pane.pre.setAttribute('aria-busy', 'true');
  if (program === 'varnok') clearPictures();
  status.textContent = `${program} is running.`;
  const running = { id: null, program, stopped: false };
  vk.running = running;
  for (const id of ['vk-run', 'vd-run']) setUsable($(id), false);
  setUsable($('vk-stop'), program === 'varnok');
  const before = { ...vk.files };
  try {
    const outcome = await runInWorker(program, args, vk.files, {
      pane: true,
      onStart: (id) => (running.id = id),
      onOutput: (chunks) => chunks.forEach((chunk) => pane.push(chunk.bytes)),
      onPictures: (pictures) => program === 'varnok' && showPictures(pictures),
    });
    pane.draw();
    const written = [];
    for (const [name, bytes] of Object.entries(outcome.files)) {
      if (!sameBytes(bytes, vk.files[name])) {
        vk.files[name] = bytes;
        written.push(`${name} (${bytes.length} bytes)`);
      }
    }
    listVarnokFiles();
    let said = `${program} ended with exit status ${outcome.status}.`;
    if (program === 'varnok-data' && outcome.status === 0) {
      const made = Object.keys(outcome.files).filter((n) => !sameBytes(outcome.files[n], before[n]) && !n.endsWith('.svg'));
      said = written.length
        ? `varnok-data wrote ${written.join(', ')}.`
        : 'varnok-data wrote no file: without an Output (--output) the pattern file goes to standard output, shown below.';
      if (made.length === 1 && args[0] !== 'check') {
        vk.setting.set('file', made[0]);
        vk.setting.changed(null);
        said += ` It is now varnok's training file.`;
      } else if (args[0] === 'check') said = 'varnok-data ended with exit status 0: the file reads as varnok reads it.';
    } else if (written.length) said += ` It wrote ${written.join(', ')}.`;
    status.textContent = said;
  } catch (error) {
    pane.draw();
    status.textContent = `${program} did not end: ${error.message}`;
    if (!running.stopped) showFailure(`${program} could not run: ${error.message}`);
  } finally {
    pane.pre.setAttribute('aria-busy', 'false');
    vk.running = null;
    for (const id of ['vk-run', 'vd-run']) setUsable($(id), true);
    setUsable($('vk-stop'), false);
    $('vk-stop').textContent = 'Stop (as Ctrl-C)';
  }
  return status.textContent;
}

/// Stop: the interrupt a console user gives with Ctrl-C; pressed again, the run is ended at
/// once (its work lost), for a program that does not answer it.
function stopTraining() {
  const running = vk.running;
  if (!running || running.program !== 'varnok' || running.id === null) return;
  if (!running.stopped) {
    running.stopped = true;
    theWorker().postMessage({ stop: running.id });
    $('vk-status').textContent = 'Stopping after the pass under way, as Ctrl-C does.';
    $('vk-stop').textContent = 'End at once (loses the work)';
  } else {
    endWorker('ended at once by the second Stop');
  }
}

const vkControls = [
  ['vk-file', 'file', 'value', ''],
  ['vk-tlus', 'tlus', 'value', '-t'],
  ['vk-over', 'over', 'flag', '-o'],
  ['vk-log', 'log', 'value', '-l'],
  ['vk-remember', 'remember', 'value', '-q'],
  ['vk-passes', 'max-passes'],
  ['vk-shuffle', 'shuffle'],
  ['vk-shrink', 'shrink'],
  ['vk-margin', 'margin'],
  ['vk-threads', 'threads'],
  ['vk-validation', 'validation'],
  ['vk-every', 'validate-every'],
  ['vk-keep-best', 'keep-best', 'flag'],
  ['vk-patience', 'patience'],
  ['vk-score', 'score'],
  ['vk-known', 'known-codes', 'flag'],
  ['vk-names', 'class-names'],
  ['vk-book', 'code-book'],
  ['vk-quiet', 'quiet', 'flag'],
  ['vk-plot', 'plot'],
  ['vk-templates', 'templates'],
  ['vk-confusion', 'confusion'],
  ['vk-save', 'save-model'],
  ['vk-load', 'load-model'],
  ['vk-predictions', 'predictions'],
].map(([id, key, kind = 'value', prefix = kind === 'flag' ? `--${key}` : `--${key}=`]) => ({ id, key, kind, prefix }));

/// `setting`'s command line field: written from it, read back into it as it is typed.
function bindLine(setting, fieldId, statusId) {
  const field = $(fieldId);
  field.addEventListener('input', () => {
    try {
      setting.readLine(field.value);
      if (field.hasAttribute('aria-invalid')) $(statusId).textContent = '';
      field.removeAttribute('aria-invalid');
      setting.changed(field);
    } catch (error) {
      field.setAttribute('aria-invalid', 'true');
      $(statusId).textContent = `The command line cannot be read yet: ${error.message}.`;
    }
  });
  return (source) => {
    if (source !== field) field.value = setting.line();
  };
}

function setUpVarnokControls() {
  const setting = vk.setting;
  const writeControls = bindControls(setting, vkControls, (source) => setting.changed(source));
  // The correction: one word of -a, -r<increment>, -f<lambda>, from two controls.
  const method = $('vk-method');
  const amount = $('vk-amount');
  const writeMethod = () => {
    const word = setting.get('method');
    if (word === null) return;
    method.value = word[1];
    if (word[1] !== 'a') amount.value = word.slice(2);
    amount.disabled = word[1] === 'a';
  };
  const methodChanged = (source) => {
    const letter = method.value;
    amount.disabled = letter === 'a';
    setting.set('method', letter === 'a' ? '-a' : `-${letter}${amount.value.trim()}`);
    setting.changed(source);
  };
  method.addEventListener('change', () => {
    // Each correction with an amount that suits it.
    if (method.value === 'r' && !/^\d+$/.test(amount.value.trim())) amount.value = '1';
    if (method.value === 'f' && amount.value.trim() === '') amount.value = '1.5';
    methodChanged(method);
  });
  amount.addEventListener('input', () => methodChanged(amount));
  const writeLine = bindLine(setting, 'vk-command', 'vk-status');
  setting.listeners.push((source) => {
    writeControls(source);
    if (source !== method && source !== amount) writeMethod();
    writeLine(source);
    writeAddress();
  });
  address.writers.varnok = () => setting.line();

  const data = vk.data;
  const writeData = bindControls(data, [
    { id: 'vd-format', key: 'format', kind: 'value', prefix: '' },
    { id: 'vd-input', key: 'input', kind: 'value', prefix: '' },
    { id: 'vd-labels', key: 'labels', kind: 'value', prefix: '' },
    ...['rows', 'columns', 'crop', 'pool', 'count', 'output', 'codes'].map((name) => ({ id: `vd-${name}`, key: name, kind: 'value', prefix: `--${name}=` })),
  ], (source) => {
    if (source && source.id === 'vd-format') {
      // Another format reads other files: the first of each kind is chosen.
      data.set('input', null);
      data.set('labels', null);
      listVarnokFiles();
      const first = (id) => [...$(id).options].map((o) => o.value).find((v) => v !== '');
      if (first('vd-input')) data.set('input', first('vd-input'));
      if (data.get('format') === 'from-idx' && first('vd-labels')) data.set('labels', first('vd-labels'));
    }
    data.changed(source);
  });
  const writeDataLine = bindLine(data, 'vd-command', 'vd-status');
  data.listeners.push((source) => {
    writeData(source);
    $('vd-labels-field').hidden = data.get('format') !== 'from-idx';
    writeDataLine(source);
    writeAddress();
  });
  address.writers['varnok-data'] = () => data.line();
  $('varnok-data').addEventListener('toggle', () => {
    address.name = $('varnok-data').open ? 'varnok-data' : 'varnok';
    writeAddress();
  });
}

function addVarnokFiles(fileList) {
  return Promise.all(
    [...fileList].map((file) =>
      file.arrayBuffer().then(
        (buffer) => {
          vk.files[file.name] = new Uint8Array(buffer);
          listVarnokFiles();
          $('vk-status').textContent = `${file.name} added (${buffer.byteLength} bytes).`;
        },
        (error) => showFailure(`${file.name} could not be read: ${error.message}`),
      ),
    ),
  );
}

const varnokDefault = 'varnok -a -t7 -qdistorted.pat --plot=curve.svg --templates=templates.svg digits.pat';

async function setUpVarnok(examplesLoaded) {
  setUpVarnokControls();
  vkPane.pane = new OutputPane($('vk-output'), $('vk-left-out'), $('vk-download-output'), 'varnok-output.txt');
  vkPane.data = new OutputPane($('vd-output-pane'), $('vd-left-out'), $('vd-download-output'), 'varnok-data-output.txt');
  if (!vk.setting.items.length) vk.setting.readLine(varnokDefault);
  if (!vk.data.items.length) vk.data.read(['from-csv', '--output=data.pat']);
  $('vk-run').addEventListener('click', () => usable($('vk-run')) && runSetting(vk.setting, 'vk-status', vkPane.pane));
  $('vk-command').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') runSetting(vk.setting, 'vk-status', vkPane.pane);
  });
  $('vk-stop').addEventListener('click', () => stopTraining());
  $('vd-run').addEventListener('click', () => usable($('vd-run')) && runSetting(vk.data, 'vd-status', vkPane.data));
  $('vd-command').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') runSetting(vk.data, 'vd-status', vkPane.data);
  });
  $('varnok-options').addEventListener('submit', (event) => event.preventDefault());
  $('vd-options').addEventListener('submit', (event) => event.preventDefault());
  takesFiles('varnok-pick', 'varnok-drop', addVarnokFiles);
  const lesson = (line, then = () => $('vk-run').focus()) => () => {
    vk.setting.readLine(line);
    vk.setting.changed(null);
    then();
  };
  const curve = '--plot=curve.svg --templates=templates.svg';
  lessons.varnok = [
    lesson(`varnok -a -t7 ${curve} digits.pat`),
    lesson(`varnok -a -t7 ${curve} digits.pat`),
    lesson(`varnok -a -t1 ${curve} digits.pat`),
    lesson(`varnok -f1.5 -t7 --max-passes=300 ${curve} digits.pat`),
    lesson(`varnok -a -t7 -qdistorted.pat ${curve} digits.pat`),
    lesson(`varnok -a -t7 --validation=digits.pat --keep-best --patience=5 --score=digits.pat --confusion=confusion.svg ${curve} digits.pat`),
    lesson(`varnok -a -t7 --quiet ${curve} digits.pat`, () => {
      $('varnok-data').open = true;
      $('vd-format').focus();
    }),
  ];
  await examplesLoaded;
  listVarnokFiles();
}

async function loadExamples() {
  for (const name of ['digits.pat', 'distorted.pat']) {
    const response = await fetch(new URL(`./examples/${name}`, import.meta.url));
    if (!response.ok) throw new Error(`the example ${name} could not be loaded (${response.status})`);
    vk.files[name] = new Uint8Array(await response.arrayBuffer());
  }
}

// ---- the address read: the section and its setting

function openAddress() {
  const { name, value, step } = readAddress(location.hash);
  address.opened = true;
  const section = name === 'varnok-data' ? 'varnok' : sections.includes(name) ? name : address.section;
  showSection(section, name === 'varnok-data' ? 'varnok-data' : section);
  try {
    if (name === 'varnok' && value !== null) vk.setting.readLine(value);
    if (name === 'varnok-data' && value !== null) vk.data.readLine(value);
  } catch (error) {
    $('vk-status').textContent = `The address holds a command line that cannot be read: ${error.message}.`;
  }
  if (name === 'varnok-data') {
    $('varnok-data').open = true;
    $('varnok-data').scrollIntoView({ block: 'start' });
  }
  let restartAssocmem = false;
  if (name === 'assocmem' && value !== null) {
    try {
      const before = am.setting.args().join('\n');
      am.setting.read(words(value));
      restartAssocmem = before !== am.setting.args().join('\n');
    } catch {
      // kept as it was
    }
  }
  address.step = null;
  for (const current of document.querySelectorAll('[data-lesson-step].current')) current.classList.remove('current');
  vk.setting.changed(null);
  vk.data.changed(null);
  am.setting.changed(null);
  if (step !== null && $(`${section}-step-${step}`)) {
    const element = $(`${section}-step-${step}`);
    element.classList.add('current');
    element.scrollIntoView({ block: 'nearest' });
    address.step = step;
    // The step's own setting, unless the address holds one.
    if (value === null || section === 'drell') takeStep(section, step);
  }
  writeAddress();
  return restartAssocmem;
}

function setUpPage() {
  setUpLessons();
  window.addEventListener('hashchange', () => {
    if (openAddress()) startAssocmem();
  });
  $('copy-link').addEventListener('click', async () => {
    writeAddress();
    const status = $('link-status');
    try {
      await navigator.clipboard.writeText(location.href);
      status.textContent = 'The link to this setup is copied.';
    } catch {
      // Where the clipboard is refused, the address is offered to copy by hand.
      status.textContent = `Copy this link: ${location.href}`;
    }
    setTimeout(() => (status.textContent = ''), 8000);
  });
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
      /// The page's own run: the command line in its field, as Run does; the status after.
      run: () => runSetting(vk.setting, 'vk-status', vkPane.pane),
      files: () => ({ ...vk.files }),
      stop: () => stopTraining(),
      line: () => vk.setting.line(),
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
  setUpPage();
  setUpDrell();
  setUpAssocmem();
  const examples = loadExamples();
  const varnokReady = setUpVarnok(examples);
  openAddress();
  window.classicNets = automation();
  // A lesson step of the address may have started them already.
  if (drell.session === null) startDrell();
  // drell waits for its first command: the reply line has the focus once the page is loaded.
  const focusDrell = () => address.section === 'drell' && !document.activeElement.closest('main') && $('drell-line').focus();
  if (document.readyState === 'complete') focusDrell();
  else window.addEventListener('load', focusDrell);
  if (am.session === null) startAssocmem();
  varnokReady.catch((error) => showFailure(`varnok could not be set up: ${error.message}`));
  examples.catch(() => {});
}
