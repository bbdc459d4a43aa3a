// Find-references on the fixture add-on through the real binary over pipes: the request
// document first, then the other open documents, then the closed files; a repeated request
// answers from what the first one read; bad requests answer null and the server goes on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createMessageConnection, StreamMessageReader, StreamMessageWriter } from 'vscode-jsonrpc/node.js';
import { PublishDiagnosticsNotification } from 'vscode-languageserver-protocol';

const binary = process.env.ORVANE_LS_BINARY;

function startServer(t) {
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

// Resolves once diagnostics were published for every one of `uris`.
function publishedFor(connection, uris) {
  const left = new Set(uris);
  return new Promise((resolve) => {
    connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
      left.delete(params.uri);
      if (left.size === 0) resolve();
    });
  });
}

// "File.lua:line:character" for each location, in answer order.
const places = (locations) =>
  locations.map((l) => `${basename(fileURLToPath(l.uri))}:${l.range.start.line}:${l.range.start.character}`);

test('references on the fixture add-on: answer order, declarations, the kept disk results, bad requests', { timeout: 30000 }, async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-refs-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const { connection, exited } = startServer(t);
  connection.onRequest('client/registerCapability', () => null);
  await connection.sendRequest('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(root).href,
    capabilities: { workspace: { didChangeWatchedFiles: { dynamicRegistration: true } } },
  });
  connection.sendNotification('initialized', {});
  const opened = ['Format.lua', 'Slash.lua', 'Entries.lua'];
  const published = publishedFor(connection, opened.map(uriOf));
  for (const name of opened) {
    connection.sendNotification('textDocument/didOpen', {
      textDocument: { uri: uriOf(name), languageId: 'lua', version: 1, text: readFileSync(join(root, name), 'utf8') },
    });
  }
  await published;

  const references = (name, line, character, includeDeclaration) =>
    connection.sendRequest('textDocument/references', {
      textDocument: { uri: uriOf(name) },
      position: { line, character },
      context: { includeDeclaration },
    });

  // A global function declared in Format.lua, called in the open Slash.lua and the closed Events.lua.
  const formatName = ['Format.lua:11:9', 'Slash.lua:4:8', 'Events.lua:9:10'];
  assert.deepEqual(places(await references('Format.lua', 11, 12, true)), formatName);
  assert.deepEqual(places(await references('Format.lua', 11, 12, false)), formatName.slice(1));
  // Asked from a call site the order starts there; the declaration is in another open document.
  assert.deepEqual(places(await references('Slash.lua', 4, 10, true)), [formatName[1], formatName[0], formatName[2]]);

  // A method of the shared class declared in Entries.lua and called there and in the closed Report.lua.
  const add = ['Entries.lua:5:20', 'Entries.lua:14:8', 'Report.lua:5:7'];
  assert.deepEqual(places(await references('Entries.lua', 5, 21, true)), add);
  assert.deepEqual(places(await references('Entries.lua', 14, 9, false)), add.slice(1));

  // The closed files were read once: gone from disk behind the server's back, they still answer.
  unlinkSync(join(root, 'Events.lua'));
  unlinkSync(join(root, 'Report.lua'));
  assert.deepEqual(places(await references('Format.lua', 11, 12, true)), formatName);
  assert.deepEqual(places(await references('Entries.lua', 5, 21, true)), add);

  // Bad requests: null, and nothing changes for the next good one.
  const bad = [
    ['a document that is not open', { textDocument: { uri: uriOf('Core.lua') }, position: { line: 0, character: 0 } }],
    ['an unknown file', { textDocument: { uri: uriOf('Nowhere.lua') }, position: { line: 0, character: 0 } }],
    ['past the end', { textDocument: { uri: uriOf('Format.lua') }, position: { line: 900, character: 900 } }],
    ['on a comment', { textDocument: { uri: uriOf('Format.lua') }, position: { line: 0, character: 4 } }],
  ];
  for (const [label, params] of bad) {
    assert.equal(await connection.sendRequest('textDocument/references', { ...params, context: { includeDeclaration: true } }), null, label);
  }
  assert.deepEqual(places(await references('Format.lua', 11, 12, false)), formatName.slice(1));

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});
