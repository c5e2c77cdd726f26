// End-to-end run of `ozl_cli --mcp` with the official MCP TypeScript client.
// Usage: node run.mjs <ozl_cli> <project.pxap> <output folder>
// Prints one JSON line with what the server answered; exits non-zero on the
// first answer that is not as expected.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import Ajv from "ajv";

const [cli, project, output] = process.argv.slice(2);
assert.ok(cli && project && output, "usage: node run.mjs <ozl_cli> <project.pxap> <output folder>");

const text = (result) => result.content.map((c) => c.text).join("\n");

// One line to a server of its own, without the client: its first answer.
async function rawAnswer(line) {
    const child = spawn(cli, ["--mcp"], { stdio: ["pipe", "pipe", "inherit"] });
    const lines = createInterface({ input: child.stdout });
    const first = new Promise((resolve) => lines.once("line", resolve));
    const closed = new Promise((resolve) => child.on("close", resolve));
    child.stdin.end(line + "\n");
    const answer = JSON.parse(await first);
    await closed;
    return answer;
}

const transport = new StdioClientTransport({ command: cli, args: ["--mcp"], stderr: "inherit" });
const client = new Client({ name: "ozl-e2e", version: "1.0.0" });
await client.connect(transport);
// Every progress notification as it arrives. The SDK hands a notification to
// its progress callback a turn after it reads it, and drops the callback when
// the answer comes: notifications read together with the answer (a busy
// machine) would be missed by the callback alone.
const progressSeen = [];
const deliver = transport.onmessage;
transport.onmessage = (message, extra) => {
    if (message.method === "notifications/progress")
        progressSeen.push(message.params);
    deliver(message, extra);
};

const report = {};
try {
    report.server = client.getServerVersion();
    assert.ok(client.getServerCapabilities().tools, "server offers tools");
    // The server has one name, in its info and its instructions.
    assert.match(client.getInstructions() ?? "", /Call open_project before any tool/);
    assert.ok(client.getInstructions().startsWith(report.server.name + " MCP server."), client.getInstructions());

    const { tools } = await client.listTools();
    report.toolCount = tools.length;
    assert.equal(tools.length, 38);
    assert.equal(tools[0].name, "open_project");
    assert.deepEqual(tools[0].inputSchema.required, ["path"]);

    // Every schema compiles under ajv's strict mode, names all its
    // arguments, and each integer carries its range.
    const ajv = new Ajv({ strict: true });
    const validators = {};
    report.rangedIntegers = 0;
    for (const tool of tools) {
        validators[tool.name] = ajv.compile(tool.inputSchema);
        assert.equal(tool.inputSchema.additionalProperties, false, tool.name);
        for (const [name, property] of Object.entries(tool.inputSchema.properties)) {
            const integer = property.type === "array" ? property.items : property;
            if (integer.type !== "integer")
                continue;
            assert.ok(Number.isInteger(integer.minimum) && Number.isInteger(integer.maximum), `${tool.name}.${name}`);
            report.rangedIntegers += 1;
        }
    }
    const newPgn = { line: 0, pgn: 65296, direction: "Transmit", name: "E2E Test", priority: 6, cycleTimeMs: 100 };
    assert.ok(validators.add_pgn(newPgn), JSON.stringify(validators.add_pgn.errors));

    // Before a project is open the guard answers as a tool error.
    let r = await client.callTool({ name: "list_lines", arguments: {} });
    assert.equal(r.isError, true);
    assert.equal(text(r), "No project open. Call open_project first.");

    r = await client.callTool({ name: "open_project", arguments: { path: project } });
    assert.ok(!r.isError, text(r));
    assert.ok(text(r).startsWith("Project opened: " + project), text(r));

    // What the schemas refuse, the server refuses as invalid arguments.
    for (const [tool, args, refusal] of [
        ["add_pgn", { ...newPgn, pgn: 0x40000 }, /-32602.*argument pgn/],
        ["add_pgn", { ...newPgn, priority: 8 }, /-32602.*argument priority/],
        ["get_line", { line: 254 }, /-32602.*argument line/],
        ["get_line", { line: 0, lines: 1 }, /-32602.*Unknown argument: lines/],
    ]) {
        assert.equal(validators[tool](args), false, `${tool} ${JSON.stringify(args)}`);
        await assert.rejects(client.callTool({ name: tool, arguments: args }), refusal);
    }

    r = await client.callTool({ name: "list_lines", arguments: {} });
    assert.ok(!r.isError, text(r));
    report.lines = JSON.parse(text(r));
    assert.ok(report.lines.some((l) => l.line === 0 && l.lineTypeCode === 2), text(r));

    r = await client.callTool({ name: "add_pgn", arguments: newPgn });
    assert.ok(!r.isError, text(r));
    report.addPgn = text(r);
    assert.match(report.addPgn, /added on line 0\.\n\ncheck_model: /);

    r = await client.callTool({
        name: "add_spn",
        arguments: { line: 0, pgn: 65296, direction: "Transmit", spn: 520000, name: "E2E Signal", dataType: 5,
                     bitSize: 8, bitPosition: 0, varname: "e2eSignal" },
    });
    assert.ok(!r.isError, text(r));
    report.addSpn = text(r);
    assert.match(report.addSpn, /^SPN 520000 added on PGN /);

    r = await client.callTool({ name: "get_pgn", arguments: { line: 0, pgn: 65296, direction: "Transmit" } });
    assert.ok(!r.isError, text(r));
    report.pgn = JSON.parse(text(r));
    assert.equal(report.pgn.name, "E2E Test");

    // The edition has no CANopen object dictionary: a tool error, not a failure of the call.
    r = await client.callTool({ name: "list_indices", arguments: { line: 0 } });
    assert.equal(r.isError, true);
    assert.match(text(r), /does not support CANopen object dictionary tools/);

    // Argument errors are JSON-RPC errors, which the SDK raises.
    await assert.rejects(client.callTool({ name: "get_line", arguments: { line: 256 } }), /-32602|Invalid argument/);

    // The generation reports its progress, rising, the last one with its total.
    const progress = [];
    progressSeen.length = 0;
    r = await client.callTool({ name: "generate", arguments: { outputPath: output } }, undefined, {
        onprogress: (step) => progress.push(step),
    });
    report.generate = text(r);
    assert.ok(!r.isError, text(r));
    assert.ok(report.generate.startsWith("Generation completed."), report.generate);
    report.progress = progressSeen.length;
    assert.ok(progressSeen.length >= 3, JSON.stringify(progressSeen));
    for (let i = 1; i < progressSeen.length; ++i)
        assert.ok(progressSeen[i].progress > progressSeen[i - 1].progress, JSON.stringify(progressSeen));
    const last = progressSeen[progressSeen.length - 1];
    assert.equal(last.total, last.progress, JSON.stringify(progressSeen));
    // What the SDK handed the callback is a part of it, in the same order.
    assert.ok(progress.length <= progressSeen.length, JSON.stringify(progress));
    progress.forEach((step, i) => assert.equal(step.progress, progressSeen[i].progress, JSON.stringify(progress)));

    r = await client.callTool({ name: "save_project", arguments: {} });
    assert.ok(!r.isError, text(r));
    report.save = text(r);
    assert.ok(report.save.startsWith("Project saved."), report.save);
} finally {
    await client.close();
}

// A batch is valid JSON but no request: -32600, not a parse error.
report.batch = await rawAnswer(JSON.stringify([{ jsonrpc: "2.0", id: 1, method: "ping" }]));
assert.equal(report.batch.error?.code, -32600, JSON.stringify(report.batch));
assert.equal(report.batch.id, null);
process.stdout.write(JSON.stringify(report) + "\n");
