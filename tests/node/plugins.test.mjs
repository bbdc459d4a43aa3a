// User plug-ins in the real server over pipes: on opened documents only, followed through edits,
// their codes known to the configuration check, and a slow one holding up the loop no longer
// than its time limit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createMessageConnection, StreamMessageReader, StreamMessageWriter } from 'vscode-jsonrpc/node.js';
import { PublishDiagnosticsNotification } from 'vscode-languageserver-protocol';

const binary = process.env.ORVANE_LS_BINARY;
const fixtures = fileURLToPath(new URL('../fixtures/', import.meta.url));

function startServer(t) {
  assert.ok(binary, 'ORVANE_LS_BINARY names the server binary');
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const connection = createMessageConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
  connection.listen();
  t.after(() => {
    connection.dispose();
    child.kill();
  });
  return connection;
}

// Every list published for each URI, in arrival order; next(uri) resolves to the following one.
function allPublications(connection) {
  const arrived = new Map();
  const waiting = new Map();
  connection.onNotification(PublishDiagnosticsNotification.type, ({ uri, diagnostics }) => {
    const waiter = (waiting.get(uri) ?? []).shift();
    if (waiter) waiter(diagnostics);
    else arrived.set(uri, [...(arrived.get(uri) ?? []), diagnostics]);
  });
  return (uri) => {
    const queue = arrived.get(uri) ?? [];
    if (queue.length > 0) return Promise.resolve(queue.shift());
    return new Promise((resolve) => waiting.set(uri, [...(waiting.get(uri) ?? []), resolve]));
  };
}

const handlersText = [
  'local handlers = {}',
  'function handlers:OnEvent(evt, ...) end',
  '',
].join('\n');

// The fixture add-on with the ledger plug-ins (and `extra` from the hostile set) configured.
function addonWithPlugins(t, extra = []) {
  const root = mkdtempSync(join(tmpdir(), 'orvane-node-plugins-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  cpSync(join(fixtures, 'addons', 'guild_ledger'), root, { recursive: true });
  mkdirSync(join(root, 'plugins'));
  const names = ['handler-args.lua', 'literal-args.lua', 'locals.lua'];
  for (const name of names) copyFileSync(join(fixtures, 'plugins', 'ledger', name), join(root, 'plugins', name));
  for (const name of extra) copyFileSync(join(fixtures, 'plugins', 'hostile', name), join(root, 'plugins', name));
  const plugins = [...names, ...extra].map((n) => `plugins/${n}`);
  const config = {
    library: ['Libs'],
    globals: { read: ['LedgerDB'], write: ['Ledger*'] },
    diagnostics: { enable: ['ledger-locals'], disable: ['ledger-unknown'] },
    plugins,
  };
  writeFileSync(join(root, '.orvanerc.json'), JSON.stringify(config));
  writeFileSync(join(root, 'Handlers.lua'), handlersText);
  return root;
}

const isPlugin = (d) => typeof d.code === 'string' && d.code.startsWith('ledger-');
const isHandlerArgs = (d) => d.code === 'ledger-handler-args';

test('plug-in findings of an opened file, an edit, the configuration and a closed file', { timeout: 30000 }, async (t) => {
  const root = addonWithPlugins(t);
  const uriOf = (name) => pathToFileURL(join(root, name)).href;
  const connection = startServer(t);
  const next = allPublications(connection);
  await connection.sendRequest('initialize', { processId: process.pid, rootUri: pathToFileURL(root).href, capabilities: {} });
  connection.sendNotification('initialized', {});

  // The configuration names one plug-in code and one unknown code: only the unknown one is a problem.
  const configProblems = await next(uriOf('.orvanerc.json'));
  assert.deepEqual(
    configProblems.map((d) => d.message),
    ["unknown diagnostic code 'ledger-unknown'"],
  );

  const uri = uriOf('Handlers.lua');
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text: handlersText } });
  const opened = (await next(uri)).filter(isHandlerArgs);
  assert.deepEqual(opened, [
    {
      range: { start: { line: 1, character: 9 }, end: { line: 1, character: 25 } },
      severity: 2,
      code: 'ledger-handler-args',
      source: 'orvane_ls',
      message: "handlers:OnEvent names its event 'evt' (type nil)",
    },
  ]);

  // An edit runs the plug-ins again on the new text.
  const edited = ['', ...handlersText.split('\n')].join('\n').replace('evt', 'what');
  connection.sendNotification('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [{ text: edited }],
  });
  // The edit's first publication may be the cleared list; the analysed one follows.
  let after = [];
  while (after.length === 0) after = (await next(uri)).filter(isHandlerArgs);
  assert.equal(after.length, 1);
  assert.equal(after[0].range.start.line, 2);
  assert.equal(after[0].message, "handlers:OnEvent names its event 'what' (type nil)");

  // A closed file's pulled report carries no plug-in finding.
  const audit = await connection.sendRequest('textDocument/diagnostic', { textDocument: { uri: uriOf('Audit.lua') } });
  assert.deepEqual(audit.items.filter(isPlugin), []);
});

test('a request during a slow plug-in is answered when its run ends', { timeout: 30000 }, async (t) => {
  const root = addonWithPlugins(t, ['time_in_upper.lua']);
  const uri = pathToFileURL(join(root, 'Handlers.lua')).href;
  const connection = startServer(t);
  const next = allPublications(connection);
  await connection.sendRequest('initialize', { processId: process.pid, rootUri: pathToFileURL(root).href, capabilities: {} });
  connection.sendNotification('initialized', {});
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version: 1, text: handlersText } });
  const started = Date.now();
  await connection.sendRequest('textDocument/documentSymbol', { textDocument: { uri } });
  const waited = Date.now() - started;
  assert.ok(waited < 1000 + 3000, `answered after ${waited} ms`);
  // The other plug-ins' findings are unchanged by the slow one's failure.
  const published = (await next(uri)).filter(isHandlerArgs);
  assert.equal(published.length, 1);
});
