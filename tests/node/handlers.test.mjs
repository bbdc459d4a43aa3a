// The position requests of Lua documents through the real binary: definitions with and
// without link support, signature help, hover and the type hover, completion and resolve,
// rename across files and its refusal, inlay hints, code lenses and their resolution, and
// the errors for bad params and unknown methods.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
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

// The fixture add-on copied into a fresh folder, a server started over pipes on it, and
// Format.lua and Slash.lua opened and analysed.
async function startLedgerServer(t, capabilities) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-handlers-'));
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
  await connection.sendRequest('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(root).href,
    capabilities,
    clientInfo: { name: 'node-handlers' },
  });
  connection.sendNotification('initialized', {});
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const open = async (name) => {
    const uri = uriOf(name);
    const text = readFileSync(join(root, name), 'utf8');
    connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
    while (!published.has(uri)) await new Promise((resolve) => waiters.push(resolve));
    return uri;
  };
  const format = await open('Format.lua');
  const slash = await open('Slash.lua');
  const at = (uri, line, character) => ({ textDocument: { uri }, position: { line, character } });
  const close = async () => {
    assert.equal(await connection.sendRequest('shutdown'), null);
    connection.sendNotification('exit');
    assert.equal(await exited, 0);
  };
  return { connection, root, uriOf, open, format, slash, at, close };
}

test('definition: one Location without link support, links from the cursor token with it', { timeout: 30000 }, async (t) => {
  const plain = await startLedgerServer(t, {});
  // `LedgerFormatName` in the slash command, declared in Format.lua.
  const location = await plain.connection.sendRequest('textDocument/definition', plain.at(plain.slash, 4, 10));
  assert.equal(location.uri, plain.format);
  assert.equal(location.range.start.line, 11);
  // Nothing at a comment: an empty array, not null.
  assert.deepEqual(await plain.connection.sendRequest('textDocument/definition', plain.at(plain.slash, 0, 5)), []);
  await plain.close();

  const linked = await startLedgerServer(t, { textDocument: { definition: { linkSupport: true } } });
  const links = await linked.connection.sendRequest('textDocument/definition', linked.at(linked.slash, 4, 10));
  assert.equal(links.length, 1);
  assert.equal(links[0].targetUri, linked.format);
  assert.deepEqual(links[0].targetRange, links[0].targetSelectionRange);
  assert.deepEqual(links[0].originSelectionRange, { start: { line: 4, character: 8 }, end: { line: 4, character: 24 } });
  await linked.close();
});

test('signature help inside a call names the active parameter', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  const help = await s.connection.sendRequest('textDocument/signatureHelp', s.at(s.slash, 4, 25));
  assert.equal(help.signatures.length, 1);
  assert.equal(help.activeParameter, 0);
  assert.ok(help.signatures[0].label.startsWith('fun('), help.signatures[0].label);
  assert.equal(help.signatures[0].parameters.length, 1);
  assert.equal(help.signatures[0].activeParameter, undefined);
  assert.equal(await s.connection.sendRequest('textDocument/signatureHelp', s.at(s.slash, 1, 2)), null);
  await s.close();
});

// The "Go to: " links of a hover value as [name, URI, line].
function hoverLinks(value) {
  const goTo = value.split('\n\n---\n\nGo to: ')[1] ?? '';
  return [...goTo.matchAll(/\[`([^`]+)`\]\(([^)#]+)#L(\d+)\)/g)].map((m) => [m[1], m[2], Number(m[3])]);
}

test('hover: markdown for every client, with links into the stub files', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, { textDocument: { hover: { contentFormat: ['plaintext'] } } });
  const events = await s.open('Events.lua');
  // `local frame = CreateFrame("Frame")`
  const hover = await s.connection.sendRequest('textDocument/hover', s.at(events, 3, 8));
  assert.equal(hover.contents.kind, 'markdown');
  assert.equal(hover.range, undefined);
  assert.ok(hover.contents.value.startsWith('```orvane-hover\n(local) frame: Frame'), hover.contents.value.slice(0, 80));
  const frame = hoverLinks(hover.contents.value).find(([name]) => name === 'Frame');
  assert.ok(frame, hover.contents.value.slice(-400));
  // The stub file is written out where the link points, outside the add-on.
  assert.ok(!frame[1].startsWith(pathToFileURL(s.root).href), frame[1]);
  assert.ok(existsSync(fileURLToPath(frame[1])), frame[1]);
  assert.ok(frame[2] >= 1);

  const plain = await s.connection.sendRequest('textDocument/hover', s.at(s.format, 11, 12));
  assert.equal(plain.contents.value, '```orvane-hover\n(global) function LedgerFormatName(who: string)\n  -> string\n```');
  assert.equal(await s.connection.sendRequest('textDocument/hover', s.at(s.format, 0, 5)), null);
  assert.equal(await s.connection.sendRequest('textDocument/hover', s.at(s.uriOf('Ranks.lua'), 0, 5)), null);
  await s.close();
});

test('completion: finished items that resolve their detail on demand', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  const events = await s.open('Events.lua');
  // After `ns.` in `ns.book:Count()`.
  const members = await s.connection.sendRequest('textDocument/completion', s.at(events, 9, 55));
  assert.equal(members.isIncomplete, false);
  assert.deepEqual(members.items.map((i) => i.label).sort(), ['book', 'title']);
  for (const item of members.items) {
    assert.equal(item.data.uri, events);
    assert.equal(item.insertText, item.label);
    assert.deepEqual(item.textEdit, { newText: item.label, range: { start: { line: 9, character: 55 }, end: { line: 9, character: 55 } } });
  }
  const book = members.items.find((i) => i.label === 'book');
  const resolved = await s.connection.sendRequest('completionItem/resolve', book);
  assert.equal(typeof resolved.detail, 'string');
  assert.deepEqual({ ...resolved, detail: undefined }, { ...book, detail: undefined });
  // Its document closed: the item comes back as sent.
  const elsewhere = { ...book, data: { ...book.data, uri: s.uriOf('Ranks.lua') } };
  assert.deepEqual(await s.connection.sendRequest('completionItem/resolve', elsewhere), elsewhere);

  // Every global at once: cut at 100 and marked for asking again.
  const names = await s.connection.sendRequest('textDocument/completion', s.at(s.slash, 3, 24));
  assert.equal(names.isIncomplete, true);
  assert.equal(names.items.length, 100);
  assert.deepEqual(await s.connection.sendRequest('textDocument/completion', s.at(s.uriOf('Ranks.lua'), 0, 3)), { isIncomplete: false, items: [] });
  await s.close();
});

test('type hover: the class block from the named or another open document', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  const named = await s.connection.sendRequest('orvane/typeHover', { textDocument: { uri: s.slash }, name: 'LedgerBook' });
  assert.equal(named.contents.kind, 'markdown');
  assert.ok(named.contents.value.startsWith('```orvane-hover\n(class) LedgerBook {'), named.contents.value);
  assert.deepEqual(hoverLinks(named.contents.value), [['LedgerEntry', s.uriOf('Core.lua'), 4]]);
  // Two arguments go out as the two-element array form.
  const fallback = await s.connection.sendRequest('orvane/typeHover', { uri: s.uriOf('Ranks.lua') }, 'LedgerBook');
  assert.deepEqual(fallback, named);
  assert.equal(await s.connection.sendRequest('orvane/typeHover', { textDocument: { uri: s.slash }, name: 'NoSuchLedgerType' }), null);
  await s.close();
});

test('rename edits the open and the closed files, and waits while an edit is unanalysed', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  const prepared = await s.connection.sendRequest('textDocument/prepareRename', s.at(s.format, 11, 12));
  assert.equal(prepared.placeholder, 'LedgerFormatName');
  const edit = await s.connection.sendRequest('textDocument/rename', { ...s.at(s.format, 11, 12), newName: 'LedgerName' });
  const files = Object.keys(edit.changes).map((uri) => uri.split('/').pop()).sort();
  assert.deepEqual(files, ['Events.lua', 'Format.lua', 'Slash.lua']);
  for (const edits of Object.values(edit.changes)) for (const e of edits) assert.equal(e.newText, 'LedgerName');

  s.connection.sendNotification('textDocument/didChange', {
    textDocument: { uri: s.slash, version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: '-- ' }],
  });
  assert.equal(await s.connection.sendRequest('textDocument/rename', { ...s.at(s.format, 11, 12), newName: 'X' }), null);
  await s.close();
});

test('inlay hints name parameters and types in the requested range', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  const hints = await s.connection.sendRequest('textDocument/inlayHint', {
    textDocument: { uri: s.format },
    range: { start: { line: 0, character: 0 }, end: { line: 30, character: 0 } },
  });
  assert.ok(hints.length > 0);
  for (const hint of hints) {
    assert.ok(hint.kind === 1 || hint.kind === 2, JSON.stringify(hint));
    assert.equal(typeof hint.label, 'string');
  }
  // `local gold = math.floor(...)`: a type after the name.
  assert.ok(hints.some((h) => h.kind === 1 && h.position.line === 5), JSON.stringify(hints));
  await s.close();
});

test('code lenses: usages resolved on demand, a closed document resolves to none', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  const lenses = await s.connection.sendRequest('textDocument/codeLens', { textDocument: { uri: s.format } });
  const byName = Object.fromEntries(lenses.filter((l) => l.data).map((l) => [l.data.name, l]));
  assert.ok(byName.LedgerFormatName && byName.LedgerFormatSilver, JSON.stringify(lenses));
  const used = await s.connection.sendRequest('codeLens/resolve', byName.LedgerFormatName);
  assert.equal(used.command.title, '2 usages');
  assert.equal(used.command.command, 'orvane-ls.showReferences');
  assert.equal(used.command.arguments[2].length, 2);
  const unused = await s.connection.sendRequest('codeLens/resolve', byName.LedgerFormatSilver);
  assert.equal(unused.command.title, '0 usages');
  const elsewhere = { ...byName.LedgerFormatName, data: { ...byName.LedgerFormatName.data, uri: s.uriOf('Ranks.lua') } };
  assert.deepEqual((await s.connection.sendRequest('codeLens/resolve', elsewhere)).command, { title: '0 usages', command: '' });
  await s.close();
});

test('bad params, unknown methods and cancelled requests are each answered once', { timeout: 30000 }, async (t) => {
  const s = await startLedgerServer(t, {});
  await assert.rejects(s.connection.sendRequest('textDocument/definition', { textDocument: { uri: s.slash } }), (e) => e.code === -32602);
  await assert.rejects(s.connection.sendRequest('textDocument/hover', { ...s.at(s.slash, 0, 0), position: 'x' }), (e) => e.code === -32602);
  await assert.rejects(s.connection.sendRequest('orvane/typeHover', [{ uri: s.slash }]), (e) => e.code === -32602);
  await assert.rejects(s.connection.sendRequest('textDocument/implementation', s.at(s.slash, 4, 10)), (e) => e.code === -32601);
  // A cancelled request is still answered once, with its normal answer.
  const source = new CancellationTokenSource();
  const pending = s.connection.sendRequest('textDocument/definition', s.at(s.slash, 4, 10), source.token);
  source.cancel();
  assert.equal((await pending).uri, s.format);
  // The connection goes on.
  assert.equal((await s.connection.sendRequest('textDocument/definition', s.at(s.slash, 4, 10))).uri, s.format);
  await s.close();
});
