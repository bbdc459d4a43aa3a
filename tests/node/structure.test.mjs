// Document symbols, folding ranges, semantic tokens and on-type formatting from the real
// orvane_ls binary over pipes, on the fixture add-on with the build's packed stubs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createMessageConnection, StreamMessageReader, StreamMessageWriter } from 'vscode-jsonrpc/node.js';
import { PublishDiagnosticsNotification } from 'vscode-languageserver-protocol';

const binary = process.env.ORVANE_LS_BINARY;

// The fixture add-on copied to a fresh folder, a server on it, and Core.lua opened and analysed.
async function openedAddon(t, capabilities = {}) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const root = mkdtempSync(join(tmpdir(), 'orvane-structure-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const connection = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
  const edits = [];
  connection.onRequest('workspace/applyEdit', (params) => {
    edits.push(params);
    return { applied: false };
  });
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(() => {
    connection.dispose();
    child.kill();
  });
  await connection.sendRequest('initialize', { processId: process.pid, rootUri: pathToFileURL(root).href, capabilities });
  connection.sendNotification('initialized', {});
  const uri = pathToFileURL(join(root, 'Core.lua')).href;
  const text = readFileSync(join(root, 'Core.lua'), 'utf8');
  const published = new Promise((resolve) =>
    connection.onNotification(PublishDiagnosticsNotification.type, (p) => p.uri === uri && resolve()),
  );
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
  await published;
  const shutdown = async () => {
    await connection.sendRequest('shutdown');
    connection.sendNotification('exit');
    assert.equal(await exited, 0);
  };
  return { connection, uri, text, root, edits, shutdown };
}

const doc = (uri) => ({ textDocument: { uri } });
const range = (a, b, c, d) => ({ start: { line: a, character: b }, end: { line: c, character: d } });

// Decodes the relative encoding into [line, character, length, type, modifiers] tuples.
function decodeTokens(data) {
  const out = [];
  let line = 0;
  let character = 0;
  for (let i = 0; i < data.length; i += 5) {
    line += data[i];
    character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
    out.push([line, character, data[i + 2], data[i + 3], data[i + 4]]);
  }
  return out;
}

test('document symbols: the class declared here with its function, and the file locals', { timeout: 30000 }, async (t) => {
  const { connection, uri, root, shutdown } = await openedAddon(t);
  const symbols = await connection.sendRequest('textDocument/documentSymbol', doc(uri));
  const outline = (list) => list.map((s) => [s.name, s.kind, s.detail ?? null, ...(s.children ? [outline(s.children)] : [])]);
  // The add-on's name is the folder's, a literal.
  const folder = JSON.stringify(root.split('/').pop());
  assert.deepEqual(outline(symbols), [
    ['addonName', 13, folder],
    ['ns', 13, null],
    ['LedgerEntry', 5, null],
    ['LedgerBook', 5, null, [['New', 12, 'function New(owner: string): LedgerBook']]],
  ]);
  const book = symbols[3];
  assert.deepEqual(book.selectionRange, range(7, 0, 7, 20));
  assert.deepEqual(book.children[0].range, range(14, 0, 16, 3));
  await shutdown();
});

test('folding ranges in character mode and in line mode with collapsed text', { timeout: 30000 }, async (t) => {
  {
    const { connection, uri, shutdown } = await openedAddon(t);
    const folds = await connection.sendRequest('textDocument/foldingRange', doc(uri));
    assert.deepEqual(folds, [
      { startLine: 14, endLine: 16, endCharacter: 0, kind: 'region' },
      { startLine: 3, endLine: 5, kind: 'comment' },
      { startLine: 7, endLine: 9, kind: 'comment' },
      { startLine: 12, endLine: 13, kind: 'comment' },
    ]);
    await shutdown();
  }
  {
    const caps = { textDocument: { foldingRange: { lineFoldingOnly: true, foldingRange: { collapsedText: true } } } };
    const { connection, uri, shutdown } = await openedAddon(t, caps);
    const folds = await connection.sendRequest('textDocument/foldingRange', doc(uri));
    assert.deepEqual(folds[0], { startLine: 14, endLine: 16, kind: 'region', collapsedText: '\u22efend' });
    await shutdown();
  }
});

test('semantic tokens, full and over a range', { timeout: 30000 }, async (t) => {
  const { connection, uri, shutdown } = await openedAddon(t);
  const full = decodeTokens((await connection.sendRequest('textDocument/semanticTokens/full', doc(uri))).data);
  // LedgerBook is a class, New a function, setmetatable and UnitName the game's.
  assert.deepEqual(full, [
    [14, 9, 10, 5, 0],
    [14, 20, 3, 0, 0],
    [15, 9, 12, 0, 1],
    [19, 25, 8, 0, 1],
  ]);
  const part = await connection.sendRequest('textDocument/semanticTokens/range', { ...doc(uri), range: range(15, 0, 19, 0) });
  assert.deepEqual(decodeTokens(part.data), [[15, 9, 12, 0, 1]]);
  await shutdown();
});

test('on-type formatting closes the block opened on the entered line', { timeout: 30000 }, async (t) => {
  const { connection, uri, text, shutdown } = await openedAddon(t);
  const lines = text.split('\n').length - 1;
  const cases = [
    ['if ns.book then', 'end'],
    ['for i = 1, 3 do', 'end'],
    ['local f = function()', 'end'],
    ['repeat', 'until'],
  ];
  let version = 1;
  for (const [line, keyword] of cases) {
    connection.sendNotification('textDocument/didChange', {
      textDocument: { uri, version: ++version },
      contentChanges: [{ text: text + line + '\n' }],
    });
    const edits = await connection.sendRequest('textDocument/onTypeFormatting', {
      ...doc(uri),
      position: { line: lines + 1, character: 0 },
      ch: '\n',
      options: { tabSize: 2, insertSpaces: true },
    });
    assert.deepEqual(edits, [{ range: range(lines + 1, 0, lines + 1, 0), newText: '\n' + keyword }], line);
  }
  await shutdown();
});

test('bad input gives null or empty answers and changes no document', { timeout: 30000 }, async (t) => {
  const { connection, uri, edits, shutdown } = await openedAddon(t);
  const before = await connection.sendRequest('textDocument/documentSymbol', doc(uri));
  const unknown = uri.replace('Core.lua', 'Nowhere.lua');
  for (const method of ['textDocument/documentSymbol', 'textDocument/foldingRange', 'textDocument/semanticTokens/full']) {
    assert.equal(await connection.sendRequest(method, doc(unknown)), null, method);
  }
  const onType = (line) =>
    connection.sendRequest('textDocument/onTypeFormatting', { ...doc(uri), position: { line, character: 0 }, ch: '\n', options: { tabSize: 2, insertSpaces: true } });
  assert.equal(await onType(0), null);
  assert.equal(await onType(5000), null);
  // A range past the end is clamped; a reversed one is empty.
  const all = await connection.sendRequest('textDocument/semanticTokens/range', { ...doc(uri), range: range(0, 0, 9000, 9000) });
  assert.equal(all.data.length, 20);
  const reversed = await connection.sendRequest('textDocument/semanticTokens/range', { ...doc(uri), range: range(19, 0, 2, 0) });
  assert.deepEqual(reversed.data, []);
  // A cancel right after a request: the answer still comes and the server keeps serving.
  const pending = connection.sendRequest('textDocument/foldingRange', doc(uri));
  connection.sendNotification('$/cancelRequest', { id: 99999 });
  assert.ok(Array.isArray(await pending));
  assert.deepEqual(await connection.sendRequest('textDocument/documentSymbol', doc(uri)), before);
  assert.deepEqual(edits, []);
  await shutdown();
});
