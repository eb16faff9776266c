// varnok and varnok-data in a Web Worker, so that the page stays responsive while they
// train. One worker serves every run, one at a time, and keeps each program's compiled
// WebAssembly for the next. Messages in: {run: {id, program, args, files, stdin, pane}}
// (pane: for the page's pane, a terminal that keeps no whole copy of the streams),
// {stop: id}. Out, each with the run's id: {output: [{stream, bytes}]} in batches,
// {pictures: {name: bytes}} as they change, then {done: outcome} or {failed: text}.
import { Input, placedFiles, sameBytes, start } from './runtime.js';

const batchBytes = 1 << 16; // a batch is sent when it fills, else on the next turn
const pictureMs = 1000; // the pictures are read at most once a second while it runs

let current = null; // {id, instance, stopAsked}
const stopsAhead = new Set(); // runs stopped before they started

// `given`: the files as the page had them, .gz ones before they were inflated: those the
// program left as they were go back as given.
function runInWorker({ id, program, args, files, stdin = null, pane = false }, given) {
  const run = { id, instance: null, stopAsked: stopsAhead.delete(id) };
  current = run;
  // The output in order, both streams: full chunks, and the one being filled.
  let chunks = [];
  let buffer = new Uint8Array(batchBytes);
  let used = 0;
  let stream = 1;
  const endChunk = () => {
    if (used) chunks.push({ stream, bytes: buffer.slice(0, used) });
    used = 0;
  };
  const sendOutput = () => {
    endChunk();
    if (!chunks.length) return;
    postMessage({ id, output: chunks }, chunks.map((c) => c.bytes.buffer));
    chunks = [];
  };
  const onOutput = (byte, from) => {
    if (from !== stream) {
      endChunk();
      stream = from;
    }
    buffer[used++] = byte;
    if (used === buffer.length) sendOutput();
  };
  // A picture is sent when its bytes differ from what was last sent, or from the file the
  // run was given: an earlier run's picture is not this run's.
  const sent = {};
  for (const [name, bytes] of Object.entries(files)) {
    if (name.endsWith('.svg') && bytes instanceof Uint8Array) sent[name] = bytes;
  }
  const sendPictures = (found) => {
    const changed = {};
    for (const [name, bytes] of Object.entries(found)) {
      if (!name.endsWith('.svg') || sameBytes(sent[name], bytes)) continue;
      sent[name] = bytes;
      changed[name] = bytes;
    }
    if (Object.keys(changed).length) postMessage({ id, pictures: changed });
  };
  // Only the pictures are read while it runs: a data set may be large.
  const pictures = () => {
    const found = {};
    const FS = run.instance && run.instance.FS;
    if (!FS) return found;
    for (const name of FS.readdir('/work')) {
      if (name.endsWith('.svg') && FS.isFile(FS.stat(`/work/${name}`).mode)) {
        found[name] = FS.readFile(`/work/${name}`);
      }
    }
    return found;
  };
  let picturesAt = 0;
  const timer = setInterval(() => {
    sendOutput();
    if (performance.now() - picturesAt >= pictureMs) {
      picturesAt = performance.now();
      sendPictures(pictures());
    }
  }, 100);
  const input = new Input(stdin);
  input.close();
  const session = start(program, args, { input, files, terminal: pane, keepOutput: !pane, onOutput });
  session.module.then((m) => {
    run.instance = m;
    if (run.stopAsked && m._page_stop) m._page_stop();
  }, () => {});
  const ended = () => {
    clearInterval(timer);
    if (current === run) current = null;
  };
  return session.done.then(
    (outcome) => {
      ended();
      sendOutput();
      sendPictures(outcome.files);
      for (const [name, bytes] of Object.entries(outcome.files)) {
        if (given[name] !== files[name] && sameBytes(bytes, files[name])) outcome.files[name] = given[name];
      }
      postMessage({ id, done: outcome });
    },
    (error) => {
      ended();
      sendOutput();
      postMessage({ id, failed: error.message });
    },
  );
}

let queue = Promise.resolve();

onmessage = (event) => {
  const message = event.data;
  if (message.stop !== undefined) {
    // Stop reaches the run it was meant for, even one still starting.
    if (current && current.id === message.stop) {
      current.stopAsked = true;
      if (current.instance && current.instance._page_stop) current.instance._page_stop();
    } else {
      stopsAhead.add(message.stop);
    }
    return;
  }
  if (message.run) {
    const { id, program, files } = message.run;
    queue = queue.then(async () => {
      try {
        await runInWorker({ ...message.run, files: await placedFiles(program, files) }, files);
      } catch (error) {
        postMessage({ id, failed: error.message });
      }
    });
  }
};
