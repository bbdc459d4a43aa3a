// The real orvane_ls binary over pipes, driven by the editors' JSON-RPC client library.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  createMessageConnection,
  StreamMessageReader,
  StreamMessageWriter,
} from 'vscode-jsonrpc/node.js';
import { PublishDiagnosticsNotification } from 'vscode-languageserver-protocol';

const binary = process.env.ORVANE_LS_BINARY;

// `logs` set: standard error is kept (filtered by ORVANE_LS_LOG = `logs`) and read through stderr().
function startServer(t, logs) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const env = logs ? { ...process.env, ORVANE_LS_LOG: logs } : process.env;
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', logs ? 'pipe' : 'ignore'], env });
  let stderrText = '';
  if (logs) child.stderr.on('data', (chunk) => (stderrText += chunk));
  const connection = createMessageConnection(
    new StreamMessageReader(child.stdout),
    new StreamMessageWriter(child.stdin),
  );
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(() => {
    connection.dispose();
    child.kill();
  });
  return { child, connection, exited, stderr: () => stderrText };
}

// Every diagnostics list published for `uri`, in arrival order; next() resolves to the following one.
function publications(connection, uri) {
  const arrived = [];
  const waiting = [];
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    if (params.uri !== uri) return;
    const waiter = waiting.shift();
    if (waiter) waiter(params.diagnostics);
    else arrived.push(params.diagnostics);
  });
  const next = () =>
    arrived.length > 0 ? Promise.resolve(arrived.shift()) : new Promise((resolve) => waiting.push(resolve));
  return { next };
}

function unexpectedToken(line, from, to) {
  return {
    range: { start: { line, character: from }, end: { line, character: to } },
    severity: 1,
    source: 'orvane_ls',
    message: 'unexpected token',
  };
}

async function initialize(connection, root, capabilities) {
  const result = await connection.sendRequest('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(root).href,
    capabilities,
    clientInfo: { name: 'node-test' },
  });
  connection.sendNotification('initialized', {});
  return result;
}

// A reanalysis that never comes fails the test instead of hanging it.
test('syntax errors in UTF-8 columns, reanalysed after an edit; clean exit', { timeout: 20000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  const { connection, exited } = startServer(t);
  const init = await initialize(connection, root, { general: { positionEncodings: ['utf-16', 'utf-8'] } });
  assert.equal(init.capabilities.positionEncoding, 'utf-8');
  assert.equal(init.capabilities.textDocumentSync, 2);
  assert.deepEqual(init.serverInfo, { name: 'orvane_ls', version: '0.40.0' });

  const uri = pathToFileURL(join(root, 'a.lua')).href;
  const published = publications(connection, uri);
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'lua', version: 1, text: 'local s = "é" ) return s\n' },
  });
  // The stray `)` up to the next statement, in bytes: "é" is two of them (one UTF-16 unit).
  assert.deepEqual(await published.next(), [unexpectedToken(0, 15, 17)]);

  const ranges = await connection.sendRequest('textDocument/selectionRange', {
    textDocument: { uri },
    positions: [{ line: 0, character: 6 }],
  });
  assert.equal(ranges.length, 1);
  assert.deepEqual(ranges[0].range, { start: { line: 0, character: 6 }, end: { line: 0, character: 7 } });

  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [{ text: 'local s = "é"\nlocal t = s ) return t\n' }],
  });
  // The immediate republish keeps only coded records; the reanalysis then finds the new error.
  assert.deepEqual(await published.next(), []);
  const reanalysed = [unexpectedToken(1, 12, 14)];
  assert.deepEqual(await published.next(), reanalysed);
  const pulled = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri } });
  assert.deepEqual(pulled, { kind: 'full', items: reanalysed });

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});

test('rule findings pushed and pulled with the configuration and directives applied', { timeout: 20000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  writeFileSync(join(root, '.orvanerc.json'), '{ "diagnostics": { "disable": ["unused-local"] } }\n');
  const { connection, exited } = startServer(t);
  await initialize(connection, root, {});

  const uri = pathToFileURL(join(root, 'a.lua')).href;
  const published = publications(connection, uri);
  const text = [
    'local unused = 1',
    '---@diagnostic disable-next-line: undefined-global',
    'missingOne()',
    'missingTwo()',
    '',
  ].join('\n');
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
  // The unused local is disabled by the configuration and the first call by the directive.
  const expected = [
    {
      range: { start: { line: 3, character: 0 }, end: { line: 3, character: 10 } },
      severity: 2,
      code: 'undefined-global',
      source: 'orvane_ls',
      message: "undefined global 'missingTwo'",
    },
  ];
  assert.deepEqual(await published.next(), expected);
  const pulled = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri } });
  assert.deepEqual(pulled, { kind: 'full', items: expected });

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});

// Pulls the diagnostics of `uri` until `wanted` holds for them (the background work takes a few turns).
async function pullUntil(connection, uri, wanted) {
  for (;;) {
    const report = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri } });
    if (wanted(report.items)) return report.items;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test('a generated workspace: scan logged, unused-function hint, declaration renamed on disk', { timeout: 30000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  writeFileSync(join(root, '.orvanerc.json'), '{ "diagnostics": { "enable": ["unused-function"] } }\n');
  // Eighteen modules calling each other in a ring, a declaration, its caller and a function nobody calls.
  const ring = 18;
  for (let i = 0; i < ring; i++) {
    const next = (i + 1) % ring;
    writeFileSync(join(root, `module${i}.lua`), `function Module${i}()\n  return Module${next}\nend\nModule${next}()\n`);
  }
  writeFileSync(join(root, 'defs.lua'), 'function Greet() end\n');
  writeFileSync(join(root, 'lonely.lua'), 'function Lonely() end\n');
  const userText = 'Greet()\n';
  writeFileSync(join(root, 'user.lua'), userText);

  const { connection, exited, stderr } = startServer(t, 'orvane_lsp::lsp::main_loop=debug');
  connection.onRequest('workspace/diagnostic/refresh', () => null);
  // A client that can refresh pulled diagnostics: the server warms the whole workspace at start-up.
  await initialize(connection, root, { workspace: { diagnostics: { refreshSupport: true } } });
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri: uriOf('user.lua'), languageId: 'lua', version: 1, text: userText },
  });

  const hints = (items) => items.filter((d) => d.code === 'unused-function').map((d) => d.message);
  const lonely = await pullUntil(connection, uriOf('lonely.lua'), (items) => hints(items).length > 0);
  assert.deepEqual(hints(lonely), ["unused function 'Lonely' (no references in workspace)"]);
  // Every module of the ring is called by its neighbour.
  assert.deepEqual(hints(await pullUntil(connection, uriOf('module7.lua'), () => true)), []);
  assert.deepEqual(await pullUntil(connection, uriOf('user.lua'), () => true), []);

  // The declaration is renamed on disk: the open caller now reads an undefined global.
  writeFileSync(join(root, 'defs.lua'), 'function Welcome() end\n');
  connection.sendNotification('workspace/didChangeWatchedFiles', { changes: [{ uri: uriOf('defs.lua'), type: 2 }] });
  const renamed = await pullUntil(connection, uriOf('user.lua'), (items) => items.length > 0);
  assert.deepEqual(
    renamed.map((d) => [d.code, d.message]),
    [['undefined-global', "undefined global 'Greet'"]],
  );

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
  assert.match(stderr(), /Scanned workspace in .* \(21 files\)/);
});

test('a first message other than initialize ends the process with a failure', async (t) => {
  const { connection, exited } = startServer(t);
  connection.sendNotification('initialized', {});
  assert.notEqual(await exited, 0);
});
