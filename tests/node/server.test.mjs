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

function startServer(t) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'ignore'] });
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
  return { child, connection, exited };
}

function nextDiagnostics(connection, uri) {
  return new Promise((resolve) => {
    const disposable = connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
      if (params.uri === uri) {
        disposable.dispose();
        resolve(params.diagnostics);
      }
    });
  });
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

test('syntax errors are published in UTF-8 columns and the server exits cleanly', async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  const { connection, exited } = startServer(t);
  const init = await initialize(connection, root, { general: { positionEncodings: ['utf-16', 'utf-8'] } });
  assert.equal(init.capabilities.positionEncoding, 'utf-8');
  assert.equal(init.capabilities.textDocumentSync, 2);
  assert.deepEqual(init.serverInfo, { name: 'orvane_ls', version: '0.40.0' });

  const uri = pathToFileURL(join(root, 'a.lua')).href;
  const published = nextDiagnostics(connection, uri);
  connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'lua', version: 1, text: 'local s = "é" x = = 1\n' },
  });
  const diagnostics = await published;
  assert.ok(diagnostics.length >= 1);
  assert.equal(diagnostics[0].source, 'orvane_ls');
  assert.equal(diagnostics[0].severity, 1);
  assert.equal(diagnostics[0].range.start.character, 19); // bytes, not UTF-16 units

  const ranges = await connection.sendRequest('textDocument/selectionRange', {
    textDocument: { uri },
    positions: [{ line: 0, character: 6 }],
  });
  assert.equal(ranges.length, 1);
  assert.deepEqual(ranges[0].range, { start: { line: 0, character: 6 }, end: { line: 0, character: 7 } });

  const fixed = nextDiagnostics(connection, uri);
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [{ text: 'local s = 1\n' }],
  });
  // The immediate republish keeps only coded records; the reanalysis then confirms an empty list.
  assert.deepEqual(await fixed, []);

  assert.equal(await connection.sendRequest('shutdown'), null);
  connection.sendNotification('exit');
  assert.equal(await exited, 0);
});

test('a first message other than initialize ends the process with a failure', async (t) => {
  const { connection, exited } = startServer(t);
  connection.sendNotification('initialized', {});
  assert.notEqual(await exited, 0);
});
