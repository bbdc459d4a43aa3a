// The real orvane_ls binary over pipes, driven by the editors' JSON-RPC client library.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  CancellationTokenSource,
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
  await initialize(connection, root, { workspace: { diagnostics: { refreshSupport: true } }, textDocument: { diagnostic: {} } });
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

// The next list published through `published` for which `wanted` holds (earlier ones are skipped).
async function nextUntil(published, wanted) {
  for (;;) {
    const diagnostics = await published.next();
    if (wanted(diagnostics)) return diagnostics;
  }
}

const lineCodeMessage = (diagnostics) => diagnostics.map((d) => [d.range.start.line, d.code, d.message]);

test('the fixture add-on: cross-file findings pushed and pulled, followed through edits, renames and deletions', { timeout: 30000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const fileText = (name) => readFileSync(join(root, name), 'utf8');
  const { connection, exited } = startServer(t);
  const changedOnDisk = (name, type) =>
    connection.sendNotification('workspace/didChangeWatchedFiles', { changes: [{ uri: uriOf(name), type }] });
  // The client watches the files, so every change on disk arrives through this test.
  connection.onRequest('client/registerCapability', () => null);
  await initialize(connection, root, { workspace: { didChangeWatchedFiles: { dynamicRegistration: true } } });

  // The reader's three mistakes only show against the files that declare what it uses.
  const report = publications(connection, uriOf('Report.lua'));
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri: uriOf('Report.lua'), languageId: 'lua', version: 1, text: fileText('Report.lua') },
  });
  const clear = [6, 'undefined-field', "undefined field 'Clear' on class 'LedgerBook'"];
  const volume = [8, 'undefined-field', "undefined field 'volume' on class 'LedgerSettingsData'"];
  const copper = [7, 'type-mismatch', "expected `number` for parameter 'copper', got `string`"];
  assert.deepEqual(lineCodeMessage(await report.next()), [clear, volume, copper]);

  // Files that are not open are answered from the warm-up, which the first request may start;
  // the unused-function hints follow once every file's references are in.
  let workspace;
  for (;;) {
    workspace = await connection.sendRequest('workspace/diagnostic', { previousResultIds: [] });
    const format = workspace.items.find((i) => i.uri === uriOf('Format.lua'));
    if (format && format.items.length > 0) break;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.ok(!workspace.items.some((i) => i.uri === uriOf('Report.lua')), 'the open file is left to its own pulls');
  const pulled = (name) => {
    const item = workspace.items.find((i) => i.uri === uriOf(name));
    assert.ok(item, `${name} is in the workspace report`);
    return lineCodeMessage(item.items);
  };
  assert.deepEqual(pulled('Broken.lua'), [
    [4, undefined, 'expected expression after operator'],
    [1, 'unused-function', "unused function 'unfinished'"],
  ]);
  assert.deepEqual(pulled('Format.lua'), [
    [16, 'unused-function', "unused function 'LedgerFormatSilver' (no references in workspace)"],
  ]);
  assert.deepEqual(pulled('Core.lua'), []);

  // The class's own file gains the missing method in the editor and is saved.
  const core = uriOf('Core.lua');
  const coreText =
    fileText('Core.lua') + '\n---@return integer\nfunction LedgerBook:Clear()\n  self.entries = {}\n  return 0\nend\n';
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri: core, languageId: 'lua', version: 1, text: fileText('Core.lua') },
  });
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: core, version: 2 },
    contentChanges: [{ text: coreText }],
  });
  writeFileSync(join(root, 'Core.lua'), coreText);
  connection.sendNotification('textDocument/didSave', { textDocument: { uri: core } });
  await nextUntil(report, (d) => d.length === 2);
  const pulledReport = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: uriOf('Report.lua') } });
  assert.deepEqual(lineCodeMessage(pulledReport.items), [volume, copper]);

  // A closed file renames its field on disk: the reader's access now fits.
  writeFileSync(join(root, 'Settings.lua'), fileText('Settings.lua').replaceAll('threshold', 'volume'));
  changedOnDisk('Settings.lua', 2);
  assert.deepEqual(lineCodeMessage(await nextUntil(report, (d) => d.length === 1)), [copper]);

  // The annotated function's file is deleted: nothing says what the argument should be.
  unlinkSync(join(root, 'Format.lua'));
  changedOnDisk('Format.lua', 3);
  await nextUntil(report, (d) => !lineCodeMessage(d).some(([, code]) => code === 'type-mismatch'));

  // A broken edit of the class's file: its syntax error is published and the server goes on.
  const coreDiagnostics = publications(connection, core);
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: core, version: 3 },
    contentChanges: [{ text: coreText + 'function LedgerBook:Broken(\n' }],
  });
  await nextUntil(coreDiagnostics, (d) => d.some((x) => x.severity === 1));
  const after = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: uriOf('Report.lua') } });
  assert.equal(after.kind, 'full');

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});

test('the fixture add-on: the manifest in the editor, and Lua that uses the XML frames', { timeout: 30000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const fileText = (name) => readFileSync(join(root, name), 'utf8');
  const { connection, exited } = startServer(t);
  await initialize(connection, root, {});
  const toc = uriOf('GuildLedger.toc');
  const codes = (items) => items.map((d) => [d.range.start.line, d.code, d.severity]);
  const missingLocale = [22, 'toc-nonexistent-file', 2];

  // Pulled while closed: read from disk and checked against the add-on folder.
  const closed = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: toc } });
  assert.deepEqual(codes(closed.items), [missingLocale]);

  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri: toc, languageId: 'toc', version: 1, text: fileText('GuildLedger.toc') },
  });
  const open = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: toc } });
  assert.deepEqual(codes(open.items), [missingLocale]);
  assert.equal(open.items[0].source, 'orvane_ls');
  assert.equal(open.items[0].message, 'File `Locale\\enUS.lua` does not exist.');

  const hover = await connection.sendRequest('textDocument/hover', { textDocument: { uri: toc }, position: { line: 1, character: 4 } });
  assert.equal(hover.contents.kind, 'markdown');
  assert.match(hover.contents.value, /^\*\*## Title\*\*\n\n/);
  const version = await connection.sendRequest('textDocument/hover', { textDocument: { uri: toc }, position: { line: 0, character: 16 } });
  assert.equal(version.contents.value, '`110002` \u2014 The War Within 11.0.x');

  // Backslashes lead in this manifest's paths, so folders complete with one.
  const completion = await connection.sendRequest('textDocument/completion', { textDocument: { uri: toc }, position: { line: 8, character: 0 } });
  assert.equal(completion.isIncomplete, false);
  const labels = completion.items.map((i) => i.label);
  assert.ok(labels.includes('LedgerFrames.xml') && labels.includes('Rows.lua') && labels.includes('Libs\\'), labels.join(' '));
  assert.ok(completion.items.every((i) => i.kind === 10));

  const definition = await connection.sendRequest('textDocument/definition', { textDocument: { uri: toc }, position: { line: 20, character: 3 } });
  assert.deepEqual(definition, { uri: uriOf('LedgerFrames.xml'), range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } } });
  assert.deepEqual(
    await connection.sendRequest('textDocument/definition', { textDocument: { uri: toc }, position: { line: 22, character: 3 } }),
    [],
  );

  // An edit, then a hover before any reanalysis: the hover reads the edited manifest.
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: toc, version: 2 },
    contentChanges: [{ text: '## Notes: edited\n' + fileText('GuildLedger.toc') }],
  });
  const edited = await connection.sendRequest('textDocument/hover', { textDocument: { uri: toc }, position: { line: 0, character: 4 } });
  assert.match(edited.contents.value, /^\*\*## Notes\*\*/);
  const afterEdit = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: toc } });
  assert.deepEqual(codes(afterEdit.items), [[3, 'toc-duplicate-header', 2], [23, 'toc-nonexistent-file', 2]]);

  // The Lua file that uses the XML frame and template finds both declared.
  const rows = publications(connection, uriOf('Rows.lua'));
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri: uriOf('Rows.lua'), languageId: 'lua', version: 1, text: fileText('Rows.lua') },
  });
  assert.deepEqual(lineCodeMessage(await rows.next()), []);
  const extra = 'print(LedgerFrame.Missing)\n';
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: uriOf('Rows.lua'), version: 2 },
    contentChanges: [{ text: fileText('Rows.lua') + extra }],
  });
  const found = lineCodeMessage(await nextUntil(rows, (d) => d.length > 0));
  assert.ok(found.some(([, code, message]) => code === 'undefined-field' && message.includes("'Missing'")), JSON.stringify(found));
  assert.ok(!found.some(([, code]) => code === 'undefined-global'), JSON.stringify(found));

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});

test('a first message other than initialize ends the process with a failure', async (t) => {
  const { connection, exited } = startServer(t);
  connection.sendNotification('initialized', {});
  assert.notEqual(await exited, 0);
});

// The server over raw pipes: frames written byte for byte, answers read as they arrive.
function startRaw(t, env = {}) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'pipe'], env: { ...process.env, ORVANE_LS_LOG: 'error', ...env } });
  let stderrText = '';
  child.stderr.on('data', (chunk) => (stderrText += chunk));
  child.stdin.on('error', () => {});
  let pending = Buffer.alloc(0);
  const messages = [];
  const waiters = [];
  const deliver = () => {
    for (let i = 0; i < waiters.length; i++) {
      const found = messages.findIndex(waiters[i].wanted);
      if (found < 0) continue;
      const [message] = messages.splice(found, 1);
      waiters.splice(i--, 1)[0].resolve(message);
    }
  };
  child.stdout.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      const end = pending.indexOf('\r\n\r\n');
      if (end < 0) break;
      const length = Number(/Content-Length: (\d+)/i.exec(pending.subarray(0, end).toString())[1]);
      if (pending.length < end + 4 + length) break;
      messages.push(JSON.parse(pending.subarray(end + 4, end + 4 + length).toString()));
      pending = pending.subarray(end + 4 + length);
    }
    deliver();
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(() => child.kill());
  const raw = (bytes) => child.stdin.write(bytes);
  const send = (message) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }));
    raw(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
  };
  // The next message for which `wanted` holds, or a failure after `ms`.
  const next = (wanted, ms = 10000) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no such message in time')), ms);
      waiters.push({ wanted, resolve: (m) => (clearTimeout(timer), resolve(m)) });
      deliver();
    });
  let id = 100;
  const request = async (method, params) => {
    const mine = ++id;
    send({ id: mine, method, params });
    return (await next((m) => m.id === mine && !m.method)).result;
  };
  const handshake = async (root, capabilities = {}) => {
    send({ id: 1, method: 'initialize', params: { processId: null, rootUri: pathToFileURL(root).href, capabilities } });
    await next((m) => m.id === 1);
    send({ method: 'initialized', params: {} });
  };
  return { child, raw, send, next, request, handshake, exited, stderr: () => stderrText };
}

// The exit status within `ms`, or undefined while the process still runs.
const statusWithin = (exited, ms) => Promise.race([exited, new Promise((resolve) => setTimeout(resolve, ms))]);

const published = (uri, wanted = () => true) => (m) =>
  m.method === 'textDocument/publishDiagnostics' && m.params.uri === uri && wanted(m.params.diagnostics);
const cap = 268435456;
const lengthLine = (length) => `Content-Length: ${length}\r\n\r\n`;

// Each case starts its own server on an empty workspace after the handshake; the input stays
// open unless the case closes it, so every answer and every end comes from the server itself.
const hostileCases = [
  {
    name: 'a lone surrogate escape opens and edits the document (read as U+FFFD)',
    run: async (s, uri) => {
      // What JSON.stringify writes for a string holding a lone surrogate: "\ud83d".
      s.send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'lua', version: 1, text: 'local s = "\ud83d"\nreturn s\n' } } });
      assert.deepEqual((await s.next(published(uri))).params.diagnostics, []);
      s.send({ method: 'textDocument/didChange', params: { textDocument: { uri, version: 2 }, contentChanges: [{ text: 'local s = "\udc00" = =\nreturn s\n' }] } });
      await s.next(published(uri, (d) => d.some((x) => x.severity === 1)));
      // The selection thread's copy has the edit too: the `=` after the string is where the client has it.
      const ranges = await s.request('textDocument/selectionRange', { textDocument: { uri }, positions: [{ line: 0, character: 15 }] });
      assert.equal(ranges.length, 1);
      assert.deepEqual(ranges[0].range.start, { line: 0, character: 15 });
    },
  },
  {
    name: 'a range that ends before it starts is refused, and later changes apply',
    run: async (s, uri) => {
      s.send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'lua', version: 1, text: 'local a = 1\nlocal b = 2\n' } } });
      await s.next(published(uri));
      const reversed = { start: { line: 1, character: 0 }, end: { line: 0, character: 3 } };
      s.send({ method: 'textDocument/didChange', params: { textDocument: { uri, version: 2 }, contentChanges: [{ range: reversed, text: 'x' }] } });
      s.send({ method: 'textDocument/didChange', params: { textDocument: { uri, version: 3 }, contentChanges: [{ text: 'local a = = 1\n' }] } });
      await s.next(published(uri, (d) => d.some((x) => x.severity === 1)));
      const ranges = await s.request('textDocument/selectionRange', { textDocument: { uri }, positions: [{ line: 0, character: 7 }] });
      assert.equal(ranges.length, 1);
    },
  },
  {
    name: 'a body of exactly the largest length is waited for',
    run: async (s) => {
      s.raw(lengthLine(cap) + '{"jsonrpc":');
      assert.equal(await statusWithin(s.exited, 500), undefined);
      s.child.stdin.end();
      assert.equal(await s.exited, 0);
    },
  },
  ...[cap + 1, 2 ** 53, '9223372036854775808', '18446744073709551615', '18446744073709551616'].map((length) => ({
    name: `Content-Length ${length} is answered -32700 at once and ends the server`,
    run: async (s) => {
      s.raw(lengthLine(length));
      const answer = await s.next((m) => m.error, 3000);
      assert.equal(answer.error.code, -32700);
      assert.equal(answer.id, null);
      assert.equal(await statusWithin(s.exited, 3000), 1);
      assert.match(s.stderr(), /is more than the server reads \(268435456 bytes\)/);
    },
  })),
  {
    name: 'a closed output stream ends the server with status 1',
    run: async (s) => {
      s.child.stdout.destroy();
      // Answers now have nowhere to go; the input stays open.
      s.send({ id: 7, method: 'textDocument/diagnostic', params: { textDocument: { uri: 'file:///nowhere.lua' } } });
      s.send({ id: 8, method: 'workspace/diagnostic', params: { previousResultIds: [] } });
      assert.equal(await statusWithin(s.exited, 5000), 1);
    },
  },
  {
    name: 'a client with refresh support but no pull support gets diagnostics pushed',
    capabilities: { workspace: { diagnostics: { refreshSupport: true } } },
    run: async (s, uri) => {
      s.send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'lua', version: 1, text: 'local x = = 1\n' } } });
      const pushed = await s.next(published(uri));
      assert.equal(pushed.params.diagnostics[0].severity, 1);
    },
  },
];

for (const c of hostileCases) {
  test(`hostile client: ${c.name}`, { timeout: 20000 }, async (t) => {
    const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
    t.after(() => rmSync(root, { recursive: true, force: true }));
    const s = startRaw(t);
    await s.handshake(root, c.capabilities);
    await c.run(s, pathToFileURL(join(root, 'a.lua')).href);
    if (s.child.exitCode === null && !s.child.stdin.writableEnded && !s.child.stdout.destroyed) {
      assert.equal(await s.request('shutdown'), null);
      s.send({ method: 'exit' });
      assert.equal(await s.exited, 0);
    }
  });
}

// Applies LSP text edits (UTF-16 positions over an ASCII text) as an editor does.
function applyEdits(text, edits) {
  const lineStarts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === '\n') lineStarts.push(i + 1);
  const offset = (p) => Math.min(p.line < lineStarts.length ? lineStarts[p.line] + p.character : text.length, text.length);
  const spans = edits.map((e, i) => ({ start: offset(e.range.start), end: offset(e.range.end), text: e.newText, i }));
  // Later places first; of edits at one place the last first, so their texts keep their order.
  spans.sort((a, b) => b.start - a.start || b.i - a.i);
  for (const s of spans) text = text.slice(0, s.start) + s.text + text.slice(s.end);
  return text;
}

test('the fixture add-on: code actions for published diagnostics, at a cursor and on selections', { timeout: 30000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const fileText = (name) => readFileSync(join(root, name), 'utf8');
  const { connection, exited } = startServer(t);
  await initialize(connection, root, {});

  const uri = uriOf('Audit.lua');
  // The editor's text reads a global that nothing defines; the fixture's `check` stays free of one.
  const text = fileText('Audit.lua').replace('LedgerAuditDrift(book, 0)', 'LedgerAuditDrift(book, AuditPending)');
  const audit = publications(connection, uri);
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
  const published = await audit.next();
  const ofCode = (code) => published.filter((d) => d.code === code);
  const at = (line, character) => ({ line, character });
  const actionsFor = (diagnostics, range = { start: at(0, 0), end: at(0, 0) }) =>
    connection.sendRequest('textDocument/codeAction', { textDocument: { uri }, range, context: { diagnostics } });
  const titles = (actions) => actions.map((a) => a.title);
  const suppressions = (code) => [
    `Disable \`${code}\` on this line`,
    `Disable \`${code}\` for this line (above)`,
    `Disable \`${code}\` for this file`,
  ];
  const edited = (action, name = 'Audit.lua') =>
    applyEdits(name === 'Audit.lua' ? text : fileText(name), action.edit.changes[uriOf(name)]);

  // Two unused locals: each gets its fix and suppressions, then one fix for both.
  const unused = ofCode('unused-local');
  assert.equal(unused.length, 2);
  const unusedActions = await actionsFor(unused);
  assert.deepEqual(titles(unusedActions), [
    'Prefix with `_`', ...suppressions('unused-local'),
    'Prefix with `_`', ...suppressions('unused-local'),
    "Fix all 'unused-local' in this file (2 occurrences)",
  ]);
  const fixAll = edited(unusedActions.at(-1));
  assert.ok(fixAll.includes('  local _stale = 0\n  local _spare = 1\n'), fixAll);
  assert.equal(edited(unusedActions[4]), text.replace('local spare', 'local _spare'));
  assert.equal(
    edited(unusedActions[2]),
    text.replace('  local stale = 0', '  ---@diagnostic disable-next-line: unused-local\n  local stale = 0'),
  );

  // The undefined global: allowed in the project's configuration, which the edit targets.
  const pending = ofCode('undefined-global').filter((d) => d.message === "undefined global 'AuditPending'");
  assert.equal(pending.length, 1);
  const globalActions = await actionsFor(pending);
  assert.deepEqual(titles(globalActions), [
    'Add `AuditPending` to allowed read globals in `.orvanerc.json`',
    ...suppressions('undefined-global'),
  ]);
  const config = edited(globalActions[0], '.orvanerc.json');
  assert.deepEqual(JSON.parse(config).globals.read, ['AuditPending', 'LedgerDB']);

  // The table constructor gets its required field.
  const fields = await actionsFor(ofCode('missing-fields'));
  assert.equal(fields[0].title, 'Fill missing field `strict`');
  assert.equal(
    edited(fields[0]),
    text.replace('local options = { label = "audit" }', 'local options = { label = "audit" ,\n    strict = false,\n}'),
  );

  // At a cursor: stubs for the unannotated function, the return lines folded into one.
  const drift = text.split('\n').findIndex((l) => l.startsWith('function LedgerAuditDrift'));
  const cursor = (line) => actionsFor([], { start: at(line, 2), end: at(line, 2) });
  const stubs = (await cursor(drift + 1)).find((a) => a.title === 'Generate annotation stubs');
  assert.equal(stubs.kind, 'source');
  assert.equal(
    edited(stubs),
    text.replace('function LedgerAuditDrift', '---@param book any\n---@param bank any\n---@return any\nfunction LedgerAuditDrift'),
  );
  const returns = text.split('\n').findIndex((l) => l.startsWith('---@return integer count'));
  const tuple = (await cursor(returns)).find((a) => a.title === 'Combine into single-line tuple return');
  assert.equal(
    edited(tuple),
    text.replace('---@return integer count\n---@return string label The label shown\n', '---@return (integer count, string label)\n'),
  );

  // On selections: the difference into a local, the two statements into a function.
  const heldLine = drift + 1;
  const sum = await actionsFor([], { start: at(heldLine + 1, 16), end: at(heldLine + 1, 27) });
  const toLocal = sum.find((a) => a.title === 'Extract to local variable');
  assert.equal(
    edited(toLocal),
    text.replace('  local drift = held - bank', '  local newVar = held - bank\n  local drift = newVar'),
  );
  const statements = await actionsFor([], { start: at(heldLine, 0), end: at(heldLine + 1, 27) });
  const toFunction = statements.find((a) => a.title === 'Extract to function');
  assert.equal(toFunction.kind, 'refactor.extract');
  assert.equal(
    edited(toFunction),
    text.replace(
      'function LedgerAuditDrift(book, bank)\n  local held = #book.entries\n  local drift = held - bank\n',
      '  local function newFunction(book, bank)\n      local held = #book.entries\n      local drift = held - bank\n' +
        '      return drift\n  end\n\nfunction LedgerAuditDrift(book, bank)\n  local drift = newFunction(book, bank)\n',
    ),
  );

  // Bad input: other sources, numeric codes, stale and reversed ranges, unknown documents.
  const [stale] = unused;
  assert.deepEqual(await actionsFor([{ ...stale, source: 'Lua' }, { ...stale, code: 211 }]), []);
  const broken = [
    { ...stale, range: { start: at(400, 0), end: at(401, 3) } },
    { ...stale, range: { start: stale.range.end, end: stale.range.start } },
    { ...stale, message: "undefined global ''", code: 'undefined-global' },
  ];
  for (const d of broken) {
    assert.deepEqual(titles(await actionsFor([d])), suppressions(d.code));
  }
  assert.equal(
    await connection.sendRequest('textDocument/codeAction', {
      textDocument: { uri: uriOf('Nowhere.lua') }, range: { start: at(0, 0), end: at(0, 0) }, context: { diagnostics: [] },
    }),
    null,
  );
  // A configuration the editor holds with comments is no JSON: no configuration fix.
  const configUri = uriOf('.orvanerc.json');
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri: configUri, languageId: 'jsonc', version: 1, text: '{ // mine\n}\n' },
  });
  assert.deepEqual(titles(await actionsFor(pending)), suppressions('undefined-global'));
  // Nothing was applied on the server: the document still reports what it did.
  const pulled = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri } });
  assert.deepEqual(lineCodeMessage(pulled.items), lineCodeMessage(published));
  // Edits the server has not analysed yet: null, even with a cancel right behind the request.
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [{ range: { start: at(0, 0), end: at(0, 0) }, text: '\n' }],
  });
  const cancel = new CancellationTokenSource();
  const request = connection.sendRequest(
    'textDocument/codeAction',
    { textDocument: { uri }, range: { start: at(0, 0), end: at(0, 0) }, context: { diagnostics: unused } },
    cancel.token,
  );
  cancel.cancel();
  assert.equal(await request, null);

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});
