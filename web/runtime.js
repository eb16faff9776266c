// Runs the programs' own WebAssembly modules: a fresh instance a run, its files in /work
// (its working directory), standard input from the page, both output streams handed over
// byte by byte as they come, and the files of /work returned at the end.
const factories = new Map();
const compiled = new Map();

function factory(program) {
  if (!factories.has(program)) {
    factories.set(program, import(`./${program}.js`).then((module) => module.default));
  }
  return factories.get(program);
}

// Each program's WebAssembly is fetched and compiled once; every run instantiates it afresh.
function compiledModule(program) {
  if (!compiled.has(program)) {
    const url = new URL(`./${program}.wasm`, import.meta.url);
    const module = WebAssembly.compileStreaming(fetch(url)).catch(() =>
      // A host that serves .wasm under another type: compiled from the bytes instead.
      fetch(url)
        .then((response) => {
          if (!response.ok) throw new Error(`${url} could not be loaded (${response.status})`);
          return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes)),
    );
    module.catch(() => compiled.delete(program));
    compiled.set(program, module);
  }
  return compiled.get(program);
}

/// A string as its UTF-8 bytes; bytes as they are.
function asBytes(content) {
  return typeof content === 'string' ? new TextEncoder().encode(content) : content;
}

/// True when both are byte arrays of the same bytes.
export const sameBytes = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);

/// Standard input as the page gives it: bytes so far, and whether it has ended.
export class Input {
  constructor(text) {
    this.bytes = new Uint8Array(0);
    this.next = 0;
    this.closed = false;
    this.waiters = [];
    if (text !== undefined && text !== null) this.push(text);
  }
  push(data) {
    const more = asBytes(data);
    const rest = this.bytes.subarray(this.next);
    this.bytes = new Uint8Array(rest.length + more.length);
    this.bytes.set(rest);
    this.bytes.set(more, rest.length);
    this.next = 0;
    this.wake();
  }
  close() {
    this.closed = true;
    this.wake();
  }
  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }
  /// True while a read would have nothing to give: no bytes, and not ended.
  waits() {
    return this.next === this.bytes.length && !this.closed;
  }
  arrived() {
    return this.waits() ? new Promise((resolve) => this.waiters.push(resolve)) : Promise.resolve();
  }
  /// One byte; null at the end; undefined when the bytes so far are all read.
  take() {
    if (this.next < this.bytes.length) return this.bytes[this.next++];
    return this.closed ? null : undefined;
  }
}

const nameMax = 255; // bytes of one file name, as on the console's file systems
const nameTooLong = 37; // ENAMETOOLONG in emscripten's C library

// The working directory refuses over-long names as the console's file systems do, where
// emscripten's in-memory one would take them.
function limitNames(FS) {
  const tooLong = (name) => new TextEncoder().encode(name).length > nameMax;
  const lookupNode = FS.lookupNode;
  FS.lookupNode = (parent, name) => {
    if (tooLong(name)) throw new FS.ErrnoError(nameTooLong);
    return lookupNode(parent, name);
  };
  const mayCreate = FS.mayCreate;
  FS.mayCreate = (dir, name) => (tooLong(name) ? nameTooLong : mayCreate(dir, name));
}

/// The files of the working directory: name -> Uint8Array, whatever their modes.
export function readFiles(FS) {
  const files = {};
  const respected = FS.ignorePermissions;
  FS.ignorePermissions = true;
  try {
    for (const name of FS.readdir('/work')) {
      const path = `/work/${name}`;
      if (name !== '.' && name !== '..' && FS.isFile(FS.stat(path).mode)) {
        files[name] = FS.readFile(path);
      }
    }
  } finally {
    FS.ignorePermissions = respected;
  }
  return files;
}

/// Starts `program` with `args`. `options`: input (an Input), directories (names, made
/// first) and files (name -> string or Uint8Array) in its working directory,
/// onOutput(byte, stream) with stream 1 or 2, hooks (more Module settings), keepOutput
/// (false: the outcome holds no streams, for a run that may print without end) and
/// terminal (true: standard error is a terminal, as the page's pane is one).
/// Returns { module: Promise of the instance, done: Promise of the outcome }.
export function start(program, args, options = {}) {
  const input = options.input || new Input(null);
  const stdout = [];
  const stderr = [];
  let instance = null;
  let resolveDone;
  let rejectDone;
  const done = new Promise((resolve, reject) => {
    resolveDone = resolve;
    rejectDone = reject;
  });
  let finished = false;
  const fail = (error) => {
    if (finished) return;
    finished = true;
    rejectDone(error);
  };
  const finish = (status) => {
    if (finished) return;
    finished = true;
    const decode = (bytes) => new TextDecoder().decode(new Uint8Array(bytes));
    resolveDone({
      stdout: decode(stdout),
      stderr: decode(stderr),
      stdoutBytes: new Uint8Array(stdout),
      stderrBytes: new Uint8Array(stderr),
      status,
      files: instance ? readFiles(instance.FS) : {},
    });
  };
  const keep = options.keepOutput !== false;
  const onOutput = options.onOutput || (() => {});
  const output = (stream, list) => (byte) => {
    if (byte === null || byte === undefined) return;
    byte &= 255;
    if (keep) list.push(byte);
    onOutput(byte, stream);
  };
  const settings = {
    noInitialRun: true,
    instantiateWasm: (imports, receive) => {
      compiledModule(program)
        .then((module) => WebAssembly.instantiate(module, imports))
        .then((wasm) => receive(wasm), (error) => settings.onAbort(error.message));
      return {};
    },
    inputWaits: () => input.waits(),
    inputArrived: () => input.arrived(),
    preRun: [
      (m) => {
        m.FS.init(() => input.take(), output(1, stdout), output(2, stderr));
        // isatty() asks the stream: a terminal's progress lines are rewritten in place.
        if (options.terminal) m.FS.getStream(2).tty = { ops: {} };
        limitNames(m.FS);
        m.FS.mkdir('/work');
        for (const name of options.directories || []) m.FS.mkdir(`/work/${name}`);
        for (const [name, content] of Object.entries(options.files || {})) {
          m.FS.writeFile(`/work/${name}`, asBytes(content));
        }
        m.FS.chdir('/work');
      },
    ],
    onExit: (status) => finish(status),
    onAbort: (what) => fail(new Error(`${program} stopped: ${what}`)),
    ...(options.hooks || {}),
  };
  const module = factory(program)
    .then((create) => create(settings))
    .then((m) => {
      instance = m;
      try {
        m.callMain(args);
      } catch (e) {
        // exit() ends a run by throwing; its status has come through onExit.
        if (!(e && e.name === 'ExitStatus')) throw e;
      }
      return m;
    });
  module.catch(fail);
  return { module, done };
}

const isGzip = (bytes) => bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;

// `files` with every gzip-compressed one inflated by the browser.
async function inflated(files) {
  const out = {};
  for (const [name, content] of Object.entries(files)) {
    const bytes = asBytes(content);
    if (!isGzip(bytes)) {
      out[name] = content;
      continue;
    }
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    try {
      out[name] = new Uint8Array(await new Response(stream).arrayBuffer());
    } catch (error) {
      throw new Error(`${name} could not be decompressed: ${error.message}`);
    }
  }
  return out;
}

// The programs whose console build reads .gz input through zlib; the page's build reads
// files as they are.
const readsGzip = ['varnok', 'varnok-data'];

/// `files` as `program` is given them: inflated where its console build would read .gz.
export async function placedFiles(program, files) {
  return readsGzip.includes(program) ? inflated(files) : files;
}

/// Runs `program` to its end on the whole of `stdin` (a string; null or absent: no input).
export async function run(program, args = [], { stdin = null, files = {}, directories = [] } = {}) {
  const input = new Input(stdin);
  input.close();
  return start(program, args, { input, files: await placedFiles(program, files), directories }).done;
}
