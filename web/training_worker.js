// varnok and varnok-data in a Web Worker, so that the page stays responsive while they
// train. Messages in: {run: {program, args, files, stdin}}, {stop: true}. Out: {output: bytes,
// stream}, {pictures: {name: bytes}} as they change, then {done: outcome} or {failed: text}.
import { Input, placedFiles, sameBytes, start } from './runtime.js';

let instance = null;
let stopAsked = false;

// `given`: the files as the page had them, .gz ones before they were inflated: those the
// program left as they were go back as given.
function runInWorker({ program, args, files, stdin = null }, given) {
  let pending = { 1: [], 2: [] };
  let shownPictures = {};
  // Only the pictures are read while it runs: a data set may be large.
  const pictures = () => {
    const found = {};
    for (const name of instance ? instance.FS.readdir('/work') : []) {
      if (name.endsWith('.svg') && instance.FS.isFile(instance.FS.stat(`/work/${name}`).mode)) {
        found[name] = instance.FS.readFile(`/work/${name}`);
      }
    }
    return found;
  };
  const flush = (files = pictures()) => {
    for (const stream of [1, 2]) {
      if (pending[stream].length) {
        const bytes = new Uint8Array(pending[stream]);
        postMessage({ output: bytes, stream }, [bytes.buffer]);
        pending[stream] = [];
      }
    }
    // The pictures of the working directory, sent when they change.
    const changed = {};
    for (const [name, bytes] of Object.entries(files)) {
      if (!name.endsWith('.svg')) continue;
      if (sameBytes(shownPictures[name], bytes)) continue;
      shownPictures[name] = bytes;
      changed[name] = bytes;
    }
    if (Object.keys(changed).length) postMessage({ pictures: changed });
  };
  const timer = setInterval(flush, 100);
  const input = new Input(stdin);
  input.close();
  const session = start(program, args, {
    input,
    files,
    onOutput: (byte, stream) => pending[stream].push(byte),
  });
  session.module.then((m) => {
    instance = m;
    if (stopAsked && m._page_stop) m._page_stop();
  }, () => {});
  session.done.then(
    (outcome) => {
      clearInterval(timer);
      flush(outcome.files);
      for (const [name, bytes] of Object.entries(outcome.files)) {
        if (given[name] !== files[name] && sameBytes(bytes, files[name])) outcome.files[name] = given[name];
      }
      postMessage({ done: outcome });
    },
    (error) => {
      clearInterval(timer);
      flush();
      postMessage({ failed: error.message });
    },
  );
}

onmessage = async (event) => {
  const message = event.data;
  if (message.stop) {
    stopAsked = true;
    if (instance && instance._page_stop) instance._page_stop();
    return;
  }
  if (message.run) {
    try {
      const { program, files } = message.run;
      runInWorker({ ...message.run, files: await placedFiles(program, files) }, files);
    } catch (error) {
      postMessage({ failed: error.message });
    }
  }
};
