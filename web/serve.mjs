// Serves a directory on 127.0.0.1: node serve.mjs DIR [PORT]. Prints the address, then
// serves until ended. Used by scripts/web and by the browser tests.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

/// Serves `dir` on 127.0.0.1:`port` (0: any free port); resolves to the server and its address.
export function serve(dir, port = 0) {
  const root = normalize(dir + sep);
  const server = createServer(async (request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    try {
      if (!file.startsWith(root) || !(await stat(file)).isFile()) throw new Error('no file');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, address: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  try {
    const { address } = await serve(dir, Number(port || 8000));
    console.log(`serving ${dir} at ${address} (Ctrl-C ends)`);
  } catch (error) {
    console.error(`cannot serve on 127.0.0.1:${port || 8000}: ${error.message} (try --port 0)`);
    process.exit(1);
  }
}
