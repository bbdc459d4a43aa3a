// Every method the server announces in its `initialize` answer, sent where the fixture add-on
// has something to say: each must come back well formed, neither null nor empty nor the
// request echoed. A provider the table below does not know fails the test, so an announced
// capability can never go untried.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  CancellationTokenSource,
  createMessageConnection,
  StreamMessageReader,
  StreamMessageWriter,
} from 'vscode-jsonrpc/node.js';

const binary = process.env.ORVANE_LS_BINARY;

// A pull client (so workspace diagnostics are announced) on a fresh copy of the add-on.
async function startPullServer(t) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-every-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(fileURLToPath(new URL('../fixtures/addons/guild_ledger', import.meta.url)), root, { recursive: true });
  writeFileSync(join(root, 'Scratch.lua'), 'if ns.book then\n');
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const connection = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  t.after(() => {
    connection.dispose();
    child.kill();
  });
  connection.onRequest('workspace/diagnostic/refresh', () => null);
  connection.onRequest('workspace/codeLens/refresh', () => null);
  connection.onRequest('workspace/inlayHint/refresh', () => null);
  connection.onRequest('workspace/semanticTokens/refresh', () => null);
  const init = await connection.sendRequest('initialize', {
    processId: process.pid,
    rootUri: pathToFileURL(root).href,
    capabilities: { workspace: { diagnostics: { refreshSupport: true } }, textDocument: { diagnostic: {} } },
    clientInfo: { name: 'node-every-method' },
  });
  connection.sendNotification('initialized', {});
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const open = (name) => {
    const uri = uriOf(name);
    const text = readFileSync(join(root, name), 'utf8');
    connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text } });
    return uri;
  };
  const close = async () => {
    assert.equal(await connection.sendRequest('shutdown'), null);
    connection.sendNotification('exit');
    assert.equal(await exited, 0);
  };
  return { connection, capabilities: init.capabilities, root, uriOf, open, close };
}

const pos = (line, character) => ({ line, character });
const span = (a, b, c, d) => ({ start: pos(a, b), end: pos(c, d) });
const isRange = (r) => r && Number.isInteger(r.start?.line) && Number.isInteger(r.end?.character);
const isLocation = (l) => typeof l.uri === 'string' && isRange(l.range);
const nonEmptyArray = (a) => Array.isArray(a) && a.length > 0;

// The methods each provider announces, given the provider's own options.
const methodsOfProvider = {
  hoverProvider: () => ['textDocument/hover'],
  completionProvider: (o) => ['textDocument/completion', ...(o.resolveProvider ? ['completionItem/resolve'] : [])],
  signatureHelpProvider: () => ['textDocument/signatureHelp'],
  definitionProvider: () => ['textDocument/definition'],
  typeDefinitionProvider: () => ['textDocument/typeDefinition'],
  referencesProvider: () => ['textDocument/references'],
  documentHighlightProvider: () => ['textDocument/documentHighlight'],
  documentSymbolProvider: () => ['textDocument/documentSymbol'],
  workspaceSymbolProvider: () => ['workspace/symbol'],
  codeActionProvider: () => ['textDocument/codeAction'],
  codeLensProvider: (o) => ['textDocument/codeLens', ...(o.resolveProvider ? ['codeLens/resolve'] : [])],
  documentOnTypeFormattingProvider: () => ['textDocument/onTypeFormatting'],
  renameProvider: (o) => [...(o.prepareProvider ? ['textDocument/prepareRename'] : []), 'textDocument/rename'],
  foldingRangeProvider: () => ['textDocument/foldingRange'],
  selectionRangeProvider: () => ['textDocument/selectionRange'],
  callHierarchyProvider: () => ['textDocument/prepareCallHierarchy', 'callHierarchy/incomingCalls', 'callHierarchy/outgoingCalls'],
  semanticTokensProvider: (o) => [
    ...(o.full ? ['textDocument/semanticTokens/full'] : []),
    ...(o.range ? ['textDocument/semanticTokens/range'] : []),
  ],
  linkedEditingRangeProvider: () => ['textDocument/linkedEditingRange'],
  inlayHintProvider: () => ['textDocument/inlayHint'],
  diagnosticProvider: (o) => ['textDocument/diagnostic', ...(o.workspaceDiagnostics ? ['workspace/diagnostic'] : [])],
  typeHierarchyProvider: () => ['textDocument/prepareTypeHierarchy', 'typeHierarchy/supertypes', 'typeHierarchy/subtypes'],
};

// Per method: the params (from the documents and earlier answers) and the answer's shape.
// Listed in the order they run, so follow-ups find what their first request returned.
function methodCases(d) {
  const at = (uri, line, character) => ({ textDocument: { uri }, position: pos(line, character) });
  const doc = (uri) => ({ textDocument: { uri } });
  return [
    ['textDocument/hover', () => at(d.format, 11, 12), (a) => a.contents.kind === 'markdown' && a.contents.value.includes('LedgerFormatName')],
    // After `ns.` in `ns.book:Count()`.
    ['textDocument/completion', () => at(d.events, 9, 55), (a) => nonEmptyArray(a.items) && a.items.every((i) => typeof i.label === 'string')],
    // `ns.book` is written in Core.lua: the detail is the field's type, not `any`.
    ['completionItem/resolve', (got) => got['textDocument/completion'].items.find((i) => i.label === 'book'), (a) => a.label === 'book' && a.detail.startsWith('LedgerBook')],
    ['textDocument/signatureHelp', () => at(d.slash, 4, 25), (a) => nonEmptyArray(a.signatures) && Number.isInteger(a.activeParameter)],
    ['textDocument/definition', () => at(d.slash, 4, 10), (a) => isLocation(a) && a.uri === d.format],
    // `local frame = CreateFrame("Frame")`: the Frame class in its stub file.
    ['textDocument/typeDefinition', () => at(d.events, 3, 8), (a) => [a].flat().length > 0 && [a].flat().every(isLocation)],
    ['textDocument/references', () => ({ ...at(d.format, 11, 12), context: { includeDeclaration: true } }), (a) => a.length >= 3 && a.every(isLocation)],
    // `local gold`, read on the next line.
    ['textDocument/documentHighlight', () => at(d.format, 5, 9), (a) => a.length === 2 && a.every((h) => isRange(h.range))],
    ['textDocument/linkedEditingRange', () => at(d.format, 5, 9), (a) => a.ranges.length === 2 && a.ranges.every(isRange)],
    ['textDocument/documentSymbol', () => doc(d.format), (a) => a.length >= 4 && a.every((s) => typeof s.name === 'string')],
    ['workspace/symbol', () => ({ query: 'LedgerFormat' }), (a) => a.length >= 4 && a.every((s) => isLocation(s.location))],
    ['textDocument/diagnostic', () => doc(d.report), (a) => a.kind === 'full' && a.items.length === 3],
    ['textDocument/codeAction', (got) => {
      const [first] = got['textDocument/diagnostic'].items;
      return { ...doc(d.report), range: first.range, context: { diagnostics: [first] } };
    }, (a) => a.every((c) => typeof c.title === 'string' && (c.edit || c.command))],
    ['textDocument/codeLens', () => doc(d.format), (a) => a.every((l) => isRange(l.range))],
    ['codeLens/resolve', (got) => got['textDocument/codeLens'].find((l) => l.data?.name === 'LedgerFormatName'), (a) => /usages?$/.test(a.command.title)],
    ['textDocument/onTypeFormatting', () => ({ ...at(d.scratch, 1, 0), ch: '\n', options: { tabSize: 2, insertSpaces: true } }),
      (a) => a.length === 1 && a[0].newText.includes('end')],
    ['textDocument/prepareRename', () => at(d.format, 11, 12), (a) => a.placeholder === 'LedgerFormatName' && isRange(a.range)],
    ['textDocument/rename', () => ({ ...at(d.format, 11, 12), newName: 'LedgerName' }), (a) => Object.keys(a.changes).length >= 2],
    ['textDocument/foldingRange', () => doc(d.format), (a) => a.every((f) => Number.isInteger(f.startLine) && f.endLine > f.startLine)],
    ['textDocument/selectionRange', () => ({ ...doc(d.format), positions: [pos(11, 12)] }), (a) => a.length === 1 && isRange(a[0].range) && a[0].parent],
    // `LedgerFormatGold`: called from Report.lua, calls `math.floor`.
    ['textDocument/prepareCallHierarchy', () => at(d.format, 4, 12), (a) => a.length === 1 && a[0].name === 'LedgerFormatGold'],
    ['callHierarchy/incomingCalls', (got) => ({ item: got['textDocument/prepareCallHierarchy'][0] }), (a) => a.every((c) => isRange(c.from.range) && c.fromRanges.length > 0)],
    ['callHierarchy/outgoingCalls', (got) => ({ item: got['textDocument/prepareCallHierarchy'][0] }), (a) => a.every((c) => isRange(c.to.range) && c.fromRanges.length > 0)],
    ['textDocument/semanticTokens/full', () => doc(d.format), (a) => a.data.length > 0 && a.data.length % 5 === 0],
    ['textDocument/semanticTokens/range', () => ({ ...doc(d.format), range: span(4, 0, 8, 0) }), (a) => a.data.length > 0 && a.data.length % 5 === 0],
    ['textDocument/inlayHint', () => ({ ...doc(d.format), range: span(0, 0, 30, 0) }), (a) => a.every((h) => typeof h.label === 'string')],
    // `LedgerPanel : LedgerDescribeMixin`: up to the mixin, then back down from it.
    ['textDocument/prepareTypeHierarchy', () => at(d.mixins, 9, 14), (a) => a.length === 1 && a[0].name === 'LedgerPanel'],
    ['typeHierarchy/supertypes', (got) => ({ item: got['textDocument/prepareTypeHierarchy'][0] }), (a) => a.some((i) => i.name === 'LedgerDescribeMixin')],
    ['typeHierarchy/subtypes', (got) => ({ item: got['typeHierarchy/supertypes'][0] }), (a) => a.some((i) => i.name === 'LedgerPanel')],
    // The workspace report fills in as the warm-up goes: asked again until it holds a closed file.
    ['workspace/diagnostic', () => ({ previousResultIds: [] }),
      (a) => a.items.some((r) => r.uri.endsWith('/Broken.lua') && r.kind === 'full' && r.items.length > 0), { retry: true }],
    ['orvane/typeHover', () => ({ textDocument: { uri: d.slash }, name: 'LedgerBook' }), (a) => a.contents.value.includes('(class) LedgerBook')],
  ];
}

// An answer with nothing in it: null, an empty list, an object with only empty lists.
function isEmptyAnswer(answer) {
  if (answer === null || answer === undefined) return true;
  if (Array.isArray(answer)) return answer.length === 0;
  if (typeof answer !== 'object') return false;
  const values = Object.values(answer);
  return values.length === 0 || values.every((v) => Array.isArray(v) && v.length === 0);
}

test('every announced method answers on the fixture add-on', { timeout: 60000 }, async (t) => {
  const s = await startPullServer(t);
  const announced = [];
  for (const [key, options] of Object.entries(s.capabilities)) {
    if (!key.endsWith('Provider') || options === false) continue;
    assert.ok(methodsOfProvider[key], `the server announces ${key}, which this test does not map to methods`);
    announced.push(...methodsOfProvider[key](typeof options === 'object' ? options : {}));
  }
  announced.push('orvane/typeHover');

  const d = {
    format: s.open('Format.lua'),
    slash: s.open('Slash.lua'),
    events: s.open('Events.lua'),
    report: s.open('Report.lua'),
    mixins: s.open('Mixins.lua'),
    scratch: s.open('Scratch.lua'),
  };
  const cases = methodCases(d);
  const known = new Set(cases.map(([method]) => method));
  for (const method of announced) assert.ok(known.has(method), `no case sends ${method}`);

  const got = {};
  for (const [method, paramsOf, wellFormed, { retry = false } = {}] of cases) {
    if (!announced.includes(method)) continue;
    const params = paramsOf(got);
    assert.ok(params, `${method}: its first request gave nothing to follow up`);
    let answer = await s.connection.sendRequest(method, params);
    for (let i = 0; retry && i < 500 && !wellFormed(answer); ++i) {
      await new Promise((r) => setTimeout(r, 20));
      answer = await s.connection.sendRequest(method, params);
    }
    assert.ok(!isEmptyAnswer(answer), `${method} answered ${JSON.stringify(answer)}`);
    assert.notDeepEqual(answer, params, `${method} echoed its request`);
    assert.ok(wellFormed(answer), `${method} answered ${JSON.stringify(answer).slice(0, 600)}`);
    got[method] = answer;
  }
  await s.close();
});

test('a search cancelled mid-way still answers in full, and the server serves on', { timeout: 30000 }, async (t) => {
  const s = await startPullServer(t);
  const format = s.open('Format.lua');
  const at = (line, character) => ({ textDocument: { uri: format }, position: pos(line, character) });
  const params = { ...at(11, 12), context: { includeDeclaration: true } };
  const whole = await s.connection.sendRequest('textDocument/references', params);
  const [item] = await s.connection.sendRequest('textDocument/prepareCallHierarchy', at(11, 12));
  const callers = await s.connection.sendRequest('callHierarchy/incomingCalls', { item });
  assert.ok(whole.length >= 3 && callers.length >= 2);

  // Cancels sent straight behind the searches, while they walk the closed files.
  const references = new CancellationTokenSource();
  const incoming = new CancellationTokenSource();
  const pending = [
    s.connection.sendRequest('textDocument/references', params, references.token),
    s.connection.sendRequest('callHierarchy/incomingCalls', { item }, incoming.token),
  ];
  references.cancel();
  incoming.cancel();
  const [again, callersAgain] = await Promise.all(pending);
  assert.deepEqual(again, whole);
  assert.deepEqual(callersAgain, callers);
  const hover = await s.connection.sendRequest('textDocument/hover', at(11, 12));
  assert.ok(hover.contents.value.includes('LedgerFormatName'));
  await s.close();
});
