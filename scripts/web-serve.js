#!/usr/bin/env node
// Serves the web build's site (build/web/site) on one address and port, for playing and for the
// browser tests. Only the site's own files are served; nothing else of the disk can be reached.
//
//   node scripts/web-serve.js [--dir DIR] [--host ADDRESS] [--port N]   (port 0: any free one)
// Prints "serving http://ADDRESS:PORT/" once it listens.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const v = args[i + 1];
  if (v === undefined || v.startsWith('--')) {
    console.error(`web-serve: ${name} needs a value`);
    process.exit(2);
  }
  return v;
}
const dir = path.resolve(option('--dir', path.join(__dirname, '..', 'build', 'web', 'site')));
const host = option('--host', '127.0.0.1');
const port = Number(option('--port', '8080'));
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('web-serve: --port takes a number from 0 to 65535');
  process.exit(2);
}
if (!fs.existsSync(path.join(dir, 'index.html'))) {
  console.error(`web-serve: no site in ${dir} (scripts/web-build.sh builds it)`);
  process.exit(2);
}
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};
const gzipped = new Map();  // compressed once per file version

const server = http.createServer((req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch (e) {
    res.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(dir, path.normalize(name));
  if (!file.startsWith(dir + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
    res.writeHead(404).end();
    return;
  }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    const body = fs.readFileSync(file);
    let out = body;
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const key = file + ':' + st.mtimeMs + ':' + st.size;
      if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(body, { level: 9 }));
      out = gzipped.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = out.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : out);
  });
});
server.on('error', (e) => {
  console.error(`web-serve: cannot listen on ${host}:${port}: ${e.message}`);
  process.exit(2);
});
server.listen(port, host, () => {
  const a = server.address();
  const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
  console.log(`serving http://${shown}:${a.port}/`);
});
