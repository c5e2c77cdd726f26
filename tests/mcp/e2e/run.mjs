// End-to-end run of `ozl_cli --mcp` with the official MCP TypeScript client.
// Usage: node run.mjs <ozl_cli> <project.pxap> <output folder>
// Prints one JSON line with what the server answered; exits non-zero on the
// first answer that is not as expected.
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [cli, project, output] = process.argv.slice(2);
assert.ok(cli && project && output, "usage: node run.mjs <ozl_cli> <project.pxap> <output folder>");

const text = (result) => result.content.map((c) => c.text).join("\n");

const transport = new StdioClientTransport({ command: cli, args: ["--mcp"], stderr: "inherit" });
const client = new Client({ name: "ozl-e2e", version: "1.0.0" });
await client.connect(transport);

const report = {};
try {
    report.server = client.getServerVersion();
    assert.equal(report.server.name, "pxa-mcp");
    assert.ok(client.getServerCapabilities().tools, "server offers tools");
    assert.match(client.getInstructions() ?? "", /Call open_project before any tool/);

    const { tools } = await client.listTools();
    report.toolCount = tools.length;
    assert.equal(tools.length, 38);
    assert.equal(tools[0].name, "open_project");
    assert.deepEqual(tools[0].inputSchema.required, ["path"]);

    // Before a project is open the guard answers as a tool error.
    let r = await client.callTool({ name: "list_lines", arguments: {} });
    assert.equal(r.isError, true);
    assert.equal(text(r), "No project open. Call open_project first.");

    r = await client.callTool({ name: "open_project", arguments: { path: project } });
    assert.ok(!r.isError, text(r));
    assert.ok(text(r).startsWith("Project opened: " + project), text(r));

    r = await client.callTool({ name: "list_lines", arguments: {} });
    assert.ok(!r.isError, text(r));
    report.lines = JSON.parse(text(r));
    assert.ok(report.lines.some((l) => l.line === 0 && l.lineTypeCode === 2), text(r));

    r = await client.callTool({
        name: "add_pgn",
        arguments: { line: 0, pgn: 65296, direction: "Transmit", name: "E2E Test", priority: 6, cycleTimeMs: 100 },
    });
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

    r = await client.callTool({ name: "generate", arguments: { outputPath: output } });
    report.generate = text(r);
    assert.ok(!r.isError, text(r));
    assert.ok(report.generate.startsWith("Generation completed."), report.generate);

    r = await client.callTool({ name: "save_project", arguments: {} });
    assert.ok(!r.isError, text(r));
    report.save = text(r);
    assert.ok(report.save.startsWith("Project saved."), report.save);
} finally {
    await client.close();
}
process.stdout.write(JSON.stringify(report) + "\n");
