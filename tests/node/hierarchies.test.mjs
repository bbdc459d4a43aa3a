// Call and type hierarchies and workspace symbols on the fixture add-on through the real
// binary over pipes: prepared items expand to their calls and classes, and item data a client
// sends back broken answers null while the server goes on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createMessageConnection, StreamMessageReader, StreamMessageWriter } from 'vscode-jsonrpc/node.js';
import { PublishDiagnosticsNotification } from 'vscode-languageserver-protocol';

const binary = process.env.ORVANE_LS_BINARY;

// The fixture add-on in a fresh folder with a server over pipes; `open` waits for a
// document's first diagnostics.
async function startHierarchyServer(t) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-hierarchies-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const connection = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(() => {
    connection.dispose();
    child.kill();
  });
  const published = new Set();
  const waiters = [];
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    published.add(params.uri);
    for (const w of waiters.splice(0)) w();
  });
  await connection.sendRequest('initialize', { processId: process.pid, rootUri: pathToFileURL(root).href, capabilities: {} });
  connection.sendNotification('initialized', {});
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const texts = new Map();
  const open = async (name) => {
    const uri = uriOf(name);
    const text = readFileSync(join(root, name), 'utf8');
    texts.set(uri, text);
    connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
    while (!published.has(uri)) await new Promise((resolve) => waiters.push(resolve));
    return uri;
  };
  const at = (uri, line, character) => ({ textDocument: { uri }, position: { line, character } });
  const close = async () => {
    assert.equal(await connection.sendRequest('shutdown'), null);
    connection.sendNotification('exit');
    assert.equal(await exited, 0);
  };
  return { connection, root, uriOf, open, at, close, texts };
}

const fileOf = (item) => basename(fileURLToPath(item.uri));

test('call hierarchy: prepare, incoming calls from open and closed files, outgoing calls', { timeout: 30000 }, async (t) => {
  const s = await startHierarchyServer(t);
  const format = await s.open('Format.lua');
  await s.open('Slash.lua');
  // `LedgerFormatName` at its definition.
  const items = await s.connection.sendRequest('textDocument/prepareCallHierarchy', s.at(format, 11, 12));
  assert.equal(items.length, 1);
  const [item] = items;
  assert.equal(item.name, 'LedgerFormatName');
  assert.equal(item.kind, 12);
  assert.deepEqual(item.selectionRange.start, { line: 11, character: 9 });

  const incoming = await s.connection.sendRequest('callHierarchy/incomingCalls', { item });
  const callers = incoming.map((call) => `${fileOf(call.from)}:${call.fromRanges.length}`).sort();
  // Slash.lua is open; Events.lua is read from disk.
  assert.deepEqual(callers, ['Events.lua:1', 'Slash.lua:1']);

  const gold = (await s.connection.sendRequest('textDocument/prepareCallHierarchy', s.at(format, 4, 12)))[0];
  const outgoing = await s.connection.sendRequest('callHierarchy/outgoingCalls', { item: gold });
  // `math.floor` is a game API function: its item points into the stub file written out for
  // the editor, and its data offset lies in that file.
  assert.equal(outgoing.length, 1);
  const [floor] = outgoing;
  assert.ok(floor.to.name.endsWith('.floor'), floor.to.name);
  assert.ok(floor.to.uri.endsWith('/math.lua'), floor.to.uri);
  assert.ok(!floor.to.uri.startsWith(s.uriOf('')), floor.to.uri);
  assert.equal(floor.to.data.uri, floor.to.uri);
  assert.deepEqual(floor.fromRanges[0].start, { line: 5, character: 15 });
  // Expanding it further needs that file open: no answer.
  assert.equal(await s.connection.sendRequest('callHierarchy/outgoingCalls', { item: floor.to }), null);
  await s.close();
});

test('call hierarchy of a method defined away from its class: its item and its outgoing calls', { timeout: 30000 }, async (t) => {
  const s = await startHierarchyServer(t);
  const entries = await s.open('Entries.lua');
  // `Count` at `function LedgerBook:Count()`.
  const items = await s.connection.sendRequest('textDocument/prepareCallHierarchy', s.at(entries, 10, 22));
  assert.equal(items.length, 1);
  const [item] = items;
  assert.equal(item.name, 'LedgerBook:Count');
  assert.equal(item.uri, entries);
  assert.deepEqual(item.selectionRange.start, { line: 10, character: 20 });
  assert.ok(Array.isArray(await s.connection.sendRequest('callHierarchy/incomingCalls', { item })));
  // `Add` calls the game API's table.insert.
  const [add] = await s.connection.sendRequest('textDocument/prepareCallHierarchy', s.at(entries, 5, 22));
  const outgoing = await s.connection.sendRequest('callHierarchy/outgoingCalls', { item: add });
  assert.deepEqual(outgoing.map((call) => call.to.name.split(/[.:]/).pop()), ['insert']);
  await s.close();
});

test('type hierarchy: prepare on a class annotation, supertypes and subtypes', { timeout: 30000 }, async (t) => {
  const s = await startHierarchyServer(t);
  const mixins = await s.open('Mixins.lua');
  const items = await s.connection.sendRequest('textDocument/prepareTypeHierarchy', s.at(mixins, 1, 14));
  assert.equal(items.length, 1);
  assert.equal(items[0].name, 'LedgerDescribeMixin');
  assert.equal(items[0].kind, 5);
  assert.deepEqual(items[0].data, { className: 'LedgerDescribeMixin' });

  const subtypes = await s.connection.sendRequest('typeHierarchy/subtypes', { item: items[0] });
  assert.deepEqual(subtypes.map((i) => i.name), ['LedgerPanel']);
  assert.equal(fileOf(subtypes[0]), 'Mixins.lua');
  const supertypes = await s.connection.sendRequest('typeHierarchy/supertypes', { item: subtypes[0] });
  assert.deepEqual(supertypes.map((i) => i.name), ['LedgerDescribeMixin']);

  // A game API class: its item points into the stub file written out for the editor.
  writeFileSync(join(s.root, 'Probe.lua'), '---@type Frame\nlocal probe\n');
  const probe = await s.open('Probe.lua');
  const [frame] = await s.connection.sendRequest('textDocument/prepareTypeHierarchy', s.at(probe, 0, 11));
  assert.equal(frame.name, 'Frame');
  assert.ok(!frame.uri.startsWith(s.uriOf('')), frame.uri);
  const frameParents = await s.connection.sendRequest('typeHierarchy/supertypes', { item: frame });
  assert.ok(frameParents.length >= 1);
  for (const parent of frameParents) assert.ok(!parent.uri.startsWith(s.uriOf('')), parent.uri);
  await s.close();
});

test('workspace/symbol matches either case and lists the workspace only, sorted', { timeout: 30000 }, async (t) => {
  const s = await startHierarchyServer(t);
  await s.open('Format.lua');
  const lower = await s.connection.sendRequest('workspace/symbol', { query: 'ledgerformat' });
  const upper = await s.connection.sendRequest('workspace/symbol', { query: 'LEDGERFORMAT' });
  const names = lower.map((symbol) => symbol.name);
  assert.deepEqual(names, ['LedgerFormatCopper', 'LedgerFormatGold', 'LedgerFormatName', 'LedgerFormatSilver']);
  assert.deepEqual(upper, lower);
  for (const symbol of lower) assert.equal(symbol.kind, 12);
  // A method is shown with its class, which is its container.
  const describe = await s.connection.sendRequest('workspace/symbol', { query: 'describe' });
  const method = describe.find((symbol) => symbol.kind === 6);
  assert.equal(method.name, 'LedgerDescribeMixin:Describe');
  assert.equal(method.containerName, 'LedgerDescribeMixin');
  // Game API globals are not the workspace's.
  assert.deepEqual(await s.connection.sendRequest('workspace/symbol', { query: 'CreateFromMixins' }), []);
  await s.close();
});

test('hierarchy requests with broken items or positions answer null or empty and change nothing', { timeout: 30000 }, async (t) => {
  const s = await startHierarchyServer(t);
  const format = await s.open('Format.lua');
  const [item] = await s.connection.sendRequest('textDocument/prepareCallHierarchy', s.at(format, 11, 12));
  const broken = [
    undefined,
    { uri: format },
    { uri: format, offset: -4 },
    { uri: format, offset: 2 ** 32 + 200 },
    { uri: format, offset: 'x' },
    { uri: s.uriOf('Events.lua'), offset: 10 },
    { offset: 200 },
  ];
  for (const data of broken) {
    const sent = { ...item, data };
    assert.equal(await s.connection.sendRequest('callHierarchy/incomingCalls', { item: sent }), null, JSON.stringify(data));
    assert.equal(await s.connection.sendRequest('callHierarchy/outgoingCalls', { item: sent }), null, JSON.stringify(data));
  }
  const unknownClass = { ...item, kind: 5, name: 'NoSuchClass', data: { className: 'NoSuchClass' } };
  assert.deepEqual(await s.connection.sendRequest('typeHierarchy/supertypes', { item: unknownClass }), []);
  assert.deepEqual(await s.connection.sendRequest('typeHierarchy/subtypes', { item: unknownClass }), []);
  assert.equal(await s.connection.sendRequest('textDocument/prepareCallHierarchy', s.at(format, 500, 500)), null);
  assert.equal(await s.connection.sendRequest('textDocument/prepareTypeHierarchy', s.at(s.uriOf('Nowhere.lua'), 0, 0)), null);
  // The server still serves the item it prepared.
  const incoming = await s.connection.sendRequest('callHierarchy/incomingCalls', { item });
  assert.equal(incoming.length, 2);
  await s.close();
});
