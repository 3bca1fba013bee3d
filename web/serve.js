// Serves build/web/ on 127.0.0.1 (make play-web, and the page's tests):
// a static folder, each file with its type, nothing outside it.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// Starts the server on `port` (0: any free one); resolves to its address.
function serve(root, port = 0) {
  const top = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.resolve(top, '.' + decodeURIComponent(url.pathname));
    if (file !== top && !file.startsWith(top + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    if (file === top) file = path.join(top, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      res.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', 'build', 'web');
  const port = Number(process.argv[3] || 8080);
  serve(root, port).then(({ url }) => {
    console.log(`The puzzle family plays at ${url} (Ctrl+C ends the server)`);
  }, (e) => {
    console.error(`play-web: cannot serve on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
}
