// Diagnostics following an editor session on the fixture add-on through the real binary:
// opens, edits, closes, saved configuration, deleted and added folders, push and pull clients.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createMessageConnection, StreamMessageReader, StreamMessageWriter } from 'vscode-jsonrpc/node.js';
import { PublishDiagnosticsNotification } from 'vscode-languageserver-protocol';

const binary = process.env.ORVANE_LS_BINARY;

function startLifecycleServer(t) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const connection = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(() => {
    connection.dispose();
    child.kill();
  });
  return { connection, exited };
}

function fixtureCopy(t) {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  return root;
}

// Lists published for one URI, in arrival order.
function publishedTo(connection, uri) {
  const arrived = [];
  const waiting = [];
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    if (params.uri !== uri) return;
    const waiter = waiting.shift();
    if (waiter) waiter(params.diagnostics);
    else arrived.push(params.diagnostics);
  });
  const next = () => (arrived.length > 0 ? Promise.resolve(arrived.shift()) : new Promise((r) => waiting.push(r)));
  return { next };
}

async function nextMatching(published, wanted) {
  for (;;) {
    const diagnostics = await published.next();
    if (wanted(diagnostics)) return diagnostics;
  }
}

const lines = (diagnostics) => diagnostics.map((d) => [d.range.start.line, d.code]);
const clear = [6, 'undefined-field'];
const copper = [7, 'type-mismatch'];
const volume = [8, 'undefined-field'];

async function initialize(connection, root, capabilities) {
  connection.onRequest('client/registerCapability', () => null);
  await connection.sendRequest('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(root).href,
    capabilities: { ...capabilities, workspace: { ...capabilities.workspace, didChangeWatchedFiles: { dynamicRegistration: true } } },
    clientInfo: { name: 'node-test' },
  });
  connection.sendNotification('initialized', {});
}

function openText(connection, uri, text) {
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
}

test('push client: open, shifted then fresh edit, dirty close, configuration save, folders', { timeout: 30000 }, async (t) => {
  const root = fixtureCopy(t);
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const { connection, exited } = startLifecycleServer(t);
  await initialize(connection, root, {});
  const reportUri = uriOf('Report.lua');
  const report = publishedTo(connection, reportUri);
  const reportText = readFileSync(join(root, 'Report.lua'), 'utf8');
  openText(connection, reportUri, reportText);
  assert.deepEqual(lines(await report.next()), [clear, volume, copper]);

  // Indenting the line of the call: the old finding on it goes at once, the fresh analysis
  // brings it back.
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: reportUri, version: 2 },
    contentChanges: [{ range: { start: { line: 6, character: 0 }, end: { line: 6, character: 0 } }, text: ' ' }],
  });
  assert.deepEqual(lines(await report.next()), [volume, copper]);
  assert.deepEqual(lines(await report.next()), [clear, volume, copper]);

  // A dirty close: the workspace report holds what the disk says.
  const coreUri = uriOf('Core.lua');
  const coreText = readFileSync(join(root, 'Core.lua'), 'utf8');
  openText(connection, coreUri, coreText);
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: coreUri, version: 2 },
    contentChanges: [{ text: coreText + '\nlocal = 1\n' }],
  });
  connection.sendNotification('textDocument/didClose', { textDocument: { uri: coreUri } });
  let core;
  for (let i = 0; i < 500 && !core; ++i) {
    const answer = await connection.sendRequest('workspace/diagnostic', { previousResultIds: [] });
    core = answer.items.find((item) => item.uri === coreUri);
    if (!core) await new Promise((r) => setTimeout(r, 20));
  }
  assert.ok(core, 'the closed file is in the workspace report');
  assert.deepEqual(core.items.filter((d) => d.code === undefined), []);

  // A saved configuration that turns a code off republishes the open file without it.
  writeFileSync(join(root, '.orvanerc.json'), '{ "diagnostics": { "disable": ["type-mismatch"] } }\n');
  connection.sendNotification('textDocument/didSave', { textDocument: { uri: uriOf('.orvanerc.json') } });
  assert.deepEqual(lines(await nextMatching(report, (d) => d.length === 2)), [clear, volume]);

  // A deleted folder rescans; the open file is republished.
  rmSync(join(root, 'Libs'), { recursive: true, force: true });
  connection.sendNotification('workspace/didChangeWatchedFiles', { changes: [{ uri: uriOf('Libs'), type: 3 }] });
  assert.deepEqual(lines(await report.next()), [clear, volume]);

  // An added folder whose file gives the class the missing method.
  const extra = mkdtempSync(join(tmpdir(), 'orvane-node-extra-'));
  t.after(() => rmSync(extra, { recursive: true, force: true }));
  mkdirSync(join(extra, 'more'), { recursive: true });
  writeFileSync(join(extra, 'more', 'Clear.lua'), 'function LedgerBook:Clear() end\n');
  connection.sendNotification('workspace/didChangeWorkspaceFolders', {
    event: { added: [{ uri: pathToFileURL(extra).href, name: 'extra' }], removed: [] },
  });
  assert.deepEqual(lines(await nextMatching(report, (d) => d.length === 1)), [volume]);

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});

test('pull client: a refresh request after an edit, then the pulled list', { timeout: 30000 }, async (t) => {
  const root = fixtureCopy(t);
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const { connection, exited } = startLifecycleServer(t);
  let refreshes = 0;
  let refreshed;
  connection.onRequest('workspace/diagnostic/refresh', () => {
    refreshes += 1;
    if (refreshed) refreshed();
    return null;
  });
  await initialize(connection, root, { workspace: { diagnostics: { refreshSupport: true } }, textDocument: { diagnostic: {} } });
  const reportUri = uriOf('Report.lua');
  openText(connection, reportUri, readFileSync(join(root, 'Report.lua'), 'utf8'));
  const pull = async () =>
    lines((await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: reportUri } })).items);
  assert.deepEqual(await pull(), [clear, volume, copper]);

  const before = refreshes;
  const seen = new Promise((r) => (refreshed = r));
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: reportUri, version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: '\n' }],
  });
  while (refreshes === before) await seen;
  // One line down, in the order of the first list.
  assert.deepEqual(await pull(), [
    [7, 'undefined-field'],
    [9, 'undefined-field'],
    [8, 'type-mismatch'],
  ]);
  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});
